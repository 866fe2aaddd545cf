// The look of the standard components, read back through pixel probes: label alignment,
// layout and word wrap, panel bevels and caption placement, picture placement, and the
// form's own paint and destroy events.

#include <gtest/gtest.h>

#include "platform/forms/FormsTestSupport.h"
#include "platform/forms/Image.h"
#include "platform/forms/Label.h"
#include "platform/forms/Panel.h"

namespace {

// The form is 200 by 120 and white, so black ink and coloured fills stand out in probes.
class Components : public FormsFixture {
 protected:
  Components() {
    form_.SetBounds(0, 0, 200, 120);
    form_.SetColor(clWhite);
  }
  // The bounding box of the pixels of one colour inside r (form coordinates).
  TRect InkBox(TRect r, TColor ink) {
    // Composes the form's window into a bitmap, then bounds the pixels of the ink colour inside r.
    TBitmap shot;
    sys_->ComposeWindow(form_.Handle(), shot);
    return InkBounds(shot, ink, r);
  }
  TForm form_{nullptr};
};

}  // namespace

// The label covers the form's top 200 by 100. "Hugging" an edge means ink within 10 pixels of it.
TEST_F(Components, LabelPlacesItsTextByAlignmentAndLayout) {
  TLabel label(&form_);
  label.SetParent(&form_);
  label.SetAutoSize(false);
  label.SetBounds(0, 0, 200, 100);
  label.Font()->SetColor(clBlack);
  label.SetCaption("II");
  form_.Show();
  struct Case {
    TAlignment align;
    TTextLayout layout;
    bool left, right, top, bottom;  // which edges the ink hugs
  } cases[] = {
      {taLeftJustify, tlTop, true, false, true, false},
      {taRightJustify, tlBottom, false, true, false, true},
      {taCenter, tlCenter, false, false, false, false},
  };
  for (const auto& c : cases) {
    label.SetAlignment(c.align);
    label.SetLayout(c.layout);
    sys_->ProcessMessages();
    TRect ink = InkBox(Rect(0, 0, 200, 100), clBlack);
    SCOPED_TRACE(std::to_string(c.align) + "/" + std::to_string(c.layout));
    ASSERT_FALSE(ink.IsEmpty());
    EXPECT_EQ(ink.Left < 10, c.left);
    EXPECT_EQ(ink.Right > 190, c.right);
    EXPECT_EQ(ink.Top < 10, c.top);
    EXPECT_EQ(ink.Bottom > 90, c.bottom);
    if (!c.left && !c.right) {
      // A centred case must sit within 4 pixels of x 100 and 6 pixels of y 50.
      EXPECT_NEAR((ink.Left + ink.Right) / 2, 100, 4);
    }
    if (!c.top && !c.bottom) {
      EXPECT_NEAR((ink.Top + ink.Bottom) / 2, 50, 6);
    }
  }
  // Not transparent: its colour fills the whole box.
  label.SetColor(clYellow);
  sys_->ProcessMessages();
  // The bottom-right pixel is far from the text, so yellow there shows the whole box is filled.
  EXPECT_EQ(Probe(form_, 199, 99), clYellow);
}

TEST_F(Components, LabelAutoSizeAndWordWrap) {
  TLabel label(&form_);
  label.SetParent(&form_);
  label.SetCaption("one two three four");
  // The auto-sized height of one line, used below to count wrapped lines.
  const int oneLine = label.Height();
  const int wide = label.Width();
  EXPECT_GT(wide, 60);
  label.SetCaption("one");
  EXPECT_LT(label.Width(), wide);  // follows its text
  label.SetCaption("one two three four");
  label.SetAutoSize(false);
  label.SetWidth(40);
  label.SetWordWrap(true);
  label.SetAutoSize(true);  // wrapped: the width stays, the height grows to the lines
  EXPECT_EQ(label.Width(), 40);
  // Four words wrapped at 40 pixels need at least three lines.
  EXPECT_GE(label.Height(), 3 * oneLine);
  // A right-aligned auto-size label keeps its right edge.
  TLabel right(&form_);
  right.SetParent(&form_);
  right.SetAlignment(taRightJustify);
  right.SetBounds(50, 0, 100, 20);
  right.SetCaption("x");
  // Bounds end at 50 + 100 = 150; shrinking to fit "x" must keep that right edge.
  EXPECT_EQ(right.Left() + right.Width(), 150);
}

// Two bevels of width 2: the outer one covers columns 0-1 and 198-199, the inner one 2-3 and
// 196-197. The client inside both is 4..196 by 4..116.
TEST_F(Components, PanelBevelsAndCaption) {
  TPanel panel(&form_);
  panel.SetParent(&form_);
  panel.SetBounds(0, 0, 200, 120);
  panel.SetBevelOuter(bvRaised);
  panel.SetBevelInner(bvLowered);
  panel.SetBevelWidth(2);
  panel.SetColor(clSilver);
  panel.Font()->SetColor(clBlack);
  panel.SetCaption("Caption");
  panel.SetAlignment(taLeftJustify);
  TPanel inside(&form_);
  inside.SetParent(&panel);
  inside.SetAlign(alClient);
  inside.SetVisible(false);
  form_.Show();
  sys_->ProcessMessages();
  struct ProbeCase {
    int x, y;
    TColor want;
  } probes[] = {
      {0, 60, ColorToRGB(clBtnHighlight)}, {1, 60, ColorToRGB(clBtnHighlight)},  // outer, raised
      {199, 60, ColorToRGB(clBtnShadow)},  {2, 60, ColorToRGB(clBtnShadow)},     // inner, lowered
      {196, 60, ColorToRGB(clBtnHighlight)}, {10, 5, clSilver},
  };
  for (const auto& p : probes) EXPECT_EQ(Probe(form_, p.x, p.y), p.want) << p.x << "," << p.y;
  TRect ink = InkBox(Rect(4, 4, 196, 116), clBlack);
  EXPECT_LT(ink.Left, 10);  // left aligned inside the bevels
  EXPECT_NEAR((ink.Top + ink.Bottom) / 2, 60, 4);
  panel.SetAlignment(taRightJustify);
  sys_->ProcessMessages();
  EXPECT_GT(InkBox(Rect(4, 4, 196, 116), clBlack).Right, 190);
  // Aligned children go inside both bevels.
  inside.SetVisible(true);
  EXPECT_EQ(inside.BoundsRect(), Rect(4, 4, 196, 116));
}

TEST_F(Components, ImageAtTheCornerCentredOrStretched) {
  TImage image(&form_);
  image.SetParent(&form_);
  image.SetBounds(0, 0, 100, 60);
  // A 10 by 6 red picture in a 100 by 60 image on the white form.
  TBitmap pic(10, 6);
  pic.Canvas()->Brush->Color = clRed;
  pic.Canvas()->FillRect(Rect(0, 0, 10, 6));
  image.Picture()->SetBitmap(pic);
  form_.Show();
  struct Case {
    bool center, stretch;
    TPoint red, white;
  } cases[] = {
      {false, false, {9, 5}, {10, 6}},
      {true, false, {45, 27}, {44, 26}},
      {false, true, {99, 59}, {100, 60}},
  };
  for (const auto& c : cases) {
    image.SetCenter(c.center);
    image.SetStretch(c.stretch);
    sys_->ProcessMessages();
    SCOPED_TRACE(std::to_string(c.center) + std::to_string(c.stretch));
    EXPECT_EQ(Probe(form_, c.red.X, c.red.Y), clRed);
    EXPECT_EQ(Probe(form_, c.white.X, c.white.Y), clWhite);
  }
  // Auto-size takes the picture's own size.
  image.SetAutoSize(true);
  EXPECT_EQ(image.Width(), 10);
  EXPECT_EQ(image.Height(), 6);
}

// Two clicks at one point must make one double click. DoDestroy is called before the destructor,
// and OnDestroy must still fire only once.
TEST_F(Components, FormPaintsThroughOnPaintAndTellsOfItsDestructionOnce) {
  int destroyed = 0, dbl = 0;
  {
    TForm form(nullptr);
    form.SetBounds(0, 0, 50, 50);
    form.OnPaint = [&](TObject*) {
      form.Canvas()->Brush->Color = clFuchsia;
      form.Canvas()->FillRect(Rect(10, 10, 20, 20));
    };
    form.OnDestroy = [&](TObject*) { ++destroyed; };
    form.OnDblClick = [&](TObject*) { ++dbl; };
    form.Show();
    sys_->ProcessMessages();
    EXPECT_EQ(Probe(form, 15, 15), clFuchsia);
    ClickAt(form, 30, 30);
    ClickAt(form, 30, 30);
    EXPECT_EQ(dbl, 1);
    form.DoDestroy();
  }
  EXPECT_EQ(destroyed, 1);
}
