#include "texts/LineReader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/text/Convert.h"

namespace {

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

TEST(LineReaderTest, SetupPointsHoldWhatTheLinesSet) {
  TLineReader r("1[cd]\r\n5[cd]\r\n0[aa]\r\n130[sa]\r\n)\r\n");
  TSetupPoints points;
  ReadSetupLines(r, points, 96);
  EXPECT_EQ(points.Count(), 3u);   // (3, 4) counts once
  EXPECT_EQ(points.At(3, 4), 5);   // the later line wins
  EXPECT_EQ(points.At(19, 1), 130);
  EXPECT_EQ(points.At(1, 1), 0);
  EXPECT_EQ(points.At(2, 2), 0);   // never set
  EXPECT_EQ(points.At(0, 40), 0);  // off the grid
  TSetupGrid grid{};
  grid[3][2] = 5;
  grid[0][18] = 130;
  EXPECT_EQ(points.Grid(), grid);
  EXPECT_THROW(points.Set(20, 1, 1), ETextFormatError);
  EXPECT_THROW(points.Set(1, 0, 1), ETextFormatError);
}

}  // namespace
