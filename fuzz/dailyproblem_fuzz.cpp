// Daily problem reader: any text either reads into problems within the fixed limits or
// raises one of the two reader errors, never reads past the text, and a failed load leaves
// the previous problems as they were.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "controls/dailyproblem/DailyText.h"
#include "platform/text/Convert.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

void CheckProblems(const std::vector<TTodayProblem>& problems, std::size_t size) {
  Check(!problems.empty() && problems.size() <= size);
  for (const TTodayProblem& p : problems) {
    Check(p.BranchCount >= 0 && p.BranchCount <= kMaxBranches);
    Check(p.Branches.size() == static_cast<std::size_t>(p.BranchCount));
    Check(p.Comment.size() <= size && p.Grid.Count() <= 361);
    for (const TAnswerBranch& b : p.Branches)
      Check(b.MoveCount >= 0 && b.MoveCount <= kMaxBranchMoves &&
            b.Moves.size() == static_cast<std::size_t>(b.MoveCount));
  }
}

const std::string kGood = "1\r\n5\r\nt\r\n0\r\n0\r\n0\r\n[c]\r\n)\r\n1\r\n0\r\n1\r\n[ok]\r\n";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    CheckProblems(ReadDailyProblems(text), size);
  } catch (const EConvertError&) {
  } catch (const ETextFormatError&) {
  }

  TDailyFields f;
  f.FData = kGood;
  ParseDailyText(f);
  f.FData.assign(text);
  auto unchanged = [&] {
    return f.FProblemCount == 1 && f.FProblems.size() == 1 && f.FProblems[0].No == 5 &&
           f.FProblems[0].Comment == "c" && f.FProblems[0].Branches[0].Comment == "ok" &&
           f.FData == text;
  };
  try {
    ParseDailyText(f);
    Check(f.FProblemCount == static_cast<int32_t>(f.FProblems.size()) && f.FCurrentProblem == 0);
    CheckProblems(f.FProblems, size);
  } catch (const EConvertError&) {
    Check(unchanged());
  } catch (const ETextFormatError&) {
    Check(unchanged());
  }
  return 0;
}
