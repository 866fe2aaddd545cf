#pragma once
// What the fuzz targets share: stopping on a broken property with its reason, a registry
// database of the run's own (on tmpfs where there is one), removed when the run ends, and
// an empty board model as a control makes one.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "board/ZudGoBase.h"
#include "platform/registry/Registry.h"

namespace fuzz_support {

inline void Require(bool ok, const char* target, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "%s: %s\n", target, what);
    std::abort();
  }
}

inline std::string& RegistryFolder() {
  static std::string folder;
  return folder;
}

inline void RemoveRegistry() {
  RegCloseDatabase();
  std::error_code ec;
  std::filesystem::remove_all(RegistryFolder(), ec);
}

inline void UsePrivateRegistry(const char* target) {
  std::string base = "/dev/shm";
  if (::access(base.c_str(), W_OK) != 0) base = "/tmp";
  std::string tmpl = base + "/" + target + "-XXXXXX";
  Require(::mkdtemp(tmpl.data()) != nullptr, target, "no temporary folder");
  RegistryFolder() = tmpl;
  ::setenv("BADUK_REGISTRY", (tmpl + "/registry.db").c_str(), 1);
  std::atexit(RemoveRegistry);
}

// An empty board of the given size with the default numbering (the position is built on
// the heap: it is large).
inline std::unique_ptr<ZudGoBase::TGoBoard> NewBoard(std::uint8_t size) {
  ZudGoBase::TNumbering numbering;
  ZudGoBase::InitNumbering(numbering);
  auto state = std::make_unique<ZudGoBase::TGameState>();
  ZudGoBase::InitGameState(size, *state);
  return std::make_unique<ZudGoBase::TGoBoard>(numbering, *state);
}

}  // namespace fuzz_support
