// Keyed glyph frames and masked drawing, probed pixel by pixel.
#include "effects/BMPUtils.h"

#include <gtest/gtest.h>

#include "effects/EffectsTestSupport.h"

namespace {

const TLegend kGlyph{{clWhite, '.'}, {clBlack, '#'}, {clRed, 'r'}, {clLime, 'g'},
                     {clBlue, 'b'},  {clFuchsia, 'm'}, {clGray, '-'}};

// Three frames of 3 x 3 and one spare column: frame 1 keyed by red, frame 2 by lime (with a
// lime pixel inside the picture), frame 3 all blue.
const TPixelMap kStrip{
    "#r#gbgbbb#",
    "r#r#g#bbb#",
    "r#rggbbbb#",
};

TEST(DrawGlyphFrame, EachFrameKeyedByItsOwnBottomLeftPixel) {
  const TBitmap strip = FromMap(kStrip, kGlyph);
  struct Case {
    int index, count;
    TPixelMap expected;
  } cases[] = {
      {1, 3, {"-----", "-#-#-", "--#--", "--#--"}},
      {2, 3, {"-----", "--b--", "-#-#-", "---b-"}},  // the key colour inside is transparent too
      {3, 3, {"-----", "-----", "-----", "-----"}},  // one colour: nothing
      // Two frames of 5: the key of frame 1 is its (0, 2), red.
      {1, 2, {"-----", "-#-#g", "--#-#", "--#-g"}},
      // One frame: the whole strip keyed by red, cut by the 5 x 4 target.
      {1, 1, {"-----", "-#-#g", "--#-#", "--#-g"}},
      // Out of range: nothing, and no fault.
      {4, 3, {"-----", "-----", "-----", "-----"}},
      {0, 3, {"-----", "-----", "-----", "-----"}},
      {1, 0, {"-----", "-----", "-----", "-----"}},
      {1, 5, {"-----", "-----", "-----", "-----"}},
  };
  for (const Case& k : cases) {
    TBitmap target = Filled(5, 4, clGray);
    DrawGlyphFrame(*target.Canvas(), 1, 1, strip, k.index, k.count);
    SCOPED_TRACE("frame " + std::to_string(k.index) + " of " + std::to_string(k.count));
    EXPECT_EQ(MapOf(target, kGlyph), k.expected);
  }
}

TEST(DrawGlyphFrame, EmptyGlyphOrFrameNarrowerThanAPixelDrawsNothing) {
  TBitmap target = Filled(3, 3, clGray);
  DrawGlyphFrame(*target.Canvas(), 0, 0, TBitmap(), 1, 1);
  DrawGlyphFrame(*target.Canvas(), 0, 0, FromMap({"#r#"}, kGlyph), 1, 4);
  EXPECT_EQ(MapOf(target, kGlyph), (TPixelMap{"---", "---", "---"}));
}

TEST(DrawMaskedBitmap, KeepsTargetUnderKeyAndLeavesTheSourceAsItWas) {
  TBitmap source = FromMap({"r#", "#r"}, kGlyph);
  source.Transparent = false;
  source.TransparentColor = clBlue;
  const TBitmap before = source;
  TBitmap target = Filled(4, 3, clGray);
  target.Canvas()->CopyMode = cmSrcAnd;
  DrawMaskedBitmap(*target.Canvas(), source, 2, 1, clRed);
  EXPECT_EQ(MapOf(target, kGlyph), (TPixelMap{"----", "---#", "--#-"}));
  EXPECT_EQ(target.Canvas()->CopyMode, cmSrcAnd);
  EXPECT_FALSE(source.Transparent);
  EXPECT_EQ(source.TransparentColor, clBlue);
  EXPECT_TRUE(std::equal(source.Pixels().begin(), source.Pixels().end(), before.Pixels().begin()));
}

TEST(DrawBitmapTransparent, SystemColourKeyIsTurnedIntoRgb) {
  const TColor face = ColorToRGB(clBtnFace);
  TBitmap source = Filled(2, 1, face);
  source.ScanLine(0)[1] = ColorToPixel(clBlack);
  TBitmap target = Filled(2, 1, clWhite);
  DrawBitmapTransparent(*target.Canvas(), 0, 0, source, clBtnFace);
  EXPECT_EQ(At(target, 0, 0), clWhite);
  EXPECT_EQ(At(target, 1, 0), clBlack);
}

TEST(BitmapCornerColor, BottomLeftPixelOrNoneWhenEmpty) {
  EXPECT_EQ(BitmapCornerColor(FromMap({"#.", "rg"}, kGlyph)), clRed);
  EXPECT_EQ(BitmapCornerColor(TBitmap()), clNone);
}

}  // namespace
