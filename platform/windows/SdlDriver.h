#pragma once
// The SDL2 display driver: each visible top-level window is a real window showing the same
// composition that the headless driver writes as a picture. Frames follow invalidation:
// a frame is drawn only after something was dispatched or changed, at most one per
// FramePeriod, and an idle loop sleeps in the loop's one wait (on the X connection) instead
// of spinning.

#include <cstdint>
#include <memory>

#include "platform/windows/WindowSystem.h"

class TSdlDriver : public TDisplayDriver {
 public:
  static constexpr TMillis FramePeriod = 16;

  // Throws std::runtime_error when no display can be opened.
  TSdlDriver();
  ~TSdlDriver() override;

  void Present(bool force) override;
  void Poll() override;
  // The X server connection, once a window has shown it; -1 before.
  int InputDescriptor() override;
  bool PrepareWait() override;
  std::optional<TMillis> WakeBy() override;

  // The native (X11) window that shows a top-level window; 0 when none shows it.
  std::uint64_t NativeWindowId(HWND top) const;
  // Frames drawn so far.
  std::uint64_t FramesPresented() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};
