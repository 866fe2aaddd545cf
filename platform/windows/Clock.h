#pragma once
// The one clock of the window system: timers, Sleep, double-click times and waits all read
// it. Tests inject a virtual clock that moves only when the system waits or sleeps, so
// timer ticks fall on exact, repeatable times; everything else runs on the real clock.
//
// The rule for a virtual clock and real work (transfers, child processes, worker threads):
// the clock moves only when the loop would otherwise sleep. With nothing real in flight the
// loop's wait takes no real time and the clock jumps to the next deadline. While real work
// is in flight (a descriptor registered as real I/O, or counted with BeginRealIo) the wait
// is a real one and the clock moves on by the real time that the wait took, never past
// the deadline it waited for (what is left over is shown by the next waits). Time spent
// running code never moves it. So a loopback
// download with a 10 ms timer running sees as many ticks as the transfer took real time,
// never a number that depends on how fast the machine goes round the loop (see
// WindowSystem.h).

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
