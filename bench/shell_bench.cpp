// A control as a page meets it: IDispatch::Invoke of a standard property get on a control
// made by a real control library (the target is under 1 us per call), and the whole way
// from loading a control library to its first picture: load, create through the class
// factory, embed into a page window and paint (the target is under 20 ms).
//
// The library is askgrid.so beside this program's build (../controls/question/), or the
// file named by BADUK_BENCH_CONTROL. Nothing is registered: the class factory comes
// straight from the library's export, as CoCreateInstance would hand it on.
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "platform/com/ComServer.h"
#include "platform/com/Embedding.h"
#include "platform/windows/WindowSystem.h"

namespace {

constexpr CLSID kAskgrid = MakeGuid("0F70ADDB-CEDE-4452-83FC-BDF5568DA3F1");

std::string LibraryPath() {
  if (const char* p = getenv("BADUK_BENCH_CONTROL")) return p;
  char exe[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (n <= 0) return "askgrid.so";
  exe[n] = 0;
  return (std::filesystem::path(exe).parent_path().parent_path() / "controls/question/askgrid.so").string();
}

// A headless window system for the whole program.
struct Environment {
  Environment() {
    sys = std::make_unique<TWindowSystem>(std::make_unique<TVirtualClock>(), MakeHeadlessDriver());
    TWindowParams wp;
    wp.Bounds = Rect(0, 0, 600, 700);
    wp.Visible = true;
    page = sys->CreateWindow(wp);
  }
  std::unique_ptr<TWindowSystem> sys;
  HWND page = 0;
};

Environment& Env() {
  static Environment env;
  return env;
}

void BM_InvokePropertyGet(benchmark::State& state) {
  Environment& env = Env();
  void* lib = dlopen(LibraryPath().c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!lib) {
    state.SkipWithError(dlerror());
    return;
  }
  auto get = reinterpret_cast<DllGetClassObjectFunction>(dlsym(lib, "DllGetClassObject"));
  ComPtr<IClassFactory> factory;
  ComPtr<IDispatch> control;
  if (!get || FAILED(get(kAskgrid, IID_IClassFactory, factory.PutVoid())) ||
      FAILED(factory->CreateInstance(nullptr, IID_IDispatch, control.PutVoid()))) {
    state.SkipWithError("the control cannot be made");
    dlclose(lib);
    return;
  }
  std::u16string name = u"AutoScroll";
  LPOLESTR names[1] = {name.data()};
  DISPID id = 0;
  control->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
  DISPPARAMS none{nullptr, nullptr, 0, 0};
  VARIANT result;
  VariantInit(&result);
  for (auto _ : state) {
    HRESULT hr = control->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET, &none, &result,
                                 nullptr, nullptr);
    benchmark::DoNotOptimize(hr);
    benchmark::DoNotOptimize(result.boolVal);
  }
  control.Reset();
  factory.Reset();
  (void)env;
  dlclose(lib);
}
BENCHMARK(BM_InvokePropertyGet);

void BM_LoadCreatePaint(benchmark::State& state) {
  Environment& env = Env();
  const std::string path = LibraryPath();
  for (auto _ : state) {
    void* lib = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!lib) {
      state.SkipWithError(dlerror());
      return;
    }
    auto get = reinterpret_cast<DllGetClassObjectFunction>(dlsym(lib, "DllGetClassObject"));
    ComPtr<IClassFactory> factory;
    ComPtr<IDispatch> control;
    ComPtr<IEmbeddedControl> embedded;
    if (!get || FAILED(get(kAskgrid, IID_IClassFactory, factory.PutVoid())) ||
        FAILED(factory->CreateInstance(nullptr, IID_IDispatch, control.PutVoid())) ||
        FAILED(control->QueryInterface(IID_IEmbeddedControl, embedded.PutVoid())) ||
        FAILED(embedded->Embed(env.page, 0, 0, 436, 556))) {
      state.SkipWithError("the control cannot be made or embedded");
      dlclose(lib);
      return;
    }
    env.sys->UpdateWindow(env.page);
    HWND w = 0;
    embedded->GetWindow(&w);
    env.sys->UpdateWindow(w);
    benchmark::DoNotOptimize(env.sys->Surface(w).ScanLine(0));
    state.PauseTiming();
    embedded->Unembed();
    embedded.Reset();
    control.Reset();
    factory.Reset();
    dlclose(lib);
    if (dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD) != nullptr) {
      state.SkipWithError("the library stays loaded: the load is not measured");
      return;
    }
    state.ResumeTiming();
  }
}
BENCHMARK(BM_LoadCreatePaint)->Unit(benchmark::kMillisecond);

}  // namespace
