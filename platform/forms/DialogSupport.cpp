#include "platform/forms/DialogSupport.h"

namespace forms_detail {

TRect DialogSurroundings(TWindowSystem& sys, HWND owner) {
  HWND ownerTop = sys.IsWindow(owner) ? sys.GetTopLevel(owner) : 0;
  if (!ownerTop && sys.IsWindow(sys.GetActiveWindow())) ownerTop = sys.GetActiveWindow();
  return ownerTop ? sys.GetBounds(ownerTop) : Bounds(0, 0, 800, 600);
}

TRect CentredOn(const TRect& around, int width, int height) {
  return Bounds(around.Left + (around.Width() - width) / 2, around.Top + (around.Height() - height) / 2, width,
                height);
}

TRect PaintDialogFrame(TCanvas& c, const TRect& all) {
  c.Brush->Style = bsSolid;
  c.Brush->Color = clBtnFace;
  c.FillRect(all);
  c.Brush->Color = clWindowFrame;
  c.FrameRect(all);
  const TRect bar{1, 1, all.Right - 1, kDialogCaptionHeight};
  c.Brush->Color = clActiveCaption;
  c.FillRect(bar);
  return bar;
}

TDialogCloser::~TDialogCloser() {
  sys_.DestroyWindow(box_);
  if (focusBefore_ && sys_.IsWindow(focusBefore_)) sys_.SetFocus(focusBefore_);
}

}  // namespace forms_detail
