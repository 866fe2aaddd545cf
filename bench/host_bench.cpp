// pagehost: a page with one object, from its text to its first picture: the page read, the
// control's library loaded through the registry, the control created, embedded, given its
// param and connected, and the page painted and composed. The library is unloaded after
// each round, so every round loads it again.
//
// The test control's library is found beside the build's host folder, or at
// BADUK_HOST_TEST_CONTROL.

#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <stdexcept>

#include "host/PageHost.h"
#include "platform/com/ComServer.h"

namespace {

const char kPage[] = R"PAGE(<html><body>
<object id="c" classid="clsid:98E220F3-A2EE-496F-864F-7E68F998CA13" width="320" height="240">
  <param name="Color" value="255">
</object>
<script for="c" event="OnClick(X, Y)">host.log(X);</script>
</body></html>)PAGE";

std::string ControlLibrary() {
  if (const char* p = std::getenv("BADUK_HOST_TEST_CONTROL")) return p;
  return (std::filesystem::canonical("/proc/self/exe").parent_path().parent_path() / "host" /
          "libhosttestcontrol.so").string();
}

// A private registry holding the test control's registration.
void RegisterControl() {
  static bool done = false;
  if (done) return;
  const auto registry = std::filesystem::temp_directory_path() /
                        ("host_bench_registry_" + std::to_string(::getpid()) + ".db");
  setenv("BADUK_REGISTRY", registry.c_str(), 1);
  static const struct Cleanup {
    std::filesystem::path file;
    ~Cleanup() {
      std::error_code ec;
      std::filesystem::remove(file, ec);
    }
  } cleanup{registry};
  void* lib = dlopen(ControlLibrary().c_str(), RTLD_NOW | RTLD_LOCAL);
  if (lib == nullptr) throw std::runtime_error(std::string("cannot load the test control: ") + dlerror());
  auto reg = reinterpret_cast<DllRegisterServerFunction>(dlsym(lib, "DllRegisterServer"));
  if (reg == nullptr || FAILED(reg())) throw std::runtime_error("the test control does not register");
  dlclose(lib);
  done = true;
}

void BM_PageWithOneObjectToFirstPicture(benchmark::State& state) {
  try {
    RegisterControl();
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
    return;
  }
  std::ostringstream out;
  for (auto _ : state) {
    const TPage page = ReadPage(kPage);
    TPageHostOptions o;
    o.Out = &out;
    {
      TPageHost host(o);
      host.Load(page);
      const std::uint32_t c = host.Pixel(100, 100);  // paints and composes the page
      if (c != 0xFF0000u) {
        state.SkipWithError("the control did not paint");
        break;
      }
    }
    CoFreeUnusedLibraries();
  }
  // The rounds measured what they say only when the library went each time.
  if (void* still = dlopen(ControlLibrary().c_str(), RTLD_NOW | RTLD_NOLOAD)) {
    dlclose(still);
    state.SkipWithError("the test control's library stayed loaded between rounds");
  }
}
BENCHMARK(BM_PageWithOneObjectToFirstPicture)->Unit(benchmark::kMillisecond);

}  // namespace
