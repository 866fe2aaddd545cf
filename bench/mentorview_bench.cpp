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
#include <dlfcn.h>
#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "platform/com/Bstr.h"
#include "bench/ControlBenchSupport.h"
#include "platform/com/ComServer.h"
#include "platform/com/Embedding.h"
#include "platform/com/Variant.h"
#include "platform/sound/Sound.h"
#include "platform/windows/WindowSystem.h"
#include "service/SampleLectures.h"
#include "service/SampleService.h"

namespace {

constexpr CLSID kMentorview = MakeGuid("66F710E0-00B1-43A9-B57E-981931768696");

std::string LibraryPath() { return ControlLibraryPath("lecture", "mentorview"); }

// A headless window system, the sample service and a private registry for the whole program.
struct Environment {
  Environment() {
    registry = std::filesystem::temp_directory_path() / ("mentorview_bench_" + std::to_string(getpid()) + ".db");
    setenv("BADUK_REGISTRY", registry.c_str(), 1);
    sys = std::make_unique<TWindowSystem>(std::make_unique<TVirtualClock>(), MakeHeadlessDriver());
    TWindowParams wp;
    wp.Bounds = Rect(0, 0, 640, 500);
    wp.Visible = true;
    page = sys->CreateWindow(wp);
    TSoundPlayer::Instance().SetSink(std::make_unique<TDropSink>());
    service.SetLecture("bench400.ctf", sample::MakeLecture(2, 400, 19));
    service.SetLecture("bench100.ctf", sample::MakeLecture(100, 30, 19));
    service.Start();
    setenv("BADUK_SERVICE_URL", service.BaseUrl().c_str(), 1);
  }
  ~Environment() { std::filesystem::remove(registry); }
  std::filesystem::path registry;
  std::unique_ptr<TWindowSystem> sys;
  HWND page = 0;
  sample::TSampleService service;
};

Environment& Env() {
  static Environment env;
  return env;
}

// One control of the library, embedded at the page's corner.
struct Control : TBenchControl {
  explicit Control(benchmark::State& state)
      : TBenchControl(state, LibraryPath(), kMentorview, Env().page, 609, 487) {
    if (!control) return;
    std::u16string name = u"getFile";
    LPOLESTR names[1] = {name.data()};
    control->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &getFileId);
  }
  bool GetFile(const char* name) {
    VARIANT args[2];  // last argument first
    const TVariant title = TVariant::Cp949("bench"), file = TVariant::Cp949(name);
    VariantInit(&args[0]);
    VariantInit(&args[1]);
    VariantCopy(&args[0], &title);
    VariantCopy(&args[1], &file);
    DISPPARAMS params{args, nullptr, 2, 0};
    const HRESULT hr = control->Invoke(getFileId, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, nullptr,
                                       nullptr, nullptr);
    VariantClear(&args[0]);
    VariantClear(&args[1]);
    return SUCCEEDED(hr);
  }
  void Click(int x, int y) {
    Env().sys->InjectMouseMove(x, y);
    Env().sys->InjectMouseDown(x, y);
    Env().sys->InjectMouseUp(x, y);
    Env().sys->ProcessMessages();
    Env().sys->UpdateWindow(window);
  }
  DISPID getFileId = 0;
};

// Centres of the buttons in the control.
constexpr int kArrowY = 416 + 6 + 11;
constexpr int kBackOne = 59 + 12, kForwardOne = 86 + 12, kToStart = 5 + 12;
constexpr int kPreX = 420 + 36, kNextX = 420 + 107 + 36, kStepY = 431 + 10;

void BM_LoadCreatePaint(benchmark::State& state) {
  Environment& env = Env();
  const std::string path = LibraryPath();
  for (auto _ : state) {
    {
      Control c(state);
      if (!c.embedded) return;
      env.sys->UpdateWindow(env.page);
      env.sys->UpdateWindow(c.window);
      benchmark::DoNotOptimize(env.sys->Surface(c.window).ScanLine(0));
      state.PauseTiming();
    }
    if (dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD) != nullptr) {
      state.SkipWithError("the library stays loaded: the load is not measured");
      return;
    }
    state.ResumeTiming();
  }
}
BENCHMARK(BM_LoadCreatePaint)->Unit(benchmark::kMillisecond);

void BM_ForwardStepWithRepaint(benchmark::State& state) {
  Control c(state);
  if (!c.embedded) return;
  if (!c.GetFile("bench400.ctf")) {
    state.SkipWithError("getFile failed");
    return;
  }
  c.Click(kToStart, kArrowY);
  for (auto _ : state) {
    c.Click(kForwardOne, kArrowY);
    state.PauseTiming();
    c.Click(kBackOne, kArrowY);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_ForwardStepWithRepaint)->Unit(benchmark::kMicrosecond);

void BM_DiagramChange400Moves(benchmark::State& state) {
  Control c(state);
  if (!c.embedded) return;
  if (!c.GetFile("bench400.ctf")) {
    state.SkipWithError("getFile failed");
    return;
  }
  for (auto _ : state) {
    c.Click(kNextX, kStepY);
    state.PauseTiming();
    c.Click(kPreX, kStepY);
    state.ResumeTiming();
  }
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
