// The canvas's pixel rules, probed pixel by pixel on small pictures.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"

namespace {

// A picture cleared to white, and a map of it as text: '#' for the colour, '.' else.
struct Surface {
  TBitmap bmp;
  TCanvas* c;
  explicit Surface(int w = 12, int h = 12) : bmp(w, h), c(bmp.Canvas()) {
    c->Brush->Color = clWhite;
    c->FillRect(Rect(0, 0, w, h));
  }
  TColor At(int x, int y) const { return PixelToColor(bmp.ScanLine(y)[x]); }
  std::vector<std::string> Map(TColor colour) const {
    std::vector<std::string> rows;
    for (int y = 0; y < bmp.Height(); ++y) {
      std::string r;
      for (int x = 0; x < bmp.Width(); ++x) r += At(x, y) == colour ? '#' : '.';
      rows.push_back(r);
    }
    return rows;
  }
  int Count(TColor colour) const {
    int n = 0;
    for (TPixel p : bmp.Pixels()) n += PixelToColor(p) == colour;
    return n;
  }
  // Fills the left half with the colour and gives the picture as it then is, for a drawing
  // that must give it back.
  TBitmap FillLeftHalf(TColor colour) {
    c->Brush->Color = colour;
    c->FillRect(Rect(0, 0, bmp.Width() / 2, bmp.Height()));
    return bmp;
  }
  bool Holds(const TBitmap& picture) const {
    return std::equal(picture.Pixels().begin(), picture.Pixels().end(), bmp.Pixels().begin());
  }
};

TEST(Canvas, LineToLeavesItsEndPointInEveryDirection) {
  struct Case {
    TPoint from, to;
    int pixels;
  } cases[] = {{{2, 5}, {9, 5}, 7}, {{9, 5}, {2, 5}, 7}, {{5, 1}, {5, 10}, 9},
               {{1, 1}, {8, 8}, 7}, {{8, 2}, {1, 9}, 7}, {{1, 2}, {10, 5}, 9},
               {{4, 4}, {4, 4}, 0}};
  for (const Case& k : cases) {
    Surface s;
    s.c->Pen->Color = clBlack;
    s.c->MoveTo(k.from.X, k.from.Y);
    s.c->LineTo(k.to.X, k.to.Y);
    SCOPED_TRACE(std::to_string(k.to.X) + "," + std::to_string(k.to.Y));
    EXPECT_EQ(s.Count(clBlack), k.pixels);
    EXPECT_EQ(s.At(k.to.X, k.to.Y), clWhite);
    if (k.pixels) {
      EXPECT_EQ(s.At(k.from.X, k.from.Y), clBlack);
    }
    EXPECT_EQ(s.c->PenPos, k.to);
  }
}

TEST(Canvas, SinglePixelLineAsTheBoardDrawsIt) {
  Surface s;
  s.c->Pen->Color = clBlack;
  s.c->MoveTo(5, 5);
  s.c->LineTo(5, 6);
  EXPECT_EQ(s.Count(clBlack), 1);
  EXPECT_EQ(s.At(5, 5), clBlack);
}

// Lines along a row or a column, in the modes and through the clip: each pixel of the run
// once, the end point left out, nothing outside the clip.
TEST(Canvas, StraightLinesInPenModesAndClips) {
  struct Case {
    const char* what;
    TPoint from, to;
    TPenMode mode;
    TPenStyle style;
    TRect clip;  // logical, with the origin at (1, 1)
    std::vector<std::string> map;
  } cases[] = {
      {"across, clipped", {-1, 2}, {8, 2}, pmCopy, psSolid, {1, 0, 5, 9},
       {"........", "........", "........", "..####..", "........", "........"}},
      {"leftwards", {6, 0}, {1, 0}, pmCopy, psSolid, {-9, -9, 99, 99},
       {"........", "...#####", "........", "........", "........", "........"}},
      {"upwards, clipped", {2, 4}, {2, -3}, pmCopy, psSolid, {0, 1, 9, 3},
       {"........", "........", "...#....", "...#....", "........", "........"}},
      {"inverting", {0, 1}, {4, 1}, pmNot, psSolid, {-9, -9, 99, 99},
       {"........", "........", ".####...", "........", "........", "........"}},
      {"dotted", {0, 3}, {7, 3}, pmCopy, psDot, {-9, -9, 99, 99},
       {"........", "........", "........", "........", ".###...#", "........"}},
      {"clear pen", {0, 3}, {7, 3}, pmCopy, psClear, {-9, -9, 99, 99},
       {"........", "........", "........", "........", "........", "........"}},
  };
  for (const Case& k : cases) {
    Surface s(8, 6);
    s.c->SetViewportOrg(1, 1);
    s.c->IntersectClipRect(k.clip);
    s.c->Pen->Color = clBlack;
    s.c->Pen->Mode = k.mode;
    s.c->Pen->Style = k.style;
    s.c->MoveTo(k.from.X, k.from.Y);
    s.c->LineTo(k.to.X, k.to.Y);
    EXPECT_EQ(s.Map(clBlack), k.map) << k.what;
    EXPECT_EQ(s.c->PenPos, k.to) << k.what;
  }
  // Exclusive or twice gives the picture back, along a row and a column.
  Surface x(6, 6);
  const TBitmap before = x.FillLeftHalf(clTeal);
  x.c->Pen->Color = clRed;
  x.c->Pen->Mode = pmXor;
  for (int pass = 0; pass < 2; ++pass) {
    x.c->MoveTo(0, 2);
    x.c->LineTo(6, 2);
    x.c->MoveTo(4, 5);
    x.c->LineTo(4, 0);
    if (pass == 0) {
      EXPECT_EQ(x.At(1, 2), static_cast<TColor>(clTeal ^ clRed));
    }
  }
  EXPECT_TRUE(x.Holds(before));
}

TEST(Canvas, RectangleAndFillRectExcludeRightAndBottom) {
  Surface s(8, 6);
  s.c->Pen->Color = clBlack;
  s.c->Brush->Color = clRed;
  s.c->Rectangle(1, 1, 6, 5);
  EXPECT_EQ(s.Map(clBlack), (std::vector<std::string>{
                                "........",
                                ".#####..",
                                ".#...#..",
                                ".#...#..",
                                ".#####..",
                                "........"}));
  EXPECT_EQ(s.Count(clRed), 6);

  Surface f(6, 4);
  f.c->Brush->Color = clBlue;
  f.c->FillRect(Rect(1, 1, 4, 3));
  EXPECT_EQ(f.Map(clBlue), (std::vector<std::string>{"......", ".###..", ".###..", "......"}));
  f.c->Brush->Style = bsClear;
  f.c->Brush->Color = clRed;
  f.c->FillRect(Rect(0, 0, 6, 4));
  EXPECT_EQ(f.Count(clRed), 0);
}

TEST(Canvas, RectangleWithoutPenFillsOnePixelLess) {
  Surface s(6, 6);
  s.c->Pen->Style = psClear;
  s.c->Brush->Color = clRed;
  s.c->Rectangle(1, 1, 5, 5);
  EXPECT_EQ(s.Map(clRed), (std::vector<std::string>{
                              "......", ".###..", ".###..", ".###..", "......", "......"}));
}

TEST(Canvas, FrameRectUsesTheBrush) {
  Surface s(5, 5);
  s.c->Brush->Color = clGreen;
  s.c->FrameRect(Rect(0, 0, 4, 4));
  EXPECT_EQ(s.Map(clGreen), (std::vector<std::string>{"####.", "#..#.", "#..#.", "####.", "....."}));
}

TEST(Canvas, EllipseStaysInItsBoxAndIsSymmetric) {
  for (int size : {1, 2, 3, 5, 8, 9, 21, 60}) {
    Surface s(size + 4, size + 4);
    s.c->Pen->Color = clBlack;
    s.c->Brush->Color = clRed;
    s.c->Ellipse(2, 2, 2 + size, 2 + size);
    SCOPED_TRACE(size);
    const auto map = s.Map(clWhite);
    for (int y = 0; y < size + 4; ++y)
      for (int x = 0; x < size + 4; ++x) {
        const bool inBox = x >= 2 && x < 2 + size && y >= 2 && y < 2 + size;
        if (!inBox) {
          ASSERT_EQ(s.At(x, y), clWhite) << x << "," << y;
        }
        // Mirror images across both axes and the diagonal.
        const int mx = 2 + 2 + size - 1 - x, my = 2 + 2 + size - 1 - y;
        if (inBox) {
          ASSERT_EQ(s.At(x, y), s.At(mx, y));
          ASSERT_EQ(s.At(x, y), s.At(x, my));
          ASSERT_EQ(s.At(x, y), s.At(y, x));
        }
      }
    // The disc touches all four sides of its box.
    EXPECT_EQ(s.At(2 + size / 2, 2), clBlack);
    EXPECT_EQ(s.At(2, 2 + size / 2), clBlack);
    EXPECT_EQ(s.At(2 + size - 1, 2 + size / 2), clBlack);
    if (size >= 5) {
      EXPECT_EQ(s.At(2, 2), clWhite);  // corners stay out
      EXPECT_EQ(s.At(2 + size / 2, 2 + size / 2), clRed);
    }
  }
}

TEST(Canvas, EllipseOutlineIsClosed) {
  Surface s(24, 24);
  s.c->Pen->Color = clBlack;
  s.c->Brush->Style = bsClear;
  s.c->Ellipse(1, 1, 22, 22);
  // Flood the outside from a corner; the centre must not be reached.
  std::vector<std::string> m = s.Map(clBlack);
  std::vector<TPoint> stack{{0, 0}};
  while (!stack.empty()) {
    TPoint p = stack.back();
    stack.pop_back();
    if (p.X < 0 || p.Y < 0 || p.X >= 24 || p.Y >= 24 || m[p.Y][p.X] != '.') continue;
    m[p.Y][p.X] = 'o';
    stack.insert(stack.end(), {{p.X + 1, p.Y}, {p.X - 1, p.Y}, {p.X, p.Y + 1}, {p.X, p.Y - 1}});
  }
  EXPECT_EQ(m[11][11], '.');
}

TEST(Canvas, PolygonFillsAndOutlinesEveryVertex) {
  Surface s(8, 8);
  s.c->Pen->Color = clBlack;
  s.c->Brush->Color = clRed;
  const TPoint tri[] = {{1, 1}, {6, 1}, {1, 6}};
  s.c->Polygon(tri);
  EXPECT_EQ(s.At(1, 1), clBlack);
  EXPECT_EQ(s.At(6, 1), clBlack);
  EXPECT_EQ(s.At(1, 6), clBlack);
  EXPECT_EQ(s.At(2, 2), clRed);
  EXPECT_EQ(s.At(6, 6), clWhite);
}

TEST(Canvas, PolylineLeavesItsLastPoint) {
  Surface s(8, 8);
  s.c->Pen->Color = clBlack;
  const TPoint pts[] = {{1, 6}, {1, 1}, {6, 1}};
  s.c->Polyline(pts);
  EXPECT_EQ(s.Count(clBlack), 10);
  EXPECT_EQ(s.At(6, 1), clWhite);
  EXPECT_EQ(s.At(1, 6), clBlack);
}

TEST(Canvas, InvertingPenTwiceRestores) {
  Surface s(10, 10);
  const TBitmap before = s.FillLeftHalf(clTeal);
  s.c->Pen->Mode = pmNot;
  s.c->Brush->Style = bsClear;
  s.c->Rectangle(1, 1, 9, 9);
  EXPECT_EQ(s.At(1, 1), static_cast<TColor>(~clTeal & 0xFFFFFF));
  EXPECT_EQ(s.At(8, 1), clBlack);  // white inverted
  EXPECT_EQ(s.At(4, 4), clTeal);   // inside untouched
  s.c->Rectangle(1, 1, 9, 9);
  EXPECT_TRUE(s.Holds(before));
  s.c->DrawFocusRect(Rect(2, 2, 8, 8));
  EXPECT_NE(s.Count(clBlack), 0);
  s.c->DrawFocusRect(Rect(2, 2, 8, 8));
  EXPECT_TRUE(s.Holds(before));
}

TEST(Canvas, PixelsOutOfRangeAreHarmless) {
  Surface s(4, 4);
  s.c->Pixels(1, 2) = clRed;
  EXPECT_EQ(static_cast<TColor>(s.c->Pixels(1, 2)), clRed);
  for (TPoint p : {TPoint{-1, 0}, TPoint{0, -1}, TPoint{4, 0}, TPoint{0, 4}, TPoint{1 << 30, 1 << 30},
                   TPoint{-(1 << 30), 2}}) {
    EXPECT_EQ(s.c->GetPixel(p.X, p.Y), clNone);
    s.c->SetPixel(p.X, p.Y, clBlack);
  }
  EXPECT_EQ(s.Count(clBlack), 0);
  TBitmap empty;
  EXPECT_EQ(empty.Canvas()->GetPixel(0, 0), clNone);
  empty.Canvas()->LineTo(100, 100);
  EXPECT_THROW(s.bmp.ScanLine(4), std::out_of_range);
}

TEST(Canvas, SystemColoursResolveThroughTheTheme) {
  Surface s(2, 1);
  s.c->Pixels(0, 0) = clBtnFace;
  EXPECT_EQ(static_cast<TColor>(s.c->Pixels(0, 0)), ColorToRGB(clBtnFace));
  EXPECT_EQ(ColorToRGB(clBtnFace), GetSysColor(COLOR_BTNFACE));
  EXPECT_EQ(ColorToRGB(clWindowText), clBlack);
  EXPECT_EQ(ColorToRGB(SystemColor(200)), clBlack);  // unknown index
  EXPECT_EQ(ColorToRGB(0x12345678), 0x345678);
}

// Blits ----------------------------------------------------------------------------------

TBitmap Pattern(int w, int h) {
  TBitmap b(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) b.ScanLine(y)[x] = ColorToPixel(RGB(10 * x, 10 * y, 100));
  return b;
}

TEST(Canvas, CopyModesCombineAsTheirNamesSay) {
  struct Case {
    TCopyMode mode;
    TColor src, dst, want;
  } cases[] = {{SRCCOPY, 0x123456, 0xABCDEF, 0x123456},
               {SRCAND, 0x0F0FF0, 0xFFF00F, 0x0F0000},
               {SRCPAINT, 0x0F0F00, 0x00F00F, 0x0FFF0F},
               {NOTSRCCOPY, 0x00FF0F, 0x123456, 0xFF00F0}};
  for (const Case& k : cases) {
    TBitmap src(1, 1);
    src.Canvas()->Pixels(0, 0) = k.src;
    Surface s(1, 1);
    s.c->Pixels(0, 0) = k.dst;
    s.c->CopyMode = k.mode;
    s.c->Draw(0, 0, &src);
    EXPECT_EQ(s.At(0, 0), k.want) << k.mode;
  }
}

TEST(Canvas, StoneByMaskAndPicture) {
  // The board's stone drawing: mask with SRCAND, stone with SRCPAINT.
  TBitmap mask(3, 1), stone(3, 1);
  mask.Canvas()->Pixels(0, 0) = clWhite, mask.Canvas()->Pixels(1, 0) = clBlack, mask.Canvas()->Pixels(2, 0) = clWhite;
  stone.Canvas()->Pixels(0, 0) = clBlack, stone.Canvas()->Pixels(1, 0) = clSilver, stone.Canvas()->Pixels(2, 0) = clBlack;
  Surface s(3, 1);
  s.c->Brush->Color = clOlive;
  s.c->FillRect(Rect(0, 0, 3, 1));
  s.c->CopyMode = SRCAND;
  s.c->CopyRect(Rect(0, 0, 3, 1), mask.Canvas(), Rect(0, 0, 3, 1));
  s.c->CopyMode = SRCPAINT;
  s.c->CopyRect(Rect(0, 0, 3, 1), stone.Canvas(), Rect(0, 0, 3, 1));
  EXPECT_EQ(s.At(0, 0), clOlive);
  EXPECT_EQ(s.At(1, 0), clSilver);
  EXPECT_EQ(s.At(2, 0), clOlive);
}

// The pair in one call: what SRCAND with the mask and then SRCPAINT with the picture give,
// in every placement, with the copy mode left as it was.
TEST(Canvas, MaskedCopyRectGivesWhatThePairGives) {
  auto noise = [](int w, int h, unsigned seed, bool mask) {
    TBitmap b(w, h);
    for (TPixel& p : b.Pixels()) {
      seed = seed * 1103515245u + 12345u;
      p = mask ? ((seed >> 16) & 1 ? 0xFFFFFFFFu : 0xFF000000u) : 0xFF000000u | (seed >> 8);
    }
    return b;
  };
  const TBitmap mask = noise(9, 9, 1, true), stone = noise(9, 9, 2, false), small = noise(5, 7, 3, true);
  struct Case {
    const char* what;
    TRect dest, source;
    const TBitmap* mask;
    TRect area;  // device area of the canvas; empty: the whole surface
    TPoint origin;
  } cases[] = {
      {"whole", Bounds(3, 4, 9, 9), Bounds(0, 0, 9, 9), &mask, {}, {0, 0}},
      {"past the target's corner", Bounds(-4, 10, 9, 9), Bounds(0, 0, 9, 9), &mask, {}, {0, 0}},
      {"part of the pictures", Bounds(2, 2, 6, 5), Bounds(2, 3, 6, 5), &mask, {}, {0, 0}},
      {"rectangle past the pictures", Bounds(5, 5, 9, 9), Bounds(4, -2, 9, 9), &mask, {}, {0, 0}},
      {"device area and origin", Bounds(1, 1, 9, 9), Bounds(0, 0, 9, 9), &mask, Rect(4, 3, 14, 12), {-2, 1}},
      {"mask smaller than the picture", Bounds(3, 3, 9, 9), Bounds(0, 0, 9, 9), &small, {}, {0, 0}},
      {"stretched", Bounds(0, 0, 14, 12), Bounds(0, 0, 9, 9), &mask, {}, {0, 0}},
  };
  for (const Case& k : cases) {
    Surface one(16, 16), two(16, 16);
    for (Surface* s : {&one, &two}) {
      for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) s->bmp.ScanLine(y)[x] = ColorToPixel(RGB(15 * x, 15 * y, 77));
      if (!k.area.IsEmpty()) s->c->SetDeviceArea(k.area);
      s->c->SetViewportOrg(k.origin.X, k.origin.Y);
    }
    one.c->CopyMode = NOTSRCCOPY;
    one.c->MaskedCopyRect(k.dest, k.mask, &stone, k.source);
    EXPECT_EQ(one.c->CopyMode, NOTSRCCOPY) << k.what;
    two.c->CopyMode = SRCAND;
    two.c->CopyRect(k.dest, k.mask, k.source);
    two.c->CopyMode = SRCPAINT;
    two.c->CopyRect(k.dest, &stone, k.source);
    EXPECT_TRUE(two.Holds(one.bmp)) << k.what;
  }
  // And on known pixels: the ground where the mask is white, the picture on its disc.
  TBitmap m(3, 1), p(3, 1);
  m.Canvas()->Pixels(0, 0) = clWhite, m.Canvas()->Pixels(1, 0) = clBlack, m.Canvas()->Pixels(2, 0) = clWhite;
  p.Canvas()->Pixels(0, 0) = clBlack, p.Canvas()->Pixels(1, 0) = clSilver, p.Canvas()->Pixels(2, 0) = clBlack;
  Surface s(4, 1);
  s.c->Brush->Color = clOlive;
  s.c->FillRect(Rect(0, 0, 4, 1));
  s.c->MaskedCopyRect(Rect(1, 0, 4, 1), &m, &p, Rect(0, 0, 3, 1));
  EXPECT_EQ(s.At(0, 0), clOlive);
  EXPECT_EQ(s.At(1, 0), clOlive);
  EXPECT_EQ(s.At(2, 0), clSilver);
  EXPECT_EQ(s.At(3, 0), clOlive);
}

TEST(Canvas, BlitsAreClippedToTheSource) {
  // The edge piece (3, 0, 7, 5) of a 9-pixel-wide picture: only 6 columns exist.
  const TBitmap edge = Pattern(9, 12);
  Surface s(20, 20);
  s.c->CopyRect(Bounds(10, 0, 7, 5), &edge, Bounds(3, 0, 7, 5));
  for (int x = 10; x < 17; ++x) {
    const TColor want = x < 16 ? PixelToColor(edge.ScanLine(0)[x - 7]) : clWhite;
    EXPECT_EQ(s.At(x, 0), want) << x;
  }
  // A source rectangle entirely outside copies nothing; negative corners too.
  Surface t(20, 20);
  t.c->CopyRect(Bounds(0, 0, 5, 5), &edge, Bounds(50, 50, 5, 5));
  t.c->CopyRect(Bounds(0, 0, 5, 5), &edge, Bounds(-3, -3, 5, 5));
  EXPECT_EQ(t.Count(clWhite), 20 * 20 - 4);
  EXPECT_EQ(t.At(3, 3), PixelToColor(edge.ScanLine(0)[0]));
}

TEST(Canvas, BlitsAreClippedToTheTarget) {
  const TBitmap pic = Pattern(6, 6);
  Surface s(4, 4);
  s.c->Draw(-3, -3, &pic);
  s.c->Draw(2, 2, &pic);
  EXPECT_EQ(s.At(0, 0), PixelToColor(pic.ScanLine(3)[3]));
  EXPECT_EQ(s.At(3, 3), PixelToColor(pic.ScanLine(1)[1]));
}

TEST(Canvas, StretchDrawScalesByNearestPixel) {
  TBitmap pic(2, 2);
  pic.Canvas()->Pixels(0, 0) = clRed, pic.Canvas()->Pixels(1, 0) = clLime;
  pic.Canvas()->Pixels(0, 1) = clBlue, pic.Canvas()->Pixels(1, 1) = clYellow;
  Surface s(4, 4);
  s.c->StretchDraw(Rect(0, 0, 4, 4), &pic);
  EXPECT_EQ(s.Map(clRed), (std::vector<std::string>{"##..", "##..", "....", "...."}));
  EXPECT_EQ(s.Count(clYellow), 4);
  EXPECT_EQ(s.At(3, 3), clYellow);
}

TEST(Canvas, CopyWithinOnePictureOverlapping) {
  Surface s(6, 1);
  for (int x = 0; x < 6; ++x) s.c->Pixels(x, 0) = RGB(x, 0, 0);
  s.c->CopyRect(Rect(1, 0, 6, 1), s.c, Rect(0, 0, 5, 1));
  for (int x = 1; x < 6; ++x) EXPECT_EQ(s.At(x, 0), RGB(x - 1, 0, 0));
}

TEST(Canvas, TransparentDrawSkipsTheKeyColour) {
  TBitmap pic(2, 2);
  pic.Canvas()->Brush->Color = clFuchsia;
  pic.Canvas()->FillRect(Rect(0, 0, 2, 2));
  pic.Canvas()->Pixels(1, 0) = clBlack;
  pic.Transparent = true;  // key: the bottom-left pixel
  Surface s(2, 2);
  s.c->Draw(0, 0, &pic);
  EXPECT_EQ(s.Count(clWhite), 3);
  EXPECT_EQ(s.At(1, 0), clBlack);
}

TEST(Canvas, BrushPatternTilesFromTheSurfaceOrigin) {
  TBitmap pat(2, 2);
  pat.Canvas()->Pixels(0, 0) = clBlack;
  pat.Canvas()->Pixels(1, 1) = clBlack;
  Surface s(5, 3);
  s.c->Brush->Bitmap = &pat;
  s.c->FillRect(Rect(1, 0, 5, 3));
  EXPECT_EQ(s.Map(clBlack), (std::vector<std::string>{"..#.#", ".#.#.", "..#.#"}));
}

// Origin and clip --------------------------------------------------------------------------

TEST(Canvas, OriginAndClipSaveAndRestore) {
  Surface s(10, 10);
  s.c->Brush->Color = clRed;
  const int level = s.c->SaveDC();
  s.c->SetViewportOrg(3, 2);
  s.c->IntersectClipRect(Rect(0, 0, 4, 4));  // device (3, 2)-(7, 6)
  EXPECT_EQ(s.c->ClipRect(), Rect(0, 0, 4, 4));
  s.c->SaveDC();
  s.c->OffsetViewportOrg(1, 1);
  s.c->IntersectClipRect(Rect(-10, -10, 1, 1));  // device (3, 2)-(5, 4)
  EXPECT_EQ(s.c->ClipRect(), Rect(-1, -1, 1, 1));
  s.c->FillRect(Rect(-5, -5, 5, 5));
  EXPECT_EQ(s.Count(clRed), 4);
  EXPECT_EQ(s.At(3, 2), clRed);
  s.c->RestoreDC();
  s.c->Brush->Color = clBlue;
  s.c->FillRect(Rect(0, 0, 100, 100));
  EXPECT_EQ(s.Count(clBlue), 16);  // back to the outer clip, which covers the red square
  EXPECT_EQ(s.Count(clRed), 0);
  s.c->RestoreDC(level);
  EXPECT_EQ(s.c->ViewportOrg(), Point(0, 0));
  EXPECT_EQ(s.c->ClipRect(), Rect(0, 0, 10, 10));
  s.c->RestoreDC(5);  // no such save: nothing happens
  s.c->RestoreDC();
  EXPECT_EQ(s.c->ClipRect(), Rect(0, 0, 10, 10));
}

TEST(Canvas, DeviceAreaConfinesAndMovesTheCanvas) {
  TBitmap window(10, 10);
  window.Canvas()->Brush->Color = clWhite;
  window.Canvas()->FillRect(Rect(0, 0, 10, 10));
  TCanvas child(&window);
  child.SetDeviceArea(Rect(4, 4, 8, 8));
  child.Brush->Color = clRed;
  child.FillRect(Rect(-10, -10, 100, 100));
  int red = 0;
  for (TPixel p : window.Pixels()) red += PixelToColor(p) == clRed;
  EXPECT_EQ(red, 16);
  EXPECT_EQ(child.ClipRect(), Rect(0, 0, 4, 4));
  EXPECT_EQ(child.GetPixel(0, 0), clRed);
  EXPECT_EQ(child.GetPixel(4, 0), clNone);
  EXPECT_EQ(PixelToColor(window.ScanLine(4)[4]), clRed);
  // Restoring more than was saved cannot widen the area.
  child.RestoreDC(-1);
  EXPECT_EQ(child.ClipRect(), Rect(0, 0, 4, 4));
}

TEST(Canvas, ResizingKeepsTheCommonPart) {
  TBitmap b(3, 3);
  b.Canvas()->Pixels(1, 1) = clRed;
  b.SetSize(5, 2);
  EXPECT_EQ(b.Canvas()->GetPixel(1, 1), clRed);
  EXPECT_EQ(b.Canvas()->GetPixel(4, 1), clWhite);
  EXPECT_EQ(b.Canvas()->GetPixel(1, 2), clNone);
  b.SetSize(-1, 4);
  EXPECT_TRUE(b.Empty());
}

}  // namespace
