#include "platform/windows/Clock.h"

#include <chrono>
#include <thread>

namespace {
std::int64_t SteadyNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}
}  // namespace

TRealClock::TRealClock() : startNs_(SteadyNs()) {}

TMillis TRealClock::Now() const { return (SteadyNs() - startNs_) / 1000000; }

void TRealClock::SleepUntil(TMillis t) {
  // sleep_for may wake early; loop until the clock really reads t.
  for (TMillis now = Now(); now < t; now = Now())
    std::this_thread::sleep_for(std::chrono::milliseconds(t - now));
}
