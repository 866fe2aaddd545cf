// Forms on the window system: an 800 x 600 form with 40 components repainted whole (every
// window of the tree invalidated, then the loop paints them all), and one click dispatched
// from raw input through the window tree and the parent's hit test to a graphic control.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/forms/Button.h"
#include "platform/forms/Edit.h"
#include "platform/forms/Forms.h"
#include "platform/forms/Image.h"
#include "platform/forms/Label.h"
#include "platform/forms/PaintBox.h"
#include "platform/forms/Panel.h"
#include "platform/forms/RadioButton.h"
#include "platform/windows/WindowSystem.h"

namespace {

struct BenchForm {
  std::unique_ptr<TWindowSystem> sys =
      std::make_unique<TWindowSystem>(std::make_unique<TVirtualClock>(), MakeHeadlessDriver());
  std::unique_ptr<TForm> form = std::make_unique<TForm>(nullptr);
  std::vector<TWinControl*> windows;
  TPaintBox* target = nullptr;
  int clicks = 0;
  TBitmap picture{40, 30};

  BenchForm() {
    form->SetBounds(0, 0, 800, 600);
    form->SetColor(clWhite);
    windows.push_back(form.get());
    picture.Canvas()->Brush->Color = clTeal;
    picture.Canvas()->FillRect(Rect(0, 0, 40, 30));
    int count = 0;
    auto add = [&](TControl* c, TWinControl* parent, TRect b) {
      c->SetParent(parent);
      c->SetBoundsRect(b);
      if (auto* w = dynamic_cast<TWinControl*>(c)) windows.push_back(w);
      ++count;
    };
    // Four panels in a row, each holding nine components: 4 + 36 = 40.
    for (int p = 0; p < 4; ++p) {
      auto* panel = new TPanel(form.get());
      add(panel, form.get(), Bounds(p * 200, 0, 200, 600));
      panel->SetCaption("Panel " + std::to_string(p));
      for (int i = 0; i < 9; ++i) {
        const TRect b = Bounds(10, 10 + i * 64, 180, 56);
        switch (i % 6) {
          case 0: {
            auto* l = new TLabel(form.get());
            l->SetCaption("Label " + std::to_string(i));
            add(l, panel, b);
            break;
          }
          case 1: {
            auto* box = new TPaintBox(form.get());
            box->OnPaint = [box](TObject*) {
              box->Canvas()->Brush->Color = clNavy;
              box->Canvas()->FillRect(Rect(0, 0, box->Width(), box->Height()));
            };
            box->OnClick = [this](TObject*) { ++clicks; };
            add(box, panel, b);
            if (p == 3) target = box;
            break;
          }
          case 2: {
            auto* btn = new TButton(form.get());
            btn->SetCaption("OK");
            add(btn, panel, b);
            break;
          }
          case 3: {
            auto* e = new TEdit(form.get());
            e->SetText("text");
            add(e, panel, b);
            break;
          }
          case 4: {
            auto* img = new TImage(form.get());
            img->Picture()->SetBitmap(picture);
            img->SetStretch(true);
            add(img, panel, b);
            break;
          }
          default: {
            auto* r = new TRadioButton(form.get());
            r->SetCaption("Choice");
            add(r, panel, b);
            break;
          }
        }
      }
    }
    if (count != 40) throw std::logic_error("the bench form should hold 40 components");
    form->Show();
    sys->ProcessMessages();
  }
};

void BM_RepaintWholeFormWith40Components(benchmark::State& state) {
  BenchForm b;
  for (auto _ : state) {
    for (TWinControl* w : b.windows) w->Invalidate();
    b.sys->ProcessMessages();
    benchmark::DoNotOptimize(b.sys->Surface(b.form->Handle()).Pixels().data());
  }
  state.counters["windows"] = static_cast<double>(b.windows.size());
}
BENCHMARK(BM_RepaintWholeFormWith40Components)->Unit(benchmark::kMicrosecond);

void BM_ClickDispatchedThroughTheTree(benchmark::State& state) {
  BenchForm b;
  // Two points far enough apart that no press makes a double click with the one before.
  const TPoint at[2] = {b.target->ClientToScreen({20, 20}), b.target->ClientToScreen({60, 20})};
  int i = 0;
  for (auto _ : state) {
    b.sys->InjectClick(at[i].X, at[i].Y);
    b.sys->ProcessMessages();
    i ^= 1;
  }
  if (b.clicks != static_cast<int>(state.iterations())) state.SkipWithError("a click was lost");
}
BENCHMARK(BM_ClickDispatchedThroughTheTree)->Unit(benchmark::kMicrosecond);

}  // namespace
