#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/ZudGoBase.h"
#include "controls/lecture/LectureText.h"
#include "controls/lecture/LineReader.h"
#include "controls/lecture/SetupCodes.h"
#include "platform/text/CodePage.h"
#include "platform/text/Convert.h"

namespace {

// Lines joined and each ended by CR LF.
std::string Text(const std::vector<std::string>& lines) {
  std::string s;
  for (const auto& l : lines) s += l + "\r\n";
  return s;
}

std::vector<std::string> Lines(std::string_view text) {
  TLineReader r(text);
  std::vector<std::string> out;
  while (!r.AtEnd()) out.emplace_back(r.ReadLine());
  return out;
}

TEST(LineReaderTest, CutsLinesByTheCrRule) {
  const struct { std::string text; std::vector<std::string> lines; } cases[] = {
      {"AB\r\nCD\r\n", {"AB", "CD"}},
      {"AB\rCD\r\n", {"AB", "D"}},           // a bare CR takes the next byte with it
      {"AB\r\n\r\nCD\r\n", {"AB", "", "CD"}},
      {"AB\nCD\r\n", {"AB\nCD"}},            // LF alone is an ordinary byte
      {"AB\r", {"AB"}},                      // the last CR may stand without its LF
  };
  for (const auto& c : cases) EXPECT_EQ(Lines(c.text), c.lines) << c.text;
}

TEST(LineReaderTest, NestedBlockEndsAtItsOwnBracket) {
  // The opening byte is skipped and counts as "["; Rest is what stays unread.
  const struct { std::string text; std::string part, rest; } cases[] = {
      {"x]tail", "", "tail"},
      {"]]tail", "", "tail"},  // the opener is not looked at, even when it is "]"
      {"xa[b]c]d", "a[b]c", "d"},
      {"x[[a]]]]", "[[a]]", "]"},
      {"x[a][b]]", "[a][b]", ""},
      {"x]]][[[", "", "]][[["},
      {"x[[[a]]b]c]]", "[[[a]]b]c", "]"},
  };
  for (const auto& c : cases) {
    TLineReader r(c.text);
    r.SkipByte("comment");
    EXPECT_EQ(r.ReadNested("comment"), c.part) << c.text;
    EXPECT_EQ(r.Rest(), c.rest) << c.text;
  }
  for (const char* text : {"x", "x[", "x[a]", "x[[]]", "x[]["}) {
    TLineReader r(text);
    r.SkipByte("comment");
    EXPECT_THROW(r.ReadNested("comment"), ETextFormatError) << text;
  }
}

TEST(LineReaderTest, NeverReadsPastTheEnd) {
  TLineReader r("AB\r\nCD");
  EXPECT_EQ(r.ReadLine(), "AB");
  EXPECT_THROW(r.ReadLine(), ETextFormatError);
  TLineReader empty("");
  EXPECT_THROW(empty.ReadLine(), ETextFormatError);
  TLineReader open("[a[b]c");
  open.SkipByte("comment");
  EXPECT_THROW(open.ReadNested("comment"), ETextFormatError);
  TLineReader noHash("xabc");
  EXPECT_THROW(noHash.ReadUntil('#', "comment"), ETextFormatError);
}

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
  EXPECT_EQ(t.Grid[3][2], 5);  // column c, row d
  EXPECT_EQ(t.Grid[3][3], 2);
  EXPECT_EQ(t.Grid[4][4], 130);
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
  for (const auto& row : u.Grid)
    for (int code : row) EXPECT_EQ(code, 0);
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
  const struct { std::string text; bool conversion; } cases[] = {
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
  };
  for (const auto& c : cases) {
    if (c.conversion)
      EXPECT_THROW(ReadLecture(c.text), EConvertError) << c.text;
    else
      EXPECT_THROW(ReadLecture(c.text), ETextFormatError) << c.text;
  }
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

// ---- The setup-code mapping

struct TCall {
  bool Stone;  // SetStone, else DrawMark
  int32_t A, X, Y, B;  // SetStone: Color, X, Y, Number; DrawMark: -, X, Y, Number (Toggle set)
  bool operator==(const TCall&) const = default;
};

class TRecordingView : public ISetupView {
public:
  std::vector<TCall> Calls;
  void SetStone(uint8_t Color, int32_t X, int32_t Y, int32_t Number) override {
    Calls.push_back({true, Color, X, Y, Number});
  }
  void DrawMark(int32_t X, int32_t Y, int32_t Number, bool Toggle) override {
    EXPECT_TRUE(Toggle);
    Calls.push_back({false, 0, X, Y, Number});
  }
};

struct TBoardFixture {
  ZudGoBase::TNumbering Numbering;
  ZudGoBase::TGameState State;
  TBoardFixture() {
    ZudGoBase::InitNumbering(Numbering);
    ZudGoBase::InitGameState(19, State);
  }
};

TEST(SetupCodesTest, MappingTable) {
  const struct { int32_t code; uint8_t stone; int32_t mark; } rows[] = {
      {1, 1, 0},     {2, 2, 0},     {5, 1, 690},   {6, 2, 690},   {7, 1, 691},   {8, 2, 691},
      {9, 1, 692},   {10, 2, 692},  {11, 1, 693},  {12, 2, 693},  {65, 0, 600},  {90, 0, 625},
      {97, 0, 650},  {122, 0, 675}, {130, 0, 680}, {138, 0, 688}, {690, 0, 690}, {693, 0, 693},
      {0, 0, 0},     {3, 0, 0},     {4, 0, 0},     {13, 0, 0},    {64, 0, 0},    {91, 0, 0},
      {96, 0, 0},    {123, 0, 0},   {129, 0, 0},   {139, 0, 0},   {689, 0, 0},   {694, 0, 0},
      {-1, 0, 0},
  };
  for (const auto& r : rows) {
    const TSetupAction a = SetupCodeAction(r.code);
    EXPECT_EQ(a.Stone, r.stone) << r.code;
    EXPECT_EQ(a.Mark, r.mark) << r.code;
  }
}

TEST(SetupCodesTest, StonesGoToModelAndViewMarksOnlyToView) {
  TBoardFixture f;
  ZudGoBase::TGoBoard board(f.Numbering, f.State);
  int events = 0;
  board.OnStoneSet = [&](auto*, int32_t, int32_t, int32_t, uint8_t) { ++events; };
  board.OnPointChanged = [&](auto*, int32_t, int32_t, int32_t, uint8_t) { ++events; };
  TRecordingView view;

  ShowSetupPoint(board, view, 3, 4, 5);      // black stone with a triangle
  ShowSetupPoint(board, view, 5, 5, 130);    // 가
  ShowSetupPoint(board, view, 6, 6, 91);     // nothing
  EXPECT_EQ(view.Calls, (std::vector<TCall>{{true, 1, 3, 4, 0}, {false, 0, 3, 4, 690},
                                           {false, 0, 5, 5, 680}}));
  EXPECT_EQ(board.GetColorAt(3, 4), 1);
  EXPECT_EQ(board.GetColorAt(5, 5), 0);
  EXPECT_EQ(events, 0);  // setup stones are stored without an event
}

TEST(SetupCodesTest, RowsFilterAndGridScan) {
  TBoardFixture f;
  ZudGoBase::TGoBoard board(f.Numbering, f.State);
  TSetupGrid grid{};
  grid[0][0] = 1;    // (1, 1) plain black
  grid[0][1] = 8;    // (2, 1) white with X
  grid[1][0] = 65;   // (1, 2) "A"
  grid[9][9] = 2;    // (10, 10) outside a 9-line scan

  TRecordingView marks;
  ShowSetupGrid(board, marks, grid, 9, TSetupRows::MarksOnly);
  EXPECT_EQ(marks.Calls, (std::vector<TCall>{{false, 0, 1, 2, 600}}));

  TRecordingView plain;
  ShowSetupGrid(board, plain, grid, 9, TSetupRows::PlainStones);
  EXPECT_EQ(plain.Calls, (std::vector<TCall>{{true, 1, 1, 1, 0}}));

  TRecordingView all;
  ShowSetupGrid(board, all, grid, 19);
  EXPECT_EQ(all.Calls, (std::vector<TCall>{{true, 1, 1, 1, 0}, {true, 2, 2, 1, 0},
                                          {false, 0, 2, 1, 691}, {false, 0, 1, 2, 600},
                                          {true, 2, 10, 10, 0}}));
  EXPECT_EQ(board.GetColorAt(2, 1), 2);
  EXPECT_EQ(board.GetColorAt(10, 10), 2);
}

}  // namespace
