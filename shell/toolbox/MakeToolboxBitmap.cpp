// Writes the toolbox picture every control library carries as bitmap 1: 16 x 15 pixels,
// 16 colours (4 bits a pixel, the standard 16-colour palette), a corner of a Go board with
// a black and a white stone.
//
//   baduk_toolbox_bitmap OUTPUT.bmp

#include <array>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "assets/Bmp.h"

namespace {

constexpr int kWidth = 16;
constexpr int kHeight = 15;

// The standard 16-colour palette.
const std::vector<assets::Rgb> kPalette{
    {0, 0, 0},       {128, 0, 0},   {0, 128, 0},   {128, 128, 0}, {0, 0, 128},   {128, 0, 128},
    {0, 128, 128},   {192, 192, 192}, {128, 128, 128}, {255, 0, 0}, {0, 255, 0}, {255, 255, 0},
    {0, 0, 255},     {255, 0, 255}, {0, 255, 255}, {255, 255, 255},
};
constexpr std::uint8_t kBlack = 0, kOlive = 3, kGrey = 8, kYellow = 11, kWhite = 15;

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT.bmp\n", argv[0]);
    return 2;
  }
  std::array<std::array<std::uint8_t, kWidth>, kHeight> px{};
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      // Board wood with grid lines every four pixels, a dark frame around it.
      std::uint8_t c = kYellow;
      if ((x - 2) % 4 == 0 && x >= 2 && x <= 14 && y >= 2 && y <= 12) c = kOlive;
      if ((y - 2) % 4 == 0 && y >= 2 && y <= 12 && x >= 2 && x <= 14) c = kOlive;
      if (x == 0 || y == 0 || x == kWidth - 1 || y == kHeight - 1) c = kGrey;
      px[y][x] = c;
    }
  auto stone = [&](int cx, int cy, std::uint8_t fill, std::uint8_t edge) {
    for (int y = cy - 2; y <= cy + 2; ++y)
      for (int x = cx - 2; x <= cx + 2; ++x) {
        const int dx = x - cx, dy = y - cy;
        const int d = dx * dx + dy * dy;
        if (d > 5) continue;
        px[y][x] = d >= 4 ? edge : fill;
      }
  };
  stone(6, 6, kBlack, kBlack);
  stone(10, 10, kWhite, kGrey);

  assets::IndexedImage image{kWidth, kHeight, kPalette, {}};
  for (const auto& row : px) image.indices.insert(image.indices.end(), row.begin(), row.end());
  const std::vector<std::uint8_t> b = assets::EncodeBmp4(image);
  std::FILE* f = std::fopen(argv[1], "wb");
  if (!f || std::fwrite(b.data(), 1, b.size(), f) != b.size() || std::fclose(f) != 0) {
    std::perror(argv[1]);
    return 1;
  }
  return 0;
}
