#pragma once
// Inside the forms folder only: what the files of the control classes share.

#include <cstdint>

#include "platform/forms/Classes.h"
#include "platform/graphics/Canvas.h"
#include "platform/windows/WindowSystem.h"

namespace forms_detail {

inline bool SystemRuns() { return TWindowSystem::Running(); }

// Saves a canvas's origin and clip for the scope. The canvas belongs to owner: a paint
// handler may free the control (a page releasing it from its OnPaint), and then there is
// no canvas left to restore.
struct TDCSaver {
  TCanvas& c;
  int level;
  TAliveGuard owner;
  TDCSaver(TCanvas& canvas, const TComponent* canvasOwner)
      : c(canvas), level(canvas.SaveDC()), owner(canvasOwner) {}
  ~TDCSaver() {
    if (owner) c.RestoreDC(level);
  }
  TDCSaver(const TDCSaver&) = delete;
  TDCSaver& operator=(const TDCSaver&) = delete;
};

inline bool IsMouseMessage(std::uint32_t msg) { return msg >= WM_MOUSEFIRST && msg <= WM_MOUSELAST; }

// The procedure of a window a component makes for itself: proc while the component lives,
// the system's default once it is gone (its window can still be sent a message then).
inline TWindowProc WhileAlive(const TComponent& owner, TWindowProc proc) {
  return [token = owner.AliveToken(), proc = std::move(proc)](HWND h, TMessage& m) {
    if (token.expired()) {
      WindowSystem().DefWindowProc(h, m);
      return;
    }
    proc(h, m);
  };
}

// Destroys such a window, its procedure cut off first: the messages of its going no longer
// reach the component.
inline void DestroyOwnWindow(HWND h) {
  TWindowSystem& sys = WindowSystem();
  if (!sys.IsWindow(h)) return;
  sys.SetWindowProc(h, nullptr);
  sys.DestroyWindow(h);
}

}  // namespace forms_detail
