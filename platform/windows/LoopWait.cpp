#include "platform/windows/LoopWait.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <stdexcept>
#include <string>
#include <system_error>

TLoopWait::TLoopWait() {
  wakeFd_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (wakeFd_ < 0) throw std::system_error(errno, std::generic_category(), "message loop wake-up");
}

TLoopWait::~TLoopWait() { close(wakeFd_); }

void TLoopWait::Wake() noexcept {
  const std::uint64_t one = 1;
  // A full counter (never in practice) still leaves the descriptor readable.
  [[maybe_unused]] ssize_t n = write(wakeFd_, &one, sizeof one);
}

TLoopWait::TEntry* TLoopWait::Find(int fd) {
  auto it = std::find_if(fds_.begin(), fds_.end(), [fd](const TEntry& e) { return e.Fd == fd; });
  return it == fds_.end() ? nullptr : &*it;
}

void TLoopWait::Add(int fd, unsigned events, TFdCallback callback, bool realIo) {
  if (fd < 0) throw std::invalid_argument("AddFd: bad descriptor " + std::to_string(fd));
  if (!(events & (fdRead | fdWrite)))
    throw std::invalid_argument("AddFd: descriptor " + std::to_string(fd) + " waits for nothing");
  if (!callback) throw std::invalid_argument("AddFd: no callback for descriptor " + std::to_string(fd));
  auto cb = std::make_shared<const TFdCallback>(std::move(callback));
  if (TEntry* e = Find(fd)) {
    e->Events = events;
    e->RealIo = realIo;
    e->Callback = std::move(cb);
    return;
  }
  fds_.push_back(TEntry{fd, events, realIo, serial_++, std::move(cb)});
}

bool TLoopWait::Remove(int fd) {
  return std::erase_if(fds_, [fd](const TEntry& e) { return e.Fd == fd; }) > 0;
}

bool TLoopWait::Watching(int fd) const {
  return std::any_of(fds_.begin(), fds_.end(), [fd](const TEntry& e) { return e.Fd == fd; });
}

bool TLoopWait::RealIoRegistered() const {
  return std::any_of(fds_.begin(), fds_.end(), [](const TEntry& e) { return e.RealIo; });
}

bool TLoopWait::Wait(int displayFd, int timeoutMs) {
  std::vector<pollfd> p;
  p.reserve(fds_.size() + 2);
  p.push_back({wakeFd_, POLLIN, 0});
  p.push_back({displayFd, POLLIN, 0});  // a negative descriptor is ignored by poll
  for (const TEntry& e : fds_)
    p.push_back({e.Fd, static_cast<short>(((e.Events & fdRead) ? POLLIN : 0) |
                                          ((e.Events & fdWrite) ? POLLOUT : 0)),
                 0});
  int n = poll(p.data(), p.size(), timeoutMs);
  if (n < 0) {
    // A signal ends the wait like a wake-up: the loop looks again.
    if (errno == EINTR) return true;
    throw std::system_error(errno, std::generic_category(), "message loop wait");
  }
  if (n == 0) return false;
  if (p[0].revents) {
    std::uint64_t count;
    [[maybe_unused]] ssize_t r = read(wakeFd_, &count, sizeof count);
  }
  struct TReady {
    int Fd;
    std::uint64_t Serial;
    unsigned What;
  };
  std::vector<TReady> ready;
  for (std::size_t i = 2; i < p.size(); ++i) {
    const short re = p[i].revents;
    if (!re) continue;
    const TEntry& e = fds_[i - 2];
    unsigned what = 0;
    if (re & POLLIN) what |= fdRead;
    if (re & POLLOUT) what |= fdWrite;
    // A hang-up or failure is also told as what the descriptor waits for, so the reader
    // reads the end of file or the writer meets the error.
    if (re & (POLLERR | POLLHUP | POLLNVAL)) what |= fdError | (e.Events & (fdRead | fdWrite));
    ready.push_back({e.Fd, e.Serial, what & (e.Events | fdError)});
  }
  // A callback may add or remove descriptors: each is looked up again before its call.
  for (const TReady& r : ready) {
    TEntry* e = Find(r.Fd);
    if (!e || e->Serial != r.Serial) continue;
    std::shared_ptr<const TFdCallback> cb = e->Callback;
    (*cb)(r.Fd, r.What);
  }
  return true;
}
