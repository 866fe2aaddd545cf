// The read-only memo: its lines, word wrap and scrolling, painted without a window.
#include "platform/forms/Memo.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/text/CodePage.h"

namespace {

const TColor kBack = RGB(229, 229, 229);

struct Memo {
  TPlusMemoU memo{nullptr};
  Memo(int w, int h) {
    memo.SetBounds(0, 0, w, h);
    memo.SetColor(kBack);
    memo.Font()->SetName(Utf8ToCp949("굴림체"));
    memo.Font()->SetHeight(-12);
    memo.Font()->SetColor(clBlack);
  }
};

int CountInk(const TBitmap& b, TColor c, const TRect& r) {
  int n = 0;
  for (int y = r.Top; y < r.Bottom; ++y)
    for (int x = r.Left; x < r.Right; ++x) n += PixelToColor(b.ScanLine(y)[x]) == c;
  return n;
}

TEST(Memo, AddSplitsAtLineEndsAndClearEmpties) {
  Memo m(186, 82);
  const std::string verdict = Utf8ToCp949("정답입니다.");
  m.memo.Lines().Add(verdict + "\r\n" + "comment line\r\nlast");
  m.memo.Lines().Add("");
  const struct {
    int Index;
    std::string Text;
  } expected[] = {{0, verdict}, {1, "comment line"}, {2, "last"}, {3, ""}};
  ASSERT_EQ(m.memo.Lines().Count(), 4);
  for (const auto& e : expected) EXPECT_EQ(m.memo.Lines()[e.Index], e.Text);
  EXPECT_EQ(m.memo.Text(), verdict + "\r\ncomment line\r\nlast\r\n\r\n");
  EXPECT_THROW(m.memo.Lines()[4], std::out_of_range);
  EXPECT_THROW(m.memo.Lines()[-1], std::out_of_range);

  m.memo.Repaint();
  EXPECT_GT(CountInk(*m.memo.Surface(), clBlack, {0, 0, 186, 82}), 20);
  m.memo.Lines().Clear();
  EXPECT_EQ(m.memo.Lines().Count(), 0);
  m.memo.Repaint();
  EXPECT_EQ(CountInk(*m.memo.Surface(), clBlack, {0, 0, 186, 82}), 0);
  EXPECT_EQ(CountInk(*m.memo.Surface(), kBack, {0, 0, 186, 82}), 186 * 82);
}

TEST(Memo, SetTextReplacesTheLines) {
  Memo m(100, 50);
  m.memo.Lines().Add("old");
  m.memo.Lines().SetText("a\nb\rc\r\n");
  EXPECT_EQ(m.memo.Text(), "a\r\nb\r\nc\r\n");
}

TEST(Memo, WordWrapOnByDefaultAndOff) {
  Memo m(80, 200);
  m.memo.Lines().Add("several short words that need more than one line");
  EXPECT_GT(m.memo.LineCount(), 2);
  m.memo.SetWordWrap(false);
  EXPECT_EQ(m.memo.LineCount(), 1);
}

TEST(Memo, VerticalScrollBarOnlyWhenAskedAndNeeded) {
  Memo m(120, 60);
  for (int i = 0; i < 12; ++i) m.memo.Lines().Add("line " + std::to_string(i));
  // No scroll bar (the daily problem's boxes): the text is cut, nothing scrolls by bar.
  EXPECT_FALSE(m.memo.ScrollBarShown());
  m.memo.Repaint();
  EXPECT_EQ(CountInk(*m.memo.Surface(), kBack, {105, 0, 120, 60}), 15 * 60);

  m.memo.SetScrollBars(ssVertical);
  EXPECT_TRUE(m.memo.ScrollBarShown());
  m.memo.HandleMouseDown(mbLeft, {}, 112, 55);  // the down arrow
  m.memo.HandleMouseUp(mbLeft, {}, 112, 55);
  EXPECT_EQ(m.memo.TopLine(), 1);
  m.memo.MouseWheel(-240);
  EXPECT_EQ(m.memo.TopLine(), 7);
  // Clearing goes back to the top; a short text needs no bar.
  m.memo.Lines().Clear();
  m.memo.Lines().Add("one");
  EXPECT_EQ(m.memo.TopLine(), 0);
  EXPECT_FALSE(m.memo.ScrollBarShown());
}

}  // namespace
