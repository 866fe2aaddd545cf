#pragma once
// Controls: the visual components. TControl has bounds in its parent, visibility, a colour
// and font, painting (Invalidate / Update / Repaint) and the mouse events; TGraphicControl
// is a control without a window of its own that draws through a canvas onto its parent's
// surface (or, with no parent, onto an off-screen picture of its own); TWinControl is the
// windowed container that holds child controls and routes input to them.
//
// Input comes in through HandleMouseDown / HandleMouseMove / HandleMouseUp with
// coordinates relative to the control: the window layer calls them for real input, tests
// call them directly.

#include <functional>
#include <memory>
#include <vector>

#include "platform/forms/Classes.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Types.h"

enum TMouseButton { mbLeft, mbRight, mbMiddle };

using TMouseEvent =
    std::function<void(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)>;
using TMouseMoveEvent = std::function<void(TObject* Sender, TShiftState Shift, int X, int Y)>;

class TWinControl;

class TControl : public TComponent {
 public:
  explicit TControl(TComponent* AOwner);
  ~TControl() override;

  TWinControl* Parent() const { return parent_; }
  // Moves the control into parent's list of controls (null: out of any).
  virtual void SetParent(TWinControl* parent);

  int Left() const { return left_; }
  int Top() const { return top_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  void SetLeft(int v) { SetBounds(v, top_, width_, height_); }
  void SetTop(int v) { SetBounds(left_, v, width_, height_); }
  void SetWidth(int v) { SetBounds(left_, top_, v, height_); }
  void SetHeight(int v) { SetBounds(left_, top_, width_, v); }
  // A negative width or height is taken as 0.
  virtual void SetBounds(int left, int top, int width, int height);
  TRect BoundsRect() const { return Bounds(left_, top_, width_, height_); }
  TRect ClientRect() const { return Rect(0, 0, width_, height_); }

  bool Visible() const { return visible_; }
  void SetVisible(bool v);
  TColor Color() const { return color_; }
  void SetColor(TColor c);
  TFont* Font() { return &font_; }

  // The canvas the control paints with; null for a control that paints nothing itself.
  virtual TCanvas* Canvas() { return nullptr; }

  // Marks the control for painting; Update paints a marked control, Repaint paints now.
  void Invalidate() { paintPending_ = true; }
  bool PaintPending() const { return paintPending_; }
  void Update();
  virtual void Repaint();

  virtual void HandleMouseDown(TMouseButton button, TShiftState shift, int x, int y);
  virtual void HandleMouseMove(TShiftState shift, int x, int y);
  virtual void HandleMouseUp(TMouseButton button, TShiftState shift, int x, int y);

  TMouseEvent OnMouseDown;
  TMouseMoveEvent OnMouseMove;
  TMouseEvent OnMouseUp;

 protected:
  virtual void MouseDown(TMouseButton button, TShiftState shift, int x, int y);
  virtual void MouseMove(TShiftState shift, int x, int y);
  virtual void MouseUp(TMouseButton button, TShiftState shift, int x, int y);
  // Called after the position or size changed.
  virtual void BoundsChanged() {}
  // Called after the parent changed.
  virtual void ParentChanged() {}

  bool paintPending_ = false;

 private:
  TWinControl* parent_ = nullptr;
  int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
  bool visible_ = true;
  TColor color_ = clBtnFace;
  TFont font_;
};

class TGraphicControl : public TControl {
 public:
  explicit TGraphicControl(TComponent* AOwner);
  ~TGraphicControl() override;

  // Always present: on the parent's surface clipped to the control's bounds, or on the
  // control's own off-screen picture while it has no parent.
  TCanvas* Canvas() override { return canvas_.get(); }
  // The picture the canvas draws on (the parent's surface or the control's own).
  TBitmap* Surface() { return canvas_->Surface(); }

  // The parent's background over the control's area (a graphic control is not opaque),
  // then Paint.
  void Repaint() override;

 protected:
  virtual void Paint() {}
  void BoundsChanged() override { AttachCanvas(); }
  void ParentChanged() override { AttachCanvas(); }

 private:
  void AttachCanvas();
  TBitmap own_;
  std::unique_ptr<TCanvas> canvas_;
};

class TWinControl : public TControl {
 public:
  explicit TWinControl(TComponent* AOwner);
  ~TWinControl() override;

  int ControlCount() const { return static_cast<int>(controls_.size()); }
  // Throws std::out_of_range for an index outside 0 .. ControlCount - 1.
  TControl* Controls(int index) const;
  // The topmost visible child whose bounds hold the point (client coordinates), or null.
  TControl* ControlAtPos(int x, int y) const;

  // The retained picture of the client area, sized with the control.
  TBitmap* Surface() { return &surface_; }
  TCanvas* Canvas() override { return surface_.Canvas(); }

  // Background in Color, then every visible child in order.
  void Repaint() override;

  // Given to the child under the point, in the child's coordinates; else to this control.
  void HandleMouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void HandleMouseMove(TShiftState shift, int x, int y) override;
  void HandleMouseUp(TMouseButton button, TShiftState shift, int x, int y) override;

 protected:
  void BoundsChanged() override;

 private:
  friend class TControl;
  TBitmap surface_;
  std::vector<TControl*> controls_;
};
