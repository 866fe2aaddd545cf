// TWinControl's input: the mouse routed to graphic children and the pointer over them, keys
// with the form's preview and dialog keys, the focus and the tab order.
#include <algorithm>

#include "platform/forms/ControlSupport.h"
#include "platform/forms/Forms.h"
#include "platform/forms/WinControl.h"
#include "platform/windows/WindowSystem.h"

using forms_detail::SystemRuns;

namespace {

bool IsAncestorWindow(HWND root, HWND w) {
  for (; w; w = WindowSystem().GetParent(w))
    if (w == root) return true;
  return false;
}

TShiftState KeyboardShift() {
  TShiftState s;
  if (!SystemRuns()) return s;
  TWindowSystem& sys = WindowSystem();
  if (sys.GetKeyState(VK_SHIFT) < 0) s.Include(ssShift);
  if (sys.GetKeyState(VK_CONTROL) < 0) s.Include(ssCtrl);
  if (sys.GetKeyState(VK_MENU) < 0) s.Include(ssAlt);
  return s;
}

}  // namespace

void TWinControl::DropCaptureChild() {
  if (!captureChild_) return;
  TControl* c = captureChild_;
  captureChild_ = nullptr;
  c->CancelMode();
}

void TWinControl::CancelMode() {
  DropCaptureChild();
  TControl::CancelMode();
}


void TWinControl::SetHoverChild(TControl* c) {
  if (c == hoverChild_) return;
  TAliveGuard alive(this);
  TControl* old = hoverChild_;
  hoverChild_ = nullptr;
  if (old) {
    TAliveGuard oldAlive(old);
    old->Perform(CM_MOUSELEAVE, 0, reinterpret_cast<LPARAM>(old));
    if (!alive) return;
  }
  if (c && ContainsControl(c) && c->Parent() == this) {
    hoverChild_ = c;
    c->Perform(CM_MOUSEENTER, 0, reinterpret_cast<LPARAM>(c));
  }
}

void TWinControl::MouseMessage(TMessage& m) {
  const int x = LParamX(m.LParam), y = LParamY(m.LParam);
  TAliveGuard alive(this);
  if (m.Msg == WM_MOUSEMOVE) {
    SetHoverChild(ControlAtPos(x, y, true));
    if (!alive) return;
  }
  TControl* target = captureChild_ ? captureChild_ : ControlAtPos(x, y);
  if (target && target->Parent() == this) {
    TMessage cm{m.Msg, m.WParam, MakeLParam(x - target->Left(), y - target->Top()), 0};
    target->WndProc(cm);
    m.Result = cm.Result;
    return;
  }
  TControl::MouseMessage(m);
}


void TWinControl::KeyMessage(TMessage& m) {
  TAliveGuard alive(this);
  auto* form = dynamic_cast<TCustomForm*>(GetParentForm(this));
  TWinControl* formControl = form;
  const bool preview = form && formControl != this && form->KeyPreview();
  if (m.Msg == WM_CHAR) {
    char ch = static_cast<char>(m.WParam & 0xFF);
    if (preview) {
      form->DoKeyPress(ch);
      if (!alive || ch == 0) return;
    }
    KeyPress(ch);
    if (!alive || ch == 0) return;
    if (formControl && !WantsKey(static_cast<unsigned char>(ch) | 0x10000u))
      formControl->Perform(CM_DIALOGCHAR, static_cast<unsigned char>(ch));
    return;
  }
  std::uint16_t key = static_cast<std::uint16_t>(m.WParam);
  TShiftState shift = KeyboardShift();
  if (m.Msg == WM_KEYUP) {
    if (preview) {
      form->DoKeyUp(key, shift);
      if (!alive || key == 0) return;
    }
    KeyUp(key, shift);
    return;
  }
  if (preview) {
    form->DoKeyDown(key, shift);
    if (!alive || key == 0) return;
  }
  KeyDown(key, shift);
  if (!alive || key == 0) return;
  switch (key) {
    case VK_TAB:
    case VK_RETURN:
    case VK_ESCAPE:
    case VK_LEFT:
    case VK_RIGHT:
    case VK_UP:
    case VK_DOWN:
      if (WantsKey(key)) return;
      if (formControl) {
        WPARAM shiftBits = ShiftStateToKeys(shift);
        formControl->Perform(CM_DIALOGKEY, key, static_cast<LPARAM>(shiftBits));
        return;
      }
      break;
    default:
      break;
  }
  if (!formControl && handle_) WindowSystem().DefWindowProc(handle_, m);
}

void TWinControl::KeyDown(std::uint16_t& key, TShiftState shift) { Fire(OnKeyDown, this, key, shift); }
void TWinControl::KeyUp(std::uint16_t& key, TShiftState shift) { Fire(OnKeyUp, this, key, shift); }
void TWinControl::KeyPress(char& key) { Fire(OnKeyPress, this, key); }
void TWinControl::DoEnter() { Fire(OnEnter, this); }
void TWinControl::DoExit() { Fire(OnExit, this); }

// ---- focus ----

void TWinControl::FocusMessage(TMessage& m) {
  TAliveGuard alive(this);
  if (m.Msg == WM_SETFOCUS) {
    if (TCustomForm* form = GetParentForm(this))
      form->Perform(CM_FOCUSCHANGED, 0, reinterpret_cast<LPARAM>(this));
    if (alive) DoEnter();
    return;
  }
  DoExit();
  if (!alive) return;
  // The focus left the form altogether: the form is no longer active.
  TCustomForm* form = GetParentForm(this);
  if (form && form->HandleAllocated() && SystemRuns()) {
    const HWND to = static_cast<HWND>(m.WParam);
    if (!to || !WindowSystem().IsWindow(to) || !IsAncestorWindow(form->Handle(), to))
      form->Perform(CM_DEACTIVATE);
  }
}

void TWinControl::SetTabStop(bool v) {
  tabStop_ = v;
  if (handle_ && SystemRuns()) WindowSystem().SetTabStop(handle_, v);
}

int TWinControl::TabOrder() const {
  if (handle_ && SystemRuns() && Parent()) return WindowSystem().GetTabOrder(handle_);
  if (tabOrder_ >= 0) return tabOrder_;
  if (!Parent()) return -1;
  const auto& list = Parent()->wins_;
  return static_cast<int>(std::find(list.begin(), list.end(), this) - list.begin());
}

void TWinControl::SetTabOrder(int v) {
  tabOrder_ = std::max(v, 0);
  if (handle_ && SystemRuns() && Parent()) WindowSystem().SetTabOrder(handle_, tabOrder_);
}

bool TWinControl::CanFocus() const {
  for (const TControl* c = this; c; c = c->Parent())
    if (!c->Visible() || !c->Enabled()) return false;
  return handle_ != 0 || ParentHasWindow();
}

bool TWinControl::Focused() const {
  return handle_ && SystemRuns() && WindowSystem().GetFocus() == handle_;
}

void TWinControl::SetFocus() {
  if (!CanFocus()) throw EComponentError("Cannot focus a disabled or invisible window");
  WindowSystem().SetFocus(Handle());
}

bool TWinControl::FocusOnPress() {
  TAliveGuard alive(this);
  if (CanFocus() && !Focused()) SetFocus();
  return static_cast<bool>(alive);
}

