// The board view's painting: a full repaint of a 19-line board at 399 pixels holding 361
// numbered stones, and a single stone.
#include <benchmark/benchmark.h>

#include <string>

#include "board/GoPBUnit.h"
#include "platform/forms/PaintBox.h"

using namespace GoPBUnit;

namespace {

TBitmap Filled(int w, int h, TColor c) {
  TBitmap b(w, h);
  for (auto& p : b.Pixels()) p = ColorToPixel(c);
  return b;
}

void Stone(TBitmap& stone, TBitmap& mask, int size, TColor ink) {
  stone.SetSize(size, size);
  mask.SetSize(size, size);
  const double r = size / 2.0 - 0.5, m = (size - 1) / 2.0;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      const bool in = (x - m) * (x - m) + (y - m) * (y - m) <= r * r;
      stone.ScanLine(y)[x] = ColorToPixel(in ? ink : clBlack);
      mask.ScanLine(y)[x] = ColorToPixel(in ? clBlack : clWhite);
    }
}

struct FullBoard {
  TBitmap wood = Filled(65, 243, RGB(220, 180, 110));
  TBitmap edge = Filled(9, 12, RGB(90, 60, 30));
  TPaintBox box{nullptr};
  TQuilGoPB view{TBoardKind::Mentorview, &box, &wood, &edge, 19};
  FullBoard() {
    Stone(view.BlackStone(), view.BlackMask(), 21, RGB(40, 40, 40));
    Stone(view.WhiteStone(), view.WhiteMask(), 21, RGB(235, 235, 235));
    view.SetBoardPixels(399, 19);
    for (int i = 0; i < PointCount; ++i)
      view.SetStone(i % 2 == 0 ? scBlack : scWhite, i % 19 + 1, i / 19 + 1, i + 1);
  }
};

// What one repaint left on the surface, over a surface first filled with a colour the board
// never draws: empty when every pixel of the board square was painted, every point shows
// its stone and every stone its number.
std::string RepaintShortfall(FullBoard& b) {
  TCanvas* c = b.box.Canvas();
  constexpr TColor kUnpainted = RGB(1, 2, 3);
  c->Brush->Style = bsSolid;
  c->Brush->Color = kUnpainted;
  c->FillRect(Rect(0, 0, 399, 399));
  b.view.Redraw();
  for (int y = 0; y < 399; ++y)
    for (int x = 0; x < 399; ++x)
      if (c->GetPixel(x, y) == kUnpainted)
        return "pixel " + std::to_string(x) + "," + std::to_string(y) + " not painted";
  for (int i = 0; i < PointCount; ++i) {
    const int x0 = i % 19 * 21, y0 = i / 19 * 21;
    const bool black = i % 2 == 0;
    // The disc's colour 8 pixels above the centre, where no number reaches.
    if (c->GetPixel(x0 + 10, y0 + 2) != (black ? RGB(40, 40, 40) : RGB(235, 235, 235)))
      return "no stone at point " + std::to_string(i);
    int ink = 0;
    for (int y = y0; y < y0 + 21; ++y)
      for (int x = x0; x < x0 + 21; ++x) ink += c->GetPixel(x, y) == (black ? clWhite : clBlack);
    if (ink == 0) return "no number on point " + std::to_string(i);
  }
  return {};
}

// TQuilGoPB::Redraw, the whole of a paint event's work on the board: wood, grid, star
// points, 361 stones through their masks and 361 numbers (1..99 and 100..361).
void BM_FullRepaint361NumberedStones(benchmark::State& state) {
  FullBoard b;
  if (const std::string fault = RepaintShortfall(b); !fault.empty()) {
    state.SkipWithError(fault.c_str());
    return;
  }
  for (auto _ : state) {
    b.view.Redraw();
    benchmark::DoNotOptimize(b.box.Surface()->Pixels().data());
  }
}
BENCHMARK(BM_FullRepaint361NumberedStones)->Unit(benchmark::kMicrosecond);

void BM_SetStoneWithNumber(benchmark::State& state) {
  FullBoard b;
  int n = 0;
  for (auto _ : state) {
    b.view.SetStone(n % 2 == 0 ? scBlack : scWhite, 10, 10, 100 + n % 300);
    ++n;
  }
}
BENCHMARK(BM_SetStoneWithNumber)->Unit(benchmark::kMicrosecond);

void BM_RemoveStone(benchmark::State& state) {
  FullBoard b;
  for (auto _ : state) b.view.SetStone(scEmpty, 4, 4, 0);
}
BENCHMARK(BM_RemoveStone)->Unit(benchmark::kMicrosecond);

}  // namespace
