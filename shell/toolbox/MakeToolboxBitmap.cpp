// Writes the toolbox picture every control library carries as bitmap 1: 16 x 15 pixels,
// 16 colours (4 bits a pixel, the standard 16-colour palette), a corner of a Go board with
// a black and a white stone.
//
//   baduk_toolbox_bitmap OUTPUT.bmp

#include <array>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

constexpr int kWidth = 16;
constexpr int kHeight = 15;

// The standard 16-colour palette, as (blue, green, red, 0).
constexpr std::array<std::array<std::uint8_t, 4>, 16> kPalette{{
    {0, 0, 0, 0}, {0, 0, 128, 0}, {0, 128, 0, 0}, {0, 128, 128, 0},
    {128, 0, 0, 0}, {128, 0, 128, 0}, {128, 128, 0, 0}, {192, 192, 192, 0},
    {128, 128, 128, 0}, {0, 0, 255, 0}, {0, 255, 0, 0}, {0, 255, 255, 0},
    {255, 0, 0, 0}, {255, 0, 255, 0}, {255, 255, 0, 0}, {255, 255, 255, 0},
}};
constexpr std::uint8_t kBlack = 0, kOlive = 3, kGrey = 8, kYellow = 11, kWhite = 15;

void Put16(std::vector<std::uint8_t>& b, unsigned v) {
  b.push_back(static_cast<std::uint8_t>(v));
  b.push_back(static_cast<std::uint8_t>(v >> 8));
}
void Put32(std::vector<std::uint8_t>& b, unsigned v) {
  Put16(b, v & 0xFFFF);
  Put16(b, v >> 16);
}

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

  const unsigned rowBytes = ((kWidth * 4 + 31) / 32) * 4;
  const unsigned imageBytes = rowBytes * kHeight;
  const unsigned offset = 14 + 40 + 16 * 4;
  std::vector<std::uint8_t> b;
  b.push_back('B');
  b.push_back('M');
  Put32(b, offset + imageBytes);
  Put32(b, 0);
  Put32(b, offset);
  Put32(b, 40);
  Put32(b, kWidth);
  Put32(b, kHeight);
  Put16(b, 1);
  Put16(b, 4);
  Put32(b, 0);
  Put32(b, imageBytes);
  Put32(b, 2835);
  Put32(b, 2835);
  Put32(b, 16);
  Put32(b, 0);
  for (const auto& c : kPalette) b.insert(b.end(), c.begin(), c.end());
  for (int y = kHeight - 1; y >= 0; --y) {
    std::vector<std::uint8_t> row(rowBytes, 0);
    for (int x = 0; x < kWidth; ++x)
      row[x / 2] |= static_cast<std::uint8_t>(x % 2 == 0 ? px[y][x] << 4 : px[y][x]);
    b.insert(b.end(), row.begin(), row.end());
  }
  std::FILE* f = std::fopen(argv[1], "wb");
  if (!f || std::fwrite(b.data(), 1, b.size(), f) != b.size() || std::fclose(f) != 0) {
    std::perror(argv[1]);
    return 1;
  }
  return 0;
}
