#pragma once
// The SDL2 display driver: each visible top-level window is a real window showing the same
// composition that the headless driver writes as a picture. Frames follow invalidation:
// a frame is drawn only after something was dispatched or changed, at most one per
// FramePeriod, and an idle loop sleeps in the event wait instead of spinning.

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
  void Wait(std::optional<TMillis> deadline) override;

  // The native (X11) window that shows a top-level window; 0 when none shows it.
  std::uint64_t NativeWindowId(HWND top) const;
  // Frames drawn so far.
  std::uint64_t FramesPresented() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};
