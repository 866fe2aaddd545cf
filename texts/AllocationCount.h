#pragma once
// Counts what a test program holds on the heap through operator new, so a test can show how
// much memory a reader's records take. Include it in exactly one file of a test program: it
// replaces the global operator new and delete (the array and nothrow forms call these).

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

#include <malloc.h>

namespace AllocationCount {

inline std::atomic<std::size_t> Live{0};
inline std::atomic<std::size_t> Peak{0};

// Bytes held now and the most held since the last ResetPeak; a block counts with what the
// allocator really gives it (its usable size).
inline std::size_t Held() { return Live.load(); }
inline std::size_t PeakHeld() { return Peak.load(); }
inline void ResetPeak() { Peak.store(Live.load()); }

}  // namespace AllocationCount

// Kept out of line: inlined into their callers they would pair a new with a free.
[[gnu::noinline]] void* operator new(std::size_t size) {
  void* p = std::malloc(size ? size : 1);
  if (!p) throw std::bad_alloc();
  const std::size_t live = AllocationCount::Live += malloc_usable_size(p);
  std::size_t peak = AllocationCount::Peak.load();
  while (live > peak && !AllocationCount::Peak.compare_exchange_weak(peak, live)) {
  }
  return p;
}

[[gnu::noinline]] void operator delete(void* p) noexcept {
  if (!p) return;
  AllocationCount::Live -= malloc_usable_size(p);
  std::free(p);
}

[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept { operator delete(p); }
