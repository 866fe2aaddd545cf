#include "controls/ranktest/ProblemReply.h"

#include "platform/text/CodePage.h"
#include "platform/text/Convert.h"

namespace {

// An explanation block up to "]"; the rest of its line is dropped.
std::string_view ReadExplanation(TLineReader& r) {
  const std::string_view comment = r.ReadBracketComment("the explanation");
  r.ReadLine();
  return comment;
}

std::size_t ReadProblemBody(std::string_view text, TProblem& p) {
  TLineReader r(text);
  p.No = r.ReadInt();
  p.Kind = r.ReadInt();
  p.Question = r.ReadLine();
  p.TimeCode = r.ReadInt();
  p.Category = r.ReadInt();
  p.Theme = r.ReadInt();

  if (r.ReadLine() != ")") ReadSetupLines(r, p.Board, 96);

  if (p.Kind == 0) {
    for (std::string& choice : p.Choice) choice = r.ReadLine();
    p.CorrectChoice = r.ReadInt();
  } else {
    p.Diagram[0].MoveCount = ReadMoves(r, p.Diagram[0].Moves, kMaxProblemMoves, 96);
  }
  p.Diagram[0].Comment = ReadExplanation(r);

  const int32_t references = r.ReadCount("reference diagram count", 0, kMaxProblemDiagrams - 1);
  p.DiagramCount = references + 1;
  p.Diagram.reserve(static_cast<std::size_t>(p.DiagramCount));
  for (int j = 1; j <= references; ++j) {
    TProblemDiagram& d = p.Diagram.emplace_back();
    d.MoveCount = ReadMoves(r, d.Moves, kMaxProblemMoves, 96);
    d.Comment = ReadExplanation(r);
  }
  return r.Position();
}

std::size_t ReadProblem(std::string_view text, TProblem& p) {
  try {
    return ReadProblemBody(text, p);
  } catch (...) {
    RethrowWithPrefix("problem reply: ");
  }
}

TReplyKind ShortKind(std::string_view text) {
  if (text == "00") return TReplyKind::WrongNumber;
  if (text == "##") return TReplyKind::NotChosen;
  return TReplyKind::Problem;
}

}  // namespace

TProblemReply ReadProblemReply(std::string_view text) {
  TProblemReply reply;
  reply.Kind = ShortKind(text);
  if (reply.Kind == TReplyKind::Problem) ReadProblem(text, reply.Problem);
  return reply;
}

TReplyKind ParseProblemReply(TProblemFields& fields) {
  const TReplyKind kind = ShortKind(fields.FReply);
  if (kind != TReplyKind::Problem) return kind;
  // Read into a fresh one-element list, which replaces the form's only when the read succeeds.
  std::vector<TProblem> problems(1);
  const std::size_t rest = ReadProblem(fields.FReply, problems[0]);
  fields.FProblems.swap(problems);
  fields.FProblemCount = 1;
  fields.FCurrentProblem = 0;
  fields.FReply.erase(0, rest);
  return kind;
}

std::string ShortReplyMessage(TReplyKind kind, bool testing) {
  static const std::string kWrongNumberTesting =
      Utf8ToCp949("잘못된 문제 번호가 선택되었습니다. 다시 시작하세요.");
  static const std::string kWrongNumber =
      Utf8ToCp949("푼 문제가 아닙니다. 문제를 푸신 후 사용하세요.");
  static const std::string kNotChosenTesting =
      Utf8ToCp949("풀문제가 선택되지 않았습니다. 다시 시작하세요.");
  static const std::string kNotChosen =
      Utf8ToCp949("로그인 정보가 잘못 되었습니다. 다시 로그인 후 사용하세요.");
  switch (kind) {
    case TReplyKind::WrongNumber: return testing ? kWrongNumberTesting : kWrongNumber;
    case TReplyKind::NotChosen: return testing ? kNotChosenTesting : kNotChosen;
    case TReplyKind::Problem: break;
  }
  return std::string();
}

std::string ProblemRequest(int32_t no) {
  return "/lecture/speed_sl_testQ.asp?q_num=" + std::to_string(no);
}

std::string ResultRequest(std::string_view userId, std::string_view userRating,
                          std::string_view estimate, const TTestResult& result) {
  std::string q = "/lecture/speed_sl_testA.asp?q_result=";
  q += PercentEncode(userId);
  q += '|';
  q += PercentEncode(userRating);
  q += '|';
  q += PercentEncode(estimate);
  q += '|';
  q += std::to_string(result.Rating);
  q += '|';
  q += std::to_string(result.Count);
  q += '|';
  q += PercentEncode(FloatToStr(result.SE));
  q += '|';
  q += PercentEncode(FloatToStr(result.Delta));
  return q;
}

std::string PercentEncode(std::string_view text) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (const char ch : text) {
    const unsigned char c = static_cast<unsigned char>(ch);
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
        c == '.' || c == '_' || c == '~') {
      out += ch;
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}
