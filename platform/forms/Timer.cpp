#include "platform/forms/Timer.h"

#include "platform/forms/ControlSupport.h"
#include "platform/forms/Forms.h"
#include "platform/windows/WindowSystem.h"

TTimer::TTimer(TComponent* AOwner) : TComponent(AOwner) { UpdateTimer(); }

TTimer::~TTimer() {
  if (window_ && TWindowSystem::Running()) forms_detail::DestroyOwnWindow(window_);
}

void TTimer::SetEnabled(bool v) {
  if (ChangeField(enabled_, v)) UpdateTimer();
}

void TTimer::SetInterval(std::uint32_t v) {
  if (ChangeField(interval_, v)) UpdateTimer();
}

void TTimer::Loaded() {
  TComponent::Loaded();
  UpdateTimer();
}

void TTimer::UpdateTimer() {
  if (!TWindowSystem::Running() || (ComponentState() & csLoading)) return;
  TWindowSystem& sys = WindowSystem();
  if (window_ && !sys.IsWindow(window_)) window_ = 0;
  if (window_) sys.KillTimer(window_, 1);
  if (!enabled_ || interval_ == 0) return;
  if (!window_) {
    TWindowParams p;
    p.Proc = forms_detail::WhileAlive(*this, [this](HWND h, TMessage& m) {
      if (m.Msg != WM_TIMER) {
        WindowSystem().DefWindowProc(h, m);
        return;
      }
      TAliveGuard alive(this);
      try {
        Fire(OnTimer, this);
      } catch (const std::exception& e) {
        Application()->HandleException(alive ? this : nullptr, e);
      }
    });
    window_ = sys.CreateWindow(p);
  }
  sys.SetTimer(window_, 1, interval_);
}
