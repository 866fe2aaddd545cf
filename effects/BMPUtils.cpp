#include "effects/BMPUtils.h"

#include <algorithm>

int IntMax(int A, int B) { return std::max(A, B); }
int IntMin(int A, int B) { return std::min(A, B); }
int RectWidth(const TRect& R) { return R.Right - R.Left; }
int RectHeight(const TRect& R) { return R.Bottom - R.Top; }

TColor BitmapCornerColor(const TBitmap& Bitmap) {
  if (Bitmap.Empty()) return clNone;
  return PixelToColor(Bitmap.ScanLine(Bitmap.Height() - 1)[0]);
}

void FillSolid(TCanvas& Canvas, const TRect& R, TColor Color) {
  Canvas.Brush->Style = bsSolid;
  Canvas.Brush->Bitmap = nullptr;
  Canvas.Brush->Color = Color;
  Canvas.FillRect(R);
}

void FillBitmap(TBitmap& Bitmap, TColor Color) {
  FillSolid(*Bitmap.Canvas(), Rect(0, 0, Bitmap.Width(), Bitmap.Height()), Color);
}

void DrawCopy(TCanvas& DC, int X, int Y, const TBitmap& Bitmap) {
  struct KeepMode {
    TCanvas& c;
    TCopyMode mode;
    ~KeepMode() { c.CopyMode = mode; }
  } keep{DC, DC.CopyMode};
  DC.CopyMode = cmSrcCopy;
  DC.Draw(X, Y, &Bitmap);
}

void DrawMaskedBitmap(TCanvas& DC, const TBitmap& Bitmap, int X, int Y, TColor TransparentColor) {
  if (Bitmap.Empty()) return;
  // The canvas's keyed blit does the mask work; the bitmap's own transparency settings are
  // borrowed for the call and put back, so the bitmap ends exactly as it was.
  auto& source = const_cast<TBitmap&>(Bitmap);
  struct Restore {
    TBitmap& b;
    bool transparent;
    TColor key;
    ~Restore() {
      b.Transparent = transparent;
      b.TransparentColor = key;
    }
  } restore{source, source.Transparent, source.TransparentColor};
  source.Transparent = true;
  source.TransparentColor = TransparentColor & 0xFFFFFF;
  DrawCopy(DC, X, Y, source);
}

void DrawBitmapTransparent(TCanvas& Canvas, int X, int Y, const TBitmap& Bitmap, TColor TransparentColor) {
  TBitmap temp(Bitmap);
  DrawMaskedBitmap(Canvas, temp, X, Y, ColorToRGB(TransparentColor));
}

void DrawGlyphFrame(TCanvas& Canvas, int X, int Y, const TBitmap& Glyph, int Index, int Count) {
  if (Glyph.Empty() || Count < 1 || Count > 4 || Index < 1 || Index > Count) return;
  const int frameWidth = Glyph.Width() / Count;
  if (frameWidth == 0) return;
  TBitmap frame(frameWidth, Glyph.Height());
  frame.Canvas()->CopyRect(Rect(0, 0, frameWidth, Glyph.Height()), &Glyph,
                           Rect((Index - 1) * frameWidth, 0, Index * frameWidth, Glyph.Height()));
  DrawBitmapTransparent(Canvas, X, Y, frame, BitmapCornerColor(frame));
}
