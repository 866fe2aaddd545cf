#pragma once
// A control without a window of its own. TGraphicControl paints on its parent's window
// surface, clipped to its bounds, and gets mouse input from its parent, which hit-tests its
// graphic children (the window system has already chosen the window), keeps capture for
// them and tells them of the pointer entering and leaving (CM_MOUSEENTER / CM_MOUSELEAVE).
// A graphic control without a parent draws on an off-screen picture of its own.

#include <memory>
#include <string>

#include "platform/forms/Control.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"

class TGraphicControl : public TControl {
 public:
  explicit TGraphicControl(TComponent* AOwner);
  ~TGraphicControl() override;

  // One canvas for the control's life: on the parent's window surface clipped to the
  // control's bounds, on nothing while the parent has no window, or on the control's own
  // off-screen picture while it has no parent.
  TCanvas* Canvas() override { return canvas_.get(); }
  // The picture the canvas draws on (the parent's window surface or the control's own).
  TBitmap* Surface() { return canvas_->Surface(); }
  // Without a parent Invalidate marks the own picture and Update paints it if marked.
  void Invalidate() override;
  void Update() override;
  void Repaint() override;

 protected:
  virtual void Paint() {}
  void PaintTo(TCanvas& canvas) override;
  void BoundsChanged(bool moved, bool resized) override;
  void ParentChanged() override { AttachCanvas(); }

 private:
  friend class TWinControl;
  void AttachCanvas();
  // Paints onto the parent's surface inside clip (parent client coordinates).
  void PaintOnParent(const TRect& clip);
  TBitmap own_;
  std::unique_ptr<TCanvas> canvas_;
  bool ownPending_ = false;
};
