#include "controls/ranktest/ProblemReply.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/text/CodePage.h"
#include "texts/TextTestSupport.h"

namespace {

using TextTest::Text;

// A four-choice problem without setup points and reference diagrams, as the format lays
// it out.
const std::string kChoiceReply = Text({"61", "0", "Q?", "2", "1", "5", ")", "one", "two",
                                       "three", "four", "3", "xplain]", "0"});

// A move-sequence problem with setup points, an explanation over three lines and two
// reference diagrams, the second with an empty explanation.
const std::string kSequenceReply =
    Text({"185", "1", "Black to live", "0", "2", "7", "opener", "1[cd]", "2[dd]", "65[aa]",
          ")", "3", "B[cd", "W[de]", "b[ef]", "x first", "second", "third] rest", "2", "1",
          "B[aa]", "xref one]", "0", "]"});

TEST(ProblemReplyTest, ShortRepliesAreWholeTexts) {
  EXPECT_EQ(ReadProblemReply("00").Kind, TReplyKind::WrongNumber);
  EXPECT_EQ(ReadProblemReply("##").Kind, TReplyKind::NotChosen);
  // Anything more is a problem text, and these are not.
  EXPECT_THROW(ReadProblemReply("00 "), ETextFormatError);
  EXPECT_THROW(ReadProblemReply("00\r\n"), ETextFormatError);
  EXPECT_THROW(ReadProblemReply("##\r\n"), EConvertError);
  EXPECT_EQ(ShortReplyMessage(TReplyKind::WrongNumber, true),
            Utf8ToCp949("잘못된 문제 번호가 선택되었습니다. 다시 시작하세요."));
  EXPECT_EQ(ShortReplyMessage(TReplyKind::NotChosen, false),
            Utf8ToCp949("로그인 정보가 잘못 되었습니다. 다시 로그인 후 사용하세요."));
}

TEST(ProblemReplyTest, FourChoiceProblem) {
  const TProblem p = ReadProblemReply(kChoiceReply).Problem;
  EXPECT_EQ(p.No, 61);
  EXPECT_EQ(p.Kind, 0);
  EXPECT_EQ(p.Question, "Q?");
  EXPECT_EQ(p.TimeCode, 2);
  EXPECT_EQ(p.Category, 1);
  EXPECT_EQ(p.Theme, 5);
  EXPECT_EQ(p.Choice, (std::array<std::string, 4>{"one", "two", "three", "four"}));
  EXPECT_EQ(p.CorrectChoice, 3);
  EXPECT_EQ(p.Diagram[0].Comment, "plain");
  EXPECT_EQ(p.Diagram[0].MoveCount, 0);
  EXPECT_EQ(p.DiagramCount, 1);
  EXPECT_EQ(p.Board.Count(), 0u);
}

TEST(ProblemReplyTest, SequenceProblemWithReferenceDiagrams) {
  const TProblem p = ReadProblemReply(kSequenceReply).Problem;
  EXPECT_EQ(p.Kind, 1);
  EXPECT_EQ(p.Board.At(3, 4), 1);
  EXPECT_EQ(p.Board.At(4, 4), 2);
  EXPECT_EQ(p.Board.At(1, 1), 65);
  const TProblemDiagram& a = p.Diagram[0];
  ASSERT_EQ(a.MoveCount, 3);
  EXPECT_EQ((std::array<int, 3>{a.Moves[0].X, a.Moves[0].Y, a.Moves[0].Color}),
            (std::array<int, 3>{3, 4, 1}));  // B, [, c, d
  EXPECT_EQ(a.Moves[1].Color, 2);
  EXPECT_EQ(a.Moves[2].Color, 2);  // a small b is white
  EXPECT_EQ(a.Comment, " first\r\nsecond\r\nthird");
  EXPECT_EQ(p.DiagramCount, 3);
  EXPECT_EQ(p.Diagram[1].MoveCount, 1);
  EXPECT_EQ(p.Diagram[1].Comment, "ref one");
  EXPECT_EQ(p.Diagram[2].MoveCount, 0);
  EXPECT_EQ(p.Diagram[2].Comment, "");
}

TEST(ProblemReplyTest, RejectsBadAndTruncatedReplies) {
  TextTest::ExpectRefused(ReadProblemReply, {
      {Text({"<html>"}), true},
      {"", false},                                                 // not a short reply
      {kChoiceReply.substr(0, kChoiceReply.size() - 2), false},   // last line without CR
      {Text({"1", "0", "Q", "0", "0", "0", ")", "a", "b", "c", "d", "1", "x no bracket"}), false},
      {Text({"1", "1", "Q", "0", "0", "0", ")", "51"}), false},   // over 50 answer moves
      {Text({"1", "1", "Q", "0", "0", "0", ")", "-1"}), false},
      {Text({"1", "1", "Q", "0", "0", "0", ")", "1", "B[c"}), false},
      {Text({"1", "1", "Q", "0", "0", "0", "o", "1[ct]", ")"}), false},  // row 20
      {Text({"1", "1", "Q", "0", "0", "0", "o", "1[c"}), false},
      {Text({"1", "1", "Q", "0", "0", "0", ")", "0", "x]", "50"}), false},  // 50 references
      {Text({"1", "1", "Q", "0", "0", "0", ")", "0", "x]", "1", "0", "]"}).substr(0, 30), false},
  });
}

TEST(ProblemReplyTest, FormFieldsChangeOnlyOnSuccess) {
  TProblemFields f;
  f.FReply = kChoiceReply;
  EXPECT_EQ(ParseProblemReply(f), TReplyKind::Problem);
  ASSERT_EQ(f.FProblems.size(), 1u);
  EXPECT_EQ(f.FProblemCount, 1);
  EXPECT_EQ(f.FProblems[0].No, 61);

  f.FReply = "00";
  EXPECT_EQ(ParseProblemReply(f), TReplyKind::WrongNumber);
  f.FReply = Text({"99", "1", "Q", "0", "0", "0", ")", "3"});
  EXPECT_THROW(ParseProblemReply(f), ETextFormatError);
  EXPECT_EQ(f.FProblems.size(), 1u);
  EXPECT_EQ(f.FProblems[0].No, 61);
}

TEST(ProblemReplyTest, Requests) {
  EXPECT_EQ(ProblemRequest(61), "/lecture/speed_sl_testQ.asp?q_num=61");
  TTestResult r;
  r.Rating = 50000;
  r.Count = 30;
  r.SE = 0.25;
  r.Delta = -0.0000015;
  EXPECT_EQ(ResultRequest("kim", "23500", "23500", r),
            "/lecture/speed_sl_testA.asp?q_result=kim|23500|23500|50000|30|0.25|-1.5E-6");
  // Page-given texts add no "|" to the raw query, no query key, and do not break the line.
  EXPECT_EQ(ResultRequest("a|b&c=d #\r\n\xb1\xe8", "+29000", "+29000", r),
            "/lecture/speed_sl_testA.asp?q_result=a%7Cb%26c%3Dd%20%23%0D%0A%B1%E8|%2B29000|"
            "%2B29000|50000|30|0.25|-1.5E-6");
}

}  // namespace
