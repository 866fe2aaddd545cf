// Problem reply reader and result request: any reply either reads into a record within the
// fixed limits, is one of the two short replies, or raises one of the two reader errors,
// never reads past the text, and a failed read leaves the form's problem as it was. The
// same bytes given as page texts never add a "|" to the raw query of the result report nor
// put a byte into it that could break the request line.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "controls/ranktest/ProblemReply.h"
#include "platform/text/Convert.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

void CheckProblem(const TProblem& p) {
  Check(p.DiagramCount >= 1 && p.DiagramCount <= kMaxProblemDiagrams);
  Check(p.Diagram.size() == static_cast<std::size_t>(p.DiagramCount) && p.Board.Count() <= 361);
  for (const TProblemDiagram& d : p.Diagram)
    Check(d.MoveCount >= 0 && d.MoveCount <= kMaxProblemMoves &&
          d.Moves.size() == static_cast<std::size_t>(d.MoveCount));
  if (p.Kind == 0) Check(p.Diagram[0].MoveCount == 0);
}

const std::string kGood = "7\r\n0\r\nQ\r\n0\r\n0\r\n0\r\n)\r\na\r\nb\r\nc\r\nd\r\n2\r\nx]\r\n0\r\n";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const bool isShort = text == "00" || text == "##";
  try {
    const TProblemReply r = ReadProblemReply(text);
    Check(isShort == (r.Kind != TReplyKind::Problem));
    if (!isShort) CheckProblem(r.Problem);
  } catch (const EConvertError&) {
    Check(!isShort);
  } catch (const ETextFormatError&) {
    Check(!isShort);
  }

  TProblemFields f;
  f.FReply = kGood;
  ParseProblemReply(f);
  f.FReply.assign(text);
  auto unchanged = [&] {
    return f.FProblems.size() == 1 && f.FProblemCount == 1 && f.FProblems[0].No == 7 &&
           f.FProblems[0].CorrectChoice == 2 && f.FProblems[0].Diagram[0].Comment == "";
  };
  try {
    if (ParseProblemReply(f) == TReplyKind::Problem) {
      Check(f.FProblems.size() == 1 && f.FProblemCount == 1 && f.FCurrentProblem == 0);
      CheckProblem(f.FProblems[0]);
    } else {
      Check(unchanged() && f.FReply == text);
    }
  } catch (const EConvertError&) {
    Check(unchanged() && f.FReply == text);
  } catch (const ETextFormatError&) {
    Check(unchanged() && f.FReply == text);
  }

  TTestResult result;
  result.Rating = 50000;
  result.Count = 30;
  result.SE = 0.25;
  result.Delta = -0.001;
  const std::string request = ResultRequest(text, text, text, result);
  const std::string_view query =
      std::string_view(request).substr(std::string_view("/lecture/speed_sl_testA.asp?q_result=").size());
  Check(std::count(query.begin(), query.end(), '|') == 6);
  for (const char c : query) {
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                       c == '-' || c == '.' || c == '_' || c == '~' || c == '%' || c == '|';
    Check(plain);
  }
  return 0;
}
