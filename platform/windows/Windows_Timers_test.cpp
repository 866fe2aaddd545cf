// Timers, Sleep and the loops on the virtual clock.

#include <gtest/gtest.h>

#include "platform/windows/WindowsTestSupport.h"

namespace {

// Timer messages as (time, timer id).
using TTicks = std::vector<std::pair<TMillis, WPARAM>>;

class WindowsTimers : public WindowsFixture {
 protected:
  // A hidden top-level window for the timers.
  HWND Owner() { return Make(0, Bounds(0, 0, 10, 10), false); }
  // The WM_TIMER messages heard so far.
  TTicks TimerTicks() const {
    TTicks out;
    for (const auto& r : Of(WM_TIMER)) out.emplace_back(r.Time, r.WParam);
    return out;
  }
};

TEST_F(WindowsTimers, FireInOrderAtTheirIntervals) {
  HWND w = Owner();
  sys_->SetTimer(w, 1, 300);
  sys_->SetTimer(w, 2, 500);
  sys_->RunUntil(1500);
  // At 1500 both are due; timer 2 was rescheduled (at 1000) before timer 1 (at 1200).
  TTicks want = {{300, 1}, {500, 2}, {600, 1}, {900, 1}, {1000, 2},
                 {1200, 1}, {1500, 2}, {1500, 1}};
  EXPECT_EQ(TimerTicks(), want);
  EXPECT_EQ(sys_->Now(), 1500);
}

TEST_F(WindowsTimers, KillStopsAndSetRestartsTheCountdown) {
  HWND w = Owner();
  sys_->SetTimer(w, 7, 100);
  sys_->RunUntil(250);  // ticks at 100 and 200
  sys_->SetTimer(w, 7, 100);  // restarted at 250: next at 350
  sys_->RunUntil(400);
  EXPECT_TRUE(sys_->KillTimer(w, 7));
  EXPECT_FALSE(sys_->KillTimer(w, 7));
  sys_->RunUntil(1000);
  EXPECT_EQ(TimerTicks(), (TTicks{{100, 7}, {200, 7}, {350, 7}}));
}

TEST_F(WindowsTimers, ShortIntervalsAreRaisedToTenMilliseconds) {
  HWND w = Owner();
  sys_->SetTimer(w, 1, 0);
  sys_->RunUntil(35);
  EXPECT_EQ(TimerTicks(), (TTicks{{10, 1}, {20, 1}, {30, 1}}));
}

TEST_F(WindowsTimers, SleepBlocksTimersAndAMissedTickComesOnce) {
  HWND w = Owner();
  sys_->SetTimer(w, 1, 100);
  sys_->Sleep(350);
  EXPECT_EQ(sys_->Now(), 350);
  EXPECT_TRUE(Of(WM_TIMER).empty());
  sys_->RunUntil(500);
  // One tick for the three intervals missed, then the interval counts from that tick.
  EXPECT_EQ(TimerTicks(), (TTicks{{350, 1}, {450, 1}}));
}

TEST_F(WindowsTimers, SleepInsideAHandlerDelaysEverythingElse) {
  HWND a = Owner();
  int ticks = 0;
  sys_->SetWindowProc(a, [&](HWND w, TMessage& m) {
    if (m.Msg == WM_TIMER && ++ticks == 1) sys_->Sleep(1000);  // a blocking pause
    log_.push_back({w, m.Msg, m.WParam, m.LParam, sys_->Now()});
  });
  HWND b = Owner();
  sys_->SetTimer(a, 1, 100);
  sys_->SetTimer(b, 2, 150);
  sys_->RunUntil(1300);
  // Nothing ticks during the pause; afterwards each timer that came due ticks once, the
  // earliest due first (b at 150, then a at 200), and counts on from there.
  EXPECT_EQ(TimerTicks(),
            (TTicks{{1100, 1}, {1100, 2}, {1100, 1}, {1200, 1}, {1250, 2}, {1300, 1}}));
}

TEST_F(WindowsTimers, TimersOfADestroyedWindowStop) {
  HWND w = Owner();
  sys_->SetTimer(w, 1, 100);
  sys_->DestroyWindow(w);
  EXPECT_FALSE(sys_->NextTimerDue().has_value());
  EXPECT_THROW(sys_->SetTimer(w, 1, 100), std::invalid_argument);
}

TEST_F(WindowsTimers, NestedLoopKeepsOtherTimersAndPaintsRunning) {
  HWND a = Make(0, Bounds(0, 0, 10, 10), true);
  HWND b = Make(0, Bounds(20, 0, 10, 10), true);
  sys_->ProcessMessages();
  paints_.clear();
  bool done = false;
  std::vector<TMillis> bTicks;
  sys_->SetWindowProc(a, [&](HWND w, TMessage& m) {
    if (m.Msg == WM_TIMER) {
      sys_->KillTimer(w, 1);
      sys_->InvalidateRect(b);
      sys_->RunModal([&] { return done; });
    }
  });
  sys_->SetWindowProc(b, [&](HWND w, TMessage& m) {
    if (m.Msg == WM_TIMER && (bTicks.push_back(sys_->Now()), bTicks.size() == 3)) done = true;
    if (m.Msg == WM_PAINT) paints_.push_back({w, *reinterpret_cast<const TRect*>(m.LParam)});
  });
  sys_->SetTimer(a, 1, 100);
  sys_->SetTimer(b, 2, 40);
  sys_->RunUntil(100);
  EXPECT_TRUE(done);
  EXPECT_EQ(bTicks, (std::vector<TMillis>{40, 80, 120}));
  ASSERT_EQ(paints_.size(), 1u);
  EXPECT_EQ(paints_[0].first, b);
}

TEST_F(WindowsTimers, AWaitThatNothingCanEndIsAnError) {
  Owner();
  EXPECT_THROW(sys_->RunModal([] { return false; }), std::logic_error);
}

TEST_F(WindowsTimers, QuitEndsRunAndNestedLoops) {
  HWND w = Owner();
  int depth = 0;
  sys_->SetWindowProc(w, [&](HWND, TMessage& m) {
    if (m.Msg != WM_TIMER) return;
    if (depth++ == 0) {
      EXPECT_FALSE(sys_->RunModal([] { return false; }));  // left by the quit below
    } else {
      sys_->PostQuitMessage(3);
    }
  });
  sys_->SetTimer(w, 1, 50);
  sys_->Run();
  EXPECT_TRUE(sys_->Terminated());
  EXPECT_EQ(sys_->ExitCode(), 3);
  EXPECT_EQ(sys_->Now(), 100);
}

TEST(WindowsSystem, OnlyOneRunsAtATime) {
  EXPECT_FALSE(TWindowSystem::Running());
  EXPECT_THROW(TWindowSystem::Current(), std::logic_error);
  {
    TWindowSystem a(std::make_unique<TVirtualClock>(), MakeHeadlessDriver());
    EXPECT_EQ(&TWindowSystem::Current(), &a);
    EXPECT_THROW(TWindowSystem(std::make_unique<TVirtualClock>(), MakeHeadlessDriver()),
                 std::logic_error);
    Sleep(20);
    EXPECT_EQ(GetTickCount(), 20u);
  }
  EXPECT_FALSE(TWindowSystem::Running());
}

TEST(WindowsClock, RealClockSleepsAtLeastTheTime) {
  TRealClock c;
  TMillis t0 = c.Now();
  c.SleepUntil(t0 + 15);
  EXPECT_GE(c.Now(), t0 + 15);
  EXPECT_FALSE(c.IsVirtual());
}

}  // namespace
