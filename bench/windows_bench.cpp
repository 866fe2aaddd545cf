// The window system's message dispatch and repaint costs.
// Targets: over 1 million posted messages a second; a full repaint of an 800 x 600 form
// (invalidate, paint, composition of the picture the display shows) under 2 ms.

#include <benchmark/benchmark.h>

#include "platform/windows/WindowSystem.h"

namespace {

void BM_PostedMessages(benchmark::State& state) {
  TWindowSystem sys(std::make_unique<TVirtualClock>(), MakeHeadlessDriver());
  std::int64_t sum = 0;
  TWindowParams p;
  p.Proc = [&sum](HWND, TMessage& m) { sum += static_cast<std::int64_t>(m.WParam); };
  HWND w = sys.CreateWindow(p);
  const int n = static_cast<int>(state.range(0));
  for (auto _ : state) {
    for (int i = 0; i < n; ++i) sys.PostMessage(w, WM_USER, static_cast<WPARAM>(i), 0);
    sys.ProcessMessages();
  }
  benchmark::DoNotOptimize(sum);
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_PostedMessages)->Arg(100000)->Unit(benchmark::kMillisecond);

// A form like the board controls': a full-size surface painted whole, a board area and a
// column of buttons as child windows, composed into the display's picture.
void BM_FullRepaint800x600(benchmark::State& state) {
  TWindowSystem sys(std::make_unique<TVirtualClock>(), MakeHeadlessDriver());
  auto filler = [&sys](TColor color) {
    return [&sys, color](HWND w, TMessage& m) {
      if (m.Msg != WM_PAINT) return sys.DefWindowProc(w, m);
      TCanvas& c = sys.Canvas(w);
      c.Brush->Style = bsSolid;
      c.Brush->Color = color;
      c.FillRect(sys.GetClientRect(w));
    };
  };
  TWindowParams form;
  form.Bounds = Bounds(0, 0, 800, 600);
  form.Visible = true;
  form.Proc = filler(clBtnFace);
  HWND f = sys.CreateWindow(form);
  TWindowParams board;
  board.Parent = f;
  board.Bounds = Bounds(10, 10, 500, 500);
  board.Visible = true;
  board.Proc = filler(RGB(220, 180, 100));
  sys.CreateWindow(board);
  for (int i = 0; i < 8; ++i) {
    TWindowParams b;
    b.Parent = f;
    b.Bounds = Bounds(530, 10 + i * 40, 100, 30);
    b.Visible = true;
    b.Proc = filler(clSilver);
    sys.CreateWindow(b);
  }
  sys.ProcessMessages();
  const bool paint = state.range(0) != 0;
  TBitmap frame;
  for (auto _ : state) {
    if (paint) {
      sys.InvalidateRect(f);
      sys.UpdateWindow(f);
    }
    sys.ComposeWindow(f, frame);
    benchmark::DoNotOptimize(frame.Pixels().data());
  }
}
// 1: the whole repaint; 0: the composition alone, the window system's own share.
BENCHMARK(BM_FullRepaint800x600)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

}  // namespace
