#pragma once
// A 32-bit picture in memory: pixels are 0xAARRGGBB words (bytes blue, green, red, alpha),
// rows top-down. Loads 1-, 4-, 8-, 24- and 32-bit BMP files, JPEG and PNG; saves PNG.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/graphics/Color.h"

class TCanvas;

// The depth a picture was loaded with; the pixels are always held as 32-bit.
enum TPixelFormat { pfDevice, pf1bit, pf4bit, pf8bit, pf24bit, pf32bit };

// A picture file that cannot be read: malformed, truncated or of an unsupported kind.
class EInvalidGraphic : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

using TPixel = std::uint32_t;  // 0xAARRGGBB

constexpr TPixel ColorToPixel(TColor rgb) {
  return 0xFF000000u | (static_cast<std::uint32_t>(GetRValue(rgb)) << 16) |
         (static_cast<std::uint32_t>(GetGValue(rgb)) << 8) |
         static_cast<std::uint32_t>(GetBValue(rgb));
}
constexpr TColor PixelToColor(TPixel p) {
  return RGB(static_cast<int>((p >> 16) & 0xFF), static_cast<int>((p >> 8) & 0xFF),
             static_cast<int>(p & 0xFF));
}

class TBitmap {
 public:
  TBitmap();
  TBitmap(int width, int height);
  TBitmap(const TBitmap& other);
  TBitmap& operator=(const TBitmap& other);
  ~TBitmap();

  int Width() const { return width_; }
  int Height() const { return height_; }
  // A new size keeps the pixels of the common part; new pixels are white. A negative
  // size is taken as 0.
  void SetWidth(int width) { SetSize(width, height_); }
  void SetHeight(int height) { SetSize(width_, height); }
  void SetSize(int width, int height);
  bool Empty() const { return width_ == 0 || height_ == 0; }

  TPixelFormat PixelFormat() const { return format_; }
  void SetPixelFormat(TPixelFormat format) { format_ = format; }

  // The canvas that draws on this picture; owned by the picture.
  TCanvas* Canvas();

  // Row y, 0 at the top; throws std::out_of_range for a row outside the picture.
  TPixel* ScanLine(int y);
  const TPixel* ScanLine(int y) const;
  std::span<TPixel> Pixels() { return pixels_; }
  std::span<const TPixel> Pixels() const { return pixels_; }

  // Throw EInvalidGraphic and leave the picture as it was when the data is not a picture.
  void LoadFromFile(const std::string& path);
  void LoadFromStream(std::span<const std::uint8_t> data);

  // Throw std::runtime_error when the file cannot be written.
  void SaveToPNG(const std::string& path) const;
  std::vector<std::uint8_t> SaveToPNGStream() const;

  void Assign(const TBitmap& other) { *this = other; }

  // Transparent drawing by a key colour; clDefault takes the bottom-left pixel's colour.
  bool Transparent = false;
  TColor TransparentColor = clDefault;
  TColor EffectiveTransparentColor() const;

  // Kept for the code that frees pictures step by step; the memory picture has no
  // device handles to release.
  void Dormant() {}
  void FreeImage() {}
  void ReleaseHandle() {}

 private:
  int width_ = 0;
  int height_ = 0;
  TPixelFormat format_ = pf32bit;
  std::vector<TPixel> pixels_;
  std::unique_ptr<TCanvas> canvas_;
};
