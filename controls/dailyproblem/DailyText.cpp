#include "controls/dailyproblem/DailyText.h"

#include <algorithm>

#include "platform/text/Convert.h"

namespace {

constexpr int kLetterBase = 102;  // "g" is 1

void ReadProblem(TLineReader& r, TTodayProblem& p, bool last) {
  p.No = r.ReadInt();
  p.Text = r.ReadLine();
  p.Extra = r.ReadInt();
  p.Level = r.ReadInt();
  p.Kind = r.ReadInt();

  r.SkipByte("the problem comment");
  p.Comment = r.ReadNested("the problem comment");
  r.ReadLine();

  if (r.ReadLine() != ")") {
    for (std::string_view line = r.ReadLine(); line != ")"; line = r.ReadLine()) {
      const TSetupPoint s = ReadSetupLine(line, kLetterBase, "setup");
      p.Grid[s.Row - 1][s.Column - 1] = s.Code;
    }
  }

  p.BranchCount = r.ReadCount("branch count", 0, kMaxBranches);
  for (int k = 0; k < p.BranchCount; ++k) {
    TAnswerBranch& b = p.Branches[k];
    b.MoveCount = r.ReadCount("move count", 0, kMaxBranchMoves);
    for (int m = 0; m < b.MoveCount; ++m)
      b.Moves[m] = ReadMoveLine(r.ReadLine(), kLetterBase, "move");
    b.Result = r.ReadInt();
    if (r.PeekIs(']')) {
      r.SkipByte("the branch comment");
    } else {
      r.SkipByte("the branch comment");
      b.Comment = r.ReadUntil(']', "the branch comment");
    }
    // The rest of the comment's line is dropped, except at the very end of the text, where
    // nothing more is read.
    if (k + 1 < p.BranchCount || !last) r.ReadLine();
  }
}

std::vector<TTodayProblem> Read(std::string_view text, std::size_t& rest) {
  std::vector<TTodayProblem> problems;
  TLineReader r(text);
  int problem = 0;  // 1-based while a problem is read; names it in error messages
  try {
    const int32_t count = r.ReadInt();
    if (count < 1)
      throw ETextFormatError("problem count " + std::to_string(count) + " holds no problem");
    problems.reserve(std::min<std::size_t>(count, 4));
    for (problem = 1; problem <= count; ++problem)
      ReadProblem(r, problems.emplace_back(), problem == count);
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
