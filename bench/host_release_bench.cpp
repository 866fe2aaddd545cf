// pagehost: what a board control keeps of the heap once a page has created and released it.
// A page creates the control's objects one after another, its script releasing each right
// after it is made; the heap in use (malloc's count of allocated bytes) is read as the
// page creates its warm-up'th object and again after a few hundred more, and the difference
// divided by their number is the growth per created-and-released control (counter
// kept_bytes_per_control; target: 4096 at most, above it the benchmark is marked failed).
//
// The control libraries are found beside the build's bench folder, as the control benchmarks
// find them, and registered in a registry of this run's own.

#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <malloc.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>

#include "bench/ControlBenchSupport.h"
#include "host/PageHost.h"
#include "platform/com/ComServer.h"

namespace {

constexpr int kWarmUp = 30;
constexpr int kMeasured = 300;
constexpr double kTargetBytes = 4096;

struct TBoardControl {
  const char* Folder;
  const char* Library;
  const char* ClassId;
};
// Each object's box: small, so that the few hundred fit the page's rows.
constexpr int kBox = 40;

constexpr TBoardControl kControls[] = {
    {"lecture", "mentorview", "66F710E0-00B1-43A9-B57E-981931768696"},
    {"question", "askgrid", "0F70ADDB-CEDE-4452-83FC-BDF5568DA3F1"},
    {"ranktest", "tempotrial", "BADC1187-C854-4D23-90A1-C8DC701F62E9"},
    {"dailyproblem", "dawnpuzzle", "8E4D5D95-953D-44B8-A49F-7FF6805CA8F2"},
};

// A private registry for the run, removed at its end.
void UseOwnRegistry() {
  static const struct Registry {
    std::filesystem::path file = std::filesystem::temp_directory_path() /
                                 ("host_release_bench_" + std::to_string(::getpid()) + ".db");
    Registry() {
      ::setenv("BADUK_REGISTRY", file.c_str(), 1);
      ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    }
    ~Registry() {
      std::error_code ec;
      std::filesystem::remove(file, ec);
    }
  } registry;
}

bool Register(const std::string& library) {
  void* lib = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (lib == nullptr) return false;
  auto reg = reinterpret_cast<DllRegisterServerFunction>(dlsym(lib, "DllRegisterServer"));
  const bool ok = reg != nullptr && SUCCEEDED(reg());
  dlclose(lib);
  return ok;
}

std::size_t HeapInUse() {
  const struct mallinfo2 m = mallinfo2();
  return m.uordblks + m.hblkhd;
}

// The page: each object followed by the script that releases it.
std::string PageText(const TBoardControl& c, int count) {
  std::string html = "<html><body>\n";
  for (int i = 0; i < count; ++i) {
    const std::string id = "b" + std::to_string(i);
    html += "<object id=\"" + id + "\" classid=\"clsid:" + c.ClassId + "\" width=\"" + std::to_string(kBox) +
            "\" height=\"" + std::to_string(kBox) + "\"></object>\n<script>host.release(\"" + id +
            "\");</script>\n";
  }
  return html + "</body></html>\n";
}

void BM_HeapKeptPerReleasedControl(benchmark::State& state, const TBoardControl& c) {
  UseOwnRegistry();
  if (!Register(ControlLibraryPath(c.Folder, c.Library))) {
    state.SkipWithError("the control library does not load or register");
    return;
  }
  const TPage page = ReadPage(PageText(c, kWarmUp + kMeasured));
  double kept = 0;
  for (auto _ : state) {
    std::ostringstream out;
    TPageHostOptions o;
    o.Out = &out;
    int made = 0;
    std::size_t before = 0, after = 0;
    o.Create = [&](REFCLSID clsid, IUnknown** object) {
      // Every object before this one has been made and released.
      if (made == kWarmUp) before = HeapInUse();
      if (made == kWarmUp + kMeasured - 1) after = HeapInUse();
      ++made;
      return CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, reinterpret_cast<void**>(object));
    };
    TPageHost host(o);
    host.Load(page);
    host.Finish();
    kept = (static_cast<double>(after) - static_cast<double>(before)) / (kMeasured - 1);
  }
  state.counters["kept_bytes_per_control"] = kept;
  if (kept > kTargetBytes)
    state.SkipWithError(("a released control keeps " + std::to_string(static_cast<long>(kept)) +
                         " bytes, more than 4096").c_str());
}

BENCHMARK_CAPTURE(BM_HeapKeptPerReleasedControl, mentorview, kControls[0])->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_HeapKeptPerReleasedControl, askgrid, kControls[1])->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_HeapKeptPerReleasedControl, tempotrial, kControls[2])->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_HeapKeptPerReleasedControl, dawnpuzzle, kControls[3])->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
