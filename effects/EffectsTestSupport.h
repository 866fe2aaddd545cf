#pragma once
// Shared by the effect tests: small pictures and their pixel maps as text, one character
// per pixel from a legend ('?' for a colour the legend does not know), so a failure reads
// like a picture.

#include <map>
#include <string>
#include <vector>

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"

using TPixelMap = std::vector<std::string>;
using TLegend = std::map<TColor, char>;

// A picture of w x h filled with one colour.
inline TBitmap Filled(int w, int h, TColor colour) {
  TBitmap b(w, h);
  b.Canvas()->Brush->Style = bsSolid;
  b.Canvas()->Brush->Color = colour;
  b.Canvas()->FillRect(Rect(0, 0, w, h));
  return b;
}

// A picture drawn from a map: each character's colour from the legend.
inline TBitmap FromMap(const TPixelMap& rows, const TLegend& legend) {
  const int h = static_cast<int>(rows.size());
  const int w = h ? static_cast<int>(rows[0].size()) : 0;
  TBitmap b(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const char ch = rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)];
      for (const auto& [colour, c] : legend)
        if (c == ch) b.ScanLine(y)[x] = ColorToPixel(colour);
    }
  return b;
}

inline TColor At(const TBitmap& b, int x, int y) { return PixelToColor(b.ScanLine(y)[x]); }

// The map of a part of a picture (the whole by default).
inline TPixelMap MapOf(const TBitmap& b, const TLegend& legend, TRect part = {}) {
  if (part.IsEmpty()) part = Rect(0, 0, b.Width(), b.Height());
  TPixelMap rows;
  for (int y = part.Top; y < part.Bottom; ++y) {
    std::string r;
    for (int x = part.Left; x < part.Right; ++x) {
      auto it = legend.find(At(b, x, y));
      r += it == legend.end() ? '?' : it->second;
    }
    rows.push_back(r);
  }
  return rows;
}
