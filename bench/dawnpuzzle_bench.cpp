// The daily problem as a page meets it, through its library's class factory and Invoke, with
// input as the window system delivers it:
//  - the library loaded, the control created, embedded and first painted (target under 20 ms);
//  - the problem shown again from the records in memory (the retry button: board cleared,
//    the problem drawn, repainted);
//  - the day's text read from memory into problem records;
//  - getFile of the day's problem from the sample service on loopback, shown and repainted.
//
// The library is dawnpuzzle.so beside this program's build (../controls/dailyproblem/), or the
// file named by BADUK_BENCH_CONTROL. Sounds go to a sink that drops them.
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "controls/dailyproblem/DailyText.h"
#include "bench/ControlBenchSupport.h"
#include "platform/com/ComServer.h"
#include "platform/com/Embedding.h"
#include "platform/com/Variant.h"
#include "platform/net/HttpClient.h"
#include "platform/sound/Sound.h"
#include "platform/windows/WindowSystem.h"
#include "service/SampleService.h"

namespace {

constexpr CLSID kDawnpuzzle = MakeGuid("8E4D5D95-953D-44B8-A49F-7FF6805CA8F2");

std::string LibraryPath() { return ControlLibraryPath("dailyproblem", "dawnpuzzle"); }

struct Environment {
  Environment() {
    registry = std::filesystem::temp_directory_path() / ("dawnpuzzle_bench_" + std::to_string(getpid()) + ".db");
    setenv("BADUK_REGISTRY", registry.c_str(), 1);
    sys = std::make_unique<TWindowSystem>(std::make_unique<TVirtualClock>(), MakeHeadlessDriver());
    TWindowParams wp;
    wp.Bounds = Rect(0, 0, 600, 400);
    wp.Visible = true;
    page = sys->CreateWindow(wp);
    TSoundPlayer::Instance().SetSink(std::make_unique<TDropSink>());
    service.Start();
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

struct Control : TBenchControl {
  explicit Control(benchmark::State& state)
      : TBenchControl(state, LibraryPath(), kDawnpuzzle, Env().page, 548, 368) {
    if (!control) return;
    std::u16string name = u"getFile";
    LPOLESTR names[1] = {name.data()};
    control->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &getFileId);
  }
  bool GetFile(const std::string& url) {
    VARIANT arg;
    VariantInit(&arg);
    const TVariant a = TVariant::Cp949(url);
    VariantCopy(&arg, &a);
    DISPPARAMS params{&arg, nullptr, 1, 0};
    const HRESULT hr =
        control->Invoke(getFileId, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr);
    VariantClear(&arg);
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

std::string TodayUrl() { return Env().service.BaseUrl() + "/daily/today.txt"; }

void BM_LoadCreateFirstPaint(benchmark::State& state) {
  Environment& env = Env();
  const std::string path = LibraryPath();
  for (auto _ : state) {
    {
      Control c(state);
      if (!c.embedded) return;
      // Every window of the control painted (the board and buttons sit in child windows)
      // and the picture composed as the page shows it.
      env.sys->ProcessMessages();
      env.sys->UpdateWindow(env.page);
      env.sys->UpdateWindow(c.window);
      TBitmap picture;
      env.sys->ComposeWindow(c.window, picture);
      benchmark::DoNotOptimize(picture.ScanLine(0));
      state.PauseTiming();
    }
    if (dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD) != nullptr) {
      state.SkipWithError("the library stays loaded: the load is not measured");
      return;
    }
    state.ResumeTiming();
  }
}
BENCHMARK(BM_LoadCreateFirstPaint)->Unit(benchmark::kMillisecond);

void BM_ProblemShownFromMemory(benchmark::State& state) {
  Control c(state);
  if (!c.embedded) return;
  if (!c.GetFile(TodayUrl())) {
    state.SkipWithError("getFile failed");
    return;
  }
  Env().sys->UpdateWindow(c.window);
  // The retry button, 3 + 23, 331 + 13 in the right column at 355. First made sure of: a
  // move is played and the retry takes it away.
  auto dark = [&](int x, int y) {
    TBitmap picture;
    Env().sys->ComposeWindow(c.window, picture);
    const TPixel p = picture.ScanLine(y)[x];
    return ((p >> 16) & 255) + ((p >> 8) & 255) + (p & 255) < 200;
  };
  const int px = 12 + 4 * 26 + 20, py = 15 + 5 * 26 + 20;  // beside the centre of (5,6)
  c.Click(12 + 4 * 26 + 13, 15 + 5 * 26 + 13);
  const bool played = dark(px, py);
  Env().sys->RunFor(600);
  c.Click(355 + 26, 344);
  if (!played || dark(px, py)) {
    state.SkipWithError("the retry button was not reached");
    return;
  }
  for (auto _ : state) {
    state.PauseTiming();
    Env().sys->RunFor(600);  // apart from the last click: never a double click
    state.ResumeTiming();
    c.Click(355 + 26, 344);
  }
}
BENCHMARK(BM_ProblemShownFromMemory)->Unit(benchmark::kMicrosecond);

void BM_ReadDayTextFromMemory(benchmark::State& state) {
  THttpClient client(*Env().sys);
  const std::string text = client.Get(TodayUrl(), THttpOptions{});
  for (auto _ : state) {
    TDailyFields f;
    f.FData = text;
    ParseDailyText(f);
    benchmark::DoNotOptimize(f.FProblems.data());
  }
}
BENCHMARK(BM_ReadDayTextFromMemory)->Unit(benchmark::kMicrosecond);

void BM_GetFileLoopback(benchmark::State& state) {
  Control c(state);
  if (!c.embedded) return;
  const std::string url = TodayUrl();
  for (auto _ : state) {
    if (!c.GetFile(url)) {
      state.SkipWithError("getFile failed");
      return;
    }
    Env().sys->UpdateWindow(c.window);
  }
}
BENCHMARK(BM_GetFileLoopback)->Unit(benchmark::kMicrosecond);

}  // namespace
