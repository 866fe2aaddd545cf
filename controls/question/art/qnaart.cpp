// The pictures only the question board shows: the tool glyphs, the picture between the two
// player names and the wallpaper tile of the player strip. Written as BMP files into the
// folder given on the command line; the same build gives the same bytes on every run.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <exception>
#include <initializer_list>
#include <string>
#include <vector>

#include "assets/Artwork.h"
#include "assets/AssetSet.h"
#include "assets/Bmp.h"

using assets::Rgb;
using assets::RgbImage;

namespace {

// The glyphs' ground: the strip's own grey, so a glyph also looks right where nothing is
// transparent (the button takes its bottom-left pixel as the transparent colour).
const Rgb kGround{232, 231, 232};

RgbImage Ground(int w, int h) {
  RgbImage im(w, h);
  for (auto& p : im.pixels) p = kGround;
  return im;
}

void Put(RgbImage& im, int x, int y, Rgb c) {
  if (x >= 0 && y >= 0 && x < im.width && y < im.height) im.at(x, y) = c;
}

void Fill(RgbImage& im, int x0, int y0, int x1, int y1, Rgb c) {
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) Put(im, x, y, c);
}

void Frame(RgbImage& im, int x0, int y0, int x1, int y1, Rgb c) {
  for (int x = x0; x <= x1; ++x) Put(im, x, y0, c), Put(im, x, y1, c);
  for (int y = y0; y <= y1; ++y) Put(im, x0, y, c), Put(im, x1, y, c);
}

// A filled box inside its frame.
void Box(RgbImage& im, int x0, int y0, int x1, int y1, Rgb fill, Rgb edge) {
  Fill(im, x0, y0, x1, y1, fill);
  Frame(im, x0, y0, x1, y1, edge);
}

// A thick line by stepping along it.
void Line(RgbImage& im, double x0, double y0, double x1, double y1, double width, Rgb c) {
  const int steps = 64;
  for (int i = 0; i <= steps; ++i) {
    const double t = static_cast<double>(i) / steps;
    const double cx = x0 + (x1 - x0) * t, cy = y0 + (y1 - y0) * t;
    for (int y = static_cast<int>(cy - width); y <= static_cast<int>(cy + width); ++y)
      for (int x = static_cast<int>(cx - width); x <= static_cast<int>(cx + width); ++x) {
        const double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
        if (dx * dx + dy * dy <= width * width / 4) Put(im, x, y, c);
      }
  }
}

// Strokes from point to point, each drawn from the earlier point to the later.
struct Point {
  double x, y;
};
void Path(RgbImage& im, std::initializer_list<Point> points, double width, Rgb c) {
  for (auto p = points.begin(); p + 1 != points.end(); ++p)
    Line(im, p->x, p->y, (p + 1)->x, (p + 1)->y, width, c);
}

void Ring(RgbImage& im, double cx, double cy, double r, double width, Rgb c) {
  for (int y = 0; y < im.height; ++y)
    for (int x = 0; x < im.width; ++x) {
      const double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
      if (std::fabs(d - r) <= width / 2) Put(im, x, y, c);
    }
}

// A board stone of the shared artwork, pasted through its mask.
void PasteStone(RgbImage& im, assets::StoneColour colour, int size, int left, int top) {
  const RgbImage stone = assets::Stone(colour, size);
  const assets::MonoImage mask = assets::StoneMask(size);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x)
      if (mask.at(x, y)) Put(im, left + x, top + y, stone.at(x, y));
}

const Rgb kRed{200, 32, 32};
const Rgb kDark{40, 40, 48};

RgbImage OpenGlyph() {
  RgbImage im = Ground(18, 18);
  const Rgb edge{150, 110, 20}, body{246, 204, 88}, flap{252, 228, 140};
  Box(im, 2, 5, 15, 14, body, edge);
  Box(im, 2, 3, 7, 5, body, edge);
  for (int y = 8; y <= 14; ++y) Line(im, 4 + (y - 8) * 0.2, y, 16 - (y - 8) * 0.1, y, 1, flap);
  Line(im, 4, 8, 16.5, 8, 1, edge);
  return im;
}

RgbImage NewGlyph() {
  RgbImage im = Ground(18, 18);
  const Rgb edge{90, 90, 100}, page{255, 255, 255}, fold{200, 200, 210};
  Box(im, 4, 2, 14, 15, page, edge);
  Fill(im, 11, 2, 14, 5, kGround);
  Fill(im, 11, 2, 11, 5, fold);
  Fill(im, 11, 5, 14, 5, fold);
  Line(im, 11, 2, 14.5, 5.5, 1, edge);
  for (int y = 8; y <= 13; y += 2) Line(im, 6, y + 0.5, 12.5, y + 0.5, 1, fold);
  return im;
}

RgbImage StonesGlyph() {
  RgbImage im = Ground(23, 18);
  PasteStone(im, assets::StoneColour::Black, 14, 1, 2);
  PasteStone(im, assets::StoneColour::White, 14, 8, 2);
  return im;
}

RgbImage OneStoneGlyph(assets::StoneColour c) {
  RgbImage im = Ground(18, 18);
  PasteStone(im, c, 14, 2, 2);
  return im;
}

RgbImage EraserGlyph() {
  RgbImage im = Ground(18, 18);
  const Rgb pink{240, 150, 170}, band{70, 110, 200}, edge{120, 60, 80};
  for (int i = 0; i < 9; ++i) Line(im, 3 + i, 13 - i, 7 + i, 17 - i, 1.6, i < 3 ? band : pink);
  Line(im, 3, 13, 11, 5, 1, edge);
  Line(im, 7, 17, 15, 9, 1, edge);
  Line(im, 2, 16.5, 16, 16.5, 1, Rgb{150, 150, 150});
  return im;
}

RgbImage ChangeGlyph() {
  RgbImage im = Ground(18, 18);
  PasteStone(im, assets::StoneColour::Black, 10, 1, 1);
  PasteStone(im, assets::StoneColour::White, 10, 7, 7);
  const Rgb arrow{30, 120, 40};
  Path(im, {{11, 2.5}, {13, 2.5}, {15, 6}}, 1.4, arrow);
  Path(im, {{7, 15.5}, {5, 15.5}, {3, 12}}, 1.4, arrow);
  return im;
}

RgbImage ShapeGlyph(int kind) {
  RgbImage im = Ground(18, 18);
  switch (kind) {
    case 0:  // triangle
      Line(im, 9, 3, 3, 14.5, 1.8, kRed);
      Line(im, 9, 3, 15, 14.5, 1.8, kRed);
      Line(im, 3, 14.5, 15, 14.5, 1.8, kRed);
      break;
    case 1:  // X
      Line(im, 4, 4, 14, 14, 2.2, kRed);
      Line(im, 14, 4, 4, 14, 2.2, kRed);
      break;
    case 2:  // circle
      Ring(im, 9, 9, 5.5, 1.8, kRed);
      break;
    default:  // square
      Frame(im, 4, 4, 13, 13, kRed);
      Frame(im, 5, 5, 12, 12, kRed);
      break;
  }
  return im;
}

// The first of the nine letters, as strokes: the initial on the left, the vowel on the right.
RgbImage LetterGlyph() {
  RgbImage im = Ground(18, 18);
  Path(im, {{3, 5}, {9, 5}, {6, 14}}, 1.8, kDark);
  Line(im, 12.5, 2, 12.5, 16, 1.8, kDark);
  Line(im, 12.5, 9, 15.5, 9, 1.8, kDark);
  return im;
}

// Between the two names: a small white and black stone facing each other over a line.
RgbImage HeaderPicture() {
  RgbImage im(92, 20);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 92; ++x) {
      const double t = y / 19.0;
      im.at(x, y) = Rgb{static_cast<std::uint8_t>(58 - 24 * t), static_cast<std::uint8_t>(78 - 30 * t),
                        static_cast<std::uint8_t>(104 - 36 * t)};
    }
  PasteStone(im, assets::StoneColour::White, 16, 4, 2);
  PasteStone(im, assets::StoneColour::Black, 16, 72, 2);
  const Rgb gold{236, 200, 96};
  Line(im, 24, 10, 40, 10, 1.2, gold);
  Line(im, 52, 10, 68, 10, 1.2, gold);
  // "VS" in the middle.
  Line(im, 41, 5, 43.5, 15, 1.4, gold);
  Line(im, 46, 5, 43.5, 15, 1.4, gold);
  Path(im, {{51, 5.5}, {48, 5.5}, {48, 10}, {51, 10}, {51, 14.5}, {48, 14.5}}, 1.4, gold);
  return im;
}

// The strip's wallpaper: a dark slate weave that repeats every six pixels.
RgbImage WallpaperTile() {
  RgbImage im(6, 6);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 6; ++x) {
      const bool thread = (x + y) % 6 == 0 || (x - y + 6) % 6 == 3;
      im.at(x, y) = thread ? Rgb{78, 96, 120} : Rgb{52, 66, 88};
    }
  return im;
}

bool Write(const std::filesystem::path& folder, const std::string& name, const RgbImage& im) {
  try {
    assets::WriteIfChanged(folder / (name + ".bmp"), assets::EncodeBmp24(im));
    return true;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "qnaart: %s\n", e.what());
    return false;
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: qnaart FOLDER\n");
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  std::filesystem::create_directories(folder);
  bool ok = true;
  ok &= Write(folder, "qnaopen", OpenGlyph());
  ok &= Write(folder, "qnanew", NewGlyph());
  ok &= Write(folder, "qnabw", StonesGlyph());
  ok &= Write(folder, "qnab", OneStoneGlyph(assets::StoneColour::Black));
  ok &= Write(folder, "qnaw", OneStoneGlyph(assets::StoneColour::White));
  ok &= Write(folder, "qnaerase", EraserGlyph());
  ok &= Write(folder, "qnach", ChangeGlyph());
  ok &= Write(folder, "qnatri", ShapeGlyph(0));
  ok &= Write(folder, "qnax", ShapeGlyph(1));
  ok &= Write(folder, "qnacir", ShapeGlyph(2));
  ok &= Write(folder, "qnasqu", ShapeGlyph(3));
  ok &= Write(folder, "qnakor", LetterGlyph());
  ok &= Write(folder, "qnahead", HeaderPicture());
  ok &= Write(folder, "qnatile", WallpaperTile());
  return ok ? 0 : 1;
}
