// The window system's message dispatch and repaint costs.
// Targets: over 1 million posted messages a second; a full repaint of an 800 x 600 form
// (every window of its tree invalidated and painted through the loop, then the picture the
// display shows composed) under 2 ms.

#include <benchmark/benchmark.h>

#include <vector>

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

// A form like the board controls': a full-size surface, a board area and a column of
// buttons as child windows.
class TForm800x600 {
 public:
  explicit TForm800x600(TWindowSystem& sys) {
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
    Form = sys.CreateWindow(form);
    Tree.push_back(Form);
    TWindowParams board;
    board.Parent = Form;
    board.Bounds = Bounds(10, 10, 500, 500);
    board.Visible = true;
    board.Proc = filler(RGB(220, 180, 100));
    Tree.push_back(sys.CreateWindow(board));
    for (int i = 0; i < 8; ++i) {
      TWindowParams b;
      b.Parent = Form;
      b.Bounds = Bounds(530, 10 + i * 40, 100, 30);
      b.Visible = true;
      b.Proc = filler(clSilver);
      Tree.push_back(sys.CreateWindow(b));
    }
    sys.ProcessMessages();
  }
  HWND Form = 0;
  std::vector<HWND> Tree;  // every window, the form first
};

// Every window of the tree invalidated, all the paints dispatched by the loop (parents
// first), and the display's picture composed.
void BM_RepaintWholeTree800x600(benchmark::State& state) {
  TWindowSystem sys(std::make_unique<TVirtualClock>(), MakeHeadlessDriver());
  TForm800x600 f(sys);
  TBitmap frame;
  for (auto _ : state) {
    for (HWND w : f.Tree) sys.InvalidateRect(w);
    sys.ProcessMessages();
    sys.ComposeWindow(f.Form, frame);
    benchmark::DoNotOptimize(frame.Pixels().data());
  }
  state.counters["windows"] = static_cast<double>(f.Tree.size());
}
BENCHMARK(BM_RepaintWholeTree800x600)->Unit(benchmark::kMicrosecond);

// The composition alone: the window system's own share of a frame.
void BM_Compose800x600(benchmark::State& state) {
  TWindowSystem sys(std::make_unique<TVirtualClock>(), MakeHeadlessDriver());
  TForm800x600 f(sys);
  TBitmap frame;
  for (auto _ : state) {
    sys.ComposeWindow(f.Form, frame);
    benchmark::DoNotOptimize(frame.Pixels().data());
  }
}
BENCHMARK(BM_Compose800x600)->Unit(benchmark::kMicrosecond);

}  // namespace
