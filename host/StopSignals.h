#pragma once
// Ctrl-C (SIGINT) and SIGTERM as a request to end pagehost's run in order. While a
// TStopSignals lives the two signals no longer end the process on the spot: the handler only
// notes the signal and writes its number into a pipe, and a thread of the object's own reads
// it there and hands it to the receiver, which asks the page's loop to end the run. A second
// signal ends the process at once with the usual status (128 + the signal), for a run whose
// ending hangs. A signal that was ignored when the object was made (a job a shell started in
// the background) stays ignored. One object at a time in a process.

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

class TStopSignals {
 public:
  // Throws std::system_error when the pipe or the thread cannot be made, std::logic_error
  // when another object lives.
  TStopSignals();
  // The handlers as they were before.
  ~TStopSignals();
  TStopSignals(const TStopSignals&) = delete;
  TStopSignals& operator=(const TStopSignals&) = delete;

  // The first signal that came; 0: none yet.
  int Signal() const { return signal_.load(); }
  // Who hears the first signal, on the object's thread; a signal that came before is heard
  // at once. nullptr: no one (a receiver leaves this way before it goes; the call waits for a
  // hearing in progress).
  void Receive(std::function<void(int signal)> receiver);

 private:
  void Watch();

  int pipe_[2] = {-1, -1};
  std::atomic<int> signal_{0};
  std::mutex mutex_;
  std::function<void(int)> receiver_;
  std::thread thread_;
};
