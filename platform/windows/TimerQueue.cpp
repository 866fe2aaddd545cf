#include "platform/windows/TimerQueue.h"

#include <algorithm>

void TTimerQueue::Set(HWND w, std::uintptr_t id, std::uint32_t intervalMs, TMillis now) {
  const std::uint32_t interval = std::max(intervalMs, MinInterval);
  for (TTimer& t : timers_)
    if (t.Wnd == w && t.Id == id) {
      t.Interval = interval;
      t.Due = now + interval;
      t.Seq = seq_++;
      return;
    }
  timers_.push_back(TTimer{w, id, interval, now + interval, seq_++});
}

bool TTimerQueue::Kill(HWND w, std::uintptr_t id) {
  auto it = std::find_if(timers_.begin(), timers_.end(),
                         [&](const TTimer& t) { return t.Wnd == w && t.Id == id; });
  if (it == timers_.end()) return false;
  timers_.erase(it);
  return true;
}

void TTimerQueue::KillAll(HWND w) {
  std::erase_if(timers_, [w](const TTimer& t) { return t.Wnd == w; });
}

std::optional<TMillis> TTimerQueue::NextDue() const {
  std::optional<TMillis> due;
  for (const TTimer& t : timers_)
    if (!due || t.Due < *due) due = t.Due;
  return due;
}

std::optional<TTimerQueue::TTick> TTimerQueue::TakeDue(TMillis now) {
  TTimer* best = nullptr;
  for (TTimer& t : timers_)
    if (t.Due <= now && (!best || t.Due < best->Due || (t.Due == best->Due && t.Seq < best->Seq)))
      best = &t;
  if (!best) return std::nullopt;
  // The next tick counts from now: ticks missed while the thread was busy are not made up.
  best->Due = now + best->Interval;
  best->Seq = seq_++;
  return TTick{best->Wnd, best->Id};
}
