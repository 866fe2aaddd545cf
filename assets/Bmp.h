#pragma once
// Pictures as the libraries store them: Windows BMP files, bottom-up rows padded to four
// bytes, uncompressed, in the depths the board pictures and the toolbox picture use.

#include <cstdint>
#include <vector>

namespace assets {

struct Rgb {
  std::uint8_t r = 0, g = 0, b = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

// A true-colour picture, rows from the top.
struct RgbImage {
  int width = 0;
  int height = 0;
  std::vector<Rgb> pixels;  // width * height

  RgbImage() = default;
  RgbImage(int w, int h) : width(w), height(h), pixels(static_cast<std::size_t>(w) * h) {}
  Rgb& at(int x, int y) { return pixels[static_cast<std::size_t>(y) * width + x]; }
  const Rgb& at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

// A palette picture: at most 256 colours, one index a pixel.
struct IndexedImage {
  int width = 0;
  int height = 0;
  std::vector<Rgb> palette;
  std::vector<std::uint8_t> indices;  // width * height, rows from the top
};

// A two-colour picture: true is black (palette entry 0), false white (entry 1).
struct MonoImage {
  int width = 0;
  int height = 0;
  std::vector<bool> black;  // width * height, rows from the top

  bool at(int x, int y) const { return black[static_cast<std::size_t>(y) * width + x]; }
};

std::vector<std::uint8_t> EncodeBmp24(const RgbImage& image);
std::vector<std::uint8_t> EncodeBmp8(const IndexedImage& image);
// At most 16 colours, two pixels a byte (the first in the high half).
std::vector<std::uint8_t> EncodeBmp4(const IndexedImage& image);
std::vector<std::uint8_t> EncodeBmp1(const MonoImage& image);

// Reduces a picture to a palette of at most 256 colours by median cut. Entry 0 is black and
// is given only to pixels that are exactly black, so the black ground around a stone stays
// black after the reduction.
IndexedImage Quantize(const RgbImage& image);

}  // namespace assets
