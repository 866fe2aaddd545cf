#pragma once
// Inside the forms folder only: what the platform's own dialogs (message boxes, the open
// dialog) share. Each is a face-coloured box in a one-pixel frame with a caption bar across
// its top, centred on a window, with push buttons of one size, run as a modal loop after
// which its window goes and the focus returns where it was.

#include "platform/graphics/Canvas.h"
#include "platform/windows/WindowSystem.h"

namespace forms_detail {

inline constexpr int kDialogCaptionHeight = 20;
inline constexpr int kDialogButtonWidth = 75;
inline constexpr int kDialogButtonHeight = 23;

// The window a dialog is centred on: the owner's top-level window, else the active window,
// else 800 x 600 at the origin.
TRect DialogSurroundings(TWindowSystem& sys, HWND owner);

// A box of width x height centred on around; halves round toward zero.
TRect CentredOn(const TRect& around, int width, int height);

// The face, the frame and the caption bar over all, the box's client area; returns the bar.
TRect PaintDialogFrame(TCanvas& c, const TRect& all);

// However the dialog ends: its window goes, then the focus returns to the window that had
// it before (if that still exists).
class TDialogCloser {
 public:
  TDialogCloser(TWindowSystem& sys, HWND box, HWND focusBefore)
      : sys_(sys), box_(box), focusBefore_(focusBefore) {}
  ~TDialogCloser();
  TDialogCloser(const TDialogCloser&) = delete;
  TDialogCloser& operator=(const TDialogCloser&) = delete;

 private:
  TWindowSystem& sys_;
  HWND box_;
  HWND focusBefore_;
};

}  // namespace forms_detail
