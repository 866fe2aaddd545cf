// The loop's one wait: posts from other threads and ready descriptors wake it without
// polling, the virtual clock follows real time only while real work is in flight, and
// calls from a thread that does not own the windows are refused.

#include <gtest/gtest.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "platform/windows/WindowsTestSupport.h"

namespace {

using Steady = std::chrono::steady_clock;

double MsSince(Steady::time_point t0) {
  return std::chrono::duration<double, std::milli>(Steady::now() - t0).count();
}

// CPU time this thread has used, in milliseconds: a wait that spins burns it, a blocked
// one does not.
double ThreadCpuMs() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return ts.tv_sec * 1000.0 + ts.tv_nsec / 1e6;
}

struct TPipe {
  int Read = -1, Write = -1;
  TPipe() {
    int fds[2];
    if (pipe(fds) == 0) {
      Read = fds[0];
      Write = fds[1];
    }
  }
  ~TPipe() {
    if (Read >= 0) close(Read);
    if (Write >= 0) close(Write);
  }
  void CloseWrite() {
    close(Write);
    Write = -1;
  }
};

// A thread that does its part after a real delay; joined on destruction.
class TLater {
 public:
  TLater(int delayMs, std::function<void()> what)
      : t_([=] {
          std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
          what();
        }) {}
  ~TLater() { t_.join(); }

 private:
  std::thread t_;
};

HWND MakeRecorder(TWindowSystem& sys, std::vector<std::uint32_t>& got) {
  TWindowParams p;
  p.Proc = [&got](HWND, TMessage& m) { got.push_back(m.Msg); };
  return sys.CreateWindow(p);
}

// ---------------------------------------------------------------------------------------
// Waking

TEST(WindowsLoop, APostFromAnotherThreadWakesALoopBlockedWithNoDeadline) {
  // On the real clock the headless loop blocks for as long as it takes; on the virtual
  // clock work counted as real keeps it waiting instead of declaring the wait endless.
  for (bool virtualClock : {false, true}) {
    SCOPED_TRACE(virtualClock ? "virtual clock" : "real clock");
    std::unique_ptr<TClock> clock;
    if (virtualClock)
      clock = std::make_unique<TVirtualClock>();
    else
      clock = std::make_unique<TRealClock>();
    TWindowSystem sys(std::move(clock), MakeHeadlessDriver());
    std::vector<std::uint32_t> got;
    HWND w = MakeRecorder(sys, got);
    sys.ProcessMessages();
    got.clear();
    if (virtualClock) sys.BeginRealIo();
    const std::uint64_t wakeups = sys.Wakeups();
    const auto t0 = Steady::now();
    const double cpu0 = ThreadCpuMs();
    {
      TLater poster(120, [&] { EXPECT_TRUE(sys.PostMessage(w, WM_USER + 5, 7, 0)); });
      sys.HandleMessage();
    }
    const double cpu = ThreadCpuMs() - cpu0;
    EXPECT_EQ(got, std::vector<std::uint32_t>{WM_USER + 5});
    EXPECT_GE(MsSince(t0), 100.0) << "HandleMessage returned before the post came";
    // One wake-up for one post; a loop that polled would wake many times and burn the CPU
    // for the whole 120 ms.
    EXPECT_EQ(sys.Wakeups(), wakeups + 1);
    EXPECT_LT(cpu, 30.0);
    if (virtualClock) sys.EndRealIo();
  }
}

TEST(WindowsLoop, PostsFromOtherThreadsKeepTheirOrderAndSkipUnknownWindows) {
  TWindowSystem sys(std::make_unique<TRealClock>(), MakeHeadlessDriver());
  std::vector<std::uint32_t> got;
  HWND w = MakeRecorder(sys, got);
  HWND gone = MakeRecorder(sys, got);
  sys.DestroyWindow(gone);
  sys.ProcessMessages();
  got.clear();
  std::vector<bool> accepted;
  std::thread t([&] {
    accepted.push_back(sys.PostMessage(w, WM_USER + 1));
    accepted.push_back(sys.PostMessage(gone, WM_USER + 2));
    accepted.push_back(sys.PostMessage(9999, WM_USER + 3));
    accepted.push_back(::PostMessage(w, WM_USER + 4));  // the common call, through Current()
  });
  t.join();
  EXPECT_EQ(accepted, (std::vector<bool>{true, false, false, true}));
  sys.ProcessMessages();
  EXPECT_EQ(got, (std::vector<std::uint32_t>{WM_USER + 1, WM_USER + 4}));
}

TEST(WindowsLoop, APostToAWindowDestroyedBeforeItsTurnIsDropped) {
  TWindowSystem sys(std::make_unique<TRealClock>(), MakeHeadlessDriver());
  std::vector<std::uint32_t> got;
  HWND w = MakeRecorder(sys, got);
  std::thread([&] { EXPECT_TRUE(sys.PostMessage(w, WM_USER)); }).join();
  sys.DestroyWindow(w);
  got.clear();
  sys.ProcessMessages();
  EXPECT_TRUE(got.empty());
}

TEST(WindowsLoop, WakeUpEndsTheWaitSoAModalLoopLooksAgain) {
  TWindowSystem sys(std::make_unique<TRealClock>(), MakeHeadlessDriver());
  std::atomic<bool> done{false};
  const auto t0 = Steady::now();
  {
    TLater waker(80, [&] {
      done = true;
      sys.WakeUp();
    });
    EXPECT_TRUE(sys.RunModal([&] { return done.load(); }));
  }
  EXPECT_GE(MsSince(t0), 70.0);
}

TEST(WindowsLoop, ADescriptorBecomingReadableWakesTheWait) {
  TWindowSystem sys(std::make_unique<TRealClock>(), MakeHeadlessDriver());
  TPipe pipe;
  ASSERT_GE(pipe.Read, 0);
  std::vector<std::pair<unsigned, std::string>> calls;
  sys.AddFd(pipe.Read, fdRead, [&](int fd, unsigned ready) {
    char buf[16];
    ssize_t n = read(fd, buf, sizeof buf);
    calls.emplace_back(ready, std::string(buf, n > 0 ? static_cast<std::size_t>(n) : 0));
  });
  const std::uint64_t wakeups = sys.Wakeups();
  const double cpu0 = ThreadCpuMs();
  {
    TLater writer(100, [&] { ASSERT_EQ(write(pipe.Write, "ab", 2), 2); });
    sys.RunModal([&] { return !calls.empty(); });
  }
  EXPECT_LT(ThreadCpuMs() - cpu0, 30.0);
  EXPECT_EQ(sys.Wakeups(), wakeups + 1);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].first, static_cast<unsigned>(fdRead));
  EXPECT_EQ(calls[0].second, "ab");

  // The other end hangs up: readable (end of file) with the error flag.
  pipe.CloseWrite();
  sys.RunModal([&] { return calls.size() == 2; });
  EXPECT_EQ(calls[1].first, static_cast<unsigned>(fdRead | fdError));
  EXPECT_EQ(calls[1].second, "");
  EXPECT_TRUE(sys.RemoveFd(pipe.Read));
  EXPECT_FALSE(sys.RemoveFd(pipe.Read));
}

TEST(WindowsLoop, ProcessMessagesRunsReadyDescriptorsWithoutWaiting) {
  TWindowSystem sys(std::make_unique<TVirtualClock>(), MakeHeadlessDriver());
  TPipe pipe;
  ASSERT_EQ(write(pipe.Write, "x", 1), 1);
  int reads = 0, writes = 0;
  sys.AddFd(pipe.Read, fdRead, [&](int fd, unsigned) {
    char c;
    if (read(fd, &c, 1) == 1) ++reads;
  });
  // A callback may take its own descriptor out, and re-registering changes what it waits for.
  sys.AddFd(pipe.Write, fdRead, [&](int, unsigned) { ADD_FAILURE() << "a pipe's write end never reads"; });
  sys.AddFd(pipe.Write, fdWrite, [&](int fd, unsigned ready) {
    EXPECT_EQ(ready, static_cast<unsigned>(fdWrite));
    ++writes;
    sys.RemoveFd(fd);
  });
  sys.ProcessMessages();
  sys.ProcessMessages();
  EXPECT_EQ(reads, 1);
  EXPECT_EQ(writes, 1);
  EXPECT_EQ(sys.Now(), 0);
}

TEST(WindowsLoop, BadRegistrationsAreRefused) {
  TWindowSystem sys(std::make_unique<TVirtualClock>(), MakeHeadlessDriver());
  auto cb = [](int, unsigned) {};
  EXPECT_THROW(sys.AddFd(-1, fdRead, cb), std::invalid_argument);
  EXPECT_THROW(sys.AddFd(0, 0, cb), std::invalid_argument);
  EXPECT_THROW(sys.AddFd(0, fdRead, nullptr), std::invalid_argument);
  EXPECT_THROW(sys.EndRealIo(), std::logic_error);
}

// ---------------------------------------------------------------------------------------
// The clock rule

using WindowsClockRule = WindowsFixture;

std::vector<TMillis> TickTimes(const std::vector<TReceived>& rs) {
  std::vector<TMillis> out;
  for (const auto& r : rs) out.push_back(r.Time);
  return out;
}

TEST_F(WindowsClockRule, WhileARealTransferIsInFlightTimeFollowsTheRealWait) {
  HWND w = Make(0, Bounds(0, 0, 10, 10), false);
  TPipe pipe;
  bool arrived = false;
  TMillis arrivedAt = -1;
  sys_->AddFd(pipe.Read, fdRead, [&](int fd, unsigned) {
    char c;
    arrived = read(fd, &c, 1) == 1;
    arrivedAt = sys_->Now();
    sys_->RemoveFd(fd);
  });
  sys_->SetTimer(w, 1, 10);
  const auto t0 = Steady::now();
  {
    TLater writer(150, [&] { ASSERT_EQ(write(pipe.Write, "x", 1), 1); });
    sys_->RunModal([&] { return arrived; });
  }
  const double real = MsSince(t0);
  // Time moved with the real wait, never more than passed. Time spent outside the wait
  // (handlers, a loaded machine) does not count, so only a part of the 150 ms is sure.
  EXPECT_GE(arrivedAt, 50);
  EXPECT_LE(arrivedAt, real + 1);
  // The timer ticked on its exact times, as many times as that time allows: not none
  // (time standing still) and not one per turn of the loop (time racing ahead).
  std::vector<TMillis> ticks = TickTimes(Of(WM_TIMER));
  ASSERT_GE(ticks.size() + 1, static_cast<std::size_t>(arrivedAt / 10));
  EXPECT_LE(ticks.size(), static_cast<std::size_t>(real / 10) + 1);
  for (std::size_t i = 0; i < ticks.size(); ++i) EXPECT_EQ(ticks[i], 10 * static_cast<TMillis>(i + 1));

  // Nothing real in flight any more: a second of timers costs no real time.
  log_.clear();
  const auto t1 = Steady::now();
  const TMillis from = sys_->Now();
  sys_->RunFor(1000);
  EXPECT_LT(MsSince(t1), 200.0);
  EXPECT_EQ(Of(WM_TIMER).size(), 100u);
  EXPECT_EQ(sys_->Now(), from + 1000);
}

TEST_F(WindowsClockRule, CountedRealWorkHoldsTimeToRealTimeUntilItEnds) {
  HWND w = Make(0, Bounds(0, 0, 10, 10), false);
  bool done = false;
  TMillis doneAt = -1;
  HWND worker = sys_->CreateWindow({});
  sys_->SetWindowProc(worker, [&](HWND, TMessage& m) {
    if (m.Msg != WM_USER) return;
    sys_->EndRealIo();
    done = true;
    doneAt = sys_->Now();
  });
  sys_->SetTimer(w, 1, 10);
  sys_->BeginRealIo();
  EXPECT_EQ(sys_->RealIoInFlight(), 1);
  const auto t0 = Steady::now();
  {
    TLater thread(100, [&] { sys_->PostMessage(worker, WM_USER); });
    sys_->RunModal([&] { return done; });
  }
  const double real = MsSince(t0);
  EXPECT_EQ(sys_->RealIoInFlight(), 0);
  EXPECT_GE(doneAt, 90);
  EXPECT_LE(doneAt, real + 1);
  std::size_t ticks = Of(WM_TIMER).size();
  // Every tick due before the post ran, but the last one: a post is taken before a timer
  // that came due in the same wait.
  EXPECT_GE(ticks + 1, static_cast<std::size_t>(doneAt / 10));
  EXPECT_GE(ticks, 8u);
  EXPECT_LE(ticks, static_cast<std::size_t>(real / 10) + 1);
}

TEST_F(WindowsClockRule, WithNothingRealInFlightWhatHasComeIsTakenBeforeTimeMoves) {
  HWND w = Make(0, Bounds(0, 0, 10, 10), false);
  TPipe pipe;
  ASSERT_EQ(write(pipe.Write, "x", 1), 1);
  TMillis readAt = -1;
  // Not real I/O: a descriptor that only tells of something that already happened.
  sys_->AddFd(
      pipe.Read, fdRead,
      [&](int fd, unsigned) {
        char c;
        if (read(fd, &c, 1) == 1) readAt = sys_->Now();
      },
      false);
  sys_->SetTimer(w, 1, 10);
  const auto t0 = Steady::now();
  sys_->RunUntil(100);
  EXPECT_LT(MsSince(t0), 100.0);  // the time was virtual
  EXPECT_EQ(readAt, 0);
  EXPECT_EQ(Of(WM_TIMER).size(), 10u);
  EXPECT_EQ(sys_->Now(), 100);
}

// ---------------------------------------------------------------------------------------
// The owning thread

TEST_F(WindowsClockRule, CallsFromAnotherThreadAreErrorsNamingTheCall) {
  HWND w = Make(0, Bounds(0, 0, 10, 10));
  struct TCase {
    const char* Name;
    std::function<void()> Call;
  };
  const std::vector<TCase> cases = {
      {"SendMessage", [&] { sys_->SendMessage(w, WM_USER); }},
      {"CreateWindow", [&] { sys_->CreateWindow({}); }},
      {"InvalidateRect", [&] { sys_->InvalidateRect(w); }},
      {"SetTimer", [&] { sys_->SetTimer(w, 1, 10); }},
      {"ProcessMessages", [&] { sys_->ProcessMessages(); }},
      {"QueueInput", [&] { sys_->InjectMouseMove(1, 1); }},
      {"SetFocus", [&] { sys_->SetFocus(w); }},
      {"GetFocus", [&] { sys_->GetFocus(); }},
      {"Now", [&] { sys_->Now(); }},
      {"AddFd", [&] { sys_->AddFd(0, fdRead, [](int, unsigned) {}); }},
  };
  for (const TCase& c : cases) {
    std::string error;
    std::thread([&] {
      try {
        c.Call();
      } catch (const std::logic_error& e) {
        error = e.what();
      }
    }).join();
    EXPECT_NE(error.find(c.Name), std::string::npos) << c.Name << ": got \"" << error << "\"";
  }
  // Posting and waking are the two calls any thread may make.
  std::thread([&] {
    EXPECT_NO_THROW(sys_->PostMessage(w, WM_USER));
    EXPECT_NO_THROW(sys_->WakeUp());
  }).join();
  log_.clear();
  sys_->ProcessMessages();
  EXPECT_EQ(Of(WM_USER).size(), 1u);
  EXPECT_FALSE(sys_->NextTimerDue().has_value());  // nothing the other thread tried took effect
}

}  // namespace
