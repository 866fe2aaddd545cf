// Text through the project's fonts: metrics, the "&" rule, alignment, clipping.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "platform/text/CodePage.h"

namespace {

const std::string kGa = Utf8ToCp949("가");

// Columns and rows that hold at least one pixel of the colour.
TRect InkBounds(const TBitmap& b, TColor c) {
  TRect r{b.Width(), b.Height(), -1, -1};
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x)
      if (PixelToColor(b.ScanLine(y)[x]) == c) {
        r.Left = std::min(r.Left, x), r.Top = std::min(r.Top, y);
        r.Right = std::max(r.Right, x + 1), r.Bottom = std::max(r.Bottom, y + 1);
      }
  if (r.Right < 0) return {};
  return r;
}

int CountColor(const TBitmap& b, TColor c) {
  int n = 0;
  for (TPixel p : b.Pixels()) n += PixelToColor(p) == c;
  return n;
}

struct Blank {
  TBitmap bmp{200, 60};
  TCanvas* c = bmp.Canvas();
  Blank() {
    c->Brush->Color = clWhite;
    c->FillRect(Rect(0, 0, 200, 60));
    c->Brush->Style = bsClear;
    c->Font->SetColor(clBlack);
  }
  void Arial(int height) {
    c->Font->SetName("Arial");
    c->Font->SetHeight(height);
  }
};

TEST(Text, SizesGrowWithTheFontAndKoreanHasItsWidth) {
  struct Case {
    const char* face;
    std::string text;
  } cases[] = {{"Times New Roman", "00"}, {"Impact", "000"}, {"Times New Roman", kGa},
               {"MS Sans Serif", "Hello"}, {"굴림체", kGa}, {"굴림", "H"}};
  for (const Case& k : cases) {
    TCanvas c(nullptr);
    c.Font->SetName(Utf8ToCp949(k.face));
    int lastW = 0, lastH = 0;
    for (int size = 6; size <= 17; ++size) {
      c.Font->SetSize(size);
      const int w = c.TextWidth(k.text), h = c.TextHeight(k.text);
      SCOPED_TRACE(std::string(k.face) + " size " + std::to_string(size));
      EXPECT_GT(w, 0);
      EXPECT_GE(w, lastW);
      EXPECT_GE(h, lastH);
      EXPECT_GE(h, c.Font->Size() * 96 / 72);  // the cell holds at least the em
      EXPECT_LE(h, c.Font->Size() * 96 / 72 * 3 / 2 + 2);
      lastW = w, lastH = h;
    }
  }
}

TEST(Text, KoreanGlyphIsDrawnInALatinFaceThroughTheFallBack) {
  Blank b;
  b.c->Font->SetName("Times New Roman");
  b.c->Font->SetHeight(-20);
  b.c->TextOut(10, 10, kGa);
  const TRect ink = InkBounds(b.bmp, clBlack);
  EXPECT_GT(ink.Width(), 8);
  EXPECT_GT(ink.Height(), 8);
  // A Hangul syllable is about an em wide.
  EXPECT_GE(b.c->TextWidth(kGa), 14);
}

// 굴림 sets Latin letters in Arial's widths (Liberation Sans shares them): at 12 pixels an em
// of 2048 units, bold "b" is 1251 units (7.33, 7 pixels) and "." 569 (3.33, 3 pixels), so a
// title cut to 24 letters and "..." takes 24 x 7 + 3 x 3 = 177 pixels. Its Hangul and symbols
// stay the Korean gothic face's, pixel for pixel, on the same baseline.
TEST(Text, GulimSetsLatinInArialWidthsAndKeepsItsKoreanFace) {
  TCanvas c(nullptr);
  c.Font->SetName(Utf8ToCp949("굴림"));
  c.Font->SetHeight(-12);
  c.Font->SetStyle(fsBold);
  EXPECT_EQ(c.TextWidth(std::string(24, 'b') + "..."), 177);
  const std::string korean = Utf8ToCp949("가나다 △○□Ⅹ");
  for (TFontStyles style : {TFontStyles{0}, TFontStyles{fsBold}}) {
    SCOPED_TRACE(int(style));
    Blank gulim, gothic;
    for (auto [b, face] : {std::pair{&gulim, "굴림"}, std::pair{&gothic, "NanumGothic"}}) {
      b->c->Font->SetName(Utf8ToCp949(face));
      b->c->Font->SetHeight(-16);
      b->c->Font->SetStyle(style);
      b->c->TextOut(4, 4, korean);
    }
    EXPECT_GT(CountColor(gulim.bmp, clBlack), 100);
    const auto a = gulim.bmp.Pixels(), k = gothic.bmp.Pixels();
    EXPECT_TRUE(std::equal(a.begin(), a.end(), k.begin(), k.end()));
  }
}

TEST(Text, NoAntiAliasing) {
  Blank b;
  b.c->Font->SetName("Times New Roman");
  b.c->Font->SetHeight(-24);
  b.c->Font->SetColor(clRed);
  b.c->TextOut(4, 4, "Wg&" + kGa);
  int other = 0;
  for (TPixel p : b.bmp.Pixels()) {
    const TColor c = PixelToColor(p);
    other += c != clWhite && c != clRed;
  }
  EXPECT_EQ(other, 0);
  EXPECT_GT(CountColor(b.bmp, clRed), 50);
}

TEST(Text, TextOutSitsInItsCellAndMovesThePen) {
  Blank b;
  b.Arial(-16);
  b.c->TextOut(20, 10, "Hg");
  const TRect ink = InkBounds(b.bmp, clBlack);
  const TSize ext = b.c->TextExtent("Hg");
  EXPECT_GE(ink.Left, 20);
  EXPECT_GE(ink.Top, 10);
  EXPECT_LE(ink.Right, 20 + ext.cx + 1);
  EXPECT_LE(ink.Bottom, 10 + ext.cy);
  EXPECT_EQ(b.c->PenPos, Point(20 + ext.cx, 10));
}

TEST(Text, OpaqueBrushFillsTheCellClearBrushDoesNot) {
  Blank b;
  b.Arial(-12);
  b.c->Brush->Style = bsSolid;
  b.c->Brush->Color = clYellow;
  b.c->TextOut(0, 0, "ab");
  const TSize ext = b.c->TextExtent("ab");
  EXPECT_EQ(CountColor(b.bmp, clYellow) + CountColor(b.bmp, clBlack), ext.cx * ext.cy);
}

TEST(Text, TextRectClipsAndFills) {
  Blank b;
  b.Arial(-20);
  b.c->Brush->Style = bsSolid;
  b.c->Brush->Color = clAqua;
  const TRect r = Rect(10, 10, 30, 25);
  b.c->TextRect(r, 5, 5, "WWWW");
  const TRect ink = InkBounds(b.bmp, clBlack);
  EXPECT_GE(ink.Left, r.Left);
  EXPECT_GE(ink.Top, r.Top);
  EXPECT_LE(ink.Right, r.Right);
  EXPECT_LE(ink.Bottom, r.Bottom);
  EXPECT_EQ(CountColor(b.bmp, clAqua) + CountColor(b.bmp, clBlack), r.Width() * r.Height());
}

TEST(Text, AmpersandRule) {
  TCanvas m(nullptr);
  m.Font->SetName("Arial");
  m.Font->SetHeight(-14);
  // DrawText hides a single "&" and shows one of "&&"; TextWidth counts every "&".
  struct Case {
    std::string text, shown;
  } cases[] = {{"&Open", "Open"}, {"a&&b", "a&b"}, {"x&", "x"}, {"&&&a", "&a"}};
  for (const Case& k : cases) {
    TRect r = Rect(0, 0, 500, 100);
    m.DrawText(k.text, r, DT_CALCRECT | DT_SINGLELINE);
    EXPECT_EQ(r.Width(), m.TextWidth(k.shown)) << k.text;
    r = Rect(0, 0, 500, 100);
    m.DrawText(k.text, r, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    EXPECT_EQ(r.Width(), m.TextWidth(k.text)) << k.text;
  }
  // The letter after "&" is underlined: one row of ink under the letter runs its width.
  Blank with, without;
  for (Blank* b : {&with, &without}) {
    b->Arial(-14);
  }
  TRect r = Rect(0, 0, 200, 60);
  with.c->DrawText("&n", r, DT_SINGLELINE);
  without.c->DrawText("n", r, DT_SINGLELINE);
  EXPECT_GT(CountColor(with.bmp, clBlack), CountColor(without.bmp, clBlack));
  EXPECT_GT(InkBounds(with.bmp, clBlack).Bottom, InkBounds(without.bmp, clBlack).Bottom);
}

TEST(Text, DrawTextAlignsAndBreaks) {
  struct Case {
    unsigned flags;
    bool centred, right, vcentred;
  } cases[] = {{DT_SINGLELINE, false, false, false},
               {DT_SINGLELINE | DT_CENTER, true, false, false},
               {DT_SINGLELINE | DT_RIGHT, false, true, false},
               {DT_SINGLELINE | DT_CENTER | DT_VCENTER, true, false, true}};
  for (const Case& k : cases) {
    Blank b;
    b.Arial(-12);
    const TRect r = Rect(20, 10, 180, 50);
    TRect rr = r;
    b.c->DrawText("III", rr, k.flags);
    const TRect ink = InkBounds(b.bmp, clBlack);
    const int w = b.c->TextWidth("III"), h = b.c->TextHeight("III");
    const int x = k.centred ? r.Left + (r.Width() - w) / 2 : k.right ? r.Right - w : r.Left;
    const int y = k.vcentred ? r.Top + (r.Height() - h) / 2 : r.Top;
    SCOPED_TRACE(k.flags);
    EXPECT_GE(ink.Left, x);
    EXPECT_LE(ink.Right, x + w);
    EXPECT_GE(ink.Top, y);
    EXPECT_LE(ink.Bottom, y + h);
  }
  TCanvas m(nullptr);
  m.Font->SetName("Arial");
  m.Font->SetHeight(-12);
  const int h = m.TextHeight("x");
  TRect r = Rect(0, 0, m.TextWidth("aaaa bbbb") - 1, 0);
  EXPECT_EQ(m.DrawText("aaaa bbbb", r, DT_CALCRECT | DT_WORDBREAK), 2 * h);
  r = Rect(0, 0, 1000, 0);
  EXPECT_EQ(m.DrawText("one\r\ntwo\nthree", r, DT_CALCRECT), 3 * h);
  EXPECT_EQ(r.Width(), m.TextWidth("three"));
}

// Laid-out texts are kept per font: a text drawn again, in another colour and place, inks
// the same pixels moved along; a long text (not kept) inks what its two halves ink.
TEST(Text, TextsDrawTheSameInkWhereverAndInAnyColour) {
  Blank b;
  b.c->Font->SetName("MS Sans Serif");
  b.c->Font->SetSize(8);
  b.c->Font->SetColor(clRed);
  b.c->TextOut(10, 5, "123");
  b.c->Font->SetColor(clBlue);
  b.c->TextOut(60, 25, "123");
  int red = 0;
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 50; ++x) {
      const bool isRed = b.c->GetPixel(x, y) == clRed;
      red += isRed;
      EXPECT_EQ(isRed, b.c->GetPixel(x + 50, y + 20) == clBlue) << x << "," << y;
    }
  EXPECT_GT(red, 10);

  const std::string half = "0123456789 abcdefghij", whole = half + half;  // 42 bytes
  Blank one, two;
  for (Blank* k : {&one, &two}) {
    k->c->Font->SetName("Arial");
    k->c->Font->SetSize(7);
  }
  one.c->TextOut(2, 2, whole);
  two.c->TextOut(2, 2, half);
  two.c->TextOut(2 + two.c->TextWidth(half), 2, half);
  EXPECT_EQ(one.c->TextWidth(whole), 2 * two.c->TextWidth(half));
  EXPECT_GT(CountColor(one.bmp, clBlack), 50);
  EXPECT_TRUE(std::equal(one.bmp.Pixels().begin(), one.bmp.Pixels().end(), two.bmp.Pixels().begin()));
}

TEST(Text, UnknownFaceStillDrawsAndSizeZeroIsUsable) {
  TCanvas c(nullptr);
  c.Font->SetName("No Such Face");
  c.Font->SetSize(10);
  EXPECT_GT(c.TextWidth("abc"), 0);
  c.Font->SetSize(0);
  EXPECT_GT(c.TextHeight("abc"), 0);
}

// Every face the forms and the board name, with the Korean letters and shapes that come
// through the fall-back: each part of a sample line inks inside its own stretch of the
// line's cell, nothing inks outside the cells, and the bold underlined line carries its
// underline across. With BADUK_TEXT_SAMPLE naming a file, the picture is also written there
// for looking at by eye.
TEST(Text, SampleLinesInkEachPartInsideTheirCells) {
  TBitmap b(560, 320);
  TCanvas* c = b.Canvas();
  c->Brush->Color = clWhite;
  c->FillRect(Rect(0, 0, 560, 320));
  c->Brush->Style = bsClear;
  c->Font->SetColor(clNavy);
  const char* faces[] = {"Times New Roman", "Impact", "MS Serif", "MS Sans Serif", "굴림", "굴림체", "돋음", "Arial"};
  const char* parts[] = {"0123", "ABC abc", "가나다라", "△Ⅹ○□", "알림"};
  // Ink of the navy text inside r.
  auto inkIn = [&](const TRect& r) {
    int n = 0;
    for (int y = std::max(0, r.Top); y < std::min(b.Height(), r.Bottom); ++y)
      for (int x = std::max(0, r.Left); x < std::min(b.Width(), r.Right); ++x) n += c->GetPixel(x, y) == clNavy;
    return n;
  };
  std::vector<TRect> cells;
  int y = 4;
  for (const char* f : faces) {
    SCOPED_TRACE(f);
    c->Font->SetName(Utf8ToCp949(f));
    c->Font->SetSize(12);
    std::string line = Utf8ToCp949(std::string(f) + ":");
    c->TextOut(4, y, line);
    int x = 4 + c->TextWidth(line);
    const int h = c->TextHeight("H");
    EXPECT_GE(h, 16);  // 12 points are 16 pixels of em; the cell holds at least that
    EXPECT_LE(h, 26);
    for (const char* part : parts) {
      const std::string text = Utf8ToCp949(std::string(" ") + part);
      c->TextOut(x, y, text);
      const int w = c->TextWidth(text);
      EXPECT_GT(w, c->TextWidth(" ")) << part;
      EXPECT_GT(inkIn(Rect(x + c->TextWidth(" "), y, x + w, y + h)), 0) << part;
      x += w;
    }
    cells.push_back(Rect(4, y, x, y + h));
    y += h + 4;
  }
  c->Font->SetName("Arial");
  c->Font->SetStyle(fsBold | fsUnderline);
  c->TextOut(4, y, "Bold underlined");
  const int w = c->TextWidth("Bold underlined"), h = c->TextHeight("H");
  cells.push_back(Rect(4, y, 4 + w, y + h));
  // The underline: a row of the cell inked from end to end.
  int fullRows = 0;
  for (int yy = y; yy < y + h; ++yy) fullRows += inkIn(Rect(4, yy, 4 + w, yy + 1)) == w;
  EXPECT_GE(fullRows, 1);

  // Nothing outside the cells (a pixel of overhang either side allowed).
  int outside = 0;
  for (int yy = 0; yy < b.Height(); ++yy)
    for (int xx = 0; xx < b.Width(); ++xx) {
      bool in = false;
      for (const TRect& r : cells) in = in || (xx >= r.Left - 1 && xx < r.Right + 1 && yy >= r.Top && yy < r.Bottom);
      outside += !in && c->GetPixel(xx, yy) == clNavy;
    }
  EXPECT_EQ(outside, 0);
  if (const char* out = std::getenv("BADUK_TEXT_SAMPLE")) b.SaveToPNG(out);
}

}  // namespace
