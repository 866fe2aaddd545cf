// The clickable paragraph list as the lecture's diagram list uses it: styled lines with
// tags, one highlighted, a jump event from a click routed through the parent.
#include "platform/forms/ParagraphList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/text/CodePage.h"

namespace {

const TColor kNoClick = RGB(101, 101, 101);

struct ListForm {
  TWinControl form{nullptr};
  TRVStyle style{nullptr};
  TRichView list{nullptr};
  std::vector<int> jumps;

  ListForm() {
    form.SetBounds(0, 0, 200, 160);
    form.SetColor(clWhite);
    const std::string gulimche = Utf8ToCp949("굴림체");
    style.TextStyles = {
        {"Normal text", gulimche, 9, 0, clWindowText, false, true},
        {"Jump 1", gulimche, 9, fsUnderline, clBlue, true, true},
        {"SeqNoClick", gulimche, 9, 0, kNoClick, true, true},
        {"SeqClick", gulimche, 9, 0, clRed, true, true},
    };
    style.ParaStyles = {{"Paragraph Style", rvaLeft, 130}, {"Centered", rvaCenter, 130}};
    list.SetParent(&form);
    list.SetBounds(1, 20, 178, 130);
    list.SetColor(clWhite);
    list.SetLeftMargin(0);
    list.SetScrollBars(ssVertical);
    list.SetStyle(&style);
    list.OnJump = [this](TObject* sender, int id) {
      EXPECT_EQ(sender, &list);
      jumps.push_back(id);
    };
  }

  void Fill(int count, int current) {
    list.Clear();
    for (int n = 1; n <= count; ++n) {
      const std::string pad = n <= 9 ? "  " : n <= 99 ? " " : "";
      list.AddParagraph(pad + std::to_string(n) + Utf8ToCp949("도-") + "T" + std::to_string(n),
                        n == current ? 3 : 2, 0, n);
      list.Format();
    }
  }

  // The form point over the middle of the first character of item line (0-based, as shown).
  TPoint OverLine(int line) {
    const auto& l = list.Flow().Lines()[static_cast<std::size_t>(line)];
    const auto top = list.Flow().Lines()[static_cast<std::size_t>(list.TopLine())].Top;
    return {list.Left() + l.Pieces.front().X + 20, list.Top() + l.Top - top + l.TextHeight / 2};
  }

  void Click(TPoint p) {
    form.HandleMouseDown(mbLeft, {}, p.X, p.Y);
    form.HandleMouseUp(mbLeft, {}, p.X, p.Y);
  }
};

int CountInk(TWinControl& f, TColor c, const TRect& r) {
  int n = 0;
  for (int y = r.Top; y < r.Bottom; ++y)
    for (int x = r.Left; x < r.Right; ++x) n += PixelToColor(f.Surface()->ScanLine(y)[x]) == c;
  return n;
}

TEST(ParagraphList, ClickOnALineJumpsWithItsIdAndTheItemCarriesTheTag) {
  ListForm f;
  f.Fill(5, 1);
  f.Click(f.OverLine(2));
  ASSERT_EQ(f.jumps, std::vector<int>{2});
  const int item = f.list.JumpItemIndex(2);
  EXPECT_EQ(item, 2);
  EXPECT_EQ(f.list.ItemTag(item), 3);
  EXPECT_EQ(Cp949ToUtf8(f.list.ItemText(item)), "  3도-T3");
}

TEST(ParagraphList, ClicksThatDoNotJump) {
  ListForm f;
  f.Fill(3, 1);
  f.list.AddParagraph("plain", 0, 0, 99);  // not a jump style
  f.list.Format();
  const auto& lines = f.list.Flow().Lines();
  const int bottom = lines.back().Top + lines.back().Height;
  const TPoint line0 = f.OverLine(0), line1 = f.OverLine(1), plain = f.OverLine(3);
  f.Click({f.list.Left() + 170, line0.Y});                      // right of the text
  f.Click({line0.X, f.list.Top() + bottom + 5});                 // below the last line
  f.Click(plain);                                                // a line of plain text
  f.form.HandleMouseDown(mbLeft, {}, line0.X, line0.Y);          // pressed on one line,
  f.form.HandleMouseUp(mbLeft, {}, line1.X, line1.Y);            // released on another
  f.form.HandleMouseDown(mbRight, {}, line1.X, line1.Y);         // the right button
  f.form.HandleMouseUp(mbRight, {}, line1.X, line1.Y);
  EXPECT_TRUE(f.jumps.empty());
  // Plain items take no jump id: the last jump id is the third line's.
  EXPECT_EQ(f.list.JumpItemIndex(2), 2);
  EXPECT_EQ(f.list.JumpItemIndex(3), -1);
  EXPECT_EQ(f.list.JumpItemIndex(-1), -1);
}

TEST(ParagraphList, MarkingAnItemRecoloursItsLine) {
  ListForm f;
  f.Fill(4, 1);
  f.form.Repaint();
  const auto band = [&](int line) {
    const auto& l = f.list.Flow().Lines()[static_cast<std::size_t>(line)];
    return TRect{f.list.Left(), f.list.Top() + l.Top, f.list.Left() + 160,
                 f.list.Top() + l.Top + l.Height};
  };
  EXPECT_GT(CountInk(f.form, clRed, band(0)), 10);
  EXPECT_EQ(CountInk(f.form, kNoClick, band(0)), 0);
  EXPECT_GT(CountInk(f.form, kNoClick, band(3)), 10);

  // The lecture's marking: the old line back to the plain jump style, the new one red.
  f.list.SetItemStyle(0, 2);
  f.list.SetItemStyle(3, 3);
  f.list.Format();
  f.form.Repaint();
  EXPECT_EQ(CountInk(f.form, clRed, band(0)), 0);
  EXPECT_GT(CountInk(f.form, clRed, band(3)), 10);
  EXPECT_EQ(f.list.ItemStyle(3), 3);
  EXPECT_THROW(f.list.SetItemStyle(4, 3), std::out_of_range);
  EXPECT_THROW(f.list.ItemTag(-1), std::out_of_range);
}

TEST(ParagraphList, LineSpacingSpreadsTheLines) {
  ListForm f;
  f.Fill(3, 1);
  const auto& l = f.list.Flow().Lines();
  ASSERT_EQ(l.size(), 3u);
  // 130 per cent: a 12-pixel text line takes 15 or 16 pixels.
  EXPECT_EQ(l[1].Top - l[0].Top, l[0].Height);
  EXPECT_GE(l[0].Height * 100, l[0].TextHeight * 125);
  EXPECT_LE(l[0].Height * 100, l[0].TextHeight * 131);
}

TEST(ParagraphList, ScrolledListJumpsToTheLineUnderThePointer) {
  ListForm f;
  f.Fill(120, 1);  // three-digit numbers have no pad
  ASSERT_TRUE(f.list.ScrollBarShown());
  f.list.MouseWheel(-120 * 4);  // twelve lines down
  ASSERT_EQ(f.list.TopLine(), 12);
  f.Click(f.OverLine(12));
  f.list.ScrollBy(1000);
  f.Click(f.OverLine(119));
  ASSERT_EQ(f.jumps, (std::vector<int>{12, 119}));
  EXPECT_EQ(f.list.ItemTag(f.list.JumpItemIndex(119)), 120);
  EXPECT_EQ(Cp949ToUtf8(f.list.ItemText(119)), "120도-T120");
}

TEST(ParagraphList, ClearEmptiesTheList) {
  ListForm f;
  f.Fill(3, 2);
  f.list.Clear();
  f.list.Format();
  EXPECT_EQ(f.list.ItemCount(), 0);
  EXPECT_EQ(f.list.LineCount(), 0);
  f.Click({20, 30});
  EXPECT_TRUE(f.jumps.empty());
}

}  // namespace
