#include "controls/dailyproblem/DailyText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "texts/TextTestSupport.h"

namespace {

using TextTest::Text;

// One problem with setup points, a nested comment and three branches: a correct one with
// moves, an empty comment and a comment holding "[".
const std::vector<std::string> kFirst = {
    "1201", "text line", "7", "3", "2",
    "[black to play [a] and live]",
    "opener", "1[gg]", "2[sg]", "65[yy]", "1[hg]", "6[hg]", ")",
    "3",
    "3", "B[gh]", "W[fa]", "B[ss]", "1", "[correct]",
    "1", "B[hh]", "0", "]",
    "0", "2", "[see [this]",
};

const std::vector<std::string> kSecond = {
    "1202", "", "0", "0", "0", "[]", ")", "1", "0", "1", "[only]",
};

using TextTest::Join;

TEST(DailyTextTest, ReadsEveryRecordKind) {
  const auto problems = ReadDailyProblems(Text(Join({"1"}, kFirst)));
  ASSERT_EQ(problems.size(), 1u);
  const TTodayProblem& p = problems[0];
  EXPECT_EQ(p.No, 1201);
  EXPECT_EQ(p.Text, "text line");
  EXPECT_EQ(p.Extra, 7);
  EXPECT_EQ(p.Level, 3);
  EXPECT_EQ(p.Kind, 2);
  EXPECT_EQ(p.Comment, "black to play [a] and live");
  EXPECT_EQ(p.Grid.At(1, 1), 1);     // "gg" is (1, 1)
  EXPECT_EQ(p.Grid.At(13, 1), 2);    // "s" is 13
  EXPECT_EQ(p.Grid.At(19, 19), 65);  // "y" is 19: stored, outside a 13-line board
  EXPECT_EQ(p.Grid.At(2, 1), 6);     // the later line wins
  ASSERT_EQ(p.BranchCount, 3);
  const TAnswerBranch& b = p.Branches[0];
  ASSERT_EQ(b.MoveCount, 3);
  EXPECT_EQ((std::array<int, 3>{b.Moves[0].X, b.Moves[0].Y, b.Moves[0].Color}),
            (std::array<int, 3>{1, 2, 1}));
  EXPECT_EQ(b.Moves[1].X, 0);  // "f": a pass
  EXPECT_EQ(b.Moves[1].Color, 2);
  EXPECT_EQ(b.Moves[2].X, 13);
  EXPECT_EQ(b.Result, 1);
  EXPECT_EQ(b.Comment, "correct");
  EXPECT_EQ(p.Branches[1].Comment, "");
  EXPECT_EQ(p.Branches[1].Result, 0);
  EXPECT_EQ(p.Branches[2].MoveCount, 0);
  EXPECT_EQ(p.Branches[2].Result, 2);
  EXPECT_EQ(p.Branches[2].Comment, "see [this");
}

TEST(DailyTextTest, EveryProblemOfALongerTextIsRead) {
  const auto problems = ReadDailyProblems(Text(Join(Join({"3"}, kFirst), Join(kSecond, kFirst))));
  ASSERT_EQ(problems.size(), 3u);
  EXPECT_EQ(problems[1].No, 1202);
  EXPECT_EQ(problems[1].Comment, "");
  EXPECT_EQ(problems[1].Grid.Count(), 0u);  // opener ")": no setup points
  EXPECT_EQ(problems[1].Branches[0].Comment, "only");
  EXPECT_EQ(problems[2].No, 1201);
  EXPECT_EQ(problems[2].Branches[2].Comment, "see [this");
}

// The first problem's text up to and including its last "]", without the line end.
std::string UpToLastBracket(const std::vector<std::string>& lines) {
  std::string text = Text(lines);
  text.resize(text.size() - 2);
  return text;
}

TEST(DailyTextTest, NextNumberFollowsTheLastBracketOrStandsOnTheNextLine) {
  const std::vector<std::string> noBranches = {"1200", "t", "0", "0", "0", "[c]", ")", "0"};
  const struct { const char* layout; std::string text; int first; } cases[] = {
      {"right after the \"]\"", UpToLastBracket(Join({"2"}, kFirst)) + Text(kSecond), 1201},
      {"on the next line", Text(Join(Join({"2"}, kFirst), kSecond)), 1201},
      {"after a problem without branches", Text(Join(Join({"2"}, noBranches), kSecond)), 1200},
  };
  for (const auto& c : cases) {
    const auto problems = ReadDailyProblems(c.text);
    ASSERT_EQ(problems.size(), 2u) << c.layout;
    EXPECT_EQ(problems[0].No, c.first) << c.layout;
    EXPECT_EQ(problems[1].No, 1202) << c.layout;
    EXPECT_EQ(problems[1].Branches.at(0).Comment, "only") << c.layout;
  }
  // What stands after the "]" is the number: anything else is refused.
  EXPECT_THROW(ReadDailyProblems(UpToLastBracket(Join({"2"}, kFirst)) + " x" + Text(kSecond)),
               EConvertError);
}

TEST(DailyTextTest, TextMayEndRightAfterTheLastComment) {
  std::string text = Text(Join({"1"}, kSecond));
  text.resize(text.size() - 2);  // no CR LF after the final "]"
  EXPECT_EQ(ReadDailyProblems(text).at(0).Branches[0].Comment, "only");
}

TEST(DailyTextTest, RejectsBadAndTruncatedTexts) {
  auto with = [](std::vector<std::string> tail) { return Text(Join({"1", "5", "t", "0", "0", "0"}, tail)); };
  TextTest::ExpectRefused(ReadDailyProblems, {
      {Text({"<html>"}), true},
      {Text({"0"}), false},                                        // no problem
      {Text({"1", "1", "t", "x"}), true},                          // Extra is not a number
      {with({"[never [closed]", ")", "0"}), false},
      {with({"[]", "o", "1[gz]", ")", "0"}), false},               // row 20
      {with({"[]", "o", "1[fg]", ")", "0"}), false},               // column 0
      {with({"[]", "o", "1[g"}), false},
      {with({"[]", ")", "51"}), false},                            // over 50 branches
      {with({"[]", ")", "1", "51"}), false},                       // over 50 moves
      {with({"[]", ")", "1", "1", "B[g"}), false},
      {with({"[]", ")", "1", "0", "1", "[no bracket"}), false},
      {with({"[]", ")", "1", "0", "1"}), false},                   // comment missing
      {Text(Join(Join({"2"}, kSecond), {"1203"})), false},         // second problem cut off
  });
}

TEST(DailyTextTest, FailedLoadKeepsThePreviousProblems) {
  TDailyFields f;
  f.FData = Text(Join({"1"}, kFirst));
  ParseDailyText(f);
  EXPECT_EQ(f.FProblemCount, 1);
  EXPECT_EQ(f.FProblems.at(0).No, 1201);
  f.FData = Text(Join({"2"}, kSecond));
  EXPECT_THROW(ParseDailyText(f), ETextFormatError);
  EXPECT_EQ(f.FProblemCount, 1);
  ASSERT_EQ(f.FProblems.size(), 1u);
  EXPECT_EQ(f.FProblems[0].No, 1201);
}

}  // namespace
