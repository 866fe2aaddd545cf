#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls/lecture/LectureText.h"
#include "texts/TextTestSupport.h"

namespace {

using TextTest::Text;

// A two-diagram lecture with a size line; diagram 1 has setup, an RTF comment over three
// lines, a pass and a lower-case "b" (white); diagram 2 has an empty setup list and no moves.
const std::string kLecture = Text({
    "//13",
    "2",
    "\xc2\xfc\xb0\xed\xb5\xb5 1",  // "참고도 1" in code page 949
    "x{\\rtf1 first\r\nsecond\\par\r\n}#",
    "discarded",
    "1[cd]",
    "2[dd",
    "130[ee]",
    "1[cd]",
    "5[cd]",  // the later code wins
    ")",
    "3",
    "B[ab]",
    "b[`a]",
    "W[sc]",
    "",
    "x#",
    "discarded",
    ")",
    "0",
});

TEST(LectureTextTest, ReadsDiagramsWithEveryField) {
  const TLecture l = ReadLecture(kLecture);
  EXPECT_EQ(l.BoardSize, 13);
  ASSERT_EQ(l.Teaches.size(), 2u);
  const TTeach& t = l.Teaches[0];
  EXPECT_EQ(t.Title, "\xc2\xfc\xb0\xed\xb5\xb5 1");
  EXPECT_EQ(t.Comment, "{\\rtf1 first\r\nsecond\\par\r\n}");
  EXPECT_EQ(t.Grid.At(3, 4), 5);  // column c, row d
  EXPECT_EQ(t.Grid.At(4, 4), 2);
  EXPECT_EQ(t.Grid.At(5, 5), 130);
  ASSERT_EQ(t.MoveCount, 3);
  EXPECT_EQ(t.Moves[0].X, 1);
  EXPECT_EQ(t.Moves[0].Y, 2);
  EXPECT_EQ(t.Moves[0].Color, 1);
  EXPECT_EQ(t.Moves[1].X, 0);  // grave accent: a pass
  EXPECT_EQ(t.Moves[1].Color, 2);  // lower-case b is white
  EXPECT_EQ(t.Moves[2].X, 19);
  EXPECT_EQ(t.Moves[2].Y, 3);
  const TTeach& u = l.Teaches[1];
  EXPECT_EQ(u.Title, "");
  EXPECT_EQ(u.Comment, "");
  EXPECT_EQ(u.MoveCount, 0);
  EXPECT_EQ(u.Grid.Count(), 0u);
}

TEST(LectureTextTest, SizeLineAndCommentOpener) {
  // Without "//" the first line is the count and the board has 19 lines; a "#" as the
  // opening byte of a comment does not end it.
  const TLecture l = ReadLecture(Text({"1", "T", "#a#", "-", ")", "0"}));
  EXPECT_EQ(l.BoardSize, 19);
  ASSERT_EQ(l.Teaches.size(), 1u);
  EXPECT_EQ(l.Teaches[0].Comment, "a");
  // A comment whose second byte is "#" is empty.
  const TLecture nine = ReadLecture(Text({"//9", "1", "T", "x#", "-", ")", "0"}));
  EXPECT_EQ(nine.BoardSize, 9);
  EXPECT_EQ(nine.Teaches.at(0).Comment, "");
  EXPECT_EQ(ReadLecture(Text({"0"})).Teaches.size(), 0u);
}

TEST(LectureTextTest, RejectsBadAndTruncatedTexts) {
  TextTest::ExpectRefused(ReadLecture, {
      {Text({"<html>"}), true},                                   // an error page
      {Text({"//"}), true},                                       // size line without a size
      {Text({"//15", "1"}), false},                               // no pictures for 15 lines
      {Text({"-1"}), false},
      {Text({"2", "T", "x#", "-", ")", "0"}), false},             // second diagram missing
      {Text({"1", "T", "x no hash"}), false},                     // comment never closed
      {Text({"1", "T", "x#", "-", "1cd", ")", "0"}), true},       // setup line without "["
      {Text({"1", "T", "x#", "-", "1[c", ")", "0"}), false},      // one letter after "["
      {Text({"1", "T", "x#", "-", "1[ct]", ")", "0"}), false},    // row 20
      {Text({"1", "T", "x#", "-", "1[`a]", ")", "0"}), false},    // column 0
      {Text({"1", "T", "x#", "-", ")", "401"}), false},           // over 400 moves
      {Text({"1", "T", "x#", "-", ")", "-1"}), false},
      {Text({"1", "T", "x#", "-", ")", "1", "B[a"}), false},      // short move line
      {Text({"1", "T", "x#", "-", ")", "1"}), false},             // move line missing
      {"1\r\nT\r\nx#\r\n-\r\n)\r\n0", false},                     // last line without CR
  });
}

TEST(LectureTextTest, ErrorsNameTheDiagram) {
  try {
    ReadLecture(Text({"2", "T", "x#", "-", ")", "0", "U", "x#", "-", "zz[aa]", ")", "0"}));
    FAIL();
  } catch (const EConvertError& e) {
    EXPECT_EQ(std::string(e.what()), "lecture diagram 2: 'zz' is not a valid integer value");
  }
}

TEST(LectureTextTest, FailedLoadKeepsThePreviousLecture) {
  TLectureFields f;
  f.FBuffer = kLecture + "trailing";
  ParseLectureText(f);
  EXPECT_EQ(f.FBoardSize, 13);
  EXPECT_EQ(f.FTeachCount, 2);
  EXPECT_EQ(f.FCurTeach, 1);
  EXPECT_EQ(f.FBuffer, "trailing");  // what follows the last diagram is not read

  f.FCurTeach = 2;
  f.FBuffer = Text({"3", "T", "x#"});
  EXPECT_THROW(ParseLectureText(f), ETextFormatError);
  EXPECT_EQ(f.FBoardSize, 13);
  EXPECT_EQ(f.FTeachCount, 2);
  EXPECT_EQ(f.FTeaches.size(), 2u);
  EXPECT_EQ(f.FCurTeach, 2);
  EXPECT_EQ(f.FTeaches[0].Comment, "{\\rtf1 first\r\nsecond\\par\r\n}");
}

}  // namespace
