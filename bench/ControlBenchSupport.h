#pragma once
// Shared by the control benchmarks: where the build put a control library, a sound sink that
// drops everything, and a control loaded with dlopen, made by its library's own class
// factory and embedded in a page window, as pagehost does (unloaded again when it goes, so
// each round measures a real load).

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
#include "platform/sound/Sound.h"

// The library built at controls/<folder>/<name>.so beside this program's build folder;
// BADUK_BENCH_CONTROL names another.
inline std::string ControlLibraryPath(const std::string& folder, const std::string& name) {
  if (const char* p = getenv("BADUK_BENCH_CONTROL")) return p;
  char exe[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (n <= 0) return name + ".so";
  exe[n] = 0;
  return (std::filesystem::path(exe).parent_path().parent_path() / "controls" / folder / (name + ".so"))
      .string();
}

class TDropSink : public TSoundSink {
 public:
  void Start(std::shared_ptr<const TWave>, bool, bool) override {}
  void Stop() override {}
};

struct TBenchControl {
  // On failure the benchmark is marked with the error and control stays empty.
  TBenchControl(benchmark::State& state, const std::string& library, const CLSID& clsid, HWND page,
                int width, int height) {
    lib = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!lib) {
      state.SkipWithError(dlerror());
      return;
    }
    auto get = reinterpret_cast<DllGetClassObjectFunction>(dlsym(lib, "DllGetClassObject"));
    ComPtr<IClassFactory> factory;
    if (!get || FAILED(get(clsid, IID_IClassFactory, factory.PutVoid())) ||
        FAILED(factory->CreateInstance(nullptr, IID_IDispatch, control.PutVoid())) ||
        FAILED(control->QueryInterface(IID_IEmbeddedControl, embedded.PutVoid())) ||
        FAILED(embedded->Embed(page, 0, 0, width, height))) {
      control.Reset();
      state.SkipWithError("the control cannot be made or embedded");
      return;
    }
    embedded->GetWindow(&window);
  }
  ~TBenchControl() {
    if (embedded) embedded->Unembed();
    embedded.Reset();
    control.Reset();
    if (lib) dlclose(lib);
  }
  TBenchControl(const TBenchControl&) = delete;
  TBenchControl& operator=(const TBenchControl&) = delete;

  void* lib = nullptr;
  ComPtr<IDispatch> control;
  ComPtr<IEmbeddedControl> embedded;
  HWND window = 0;
};
