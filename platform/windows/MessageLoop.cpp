// The message loop: sending and posting, the default handling, the loops themselves, the
// one wait (display, descriptors, wake-up) with the clock rule, Sleep and the timers.

#include <algorithm>
#include <chrono>
#include <limits>

#include "platform/windows/WindowRecord.h"

namespace {
std::int64_t SteadyNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// poll(2) takes an int of milliseconds.
int PollTimeout(std::optional<TMillis> deadline, TMillis now) {
  if (!deadline) return -1;
  return static_cast<int>(std::clamp<TMillis>(*deadline - now, 0, std::numeric_limits<int>::max()));
}
}  // namespace

// ---------------------------------------------------------------------------------------
// Messages

LRESULT TWindowSystem::Dispatch(const std::shared_ptr<Window>& w, TMessage& m) {
  // The record and the handler stay alive while the handler runs, even when it destroys
  // its own window or replaces its handler.
  std::shared_ptr<const TWindowProc> proc = w->Proc;
  ++frameGeneration_;
  if (proc && *proc)
    (*proc)(w->Handle, m);
  else
    DefWindowProc(w->Handle, m);
  return m.Result;
}

LRESULT TWindowSystem::SendMessage(HWND w, std::uint32_t msg, WPARAM wp, LPARAM lp) {
  CheckThread("SendMessage");
  auto it = windows_.find(w);
  if (it == windows_.end()) return 0;
  std::shared_ptr<Window> win = it->second;
  TMessage m{msg, wp, lp, 0};
  return Dispatch(win, m);
}

bool TWindowSystem::PostMessage(HWND w, std::uint32_t msg, WPARAM wp, LPARAM lp) {
  if (std::this_thread::get_id() == owner_) {
    if (!IsWindow(w)) return false;
    queue_.push_back(Posted{false, w, msg, wp, lp, {}});
    return true;
  }
  {
    std::lock_guard<std::mutex> lock(postMutex_);
    if (!live_.count(w)) return false;
    incoming_.push_back(Posted{false, w, msg, wp, lp, {}});
    incomingReady_.store(true, std::memory_order_release);
  }
  wait_.Wake();
  return true;
}

void TWindowSystem::SetLive(HWND w, bool live) {
  std::lock_guard<std::mutex> lock(postMutex_);
  if (live)
    live_.insert(w);
  else
    live_.erase(w);
}

void TWindowSystem::CollectPosted() {
  if (!incomingReady_.load(std::memory_order_acquire)) return;
  std::vector<Posted> got;
  {
    std::lock_guard<std::mutex> lock(postMutex_);
    got.swap(incoming_);
    incomingReady_.store(false, std::memory_order_relaxed);
  }
  for (Posted& p : got) queue_.push_back(p);
}

bool TWindowSystem::PumpSources() {
  driver_->Poll();
  CollectPosted();
  return !wait_.Empty() && wait_.Wait(-1, 0);
}

void TWindowSystem::DefWindowProc(HWND w, TMessage& m) {
  CheckThread("DefWindowProc");
  switch (m.Msg) {
    case WM_CLOSE:
      DestroyWindow(w);
      break;
    case WM_KEYDOWN:
      // Tab and Shift+Tab walk the tab stops of the top-level window.
      if (m.WParam == VK_TAB && !keys_[VK_CONTROL] && !keys_[VK_MENU]) {
        HWND next = NextTabStop(GetTopLevel(w), focus_, !keys_[VK_SHIFT]);
        if (next) SetFocus(next);
      }
      break;
    default:
      break;
  }
  m.Result = 0;
}

bool TWindowSystem::DispatchOne() {
  if (!queue_.empty()) {
    Posted p = queue_.front();
    queue_.pop_front();
    if (p.IsInput) {
      DispatchInput(p.Input);
    } else {
      auto it = windows_.find(p.Wnd);
      if (it != windows_.end() && !it->second->Dying) {
        std::shared_ptr<Window> win = it->second;
        TMessage m{p.Msg, p.WParam, p.LParam, 0};
        Dispatch(win, m);
      }
    }
    return true;
  }
  if (DispatchPaint()) return true;
  return DispatchTimer();
}

// ---------------------------------------------------------------------------------------
// The wait

void TWindowSystem::WaitForWork(std::optional<TMillis> deadline) {
  std::optional<TMillis> due = timers_.NextDue();
  if (due && (!deadline || *due < *deadline)) deadline = due;
  driver_->Present(false);
  if (auto by = driver_->WakeBy(); by && (!deadline || *by < *deadline)) deadline = by;
  if (driver_->PrepareWait()) return;
  CollectPosted();
  if (!queue_.empty()) return;
  const int displayFd = driver_->InputDescriptor();
  if (clock_->IsVirtual()) return WaitVirtual(deadline, displayFd);
  const TMillis now = Now();
  if (deadline && *deadline <= now) return;
  wait_.Wait(displayFd, PollTimeout(deadline, now));
  ++wakeups_;
  CollectPosted();
}

void TWindowSystem::WaitVirtual(std::optional<TMillis> deadline, int displayFd) {
  const TMillis now = Now();
  if (realIo_ == 0 && !wait_.RealIoRegistered()) {
    // Nothing real runs: what has already come is taken before time moves, and then time
    // jumps to the deadline at no real cost.
    realCarryNs_ = 0;
    if (wait_.Wait(displayFd, 0)) return CollectPosted();
    if (deadline) return clock_->SleepUntil(*deadline);
    if (displayFd < 0 && wait_.Empty())
      throw std::logic_error(
          "message loop waits for input that cannot come: no timer runs, no descriptor is "
          "watched, no real work is in flight and the headless display has no user");
    wait_.Wait(displayFd, -1);
    ++wakeups_;
    return CollectPosted();
  }
  // A real transfer is in flight: the wait takes real time, and the clock follows it.
  // Real time waited beyond a deadline is owed to the clock and shown by the next waits,
  // so over many waits the clock keeps pace with the real time spent waiting.
  if (deadline && *deadline <= now) return;
  int timeout = -1;
  if (deadline) {
    const TMillis gap = *deadline - now;
    const TMillis owed = realCarryNs_ / 1000000;
    if (owed >= gap) {
      realCarryNs_ -= gap * 1000000;
      return clock_->SleepUntil(*deadline);
    }
    timeout = PollTimeout(gap - owed, 0);
  }
  const std::int64_t start = SteadyNs();
  wait_.Wait(displayFd, timeout);
  ++wakeups_;
  realCarryNs_ += SteadyNs() - start;
  TMillis passed = realCarryNs_ / 1000000;
  if (deadline) passed = std::min(passed, *deadline - now);
  realCarryNs_ -= passed * 1000000;
  clock_->SleepUntil(now + passed);
  CollectPosted();
}

void TWindowSystem::WakeUp() { wait_.Wake(); }

void TWindowSystem::AddFd(int fd, unsigned events, TFdCallback callback, bool realIo) {
  CheckThread("AddFd");
  wait_.Add(fd, events, std::move(callback), realIo);
}

bool TWindowSystem::RemoveFd(int fd) {
  CheckThread("RemoveFd");
  return wait_.Remove(fd);
}

void TWindowSystem::BeginRealIo() {
  CheckThread("BeginRealIo");
  ++realIo_;
}

void TWindowSystem::EndRealIo() {
  CheckThread("EndRealIo");
  if (realIo_ == 0) throw std::logic_error("EndRealIo without BeginRealIo");
  --realIo_;
}

int TWindowSystem::RealIoInFlight() const {
  CheckThread("RealIoInFlight");
  return realIo_;
}

std::uint64_t TWindowSystem::Wakeups() const {
  CheckThread("Wakeups");
  return wakeups_;
}

// ---------------------------------------------------------------------------------------
// The loops

// Code outside the loop may have drawn on a canvas since the loop last ran; every entry
// into the loop and every Sleep counts as a change of the picture, so the display shows
// such drawing at the next frame.

void TWindowSystem::ProcessMessages() {
  CheckThread("ProcessMessages");
  ++frameGeneration_;
  PumpSources();
  while (DispatchOne()) {
  }
  UpdateHover();
  driver_->Present(false);
}

void TWindowSystem::HandleMessage() {
  CheckThread("HandleMessage");
  ++frameGeneration_;
  // A descriptor's callback is work done, like a message: the caller looks again.
  const bool ran = PumpSources();
  if (DispatchOne() || ran) return;
  UpdateHover();
  if (!queue_.empty()) return;
  WaitForWork(std::nullopt);
  DispatchOne();
}

void TWindowSystem::Run() {
  CheckThread("Run");
  while (!quit_) HandleMessage();
}

bool TWindowSystem::RunModal(const std::function<bool()>& done) {
  CheckThread("RunModal");
  while (!done() && !quit_) HandleMessage();
  return done();
}

void TWindowSystem::RunUntil(TMillis deadline) {
  CheckThread("RunUntil");
  ++frameGeneration_;
  for (;;) {
    if (quit_) break;
    const bool ran = PumpSources();
    if (DispatchOne() || ran) continue;
    UpdateHover();
    if (!queue_.empty()) continue;
    if (Now() >= deadline) break;
    WaitForWork(deadline);
  }
  driver_->Present(false);
}

void TWindowSystem::PostQuitMessage(int code) {
  CheckThread("PostQuitMessage");
  quit_ = true;
  exitCode_ = code;
}

void TWindowSystem::Sleep(TMillis ms) {
  CheckThread("Sleep");
  ++frameGeneration_;
  driver_->Present(true);
  clock_->SleepUntil(Now() + std::max<TMillis>(ms, 0));
}

// ---------------------------------------------------------------------------------------
// Timers

void TWindowSystem::SetTimer(HWND w, std::uintptr_t id, std::uint32_t intervalMs) {
  CheckThread("SetTimer");
  if (!IsWindow(w)) throw std::invalid_argument("SetTimer: no window with handle " + std::to_string(w));
  timers_.Set(w, id, intervalMs, Now());
}

bool TWindowSystem::KillTimer(HWND w, std::uintptr_t id) {
  CheckThread("KillTimer");
  return timers_.Kill(w, id);
}

std::optional<TMillis> TWindowSystem::NextTimerDue() const {
  CheckThread("NextTimerDue");
  return timers_.NextDue();
}

bool TWindowSystem::DispatchTimer() {
  if (timers_.Empty()) return false;
  std::optional<TTimerQueue::TTick> t = timers_.TakeDue(Now());
  if (!t) return false;
  SendMessage(t->Wnd, WM_TIMER, t->Id, 0);
  return true;
}
