// The effect bitmap's per-pixel work at a button's size and at a board's: one GradientFill or
// one BlendBitmap over the whole picture per iteration, counted in pixels.
#include <benchmark/benchmark.h>

#include "effects/EffBmp.h"

namespace {

TBitmap Pattern(int w, int h) {
  TBitmap b(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) b.ScanLine(y)[x] = ColorToPixel(RGB(x * 7, y * 5, x + y));
  return b;
}

void BM_GradientFill(benchmark::State& state) {
  const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
  const auto kind = static_cast<TGradKind>(state.range(2));
  TEffectBmp e(Pattern(w, h));
  for (auto _ : state) {
    e.GradientFill(RGB(30, 60, 200), kind);
    benchmark::DoNotOptimize(e.ScanLine(0));
  }
  state.SetItemsProcessed(state.iterations() * w * h);
}

void BM_BlendBitmap(benchmark::State& state) {
  const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
  TEffectBmp e(Pattern(w, h));
  const TEffectBmp other(Pattern(w, h));
  for (auto _ : state) {
    e.BlendBitmap(other);
    benchmark::DoNotOptimize(e.ScanLine(0));
  }
  state.SetItemsProcessed(state.iterations() * w * h);
}

void Sizes(benchmark::internal::Benchmark* b, bool kinds) {
  for (auto [w, h] : {std::pair{76, 26}, std::pair{801, 601}}) {
    if (!kinds) {
      b->Args({w, h});
      continue;
    }
    for (int k = gdRight; k <= gdHCenter; ++k) b->Args({w, h, k});
  }
}

}  // namespace

BENCHMARK(BM_GradientFill)->Apply([](benchmark::internal::Benchmark* b) { Sizes(b, true); })
    ->ArgNames({"w", "h", "kind"});
BENCHMARK(BM_BlendBitmap)->Apply([](benchmark::internal::Benchmark* b) { Sizes(b, false); })
    ->ArgNames({"w", "h"});
