#pragma once
// The one blocking wait of the message loop: the display's descriptor, the descriptors
// registered with the loop and the cross-thread wake-up, all in a single poll(2). Nothing
// here polls on a period: a wait ends only when something is ready or its time is up.
//
// Everything but Wake runs on the loop's thread.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

// What a registered descriptor waits for and what it is told when ready. fdError comes
// with either when the other end hung up or the descriptor failed.
enum TFdEvents : unsigned { fdRead = 1, fdWrite = 2, fdError = 4 };
using TFdCallback = std::function<void(int fd, unsigned ready)>;

class TLoopWait {
 public:
  // Throws std::system_error when the wake-up descriptor cannot be made.
  TLoopWait();
  ~TLoopWait();
  TLoopWait(const TLoopWait&) = delete;
  TLoopWait& operator=(const TLoopWait&) = delete;

  // Any thread: makes the current or the next wait return.
  void Wake() noexcept;

  // Registers fd (or changes what it waits for and its callback). realIo: the descriptor
  // carries a real transfer in flight (see the clock rule in WindowSystem.h).
  void Add(int fd, unsigned events, TFdCallback callback, bool realIo);
  bool Remove(int fd);
  bool Watching(int fd) const;
  bool Empty() const { return fds_.empty(); }
  bool RealIoRegistered() const;

  // Waits at most timeoutMs real milliseconds (-1: no limit; 0: only looks) for the wake-up,
  // displayFd (-1: none) or a registered descriptor, then runs the callbacks of the ready
  // descriptors. Returns true when anything was ready.
  bool Wait(int displayFd, int timeoutMs);

 private:
  struct TEntry {
    int Fd;
    unsigned Events;
    bool RealIo;
    std::uint64_t Serial;  // tells a registration from a later one on the same number
    std::shared_ptr<const TFdCallback> Callback;
  };
  TEntry* Find(int fd);

  int wakeFd_ = -1;
  std::vector<TEntry> fds_;
  std::uint64_t serial_ = 0;
};
