// A board form's button strip repainted whole: six transparent arrow buttons with a
// one-frame 22 x 21 glyph over a panel, and three caption buttons, every window invalidated
// and painted through the loop. Target: under 2 ms.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "effects/SampleForm.h"
#include "platform/forms/Forms.h"
#include "platform/forms/Panel.h"
#include "platform/windows/WindowSystem.h"

namespace {

TBitmap Arrow(int n) {
  TBitmap b(22, 21);
  b.Canvas()->Brush->Color = RGB(255, 0, 255);  // the key, in the bottom-left corner
  b.Canvas()->FillRect(Rect(0, 0, 22, 21));
  b.Canvas()->Brush->Color = RGB(40 * n, 60, 120);
  std::vector<TPoint> tri = {{4, 3}, {18, 10}, {4, 17}};
  b.Canvas()->Polygon(tri);
  return b;
}

void BM_ButtonStripRepaintWhole(benchmark::State& state) {
  TWindowSystem sys(std::make_unique<TVirtualClock>(), MakeHeadlessDriver());
  TForm form(nullptr);
  form.SetBounds(0, 0, 460, 60);
  auto* panel = new TPanel(&form);
  panel->SetParent(&form);
  panel->SetAlign(alClient);
  panel->SetColor(RGB(0xB0, 0xC8, 0xE0));
  std::vector<TWinControl*> wins{panel};
  for (int i = 0; i < 6; ++i) wins.push_back(NewArrowButton(&form, panel, 8 + i * 28, 16, Arrow(i + 1)));
  const char* captions[] = {"&New", "&Open", "&Close"};
  for (int i = 0; i < 3; ++i) wins.push_back(NewCaptionButton(&form, panel, 190 + i * 85, 15, captions[i]));
  form.Show();
  sys.ProcessMessages();
  auto repaintWhole = [&] {
    sys.InvalidateRect(form.Handle());
    for (TWinControl* w : wins) sys.InvalidateRect(w->Handle());
    sys.ProcessMessages();
  };
  // One round on spoiled surfaces first: every window must be painted by it, or the
  // figure would not be a whole repaint.
  for (TWinControl* w : wins) sys.Surface(w->Handle()).ScanLine(1)[1] = ColorToPixel(RGB(255, 0, 255));
  repaintWhole();
  for (TWinControl* w : wins)
    if (PixelToColor(sys.Surface(w->Handle()).ScanLine(1)[1]) == RGB(255, 0, 255)) {
      state.SkipWithError("a window was not repainted");
      return;
    }
  for (auto _ : state) repaintWhole();
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ButtonStripRepaintWhole)->Unit(benchmark::kMicrosecond);

}  // namespace
