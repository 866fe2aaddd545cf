#pragma once
// The one clock of the window system: timers, Sleep, double-click times and waits all read
// it. Tests inject a virtual clock that moves only when the system waits or sleeps, so
// timer ticks fall on exact, repeatable times; everything else runs on the real clock.

#include <cstdint>

using TMillis = std::int64_t;  // milliseconds since the clock's start

class TClock {
 public:
  virtual ~TClock() = default;
  virtual TMillis Now() const = 0;
  // Blocks until Now() >= t; returns at once when t has passed.
  virtual void SleepUntil(TMillis t) = 0;
  // True for a clock that moves only when told to (waiting takes no real time).
  virtual bool IsVirtual() const = 0;
};

// Monotonic wall time from the moment of construction.
class TRealClock : public TClock {
 public:
  TRealClock();
  TMillis Now() const override;
  void SleepUntil(TMillis t) override;
  bool IsVirtual() const override { return false; }

 private:
  std::int64_t startNs_;
};

// Time that stands still until the system sleeps or waits, or a test advances it.
class TVirtualClock : public TClock {
 public:
  explicit TVirtualClock(TMillis start = 0) : now_(start) {}
  TMillis Now() const override { return now_; }
  void SleepUntil(TMillis t) override {
    if (t > now_) now_ = t;
  }
  bool IsVirtual() const override { return true; }
  // Moves time forward by ms (negative values are ignored: time never runs back).
  void Advance(TMillis ms) {
    if (ms > 0) now_ += ms;
  }

 private:
  TMillis now_;
};
