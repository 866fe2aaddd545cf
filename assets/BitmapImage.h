#pragma once
// A platform bitmap as the picture writers take it, for the programs that draw the controls'
// pictures with the platform's canvas (and so link the platform).

#include <cstdint>

#include "assets/Bmp.h"
#include "platform/graphics/Bitmap.h"

namespace assets {

inline RgbImage RgbImageOf(const TBitmap& b) {
  RgbImage image(b.Width(), b.Height());
  for (int y = 0; y < b.Height(); ++y) {
    const TPixel* row = b.ScanLine(y);
    for (int x = 0; x < b.Width(); ++x)
      image.at(x, y) = {static_cast<std::uint8_t>((row[x] >> 16) & 0xFF), static_cast<std::uint8_t>((row[x] >> 8) & 0xFF),
                        static_cast<std::uint8_t>(row[x] & 0xFF)};
  }
  return image;
}

}  // namespace assets
