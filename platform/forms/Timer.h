#pragma once
// TTimer: OnTimer every Interval milliseconds while Enabled, on the window system's timers
// (a hidden window of its own receives them). Interval 0 stops it. A timer made before a
// window system runs starts when Enabled or Interval is next set.

#include <cstdint>

#include "platform/forms/Classes.h"
#include "platform/windows/Messages.h"

class TTimer : public TComponent {
 public:
  explicit TTimer(TComponent* AOwner);
  ~TTimer() override;

  bool Enabled() const { return enabled_; }
  void SetEnabled(bool v);
  std::uint32_t Interval() const { return interval_; }
  void SetInterval(std::uint32_t v);

  TNotifyEvent OnTimer;

 protected:
  void Loaded() override;

 private:
  void UpdateTimer();
  bool enabled_ = true;
  std::uint32_t interval_ = 1000;
  HWND window_ = 0;
};
