#include "assets/ButtonArt.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace assets {
namespace {

std::uint8_t Channel(double v) { return static_cast<std::uint8_t>(std::clamp(std::lround(v), 0L, 255L)); }

Rgb Mix(Rgb a, Rgb b, double t) {
  return Rgb{Channel(a.r + (b.r - a.r) * t), Channel(a.g + (b.g - a.g) * t), Channel(a.b + (b.b - a.b) * t)};
}

void Fill(RgbImage& img, Rgb c) { std::fill(img.pixels.begin(), img.pixels.end(), c); }

// A solid triangle pointing left (dir -1) or right (dir 1), tip at (tipX, cy), the given
// width and half height; pixels whose centre lies inside are set.
void Triangle(RgbImage& img, int tipX, int cy, int width, int half, int dir, Rgb c) {
  for (int y = cy - half; y <= cy + half; ++y) {
    for (int x = 0; x < img.width; ++x) {
      const double along = dir < 0 ? x - tipX : tipX - x;  // 0 at the tip
      if (along < 0 || along >= width) continue;
      const double reach = half * (along + 0.5) / width;
      if (std::abs(y - cy) <= reach && y >= 0 && y < img.height) img.at(x, y) = c;
    }
  }
}

void Bar(RgbImage& img, int x, int top, int bottom, int w, Rgb c) {
  for (int y = top; y <= bottom; ++y)
    for (int i = 0; i < w; ++i)
      if (x + i >= 0 && x + i < img.width && y >= 0 && y < img.height) img.at(x + i, y) = c;
}

bool InRoundRect(double x, double y, double w, double h, double r) {
  const double cx = std::clamp(x, r, w - r), cy = std::clamp(y, r, h - r);
  return std::hypot(x - cx, y - cy) <= r;
}

}  // namespace

RgbImage ArrowGlyph(int n) {
  if (n < 1 || n > 6) throw std::invalid_argument("arrow glyph 1..6");
  RgbImage img(22, 21);
  Fill(img, kGlyphKey);
  const Rgb ink{48, 84, 120}, light{112, 158, 196};
  const int cy = 10, dir = n <= 3 ? -1 : 1;
  // Mirror image pairs: 1 and 6 have a bar, 2 and 5 two triangles, 3 and 4 one.
  const int kind = n <= 3 ? n : 7 - n;
  auto x = [dir](int leftX) { return dir < 0 ? leftX : 21 - leftX; };
  switch (kind) {
    case 1:
      Bar(img, dir < 0 ? 5 : 15, 4, 16, 2, ink);
      Triangle(img, x(8), cy, 9, 6, dir, ink);
      Triangle(img, x(10), cy, 5, 3, dir, light);
      break;
    case 2:
      Triangle(img, x(3), cy, 8, 6, dir, ink);
      Triangle(img, x(10), cy, 8, 6, dir, ink);
      Triangle(img, x(5), cy, 4, 3, dir, light);
      Triangle(img, x(12), cy, 4, 3, dir, light);
      break;
    default:
      Triangle(img, x(7), cy, 9, 7, dir, ink);
      Triangle(img, x(9), cy, 5, 4, dir, light);
      break;
  }
  return img;
}

RgbImage StepStrip(bool next) {
  const int fw = 73, h = 21;
  RgbImage img(fw * 4, h);
  Fill(img, kGlyphKey);
  // up, hover, down, disabled
  const Rgb tops[4] = {{226, 241, 239}, {240, 250, 248}, {176, 208, 204}, {226, 226, 226}};
  const Rgb bottoms[4] = {{124, 186, 178}, {146, 204, 196}, {96, 160, 152}, {190, 190, 190}};
  const Rgb inks[4] = {{22, 104, 96}, {12, 124, 114}, {8, 72, 66}, {150, 150, 150}};
  for (int f = 0; f < 4; ++f) {
    const int ox = f * fw, shift = f == 2 ? 1 : 0;
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < fw; ++x) {
        const double px = x + 0.5, py = y + 0.5;
        if (!InRoundRect(px, py, fw, h, 7)) continue;
        const bool rim = !InRoundRect(px - 0.5, py - 0.5, fw - 1.0, h - 1.0, 6.5) ||
                         !InRoundRect(px, py, fw - 0.5, h - 0.5, 7);
        img.at(ox + x, y) = rim ? inks[f] : Mix(tops[f], bottoms[f], double(y) / (h - 1));
      }
    }
    // The arrow, and three dots leading to it.
    RgbImage arrow(fw, h);
    Fill(arrow, kGlyphKey);
    const int dir = next ? 1 : -1;
    const int tip = next ? 56 + shift : 16 + shift;
    Triangle(arrow, tip, 10 + shift, 8, 5, dir, inks[f]);
    for (int d = 0; d < 3; ++d) {
      const int cx = (next ? 26 : 30) + d * 6 + shift;
      Bar(arrow, cx, 9 + shift, 11 + shift, 3, inks[f]);
    }
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < fw; ++x)
        if (!(arrow.at(x, y) == kGlyphKey)) img.at(ox + x, y) = arrow.at(x, y);
  }
  return img;
}

RgbImage LecturePanelTop() {
  RgbImage img(180, 267);
  const Rgb white{255, 255, 255}, teal{27, 148, 137}, rose{203, 77, 117}, pale{233, 247, 246};
  Fill(img, white);
  // Two title bands with a thin rule under each, then the commentary's pale box with a
  // teal frame; the commentary box itself sits at 6, 59, 173 x 207.
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 180; ++x) img.at(x, y) = Mix(Rgb{232, 246, 244}, white, y / 29.0);
  for (int x = 4; x < 176; ++x) {
    img.at(x, 28) = Mix(teal, white, 0.35);
    img.at(x, 56) = Mix(rose, white, 0.45);
  }
  for (int y = 58; y < 267; ++y)
    for (int x = 5; x < 180; ++x) {
      const bool frame = y == 58 || y == 266 || x == 5 || x == 179;
      img.at(x, y) = frame ? Mix(teal, white, 0.5) : pale;
    }
  return img;
}

RgbImage LectureCountMarker() {
  RgbImage img(9, 11);
  Fill(img, Rgb{255, 255, 255});
  Triangle(img, 7, 5, 6, 4, 1, Rgb{0, 101, 101});
  return img;
}

RgbImage LectureListFrame() {
  RgbImage img(180, 132);
  const Rgb edge{0, 101, 101}, white{255, 255, 255};
  Fill(img, white);
  for (int x = 0; x < 180; ++x) {
    img.at(x, 0) = edge;
    img.at(x, 131) = edge;
  }
  for (int y = 0; y < 132; ++y) {
    img.at(0, y) = edge;
    img.at(179, y) = edge;
  }
  return img;
}

}  // namespace assets
