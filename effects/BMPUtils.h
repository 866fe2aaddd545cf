#pragma once
// Small integer and rectangle helpers, one-colour fills and plain copies that every effect
// control paints with, and the colour-keyed drawing behind every button glyph. A glyph
// strip holds Count frames of equal width side by side, frame 1 at the left; a frame is
// drawn with the colour of its own bottom-left pixel as the transparent colour.

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Types.h"

int IntMax(int A, int B);
int IntMin(int A, int B);
int RectWidth(const TRect& R);
int RectHeight(const TRect& R);

// The colour of the bitmap's bottom-left pixel; clNone for an empty bitmap.
TColor BitmapCornerColor(const TBitmap& Bitmap);

// Fills R with one colour; the canvas's brush is left solid, without a pattern, in Color.
void FillSolid(TCanvas& Canvas, const TRect& R, TColor Color);
// FillSolid of the whole bitmap.
void FillBitmap(TBitmap& Bitmap, TColor Color);

// Draws the whole bitmap at (X, Y) in its own size with the copy mode cmSrcCopy, whatever
// mode the canvas has; the canvas keeps its own.
void DrawCopy(TCanvas& DC, int X, int Y, const TBitmap& Bitmap);

// Draws the whole bitmap at (X, Y) in its own size; target pixels under source pixels of
// TransparentColor (an RGB value) stay as they were. The bitmap is left as it was.
void DrawMaskedBitmap(TCanvas& DC, const TBitmap& Bitmap, int X, int Y, TColor TransparentColor);

// DrawMaskedBitmap of a copy of the bitmap, with the colour turned into RGB first (system
// colours work).
void DrawBitmapTransparent(TCanvas& Canvas, int X, int Y, const TBitmap& Bitmap, TColor TransparentColor);

// Frame Index (1-based) of a strip of Count frames at (X, Y), keyed by the frame's own
// bottom-left pixel. An empty glyph, a Count outside 1..4, an Index outside 1..Count or a
// frame narrower than one pixel draw nothing.
void DrawGlyphFrame(TCanvas& Canvas, int X, int Y, const TBitmap& Glyph, int Index, int Count);
