// TControl: bounds, properties and their messages, mouse messages and capture, and the
// requests to paint.
#include "platform/forms/Control.h"

#include <algorithm>
#include <string>

#include "platform/forms/ControlSupport.h"
#include "platform/forms/Forms.h"
#include "platform/forms/WinControl.h"
#include "platform/windows/WindowSystem.h"

using forms_detail::IsMouseMessage;
using forms_detail::SystemRuns;

// Alt is not in a mouse WParam, so it is read from the keyboard, as pressed when GetKeyState is
// negative, and only while the window system runs.
TShiftState KeysToShiftState(WPARAM keys) {
  TShiftState s;
  if (keys & MK_SHIFT) s.Include(ssShift);
  if (keys & MK_CONTROL) s.Include(ssCtrl);
  if (keys & MK_LBUTTON) s.Include(ssLeft);
  if (keys & MK_RBUTTON) s.Include(ssRight);
  if (keys & MK_MBUTTON) s.Include(ssMiddle);
  if (SystemRuns() && WindowSystem().GetKeyState(VK_MENU) < 0) s.Include(ssAlt);
  return s;
}

// The reverse mapping carries neither Alt nor ssDouble, so a round trip through both functions
// drops them.
WPARAM ShiftStateToKeys(TShiftState s) {
  WPARAM k = 0;
  if (s.Contains(ssShift)) k |= MK_SHIFT;
  if (s.Contains(ssCtrl)) k |= MK_CONTROL;
  if (s.Contains(ssLeft)) k |= MK_LBUTTON;
  if (s.Contains(ssRight)) k |= MK_RBUTTON;
  if (s.Contains(ssMiddle)) k |= MK_MBUTTON;
  return k;
}


TControl::TControl(TComponent* AOwner) : TComponent(AOwner) {
  font_.OnChange = [this] { FontChanged(); };
}

TControl::~TControl() {
  Application()->ControlDestroyed(this);
  // The font handler is cleared so font changes during destruction do not call FontChanged.
  font_.OnChange = nullptr;
  if (parent_) parent_->RemoveControl(this);
}

void TControl::SetParent(TWinControl* parent) {
  if (parent == parent_) return;
  // Walks up from the new parent: making a control the child of its own child B fails when B's
  // chain reaches this control.
  for (const TWinControl* p = parent; p; p = p->Parent())
    if (p == this) throw EComponentError("A control cannot have itself as its parent");
  if (parent_) parent_->RemoveControl(this);
  if (parent) parent->InsertControl(this);
  ParentChanged();
}

void TControl::SetBounds(int left, int top, int width, int height) {
  width = std::max(width, 0);
  height = std::max(height, 0);
  if (left == left_ && top == top_ && width == width_ && height == height_) return;
  const bool moved = left != left_ || top != top_;
  const bool resized = width != width_ || height != height_;
  // A graphic control invalidates its old area here and its new one after the change, so both
  // spots repaint.
  if (!IsWindowed()) InvalidateControl(true);
  left_ = left;
  top_ = top;
  width_ = width;
  height_ = height;
  TAliveGuard alive(this);
  BoundsChanged(moved, resized);
  if (!alive) return;
  if (!IsWindowed()) {
    InvalidateControl(true);
    if (moved) Perform(WM_MOVE, 0, MakeLParam(left, top));
    if (!alive) return;
  }
  if (resized) {
    if (auto* w = dynamic_cast<TWinControl*>(this)) w->Realign();
    if (!alive) return;
    // A size set by the control's own OnResize takes effect without a second OnResize.
    if (!resizing_ && !(ComponentState() & csLoading)) {
      resizing_ = true;
      Resize();
      if (!alive) return;
      resizing_ = false;
    }
  }
  // An aligned control asks its parent to realign, unless the parent is realigning already, which
  // would recurse.
  if (parent_ && align_ != alNone && !parent_->aligning_) parent_->Realign();
}

void TControl::SetClientSize(int w, int h) {
  TRect c = ClientRect();
  // Adds the gap between the wanted and current client size: 100 wide with a 96-wide client,
  // asking 200 gives 204.
  SetBounds(left_, top_, width_ + (w - c.Width()), height_ + (h - c.Height()));
}

TPoint TControl::ClientToScreen(TPoint p) const {
  const TControl* c = this;
  // Offsets are added up the parent chain until a windowed ancestor with a window converts the
  // rest. With no such ancestor, the point stays relative to the top of the chain.
  for (; c; c = c->parent_) {
    if (c->IsWindowed()) {
      auto* w = static_cast<const TWinControl*>(c);
      if (w->HandleAllocated() && SystemRuns()) return WindowSystem().ClientToScreen(w->handle_, p);
    }
    p.X += c->left_;
    p.Y += c->top_;
  }
  return p;
}

TPoint TControl::ScreenToClient(TPoint p) const {
  TPoint o = ClientToScreen({0, 0});
  // The screen position of the client origin is subtracted.
  return {p.X - o.X, p.Y - o.Y};
}

void TControl::SetAlign(TAlign a) {
  if (ChangeField(align_, a) && parent_) parent_->Realign();
}

bool TControl::Showing() const {
  for (const TControl* c = this; c; c = c->parent_)
    if (!c->visible_) return false;
  return true;
}

void TControl::SetVisible(bool v) {
  if (!ChangeField(visible_, v)) return;
  // The area is invalidated before the change so that hiding also repaints it. An aligned control
  // makes its parent realign.
  InvalidateControl(true);
  TAliveGuard alive(this);
  Perform(CM_VISIBLECHANGED, v ? 1 : 0);
  if (alive && parent_ && align_ != alNone) parent_->Realign();
}

void TControl::SetEnabled(bool v) {
  if (!ChangeField(enabled_, v)) return;
  // Disabling drops the pressed state and the capture.
  if (!v) CancelMode();
  Perform(CM_ENABLEDCHANGED);
}

void TControl::SetColor(TColor c) {
  // An explicit colour stops following the parent, even when it equals the current one.
  parentColor_ = false;
  if (ChangeField(color_, c)) Perform(CM_COLORCHANGED);
}

void TControl::SetParentColor(bool v) {
  parentColor_ = v;
  if (v) AdoptParentColor();
}

void TControl::AdoptParentColor() {
  if (parent_ && ChangeField(color_, parent_->color_)) Perform(CM_COLORCHANGED);
}

void TControl::SetParentFont(bool v) {
  parentFont_ = v;
  if (v) AdoptParentFont();
}

void TControl::AdoptParentFont() {
  if (!parent_ || parent_->font_.SameAs(font_)) return;
  // adoptingFont_ stays set during the Assign, so FontChanged keeps ParentFont true. A change made
  // through Font() clears it.
  adoptingFont_ = true;
  font_.Assign(parent_->font_);
  adoptingFont_ = false;
}

void TControl::FontChanged() {
  if (!adoptingFont_) parentFont_ = false;
  Perform(CM_FONTCHANGED);
}

void TControl::SetCaption(const std::string& s) {
  if (!ChangeField(caption_, s)) return;
  if (IsWindowed()) {
    auto* w = static_cast<TWinControl*>(this);
    // A windowed control with a window also has that window's caption set. CM_TEXTCHANGED then
    // repaints.
    if (w->HandleAllocated() && SystemRuns()) WindowSystem().SetCaption(w->handle_, s);
  }
  Perform(CM_TEXTCHANGED);
}

void TControl::SetShowHint(bool v) {
  parentShowHint_ = false;
  if (ChangeField(showHint_, v)) Perform(CM_SHOWHINTCHANGED);
}

void TControl::SetParentShowHint(bool v) {
  parentShowHint_ = v;
  if (v) AdoptParentShowHint();
}

void TControl::AdoptParentShowHint() {
  // Told on as the control's own change, so its children that follow it take it too.
  if (parent_ && ChangeField(showHint_, parent_->showHint_)) Perform(CM_SHOWHINTCHANGED);
}

void TControl::SetCursor(TCursor c) {
  if (ChangeField(cursor_, c)) Perform(CM_CURSORCHANGED);
}

LRESULT TControl::Perform(std::uint32_t msg, WPARAM wp, LPARAM lp) {
  // Runs synchronously; Result starts at 0 unless a handler sets it.
  TMessage m{msg, wp, lp, 0};
  WndProc(m);
  return m.Result;
}

void TControl::WndProc(TMessage& m) {
  if (IsMouseMessage(m.Msg)) {
    MouseMessage(m);
    return;
  }
  switch (m.Msg) {
    case WM_PAINT:
      // Only a WM_PAINT that carries a canvas in WParam paints; one with 0 is ignored.
      if (m.WParam) PaintTo(*reinterpret_cast<TCanvas*>(m.WParam));
      break;
    case CM_ENABLEDCHANGED:
    case CM_TEXTCHANGED:
    case CM_COLORCHANGED:
    case CM_FONTCHANGED:
      Invalidate();
      break;
    case CM_PARENTCOLORCHANGED:
      if (parentColor_) AdoptParentColor();
      break;
    case CM_PARENTFONTCHANGED:
      if (parentFont_) AdoptParentFont();
      break;
    case CM_PARENTSHOWHINTCHANGED:
      if (parentShowHint_) AdoptParentShowHint();
      break;
    default:
      break;
  }
}

void TControl::MouseMessage(TMessage& m) {
  const int x = LParamX(m.LParam), y = LParamY(m.LParam);
  TShiftState shift = KeysToShiftState(m.WParam);
  TAliveGuard alive(this);
  std::uint32_t msg = m.Msg;
  const bool dbl = msg == WM_LBUTTONDBLCLK || msg == WM_RBUTTONDBLCLK || msg == WM_MBUTTONDBLCLK;
  // Each double-click message is numbered two above its press, so subtracting 2 gives the plain
  // press.
  if (dbl && !(style_ & csDoubleClicks)) msg -= 2;  // a plain press for controls without double clicks
  switch (msg) {
    case WM_MOUSEMOVE:
      MouseMove(shift, x, y);
      break;
    case WM_LBUTTONDOWN:
      if (style_ & csCaptureMouse) SetMouseCapture(true);
      if (!alive) return;
      // csClicked marks a press that may become a click. A double click does not set it, so its
      // release fires no Click.
      if (style_ & csClickEvents) state_ |= csClicked;
      state_ |= csLButtonDown;
      MouseDown(mbLeft, shift, x, y);
      break;
    case WM_LBUTTONDBLCLK:
      if (style_ & csCaptureMouse) SetMouseCapture(true);
      if (!alive) return;
      state_ |= csLButtonDown;
      if (style_ & csClickEvents) DblClick();
      if (!alive) return;
      MouseDown(mbLeft, shift.Include(ssDouble), x, y);
      break;
    case WM_LBUTTONUP: {
      // The state and the capture go before any handler runs: a handler that raises or
      // frees the control leaves nothing pressed.
      const bool clicked = (state_ & csClicked) != 0;
      state_ &= ~(csLButtonDown | csClicked);
      if (style_ & csCaptureMouse) SetMouseCapture(false);
      if (!alive) return;
      MouseUp(mbLeft, shift, x, y);
      if (!alive) return;
      // Click needs the release inside the client area: pressing, dragging out and releasing fires
      // none.
      if (clicked && ClientRect().Contains(x, y)) Click();
      break;
    }
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
      // Right and middle buttons take no capture and fire no click.
      MouseDown(msg == WM_RBUTTONDOWN ? mbRight : mbMiddle, shift, x, y);
      break;
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDBLCLK:
      MouseDown(msg == WM_RBUTTONDBLCLK ? mbRight : mbMiddle, shift.Include(ssDouble), x, y);
      break;
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
      MouseUp(msg == WM_RBUTTONUP ? mbRight : mbMiddle, shift, x, y);
      break;
    default:
      break;
  }
}

void TControl::HandleMouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  // Indexed by TMouseButton in the order mbLeft, mbRight, mbMiddle; ssDouble picks the
  // double-click message.
  static constexpr std::uint32_t down[] = {WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN};
  static constexpr std::uint32_t dbl[] = {WM_LBUTTONDBLCLK, WM_RBUTTONDBLCLK, WM_MBUTTONDBLCLK};
  if (!visible_ || !enabled_) return;
  Perform(shift.Contains(ssDouble) ? dbl[button] : down[button], ShiftStateToKeys(shift), MakeLParam(x, y));
}

void TControl::HandleMouseMove(TShiftState shift, int x, int y) {
  if (!visible_ || !enabled_) return;
  Perform(WM_MOUSEMOVE, ShiftStateToKeys(shift), MakeLParam(x, y));
}

void TControl::HandleMouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  static constexpr std::uint32_t up[] = {WM_LBUTTONUP, WM_RBUTTONUP, WM_MBUTTONUP};
  if (!visible_ || !enabled_) return;
  Perform(up[button], ShiftStateToKeys(shift), MakeLParam(x, y));
}

bool TControl::MouseCapture() const {
  if (IsWindowed()) {
    auto* w = static_cast<const TWinControl*>(this);
    return w->handle_ && SystemRuns() && WindowSystem().GetCapture() == w->handle_;
  }
  // A graphic control has the capture while its parent's captureChild_ is this control.
  return parent_ && parent_->captureChild_ == this;
}

void TControl::SetMouseCapture(bool on) {
  if (IsWindowed()) {
    auto* w = static_cast<TWinControl*>(this);
    if (!w->handle_ || !SystemRuns()) return;
    if (on)
      WindowSystem().SetCapture(w->handle_);
    else if (WindowSystem().GetCapture() == w->handle_)
      WindowSystem().ReleaseCapture();
    return;
  }
  if (!parent_) return;
  if (on) {
    // A graphic control has no window: the parent records it and captures its own window on its
    // behalf.
    parent_->captureChild_ = this;
    if (parent_->handle_ && SystemRuns()) WindowSystem().SetCapture(parent_->handle_);
  } else if (parent_->captureChild_ == this) {
    parent_->captureChild_ = nullptr;
    if (parent_->handle_ && SystemRuns() && WindowSystem().GetCapture() == parent_->handle_)
      WindowSystem().ReleaseCapture();
  }
}

void TControl::CancelMode() {
  // Pressed states go even when there is no capture to drop.
  state_ &= ~(csLButtonDown | csClicked);
  if (MouseCapture()) SetMouseCapture(false);
}

void TControl::Click() { Fire(OnClick, this); }
void TControl::DblClick() { Fire(OnDblClick, this); }
void TControl::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  Fire(OnMouseDown, this, button, shift, x, y);
}
void TControl::MouseMove(TShiftState shift, int x, int y) { Fire(OnMouseMove, this, shift, x, y); }
void TControl::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  Fire(OnMouseUp, this, button, shift, x, y);
}
void TControl::Resize() { Fire(OnResize, this); }

void TControl::Loaded() {
  TComponent::Loaded();
  if (parentColor_) AdoptParentColor();
  if (parentFont_) AdoptParentFont();
}

void TControl::InvalidateControl(bool erase) {
  if (IsWindowed()) {
    auto* w = static_cast<TWinControl*>(this);
    if (w->handle_ && SystemRuns()) WindowSystem().InvalidateRect(w->handle_, nullptr, erase);
    return;
  }
  if (!parent_) return;
  // A graphic control invalidates its bounds rectangle in the parent's window.
  if (parent_->handle_ && SystemRuns()) {
    TRect r = BoundsRect();
    WindowSystem().InvalidateRect(parent_->handle_, &r, erase);
  }
}

void TControl::Invalidate() {
  if (!visible_) return;
  // Hidden controls request nothing; csOpaque ones skip erasing the background.
  InvalidateControl(!(style_ & csOpaque));
}

void TControl::Update() {
  // A control paints within its parent's window, so the parent's pending paint is run.
  if (parent_) parent_->Update();
}

void TControl::Repaint() {
  Invalidate();
  Update();
}

void TControl::BringToFront() {
  if (!parent_) return;
  auto& list = parent_->graphics_;
  auto it = std::find(list.begin(), list.end(), this);
  // Controls not in the parent's graphics_ list are left alone. This control is moved to the end
  // of that list.
  if (it == list.end()) return;
  list.erase(it);
  list.push_back(this);
  Invalidate();
}

void TControl::SendToBack() {
  if (!parent_) return;
  auto& list = parent_->graphics_;
  auto it = std::find(list.begin(), list.end(), this);
  if (it == list.end()) return;
  list.erase(it);
  // Moves the control to the front of the parent's graphics_ list.
  list.insert(list.begin(), this);
  Invalidate();
}
