// Drawing costs of the operations a board repaint is made of.
#include <benchmark/benchmark.h>

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "platform/text/CodePage.h"

namespace {

// A full 19-line board at 21-pixel cells: tiles, grid, 361 masked stones.
void BM_BoardLikeRepaint(benchmark::State& state) {
  TBitmap target(420, 420), wood(65, 243), stone(21, 21), mask(21, 21);
  wood.Canvas()->Brush->Color = RGB(200, 160, 90);
  wood.Canvas()->FillRect(Rect(0, 0, 65, 243));
  TCanvas* c = target.Canvas();
  for (auto _ : state) {
    c->CopyMode = cmSrcCopy;
    for (int y = 0; y < 399; y += 243)
      for (int x = 0; x < 399; x += 65) c->CopyRect(Bounds(x, y, 65, 243), wood.Canvas(), Rect(0, 0, 65, 243));
    c->Pen->Color = clBlack;
    for (int i = 0; i < 19; ++i) {
      c->MoveTo(10, 10 + 21 * i);
      c->LineTo(388, 10 + 21 * i);
      c->MoveTo(10 + 21 * i, 10);
      c->LineTo(10 + 21 * i, 388);
    }
    for (int y = 0; y < 19; ++y)
      for (int x = 0; x < 19; ++x) {
        c->CopyMode = cmSrcAnd;
        c->CopyRect(Bounds(21 * x, 21 * y, 21, 21), mask.Canvas(), Rect(0, 0, 21, 21));
        c->CopyMode = cmSrcPaint;
        c->CopyRect(Bounds(21 * x, 21 * y, 21, 21), stone.Canvas(), Rect(0, 0, 21, 21));
      }
    benchmark::DoNotOptimize(target.Pixels().data());
  }
}
BENCHMARK(BM_BoardLikeRepaint)->Unit(benchmark::kMicrosecond);

// A move number and a Korean letter drawn on a cell, as each changed point does.
void BM_CellText(benchmark::State& state) {
  TBitmap target(40, 40);
  TCanvas* c = target.Canvas();
  c->Brush->Style = bsClear;
  const std::string ga = Utf8ToCp949("가");
  for (auto _ : state) {
    c->Font->SetName("Times New Roman");
    c->Font->SetSize(9);
    c->TextOut(4, 4, "123");
    c->Font->SetName(Utf8ToCp949("굴림체"));
    c->TextOut(4, 20, ga);
  }
}
BENCHMARK(BM_CellText)->Unit(benchmark::kMicrosecond);

void BM_TextWidthFitting(benchmark::State& state) {
  TCanvas c(nullptr);
  for (auto _ : state) {
    c.Font->SetName("Impact");
    for (int size = 17; size > 0; --size) {
      c.Font->SetSize(size);
      benchmark::DoNotOptimize(c.TextWidth("000"));
    }
  }
}
BENCHMARK(BM_TextWidthFitting)->Unit(benchmark::kMicrosecond);

}  // namespace
