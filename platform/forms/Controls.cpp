#include "platform/forms/Controls.h"

#include <algorithm>
#include <stdexcept>
#include <string>

// ---- TControl ----

TControl::TControl(TComponent* AOwner) : TComponent(AOwner) {}

TControl::~TControl() { SetParent(nullptr); }

void TControl::SetParent(TWinControl* parent) {
  if (parent == parent_) return;
  if (parent_) {
    auto& list = parent_->controls_;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
  }
  parent_ = parent;
  if (parent_) parent_->controls_.push_back(this);
  ParentChanged();
}

void TControl::SetBounds(int left, int top, int width, int height) {
  width = std::max(width, 0);
  height = std::max(height, 0);
  if (left == left_ && top == top_ && width == width_ && height == height_) return;
  left_ = left;
  top_ = top;
  width_ = width;
  height_ = height;
  BoundsChanged();
  Invalidate();
}

void TControl::SetVisible(bool v) {
  if (v == visible_) return;
  visible_ = v;
  Invalidate();
}

void TControl::SetColor(TColor c) {
  if (c == color_) return;
  color_ = c;
  Invalidate();
}

void TControl::Update() {
  if (paintPending_) Repaint();
}

void TControl::Repaint() { paintPending_ = false; }

void TControl::HandleMouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  if (visible_) MouseDown(button, shift, x, y);
}
void TControl::HandleMouseMove(TShiftState shift, int x, int y) {
  if (visible_) MouseMove(shift, x, y);
}
void TControl::HandleMouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  if (visible_) MouseUp(button, shift, x, y);
}

void TControl::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  if (OnMouseDown) OnMouseDown(this, button, shift, x, y);
}
void TControl::MouseMove(TShiftState shift, int x, int y) {
  if (OnMouseMove) OnMouseMove(this, shift, x, y);
}
void TControl::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  if (OnMouseUp) OnMouseUp(this, button, shift, x, y);
}

// ---- TGraphicControl ----

TGraphicControl::TGraphicControl(TComponent* AOwner)
    : TControl(AOwner), canvas_(std::make_unique<TCanvas>(&own_)) {}

TGraphicControl::~TGraphicControl() {
  // Leave the parent while this class's members still exist: SetParent calls back.
  SetParent(nullptr);
}

void TGraphicControl::AttachCanvas() {
  if (Parent()) {
    own_.SetSize(0, 0);
    canvas_->SetSurface(Parent()->Surface());
    canvas_->SetDeviceArea(BoundsRect());
  } else {
    own_.SetSize(Width(), Height());
    canvas_->SetSurface(&own_);
    canvas_->ClearDeviceArea();
  }
}

void TGraphicControl::Repaint() {
  TControl::Repaint();
  if (!Visible()) return;
  TBrush saved;
  saved.Assign(*canvas_->Brush);
  canvas_->Brush->Style = bsSolid;
  canvas_->Brush->Color = Parent() ? Parent()->Color() : Color();
  canvas_->FillRect(ClientRect());
  canvas_->Brush->Assign(saved);
  Paint();
}

// ---- TWinControl ----

TWinControl::TWinControl(TComponent* AOwner) : TControl(AOwner) {}

TWinControl::~TWinControl() {
  while (!controls_.empty()) controls_.back()->SetParent(nullptr);
}

TControl* TWinControl::Controls(int index) const {
  if (index < 0 || index >= ControlCount())
    throw std::out_of_range("TWinControl::Controls: index " + std::to_string(index) +
                            " out of range");
  return controls_[static_cast<std::size_t>(index)];
}

TControl* TWinControl::ControlAtPos(int x, int y) const {
  for (auto it = controls_.rbegin(); it != controls_.rend(); ++it)
    if ((*it)->Visible() && (*it)->BoundsRect().Contains(x, y)) return *it;
  return nullptr;
}

void TWinControl::BoundsChanged() { surface_.SetSize(Width(), Height()); }

void TWinControl::Repaint() {
  TControl::Repaint();
  if (!Visible()) return;
  TCanvas* c = Canvas();
  c->Brush->Style = bsSolid;
  c->Brush->Color = Color();
  c->FillRect(ClientRect());
  for (auto* child : controls_)
    if (child->Visible()) child->Repaint();
}

void TWinControl::HandleMouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  if (!Visible()) return;
  if (TControl* c = ControlAtPos(x, y))
    c->HandleMouseDown(button, shift, x - c->Left(), y - c->Top());
  else
    MouseDown(button, shift, x, y);
}

void TWinControl::HandleMouseMove(TShiftState shift, int x, int y) {
  if (!Visible()) return;
  if (TControl* c = ControlAtPos(x, y))
    c->HandleMouseMove(shift, x - c->Left(), y - c->Top());
  else
    MouseMove(shift, x, y);
}

void TWinControl::HandleMouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  if (!Visible()) return;
  if (TControl* c = ControlAtPos(x, y))
    c->HandleMouseUp(button, shift, x - c->Left(), y - c->Top());
  else
    MouseUp(button, shift, x, y);
}
