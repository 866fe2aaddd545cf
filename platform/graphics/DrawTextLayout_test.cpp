// DrawText's layout without a canvas, on a made-up font whose advances are known: line ends,
// the "&" rule, word breaks, alignment and tab stops, each expected position worked by hand.
#include "platform/graphics/DrawTextLayout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Every character 6 pixels wide but these; "x" sets the tab stops (8 x 5 = 40).
int Advance(char32_t c) {
  switch (c) {
    case U'x': return 5;
    case U' ': return 4;
    case U'&': return 7;
    case U'W': return 11;
    default: return 6;
  }
}
const TDrawTextMetrics kFont{Advance, 13};
// A rectangle 100 wide and 60 high.
const TRect kBox{10, 20, 110, 80};

std::string Ascii(const std::u32string& s) {
  std::string out;
  for (char32_t c : s) out += c == U'\t' ? std::string("\\t") : std::string(1, static_cast<char>(c));
  return out;
}

struct Run {
  int X;
  std::u32string Text;
  std::vector<std::size_t> Underlined;
};
struct Line {
  int X, Y, Width;
  std::u32string Text;
  std::vector<Run> Runs;
};
struct Case {
  const char* what;
  std::u32string text;
  unsigned flags;
  std::vector<Line> lines;
};

void Check(const Case& k, const TDrawTextMetrics& font = kFont) {
  SCOPED_TRACE(k.what);
  const TDrawTextLayout got = LayOutDrawText(k.text, kBox, k.flags, font);
  ASSERT_EQ(got.Lines.size(), k.lines.size());
  int widest = 0;
  for (std::size_t i = 0; i < k.lines.size(); ++i) {
    const Line& want = k.lines[i];
    const TDrawTextLine& line = got.Lines[i];
    SCOPED_TRACE("line " + std::to_string(i) + " \"" + Ascii(want.Text) + "\"");
    EXPECT_EQ(Ascii(line.Text), Ascii(want.Text));
    EXPECT_EQ(line.X, want.X);
    EXPECT_EQ(line.Y, want.Y);
    EXPECT_EQ(line.Width, want.Width);
    ASSERT_EQ(line.Runs.size(), want.Runs.size());
    for (std::size_t j = 0; j < want.Runs.size(); ++j) {
      EXPECT_EQ(line.Runs[j].X, want.Runs[j].X) << "run " << j;
      EXPECT_EQ(Ascii(line.Runs[j].Text), Ascii(want.Runs[j].Text)) << "run " << j;
      EXPECT_EQ(line.Runs[j].Underlined, want.Runs[j].Underlined) << "run " << j;
    }
    widest = std::max(widest, want.Width);
  }
  EXPECT_EQ(got.Width, widest);
  EXPECT_EQ(got.Height, 13 * static_cast<int>(k.lines.size()));
}

TEST(DrawTextLayout, PlacesLinesByTheAlignmentFlags) {
  // "ab" is 12 wide, "abc" 18: centred in 100 from 10 leaves (100 - 12) / 2 = 44 and 41.
  const Case cases[] = {
      {"left and top", U"ab", DT_LEFT | DT_TOP, {{10, 20, 12, U"ab", {{10, U"ab", {}}}}}},
      {"centred", U"ab", DT_CENTER, {{54, 20, 12, U"ab", {{54, U"ab", {}}}}}},
      {"centred, odd room", U"abc", DT_CENTER, {{51, 20, 18, U"abc", {{51, U"abc", {}}}}}},
      {"right", U"ab", DT_RIGHT, {{98, 20, 12, U"ab", {{98, U"ab", {}}}}}},
      {"centre wins over right", U"ab", DT_CENTER | DT_RIGHT, {{54, 20, 12, U"ab", {{54, U"ab", {}}}}}},
      // One line: 20 + (60 - 13) / 2 = 43; at the bottom 80 - 13 = 67.
      {"single line, middle", U"ab", DT_SINGLELINE | DT_VCENTER, {{10, 43, 12, U"ab", {{10, U"ab", {}}}}}},
      {"single line, bottom", U"ab", DT_SINGLELINE | DT_BOTTOM, {{10, 67, 12, U"ab", {{10, U"ab", {}}}}}},
      {"middle only for a single line", U"ab", DT_VCENTER, {{10, 20, 12, U"ab", {{10, U"ab", {}}}}}},
      {"an empty text is one empty line", U"", 0, {{10, 20, 0, U"", {}}}},
  };
  for (const Case& k : cases) Check(k);
}

TEST(DrawTextLayout, BreaksAtLineEndsUnlessSingleLine) {
  const Case cases[] = {
      {"CR LF, LF and CR each end a line",
       U"one\r\ntwo\nthree\rfour",
       0,
       {{10, 20, 18, U"one", {{10, U"one", {}}}},
        {10, 33, 18, U"two", {{10, U"two", {}}}},
        {10, 46, 30, U"three", {{10, U"three", {}}}},
        {10, 59, 24, U"four", {{10, U"four", {}}}}}},
      {"a line end at the end starts an empty line",
       U"a\r\n",
       0,
       {{10, 20, 6, U"a", {{10, U"a", {}}}}, {10, 33, 0, U"", {}}}},
      // Kept as characters of 6 each: 18.
      {"a single line keeps its line ends", U"a\nb", DT_SINGLELINE, {{10, 20, 18, U"a\nb", {{10, U"a\nb", {}}}}}},
      // Each line centred on its own width.
      {"lines centred apart",
       U"ab\nabcd",
       DT_CENTER,
       {{54, 20, 12, U"ab", {{54, U"ab", {}}}}, {48, 33, 24, U"abcd", {{48, U"abcd", {}}}}}},
  };
  for (const Case& k : cases) Check(k);
}

TEST(DrawTextLayout, AmpersandsUnderlineTheNextCharacter) {
  // "File & E": 4 x 6 + 4 + 7 + 4 + 6 = 45. Shown as it stands: 7 + 24 + 4 + 14 + 4 + 6 + 7 = 66.
  const Case cases[] = {
      {"one & hides, && shows one, a last & shows nothing",
       U"&File && E&",
       0,
       {{10, 20, 45, U"File & E", {{10, U"File & E", {0}}}}}},
      {"no prefix", U"&File && E&", DT_NOPREFIX, {{10, 20, 66, U"&File && E&", {{10, U"&File && E&", {}}}}}},
      {"underlines on each line", U"&a\nb&c", 0,
       {{10, 20, 6, U"a", {{10, U"a", {0}}}}, {10, 33, 12, U"bc", {{10, U"bc", {1}}}}}},
  };
  for (const Case& k : cases) Check(k);
}

TEST(DrawTextLayout, WordBreaksKeepLinesInsideTheRectangle) {
  // Words of four letters are 24, a space 4: "aaaa bbbb cccc" is 80, one more word 108 > 100.
  const Case cases[] = {
      {"breaks after the last space that fits",
       U"aaaa bbbb cccc dddd eeee",
       DT_WORDBREAK,
       {{10, 20, 80, U"aaaa bbbb cccc", {{10, U"aaaa bbbb cccc", {}}}},
        {10, 33, 52, U"dddd eeee", {{10, U"dddd eeee", {}}}}}},
      {"each broken line aligned on its own",
       U"aaaa bbbb cccc dddd eeee",
       DT_WORDBREAK | DT_CENTER,
       {{20, 20, 80, U"aaaa bbbb cccc", {{20, U"aaaa bbbb cccc", {}}}},
        {34, 33, 52, U"dddd eeee", {{34, U"dddd eeee", {}}}}}},
      // The last space that fits is the third of three (88 wide before it); the ones before
      // it stay on the line, it and any after it are dropped.
      {"the line ends at the last space that fits",
       U"aaaa bbbb cccc   dddd",
       DT_WORDBREAK,
       {{10, 20, 88, U"aaaa bbbb cccc  ", {{10, U"aaaa bbbb cccc  ", {}}}},
        {10, 33, 24, U"dddd", {{10, U"dddd", {}}}}}},
      // "aaaa bbbb ccccccc" is 98; with one more space 102 > 100: all three spaces go.
      {"spaces after a break are dropped",
       U"aaaa bbbb ccccccc   dd",
       DT_WORDBREAK,
       {{10, 20, 98, U"aaaa bbbb ccccccc", {{10, U"aaaa bbbb ccccccc", {}}}},
        {10, 33, 12, U"dd", {{10, U"dd", {}}}}}},
      {"an underline follows its character to the next line",
       U"aaaa bbbb cccc &dddd",
       DT_WORDBREAK,
       {{10, 20, 80, U"aaaa bbbb cccc", {{10, U"aaaa bbbb cccc", {}}}},
        {10, 33, 24, U"dddd", {{10, U"dddd", {0}}}}}},
      // Ten W are 110, wider than the box: alone on a line, whole.
      {"a word wider than the box stays whole",
       U"ab WWWWWWWWWW",
       DT_WORDBREAK,
       {{10, 20, 12, U"ab", {{10, U"ab", {}}}}, {10, 33, 110, U"WWWWWWWWWW", {{10, U"WWWWWWWWWW", {}}}}}},
      // A word wider than the box ends its line: what follows starts the next one.
      {"the line breaks after a word wider than the box",
       U"ab WWWWWWWWWW cd",
       DT_WORDBREAK,
       {{10, 20, 12, U"ab", {{10, U"ab", {}}}},
        {10, 33, 110, U"WWWWWWWWWW", {{10, U"WWWWWWWWWW", {}}}},
        {10, 46, 12, U"cd", {{10, U"cd", {}}}}}},
      // "cd ef" is 12 + 4 + 12 = 28: the words after the wide one share their line.
      {"a wide first word has its line alone",
       U"WWWWWWWWWW cd ef",
       DT_WORDBREAK | DT_CENTER,
       {{5, 20, 110, U"WWWWWWWWWW", {{5, U"WWWWWWWWWW", {}}}},
        {46, 33, 28, U"cd ef", {{46, U"cd ef", {}}}}}},
      {"a text that fits is not broken",
       U"aaaa bbbb cccc",
       DT_WORDBREAK,
       {{10, 20, 80, U"aaaa bbbb cccc", {{10, U"aaaa bbbb cccc", {}}}}}},
      {"no word breaks on a single line",
       U"aaaa bbbb cccc dddd eeee",
       DT_WORDBREAK | DT_SINGLELINE,
       {{10, 20, 136, U"aaaa bbbb cccc dddd eeee", {{10, U"aaaa bbbb cccc dddd eeee", {}}}}}},
      {"no word breaks without the flag",
       U"aaaa bbbb cccc dddd eeee",
       0,
       {{10, 20, 136, U"aaaa bbbb cccc dddd eeee", {{10, U"aaaa bbbb cccc dddd eeee", {}}}}}},
  };
  for (const Case& k : cases) Check(k);
}

TEST(DrawTextLayout, ExpandedTabsStartRunsAtTabStops) {
  // Stops every 8 advances of "x" = 40. "ab" ends at 12 -> stop 40; "c" ends at 46 -> 80;
  // the next tab -> 120, where "d" starts: the line is 126 wide.
  const Case cases[] = {
      {"runs between tabs",
       U"ab\tc\t\td",
       DT_EXPANDTABS,
       {{10, 20, 126, U"ab\tc\t\td", {{10, U"ab", {}}, {50, U"c", {}}, {130, U"d", {}}}}}},
      {"a leading tab", U"\tq", DT_EXPANDTABS, {{10, 20, 46, U"\tq", {{50, U"q", {}}}}}},
      // 46 wide: starts at 110 - 46 = 64.
      {"tabs in a right-aligned line",
       U"ab\tc",
       DT_EXPANDTABS | DT_RIGHT,
       {{64, 20, 46, U"ab\tc", {{64, U"ab", {}}, {104, U"c", {}}}}}},
      {"underlines counted within each run",
       U"&ab\t&cd",
       DT_EXPANDTABS,
       {{10, 20, 52, U"ab\tcd", {{10, U"ab", {0}}, {50, U"cd", {0}}}}}},
      // Not expanded, a tab is a character of its own advance (6): one run of 24.
      {"tabs kept as characters", U"ab\tc", 0, {{10, 20, 24, U"ab\tc", {{10, U"ab\tc", {}}}}}},
      // Breaking measures with the tab stops: "aaaa\tbbbb" is 40 + 24 = 64, one more word 92,
      // then 120 > 100.
      {"word breaks measure expanded tabs",
       U"aaaa\tbbbb cccc dddd",
       DT_EXPANDTABS | DT_WORDBREAK,
       {{10, 20, 92, U"aaaa\tbbbb cccc", {{10, U"aaaa", {}}, {50, U"bbbb cccc", {}}}},
        {10, 33, 24, U"dddd", {{10, U"dddd", {}}}}}},
  };
  for (const Case& k : cases) Check(k);
}

TEST(DrawTextLayout, AFontWithoutAnXStillHasTabStops) {
  // "x" of no width: stops every 8 pixels. "a" ends at 6 -> 8.
  const TDrawTextMetrics font{[](char32_t c) { return c == U'x' ? 0 : 6; }, 13};
  Check({"stops every 8", U"a\tb", DT_EXPANDTABS, {{10, 20, 14, U"a\tb", {{10, U"a", {}}, {18, U"b", {}}}}}}, font);
}

}  // namespace
