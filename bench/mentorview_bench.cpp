// The lecture viewer as a page meets it, through its library's class factory and Invoke, with
// input as the window system delivers it:
//  - the library loaded, the control created, embedded and painted (target under 20 ms);
//  - one forward step (the arrow clicked) with its repaint (under 100 us);
//  - a change of diagram (the next-diagram button) to one of 400 moves on 19 lines (under 5 ms);
//  - getFile of a 100-diagram lecture from the sample service on loopback (under 20 ms).
//
// The library is mentorview.so beside this program's build (../controls/lecture/), or the
// file named by BADUK_BENCH_CONTROL. Sounds go to a sink that drops them.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/ControlBenchSupport.h"
#include "service/SampleLectures.h"

namespace {

constexpr CLSID kMentorview = MakeGuid("66F710E0-00B1-43A9-B57E-981931768696");

std::string LibraryPath() { return ControlLibraryPath("lecture", "mentorview"); }

// The page and the sample service with the benchmark's lectures, for the whole program.
struct Environment : TBenchPage {
  Environment() : TBenchPage("mentorview", 640, 500) {
    service.SetLecture("bench400.ctf", sample::MakeLecture(2, 400, 19));
    service.SetLecture("bench100.ctf", sample::MakeLecture(100, 30, 19));
    StartService();
  }
};

Environment& Env() {
  static Environment env;
  return env;
}

// One control of the library, embedded at the page's corner.
struct Control : TBenchControl {
  explicit Control(benchmark::State& state) : TBenchControl(state, LibraryPath(), kMentorview, Env(), 609, 487) {
    if (control) getFileId = DispIdOf(control.Get(), u"getFile");
  }
  bool GetFile(const char* name) {
    return SUCCEEDED(CallById(control.Get(), getFileId, {TVariant::Cp949(name), TVariant::Cp949("bench")}).hr);
  }
  DISPID getFileId = 0;
};

// Centres of the buttons in the control.
constexpr int kArrowY = 416 + 6 + 11;
constexpr int kBackOne = 59 + 12, kForwardOne = 86 + 12, kToStart = 5 + 12;
constexpr int kPreX = 420 + 36, kNextX = 420 + 107 + 36, kStepY = 431 + 10;

void BM_LoadCreatePaint(benchmark::State& state) {
  MeasureLoadCreatePaint<Control>(state, LibraryPath());
}
BENCHMARK(BM_LoadCreatePaint)->Unit(benchmark::kMillisecond);

// Each round clicks one button, timed, and then the one that undoes it, untimed, on the
// 400-move lecture; setup runs first.
template <class Setup>
void ClickAndUndo(benchmark::State& state, int x, int y, int undoX, int undoY, Setup setup) {
  Control c(state);
  if (!c.embedded) return;
  if (!c.GetFile("bench400.ctf")) {
    state.SkipWithError("getFile failed");
    return;
  }
  setup(c);
  for (auto _ : state) {
    c.Click(x, y);
    state.PauseTiming();
    c.Click(undoX, undoY);
    state.ResumeTiming();
  }
}

void BM_ForwardStepWithRepaint(benchmark::State& state) {
  ClickAndUndo(state, kForwardOne, kArrowY, kBackOne, kArrowY, [](Control& c) { c.Click(kToStart, kArrowY); });
}
BENCHMARK(BM_ForwardStepWithRepaint)->Unit(benchmark::kMicrosecond);

void BM_DiagramChange400Moves(benchmark::State& state) {
  ClickAndUndo(state, kNextX, kStepY, kPreX, kStepY, [](Control&) {});
}
BENCHMARK(BM_DiagramChange400Moves)->Unit(benchmark::kMillisecond);

void BM_GetFile100Diagrams(benchmark::State& state) {
  Control c(state);
  if (!c.embedded) return;
  for (auto _ : state) {
    if (!c.GetFile("bench100.ctf")) {
      state.SkipWithError("getFile failed");
      return;
    }
    Env().sys->UpdateWindow(c.window);
  }
}
BENCHMARK(BM_GetFile100Diagrams)->Unit(benchmark::kMillisecond);

}  // namespace
