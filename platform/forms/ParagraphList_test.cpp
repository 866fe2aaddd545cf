// The clickable paragraph list as the lecture's diagram list uses it: styled lines with
// tags, one highlighted, a jump event from a click routed through the parent.
#include "platform/forms/ParagraphList.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/forms/FormReader.h"
#include "platform/forms/FormsTestSupport.h"
#include "platform/text/CodePage.h"

namespace {

const TColor kNoClick = RGB(101, 101, 101);

class ListForm : public FormsFixture {
 protected:
  TForm form{nullptr};
  TRVStyle& style = *new TRVStyle(&form);
  TRichView& list = *new TRichView(&form);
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
    Place(list, Rect(1, 20, 179, 150));
    list.OnJump = [this](TObject* sender, int id) {
      EXPECT_EQ(sender, &list);
      jumps.push_back(id);
    };
    form.Show();
    sys_->ProcessMessages();
  }

  // A list as the lecture viewer has it, on the form at r.
  void Place(TRichView& l, TRect r) {
    l.SetParent(&form);
    l.SetBoundsRect(r);
    l.SetColor(clWhite);
    l.SetLeftMargin(0);
    l.SetBorderStyle(bsNone);
    l.SetScrollBars(ssVertical);
    l.SetStyle(&style);
  }

  void Fill(int count, int current, TRichView* into = nullptr) {
    TRichView& l = into ? *into : list;
    l.Clear();
    for (int n = 1; n <= count; ++n) {
      const std::string pad = n <= 9 ? "  " : n <= 99 ? " " : "";
      l.AddParagraph(pad + std::to_string(n) + Utf8ToCp949("도-") + "T" + std::to_string(n), n == current ? 3 : 2, 0,
                     n);
      l.Format();
    }
  }

  // The form point over the middle of the first character of item line (0-based, as shown).
  TPoint OverLine(int line) {
    const auto& l = list.Flow().Lines()[static_cast<std::size_t>(line)];
    const auto top = list.Flow().Lines()[static_cast<std::size_t>(list.TopLine())].Top;
    return {list.Left() + l.Pieces.front().X + 20, list.Top() + l.Top - top + l.TextHeight / 2};
  }

  // Input through the window system at form points, apart in time (no double clicks).
  void Click(TPoint p, TInputButton b = ibLeft) {
    const TPoint s = form.ClientToScreen(p);
    sys_->InjectClick(s.X, s.Y, b);
    sys_->RunFor(1000);
  }
  void Drag(TPoint from, TPoint to) {
    const TPoint a = form.ClientToScreen(from), b = form.ClientToScreen(to);
    sys_->InjectMouseMove(a.X, a.Y);
    sys_->InjectMouseDown(a.X, a.Y);
    sys_->InjectMouseMove(b.X, b.Y);
    sys_->InjectMouseUp(b.X, b.Y);
    sys_->RunFor(1000);
  }

  int CountInk(TColor c, const TRect& r) {
    TBitmap shot;
    return ::CountInk(Compose(form, shot), c, r);
  }
};

TEST_F(ListForm, ClickOnALineJumpsWithItsIdAndTheItemCarriesTheTag) {
  Fill(5, 1);
  Click(OverLine(2));
  ASSERT_EQ(jumps, std::vector<int>{2});
  const int item = list.JumpItemIndex(2);
  EXPECT_EQ(item, 2);
  EXPECT_EQ(list.ItemTag(item), 3);
  EXPECT_EQ(Cp949ToUtf8(list.ItemText(item)), "  3도-T3");
}

TEST_F(ListForm, ClicksThatDoNotJump) {
  Fill(3, 1);
  list.AddParagraph("plain", 0, 0, 99);  // not a jump style
  list.Format();
  const auto& lines = list.Flow().Lines();
  const int bottom = lines.back().Top + lines.back().Height;
  const TPoint line0 = OverLine(0), line1 = OverLine(1), plain = OverLine(3);
  Click({list.Left() + 170, line0.Y});                      // right of the text
  Click({line0.X, list.Top() + bottom + 5});                 // below the last line
  Click(plain);                                                // a line of plain text
  Drag(line0, line1);                                          // pressed on one line,
                                                               // released on another
  Click(line1, ibRight);                                       // the right button
  EXPECT_TRUE(jumps.empty());
  // Plain items take no jump id: the last jump id is the third line's.
  EXPECT_EQ(list.JumpItemIndex(2), 2);
  EXPECT_EQ(list.JumpItemIndex(3), -1);
  EXPECT_EQ(list.JumpItemIndex(-1), -1);
}

TEST_F(ListForm, MarkingAnItemRecoloursItsLine) {
  Fill(4, 1);
  const auto band = [&](int line) {
    const auto& l = list.Flow().Lines()[static_cast<std::size_t>(line)];
    return TRect{list.Left(), list.Top() + l.Top, list.Left() + 160,
                 list.Top() + l.Top + l.Height};
  };
  EXPECT_GT(CountInk(clRed, band(0)), 10);
  EXPECT_EQ(CountInk(kNoClick, band(0)), 0);
  EXPECT_GT(CountInk(kNoClick, band(3)), 10);

  // The lecture's marking: the old line back to the plain jump style, the new one red.
  list.SetItemStyle(0, 2);
  list.SetItemStyle(3, 3);
  list.Format();
  EXPECT_EQ(CountInk(clRed, band(0)), 0);
  EXPECT_GT(CountInk(clRed, band(3)), 10);
  EXPECT_EQ(list.ItemStyle(3), 3);
  EXPECT_THROW(list.SetItemStyle(4, 3), std::out_of_range);
  EXPECT_THROW(list.ItemTag(-1), std::out_of_range);
}

TEST_F(ListForm, LineSpacingSpreadsTheLines) {
  Fill(3, 1);
  const auto& l = list.Flow().Lines();
  ASSERT_EQ(l.size(), 3u);
  // 130 per cent: a 12-pixel text line takes 15 or 16 pixels.
  EXPECT_EQ(l[1].Top - l[0].Top, l[0].Height);
  EXPECT_GE(l[0].Height * 100, l[0].TextHeight * 125);
  EXPECT_LE(l[0].Height * 100, l[0].TextHeight * 131);
}

TEST_F(ListForm, ScrolledListJumpsToTheLineUnderThePointer) {
  Fill(120, 1);  // three-digit numbers have no pad
  ASSERT_TRUE(list.ScrollBarShown());
  list.MouseWheel(-120 * 4);  // twelve lines down
  ASSERT_EQ(list.TopLine(), 12);
  Click(OverLine(12));
  list.ScrollBy(1000);
  Click(OverLine(119));
  ASSERT_EQ(jumps, (std::vector<int>{12, 119}));
  EXPECT_EQ(list.ItemTag(list.JumpItemIndex(119)), 120);
  EXPECT_EQ(Cp949ToUtf8(list.ItemText(119)), "120도-T120");
}

// The wheel over the list and the keys once a press gave it the focus, each from the top of
// a list of 120 lines; a page is the lines that show whole.
TEST_F(ListForm, WheelAndKeysScrollTheList) {
  Fill(120, 1);
  const auto& lines = list.Flow().Lines();
  const int lineHeight = lines[0].Height;
  const int page = list.Height() / lineHeight;  // no frame: the box's whole height
  const int last = 120 - page;                   // the top line that shows the last line whole
  ASSERT_GT(page, 2);
  const TPoint middle = form.ClientToScreen({list.Left() + 60, list.Top() + 60});
  const struct {
    const char* what;
    int delta;     // a wheel turn, or 0 for a key
    unsigned key;
    int start, want;
  } cases[] = {
      {"a notch towards the user", -120, 0, 0, 3},
      {"two notches towards", -240, 0, 0, 6},
      {"a notch away", 120, 0, 9, 6},
      {"away at the top", 120, 0, 0, 0},
      {"down", 0, VK_DOWN, 0, 1},
      {"up", 0, VK_UP, 5, 4},
      {"page down", 0, VK_NEXT, 0, page},
      {"page up", 0, VK_PRIOR, page + 2, 2},
      {"end", 0, VK_END, 0, last},
      {"home", 0, VK_HOME, 50, 0},
      {"down at the end", 0, VK_DOWN, last, last},
      {"towards at the end", -120, 0, last, last},
  };
  // A press beside the text takes the focus and jumps nowhere.
  sys_->SetFocus(form.Handle());
  ASSERT_FALSE(list.Focused());
  Click({list.Left() + 170, list.Top() + 5});
  ASSERT_TRUE(list.Focused());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    list.SetTopLine(c.start);
    ASSERT_EQ(list.TopLine(), c.start);
    if (c.delta != 0) {
      sys_->InjectWheel(middle.X, middle.Y, c.delta);
    } else {
      sys_->InjectKeyDown(c.key);
      sys_->InjectKeyUp(c.key);
    }
    sys_->ProcessMessages();
    EXPECT_EQ(list.TopLine(), c.want);
  }
  EXPECT_TRUE(jumps.empty());
  // Keys reach a list only with the focus; the wheel needs none.
  sys_->SetFocus(form.Handle());
  ASSERT_FALSE(list.Focused());
  list.SetTopLine(0);
  sys_->InjectKeyDown(VK_DOWN);
  sys_->ProcessMessages();
  EXPECT_EQ(list.TopLine(), 0);
  sys_->InjectWheel(middle.X, middle.Y, -120);
  sys_->ProcessMessages();
  EXPECT_EQ(list.TopLine(), 3);
}

// Turns of less than a notch add up, a line a third of a notch: four of -30 scroll as one
// notch of -120, and a turn the other way starts afresh.
TEST_F(ListForm, TurnsSmallerThanANotchAddUp) {
  const struct {
    const char* what;
    std::vector<int> turns;
    int want;  // the top line after them, from line 0
  } cases[] = {
      {"one notch", {-120}, 3},
      {"four quarters of a notch", {-30, -30, -30, -30}, 3},
      {"two quarters make a line and a half", {-30, -30}, 1},
      {"a line less a step", {-39}, 0},
      {"a line in two", {-20, -20}, 1},
      {"eight eighths of a notch", {-15, -15, -15, -15, -15, -15, -15, -15}, 3},
      {"a notch of thirds", {-40, -40, -40}, 3},
      // Down a line and a half, then back: the half left over is dropped, so a further
      // third of a notch up (two turns of 20) takes the line back.
      {"back the other way", {-60, 20, 20}, 0},
      {"back less than a line", {-60, 30}, 1},
  };
  list.Hide();  // each case on a list of its own, in its place
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto l = std::make_unique<TRichView>(nullptr);
    Place(*l, Rect(1, 20, 179, 150));
    Fill(120, 1, l.get());
    sys_->ProcessMessages();
    const TPoint middle = form.ClientToScreen({l->Left() + 60, l->Top() + 60});
    for (int turn : c.turns) sys_->InjectWheel(middle.X, middle.Y, turn);
    sys_->ProcessMessages();
    EXPECT_EQ(l->TopLine(), c.want);
  }
}

// Each list keeps its own part of a line: turns over one do not add to the other's.
TEST_F(ListForm, EachListAddsUpItsOwnTurns) {
  list.SetHeight(60);
  TRichView& other = *new TRichView(&form);
  Place(other, Rect(1, 90, 179, 150));
  Fill(120, 1);
  Fill(120, 1, &other);
  sys_->ProcessMessages();
  const TPoint one = form.ClientToScreen({list.Left() + 60, list.Top() + 20});
  const TPoint two = form.ClientToScreen({other.Left() + 60, other.Top() + 20});
  for (int i = 0; i < 3; ++i) {
    sys_->InjectWheel(one.X, one.Y, -30);
    sys_->InjectWheel(two.X, two.Y, -30);
  }
  sys_->ProcessMessages();
  EXPECT_EQ(list.TopLine(), 2);  // -90: two lines, and a quarter of a line left over
  EXPECT_EQ(other.TopLine(), 2);
  sys_->InjectWheel(one.X, one.Y, -30);
  sys_->ProcessMessages();
  EXPECT_EQ(list.TopLine(), 3);
  EXPECT_EQ(other.TopLine(), 2);
}

// What the wheel scrolls shows: the picture follows the top line.
TEST_F(ListForm, TheWheelMovesThePicture) {
  Fill(40, 1);
  const auto& lines = list.Flow().Lines();
  const TRect firstBand{list.Left(), list.Top(), list.Left() + 150, list.Top() + lines[0].Height};
  EXPECT_GT(CountInk(clRed, firstBand), 10);
  const TPoint p = form.ClientToScreen({list.Left() + 60, list.Top() + 60});
  sys_->InjectWheel(p.X, p.Y, -120);
  EXPECT_EQ(CountInk(clRed, firstBand), 0);
  EXPECT_GT(CountInk(kNoClick, firstBand), 10);
  sys_->InjectWheel(p.X, p.Y, 120);
  EXPECT_GT(CountInk(clRed, firstBand), 10);
}

// Scrolling an item into view moves the list the least: an item below comes to the bottom,
// one above to the top, one in view leaves it.
TEST_F(ListForm, ScrollToItemShowsTheItemWhole) {
  Fill(105, 1);
  const int page = list.Height() / list.Flow().Lines()[0].Height;
  const struct {
    int start, item, want;
  } cases[] = {
      {0, 0, 0},                      // in view
      {0, page - 1, 0},               // the last whole line
      {0, page, 1},                   // the partly shown line
      {0, 50, 50 - page + 1},         // far below: at the bottom
      {60, 50, 50},                   // above: at the top
      {60, 60 + page - 1, 60},        // in view at the bottom
      {0, 104, 105 - page},           // the last item
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.start) + " " + std::to_string(c.item));
    list.SetTopLine(c.start);
    list.ScrollToItem(c.item);
    EXPECT_EQ(list.TopLine(), c.want);
  }
  EXPECT_THROW(list.ScrollToItem(105), std::out_of_range);
  EXPECT_THROW(list.ScrollToItem(-1), std::out_of_range);
}

// A list cleared and filled anew shows from its first line.
TEST_F(ListForm, AClearedListStartsAtTheTop) {
  Fill(105, 1);
  list.SetTopLine(80);
  Fill(105, 1);
  EXPECT_EQ(list.TopLine(), 0);
}

TEST_F(ListForm, ClearEmptiesTheList) {
  Fill(3, 2);
  list.Clear();
  list.Format();
  EXPECT_EQ(list.ItemCount(), 0);
  EXPECT_EQ(list.LineCount(), 0);
  Click({20, 30});
  EXPECT_TRUE(jumps.empty());
}

class ListFromText : public FormsFixture {
 protected:
  const TClassRegistry classes = StandardClassesWith(RegisterRichView);
};

TEST_F(ListFromText, StyleSheetAndJumpHandlerComeFromTheFormText) {
  TForm form(nullptr);
  TRichView* memo = nullptr;
  TRVStyle* style = nullptr;
  std::vector<int> jumps;
  TFormBindings b;
  b.Field("SeqMemo", memo);
  b.Field("RVStyle1", style);
  b.Handler("SeqMemoJump", TJumpEvent([&](TObject*, int id) { jumps.push_back(id); }));
  TFormReader reader(form, b, classes, "TEST", nullptr);
  reader.Read(Utf8ToCp949(
      "object F: TF\n"
      "  Width = 200\n  Height = 160\n"
      "  object SeqMemo: TRichView\n"
      "    Left = 1\n    Top = 20\n    Width = 178\n    Height = 130\n"
      "    Color = clWhite\n    BorderStyle = bsNone\n    LeftMargin = 0\n"
      "    Style = RVStyle1\n"  // named before it is made
      "    OnJump = SeqMemoJump\n"
      "  end\n"
      "  object RVStyle1: TRVStyle\n"
      "    TextStyles = (\n"
      "      ('Normal text' '굴림체' 9 [] clWindowText False)\n"
      "      ('SeqNoClick' '굴림체' 9 [] $00656565 True)\n"
      "      ('SeqClick' '굴림체' 9 [fsBold] clRed True))\n"
      "    ParaStyles = (('Paragraph Style' rvaLeft 130) ('Centered' rvaCenter 130))\n"
      "  end\n"
      "end\n"));
  ASSERT_EQ(memo->Style(), style);
  ASSERT_EQ(style->TextStyles.size(), 3u);
  EXPECT_EQ(style->TextStyles[1].Color, RGB(101, 101, 101));
  EXPECT_TRUE(style->TextStyles[2].Jump);
  EXPECT_EQ(style->TextStyles[2].Style, fsBold);
  EXPECT_EQ(Cp949ToUtf8(style->TextStyles[0].FontName), "굴림체");
  EXPECT_EQ(style->ParaStyles[1].Alignment, rvaCenter);
  EXPECT_EQ(memo->LeftMargin(), 0);

  memo->AddParagraph("one", 1, 0, 1);
  memo->AddParagraph("two", 2, 0, 2);
  memo->Format();
  form.Show();
  sys_->ProcessMessages();
  // The form text names no scroll bar: two lines fit without one.
  EXPECT_FALSE(memo->ScrollBarShown());
  const auto& l = memo->Flow().Lines()[1];
  ClickAt(*memo, l.Pieces.front().X + 3, l.Top + l.TextHeight / 2);
  EXPECT_EQ(jumps, std::vector<int>{1});
  // Lines taller than the list bring the bar, and the last line can be scrolled to.
  for (int n = 3; n <= 20; ++n) memo->AddParagraph("line", 1, 0, n);
  memo->Format();
  EXPECT_TRUE(memo->ScrollBarShown());
  memo->SetTopLine(20);
  EXPECT_GT(memo->TopLine(), 0);
  sys_->ProcessMessages();
  // The bar's track, a checker of white and face: one of two neighbours is not white.
  EXPECT_TRUE(Probe(form, 1 + 178 - 8, 20 + 65) != clWhite || Probe(form, 1 + 178 - 7, 20 + 65) != clWhite);
}

TEST_F(ListFromText, BadStyleSheetsAreClearErrors) {
  const struct {
    const char* Body;
    const char* Message;
  } cases[] = {
      {"  object S: TRVStyle\n    TextStyles = (('a' 'b' 9 [] clRed))\n  end\n", "a style needs 6 values"},
      {"  object S: TRVStyle\n    ParaStyles = (('a' rvaMiddle 100))\n  end\n", "rvaMiddle"},
      {"  object S: TRVStyle\n    ParaStyles = (('a' rvaLeft 0))\n  end\n", "line spacing must be positive"},
      {"  object V: TRichView\n    Style = V\n  end\n", "Style must be a TRVStyle"},
      {"  object V: TRichView\n    OnJump = Nobody\n  end\n", "unknown handler 'Nobody'"},
  };
  for (const auto& c : cases) {
    const std::string error = FormReadError(classes, std::string("object F: TF\n") + c.Body + "end\n");
    EXPECT_NE(error.find(c.Message), std::string::npos) << error;
  }
}

}  // namespace
