/*
 * Turns SIGINT and SIGTERM into a byte on a pipe that Watch, on the object's own thread, reads and
 * hands to the receiver under the mutex. The constructor makes the pipe and thread before
 * installing the handlers; the destructor restores them before closing the pipe, whose end of file
 * stops the thread.
 */
#include "host/StopSignals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>
#include <system_error>

namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM};

// What the handler may touch: the pipe's writing end and whether a signal came already.
// A process has one set of handlers, so these are the process's too.
std::atomic<int> gWriteFd{-1};
volatile sig_atomic_t gCaught = 0;
std::atomic<bool> gInstalled{false};

struct sigaction gOld[2];
bool gReplaced[2] = {false, false};

extern "C" void OnStopSignal(int signal) {
  // A second signal before the object is made again exits at once: SIGINT (2) gives 130, SIGTERM
  // (15) gives 143.
  if (gCaught != 0) _exit(128 + signal);
  gCaught = signal;
  // write may change errno, which the interrupted code could be reading.
  const int saved = errno;
  const unsigned char number = static_cast<unsigned char>(signal);
  if (const int fd = gWriteFd.load(); fd >= 0) {
    [[maybe_unused]] ssize_t n = write(fd, &number, 1);
  }
  errno = saved;
}

}  // namespace

TStopSignals::TStopSignals() {
  if (gInstalled.exchange(true)) throw std::logic_error("TStopSignals: one at a time");
  if (::pipe2(pipe_, O_CLOEXEC) != 0) {
    gInstalled = false;
    throw std::system_error(errno, std::generic_category(), "stop signals: pipe");
  }
  // The handler never waits for the reader.
  ::fcntl(pipe_[1], F_SETFL, O_NONBLOCK);
  try {
    thread_ = std::thread([this] { Watch(); });
  } catch (...) {
    ::close(pipe_[0]);
    ::close(pipe_[1]);
    gInstalled = false;
    throw;
  }
  gCaught = 0;
  gWriteFd = pipe_[1];
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  // Both signals are blocked while the handler runs, so one cannot interrupt the other.
  for (int s : kSignals) sigaddset(&action.sa_mask, s);
  for (int i = 0; i < 2; ++i) {
    gReplaced[i] = false;
    // An ignored signal keeps SIG_IGN and, with gReplaced false, is left alone by the destructor.
    if (::sigaction(kSignals[i], nullptr, &gOld[i]) != 0 || gOld[i].sa_handler == SIG_IGN) continue;
    gReplaced[i] = ::sigaction(kSignals[i], &action, nullptr) == 0;
  }
}

TStopSignals::~TStopSignals() {
  for (int i = 0; i < 2; ++i)
    if (gReplaced[i]) ::sigaction(kSignals[i], &gOld[i], nullptr);
  gWriteFd = -1;
  // End of file ends the thread.
  ::close(pipe_[1]);
  thread_.join();
  ::close(pipe_[0]);
  gInstalled = false;
}

void TStopSignals::Receive(std::function<void(int signal)> receiver) {
  std::lock_guard lock(mutex_);
  receiver_ = std::move(receiver);
  if (receiver_ && signal_ != 0) receiver_(signal_);
}

void TStopSignals::Watch() {
  for (;;) {
    unsigned char number = 0;
    const ssize_t n = ::read(pipe_[0], &number, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    std::lock_guard lock(mutex_);
    // Only the first signal reaches the receiver; later bytes are read and dropped.
    if (signal_ != 0) continue;
    signal_ = number;
    if (receiver_) receiver_(number);
  }
}
