#pragma once
// The timers of the window system as a small value: which timer ticks next and when.
// Ticks are made when taken, so a late timer ticks once, not once per interval missed.

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/windows/Clock.h"
#include "platform/windows/Messages.h"

class TTimerQueue {
 public:
  // Shorter intervals are taken as this.
  static constexpr std::uint32_t MinInterval = 10;

  struct TTick {
    HWND Wnd;
    std::uintptr_t Id;
  };

  // Starts or restarts timer id of w: first due interval ms after now.
  void Set(HWND w, std::uintptr_t id, std::uint32_t intervalMs, TMillis now);
  bool Kill(HWND w, std::uintptr_t id);
  void KillAll(HWND w);
  std::optional<TMillis> NextDue() const;
  // The timer that ticks at now (earliest due first; on a tie the one set or last ticked
  // earlier), rescheduled one interval from now; none when no timer is due.
  std::optional<TTick> TakeDue(TMillis now);
  bool Empty() const { return timers_.empty(); }

 private:
  struct TTimer {
    HWND Wnd;
    std::uintptr_t Id;
    std::uint32_t Interval;
    TMillis Due;
    std::uint64_t Seq;
  };
  std::vector<TTimer> timers_;
  std::uint64_t seq_ = 0;
};
