// The registry: a class lookup as object creation does it, and a committed write.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "platform/registry/Registry.h"

namespace {

// A private database holding 200 registered classes.
struct Db {
  std::string dir;
  Db() {
    char tmpl[] = "/tmp/baduk-regbench-XXXXXX";
    dir = mkdtemp(tmpl);
    RegCloseDatabase();
    setenv("BADUK_REGISTRY", (dir + "/registry.db").c_str(), 1);
    TRegistry reg;
    reg.SetRootKey(HKEY_CLASSES_ROOT);
    for (int i = 0; i < 200; ++i) {
      reg.OpenKey("\\CLSID\\{CLASS-" + std::to_string(i) + "}\\InprocServer32", true);
      reg.WriteString("", "/usr/lib/baduk/lib" + std::to_string(i) + ".so");
      reg.WriteString("ThreadingModel", "Apartment");
    }
  }
  ~Db() {
    RegCloseDatabase();
    std::filesystem::remove_all(dir);
  }
};

// Open the class's server key, read its default value, close: what a lookup by class costs.
void BM_RegistryClassLookup(benchmark::State& state) {
  Db db;
  char path[256];
  int i = 0;
  for (auto _ : state) {
    std::string key = "CLSID\\{class-" + std::to_string(i++ % 200) + "}\\InprocServer32";
    HKEY h = 0;
    if (RegOpenKeyEx(HKEY_CLASSES_ROOT, key.c_str(), KEY_READ, &h) != ERROR_SUCCESS) {
      state.SkipWithError("class not found");
      break;
    }
    DWORD size = sizeof path;
    RegQueryValueEx(h, "", nullptr, reinterpret_cast<BYTE*>(path), &size);
    RegCloseKey(h);
    benchmark::DoNotOptimize(path);
  }
}
BENCHMARK(BM_RegistryClassLookup);

// One WriteString, committed to the database file.
void BM_RegistryCommittedWrite(benchmark::State& state) {
  Db db;
  TRegistry reg;
  reg.OpenKey("\\Software\\Bench", true);
  int i = 0;
  for (auto _ : state) reg.WriteString("v" + std::to_string(i++ % 16), "value");
}
BENCHMARK(BM_RegistryCommittedWrite);

}  // namespace
