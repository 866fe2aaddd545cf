#pragma once
// The base of the standard windowed components that paint themselves.

#include <string>

#include "platform/forms/WinControl.h"
#include "platform/graphics/Canvas.h"

// A windowed control that draws itself: Paint on Canvas, the window's surface.
class TCustomControl : public TWinControl {
 public:
  explicit TCustomControl(TComponent* AOwner);
  // The window's canvas; while the control paints into another canvas (PaintWindow),
  // that one.
  TCanvas* Canvas() override { return redirect_ ? redirect_ : TWinControl::Canvas(); }

 protected:
  virtual void Paint() {}
  void PaintOwn(TCanvas& canvas) override;

 private:
  TCanvas* redirect_ = nullptr;
};
