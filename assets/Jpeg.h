#pragma once
// JPEG files of the form pictures that the libraries carry as JPEG resources, written by the
// controls' picture programs. libjpeg with fixed settings, so every build makes the same bytes.

#include <cstdint>
#include <vector>

#include "assets/Bmp.h"

namespace assets {

// Baseline JPEG of the picture at quality 1..100. FullChroma keeps the colour at every pixel
// (no 2 x 2 subsampling), for small icons whose coloured edges must stay clean.
std::vector<std::uint8_t> EncodeJpeg(const RgbImage& image, int quality, bool fullChroma = false);

}  // namespace assets
