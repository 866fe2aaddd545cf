// The image under a control and the bevel frame, probed pixel by pixel.
#include "effects/GrUtils.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "effects/EffBmp.h"
#include "effects/EffectsTestSupport.h"
#include "platform/forms/PaintBox.h"

namespace {

const TLegend kBevel{{clWhite, '.'}, {clRed, 'T'}, {clBlue, 'B'}};

TEST(DrawBevelFrame, RingsAndTheirCornersPerWidth) {
  struct Case {
    TRect r;
    int width;
    TPixelMap expected;
  } cases[] = {
      {Rect(0, 0, 6, 5), 1, {"TTTTTB", "T....B", "T....B", "T....B", "BBBBBB"}},
      {Rect(0, 0, 6, 5), 2, {"TTTTTB", "TTTTBB", "TT..BB", "TBBBBB", "BBBBBB"}},
      // The rows below come from effects/testdata/effect_figures.py, which works the
      // polylines out apart from this code. The third ring is one row: its pixels end in
      // the bottom colour.
      {Rect(0, 0, 6, 5), 3, {"TTTTTB", "TTTTBB", "TTBBBB", "TBBBBB", "BBBBBB"}},
      // Past the middle the rings cross over and every one of Width is drawn, going on
      // outwards out of the rectangle; the bitmap's edge alone cuts them.
      {Rect(0, 0, 6, 5), 4, {"TTTTTB", "TTTTBB", "TTBTBB", "TBBTBB", "BBBBBB"}},
      {Rect(0, 0, 6, 5), 9, {"BBBTTT", "BBTTTT", "BBBTTT", "BBBTTT", "BBTTTT"}},
      // From the seventh on the rings lie beyond the bitmap (the script's row for 40): a
      // huge Width ends with the same picture, and ends.
      {Rect(0, 0, 6, 5), 1 << 30, {"BBBTTT", "BBTTTT", "BBBTTT", "BBBTTT", "BBTTTT"}},
      {Rect(1, 1, 5, 4), 9, {"BBB.TT", "BBTTTT", "BBBTTT", "BBBTTT", "BBTTTT"}},
      {Rect(0, 1, 6, 3), 5, {".BBTT.", "TBBTTB", "BBBTTB", ".BBTT.", ".BBTT."}},
      {Rect(2, 0, 4, 5), 5, {"BBBBB.", "BBBB.T", "BBBTTT", "BTTTTT", "TTTTTT"}},
      // An empty and an inverted rectangle draw their rings as any other.
      {Rect(3, 3, 3, 5), 2, {"......", "......", "......", ".BBTT.", ".BTTT."}},
      {Rect(4, 1, 2, 3), 1, {"......", ".BTTT.", ".BB.T.", "......", "......"}},
      {Rect(4, 1, 2, 3), 3, {"BBBBB.", "BBBBTT", "BTTTTT", "TTTTTT", "......"}},
      {Rect(1, 1, 4, 4), 1, {"......", ".TTB..", ".T.B..", ".BBB..", "......"}},
      {Rect(2, 2, 3, 3), 1, {"......", "......", "..B...", "......", "......"}},
      {Rect(0, 0, 6, 5), 0, {"......", "......", "......", "......", "......"}},
  };
  for (const Case& k : cases) {
    TBitmap b = Filled(6, 5, clWhite);
    TCanvas& c = *b.Canvas();
    c.Pen->Color = clLime;
    c.Pen->Width = 3;
    DrawBevelFrame(c, k.r, clRed, clBlue, k.width);
    SCOPED_TRACE("width " + std::to_string(k.width) + " at " + std::to_string(k.r.Left) + "," + std::to_string(k.r.Top));
    EXPECT_EQ(MapOf(b, kBevel), k.expected);
    EXPECT_EQ(c.Pen->Color, clLime);
    EXPECT_EQ(c.Pen->Width, 3);
  }
}

TEST(DrawBevelFrame, UsesThePenModeItFinds) {
  TBitmap b = Filled(3, 3, clWhite);
  b.Canvas()->Pen->Mode = pmNotCopy;
  DrawBevelFrame(*b.Canvas(), Rect(0, 0, 3, 3), clWhite, clWhite, 1);
  EXPECT_EQ(At(b, 0, 0), clBlack);
  EXPECT_EQ(At(b, 2, 2), clBlack);
  EXPECT_EQ(At(b, 1, 1), clWhite);
}

// A parent that paints a white ground with a black column at x = 5.
class Ground : public TCustomControl {
 public:
  using TCustomControl::TCustomControl;
  int paints = 0;

 protected:
  void Paint() override {
    ++paints;
    TCanvas& c = *Canvas();
    c.Brush->Color = clWhite;
    c.FillRect(ClientRect());
    c.Brush->Color = clBlack;
    c.FillRect(Rect(5, 0, 6, Height()));
  }
};

// A box that fills itself with its colour.
TPaintBox* Box(TWinControl* parent, TRect r, TColor colour) {
  auto* b = new TPaintBox(parent);
  b->SetParent(parent);
  b->SetBoundsRect(r);
  b->SetColor(colour);
  b->OnPaint = [b](TObject*) { b->Canvas()->FillRect(b->ClientRect()); };
  return b;
}

// A windowed block in one colour.
class Block : public TCustomControl {
 public:
  using TCustomControl::TCustomControl;

 protected:
  void Paint() override {
    Canvas()->Brush->Color = Color();
    Canvas()->FillRect(ClientRect());
  }
};

const TLegend kScene{{clWhite, '.'}, {clBlack, '#'}, {clRed, 'r'}, {clGreen, 'g'},
                     {clBlue, 'b'},  {clGray, '-'},  {clYellow, 'y'}};

struct Scene {
  Ground parent{nullptr};
  TPaintBox* below;
  TPaintBox* target;
  Block* windowed;
  Scene() {
    parent.SetBounds(0, 0, 12, 6);
    below = Box(&parent, Bounds(2, 1, 4, 3), clRed);
    Box(&parent, Bounds(3, 0, 2, 2), clGreen)->Hide();  // hidden
    Box(&parent, Bounds(10, 0, 2, 2), clGreen);         // beside, not under
    target = Box(&parent, Bounds(3, 1, 6, 4), clYellow);
    Box(&parent, Bounds(7, 2, 2, 2), clBlue);  // above the target
    windowed = new Block(&parent);
    windowed->SetParent(&parent);
    windowed->SetBounds(4, 3, 2, 2);
    windowed->SetColor(clBlue);
  }
};

TEST(PaintParentImage, ParentThenVisibleLowerOverlappingSiblingsOnly) {
  Scene s;
  TBitmap image = Filled(6, 4, clGray);
  TCanvas& c = *image.Canvas();
  c.Brush->Color = clGreen;
  PaintParentImage(*s.target, c);
  EXPECT_EQ(MapOf(image, kScene), (TPixelMap{
                                      "rrr...",
                                      "rrr...",
                                      "rrr...",
                                      "..#...",
                                  }));
  // The caller's canvas comes back as it went in: origin, clip and brush.
  EXPECT_EQ(c.ViewportOrg(), Point(0, 0));
  EXPECT_EQ(c.Brush->Color, clGreen);
  c.FillRect(Rect(0, 0, 6, 4));
  EXPECT_EQ(At(image, 5, 3), clGreen);
}

TEST(PaintParentImage, BlendOverTheParentsImage) {
  // A see-through face: the image under the control, averaged with white.
  Scene s;
  TBitmap image = Filled(6, 4, clGray);
  PaintParentImage(*s.target, *image.Canvas());
  TEffectBmp face(image);
  face.BlendColor(clWhite);
  face.Draw(*image.Canvas(), 0, 0);
  const TLegend blended{{clWhite, '.'}, {RGB(127, 127, 127), '#'}, {RGB(255, 127, 127), 'r'}};
  EXPECT_EQ(MapOf(image, blended), (TPixelMap{
                                       "rrr...",
                                       "rrr...",
                                       "rrr...",
                                       "..#...",
                                   }));
}

TEST(PaintParentImage, AWindowedControlGetsEveryOverlappingGraphicSibling) {
  Scene s;
  TBitmap image = Filled(2, 2, clGray);
  PaintParentImage(*s.windowed, *image.Canvas());
  // Under (4, 3)-(6, 5): the black column at x = 5, then the yellow target over all of it.
  EXPECT_EQ(MapOf(image, kScene), (TPixelMap{"yy", "yy"}));
}

TEST(PaintParentImage, NoParentLeavesTheCanvasUntouched) {
  TPaintBox lone(nullptr);
  lone.SetBounds(0, 0, 3, 3);
  TBitmap image = Filled(3, 3, clGray);
  PaintParentImage(lone, *image.Canvas());
  EXPECT_EQ(MapOf(image, kScene), (TPixelMap{"---", "---", "---"}));
}

TEST(PaintParentImage, ParentPartOutsideItsClientIsNotPainted) {
  // A control hanging over the parent's right edge: the part beyond stays as it was.
  Scene s;
  s.target->SetBounds(10, 4, 4, 3);
  TBitmap image = Filled(4, 3, clGray);
  PaintParentImage(*s.target, *image.Canvas());
  EXPECT_EQ(MapOf(image, kScene), (TPixelMap{"..--", "..--", "----"}));
}

TEST(PaintGuard, ReportsAFailingPaintOnceUntilOneSucceeds) {
  int reported = 0;
  Application()->OnException = [&](TObject*, const std::exception&) { ++reported; };
  TPaintGuard guard;
  for (int i = 0; i < 3; ++i) guard.Run(nullptr, [] { throw std::runtime_error("broken"); });
  EXPECT_EQ(reported, 1);
  EXPECT_TRUE(guard.Failed());
  guard.Run(nullptr, [] {});
  EXPECT_FALSE(guard.Failed());
  guard.Run(nullptr, [] { throw 42; });
  EXPECT_EQ(reported, 2);
  Application()->OnException = nullptr;
}

}  // namespace
