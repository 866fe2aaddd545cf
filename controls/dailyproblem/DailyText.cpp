#include "controls/dailyproblem/DailyText.h"

#include <algorithm>

#include "platform/text/Convert.h"

namespace {

constexpr int kLetterBase = 102;  // "g" is 1

// The number of a problem. After another problem's last branch comment the reader stands
// right after its "]": the number may follow on that line, or the line may end there and
// the number stand on the next one. Both layouts are written.
int32_t ReadNumber(TLineReader& r, bool afterComment) {
  if (!afterComment) return r.ReadInt();
  const std::string_view rest = r.ReadLine();
  return rest.empty() ? r.ReadInt() : StrToInt(rest);
}

// Reads one problem; returns whether it ended with a branch comment, whose line is left
// unread after the "]".
bool ReadProblem(TLineReader& r, TTodayProblem& p, bool afterComment) {
  p.No = ReadNumber(r, afterComment);
  p.Text = r.ReadLine();
  p.Extra = r.ReadInt();
  p.Level = r.ReadInt();
  p.Kind = r.ReadInt();

  r.SkipByte("the problem comment");
  p.Comment = r.ReadNested("the problem comment");
  r.ReadLine();

  if (r.ReadLine() != ")") ReadSetupLines(r, p.Grid, kLetterBase);

  p.BranchCount = r.ReadCount("branch count", 0, kMaxBranches);
  p.Branches.clear();
  p.Branches.reserve(static_cast<std::size_t>(p.BranchCount));
  for (int k = 0; k < p.BranchCount; ++k) {
    TAnswerBranch& b = p.Branches.emplace_back();
    b.MoveCount = ReadMoves(r, b.Moves, kMaxBranchMoves, kLetterBase);
    b.Result = r.ReadInt();
    b.Comment = r.ReadBracketComment("the branch comment");
    // The rest of the line is dropped after every branch comment but the problem's last.
    if (k + 1 < p.BranchCount) r.ReadLine();
  }
  return p.BranchCount > 0;
}

std::vector<TTodayProblem> Read(std::string_view text, std::size_t& rest) {
  std::vector<TTodayProblem> problems;
  TLineReader r(text);
  int problem = 0;  // 1-based while a problem is read; names it in error messages
  try {
    const int32_t count = r.ReadInt();
    if (count < 1)
      throw ETextFormatError("problem count " + std::to_string(count) + " holds no problem");
    // Every problem takes at least 20 bytes: no more is reserved than the text can hold.
    problems.reserve(std::min<std::size_t>(count, r.Rest().size() / 20));
    bool afterComment = false;
    for (problem = 1; problem <= count; ++problem)
      afterComment = ReadProblem(r, problems.emplace_back(), afterComment);
  } catch (...) {
    RethrowWithPrefix(problem == 0 ? std::string("daily problem: ")
                                   : "daily problem " + std::to_string(problem) + ": ");
  }
  rest = r.Position();
  return problems;
}

}  // namespace

std::vector<TTodayProblem> ReadDailyProblems(std::string_view text) {
  std::size_t rest = 0;
  return Read(text, rest);
}

void ParseDailyText(TDailyFields& fields) {
  std::size_t rest = 0;
  std::vector<TTodayProblem> problems = Read(fields.FData, rest);
  fields.FProblemCount = static_cast<int32_t>(problems.size());
  fields.FProblems = std::move(problems);
  fields.FCurrentProblem = 0;
  fields.FData.erase(0, rest);
}
