/*
 * Draws and drives TButton. The pressed look comes from Down(), which is set either by the Space
 * flag or by a held left button while the pointer is inside. The mouse handlers keep
 * pointerInside_, and the key handlers keep spaceDown_. WndProc turns dialog keys and accelerators
 * into Click and repaints on focus change, button release and capture change. Enter clicks on
 * press, while Space clicks on release.
 */
#include "platform/forms/Button.h"

#include "platform/forms/Frame3D.h"

TButton::TButton(TComponent* AOwner) : TCustomControl(AOwner) {
  // Double clicks are turned off, so a quick second press counts as an ordinary press. The button
  // is opaque because Paint fills its whole client area.
  SetControlStyle((ControlStyle() & ~csDoubleClicks) | csOpaque | csSetCaption);
  SetBounds(0, 0, 75, 25);
  SetTabStop(true);
}

void TButton::SetDefault(bool v) {
  if (ChangeField(default_, v)) Invalidate();
}

bool TButton::Down() const { return spaceDown_ || ((ControlState() & csLButtonDown) && pointerInside_); }

void TButton::Click() { TCustomControl::Click(); }

void TButton::Paint() {
  TCanvas& c = *Canvas();
  TRect r = ClientRect();
  const bool down = Down();
  // A default or focused button gets an extra dark outer frame.
  if (default_ || Focused()) Frame3D(c, r, clWindowFrame, clWindowFrame, 1);
  if (down) {
    Frame3D(c, r, clBtnShadow, clBtnShadow, 1);
  } else {
    Frame3D(c, r, clBtnHighlight, cl3DDkShadow, 1);
    Frame3D(c, r, cl3DLight, clBtnShadow, 1);
  }
  FillSolid(c, r, Color());
  c.Font->Assign(*Font());
  if (!Enabled()) c.Font->SetColor(clGrayText);
  c.Brush->Style = bsClear;
  TRect t = r;
  // A pressed caption shifts one pixel right and one pixel down.
  if (down) t.Offset(1, 1);
  c.DrawText(Caption(), t, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  c.Brush->Style = bsSolid;
  if (Focused()) {
    TRect f = r;
    f.Inflate(-2, -2);
    c.Brush->Color = clBtnFace;
    c.DrawFocusRect(f);
  }
}

void TButton::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  if (button == mbLeft) {
    pointerInside_ = true;
    // When FocusOnPress reports false, the press stops here and the base handler never runs.
    if (!FocusOnPress()) return;
    Invalidate();
  }
  TCustomControl::MouseDown(button, shift, x, y);
}

void TButton::MouseMove(TShiftState shift, int x, int y) {
  const bool inside = ClientRect().Contains(x, y);
  // Only while the left button is held, and only when the pointer crosses the edge, so moving
  // about inside or outside causes no repaint.
  if ((ControlState() & csLButtonDown) && inside != pointerInside_) {
    pointerInside_ = inside;
    Invalidate();
  }
  TCustomControl::MouseMove(shift, x, y);
}

void TButton::KeyDown(std::uint16_t& key, TShiftState shift) {
  // The base handler may run user code that frees the button, so the guard is checked before any
  // field is touched.
  TAliveGuard alive(this);
  TCustomControl::KeyDown(key, shift);
  if (!alive) return;
  if (key == VK_SPACE && !spaceDown_) {
    spaceDown_ = true;
    Invalidate();
  } else if (key == VK_RETURN) {
    // Setting key to 0 consumes Enter so that no later handler acts on it again.
    key = 0;
    Click();
  }
}

void TButton::KeyUp(std::uint16_t& key, TShiftState shift) {
  TAliveGuard alive(this);
  TCustomControl::KeyUp(key, shift);
  if (!alive) return;
  // Clicks only if this button saw the Space press, so a release alone does nothing.
  if (key == VK_SPACE && spaceDown_) {
    spaceDown_ = false;
    Invalidate();
    Click();
  }
}

// Clears both flags so that Down() is false and the button is drawn raised.
void TButton::CancelMode() {
  spaceDown_ = false;
  pointerInside_ = false;
  TCustomControl::CancelMode();
  Invalidate();
}

void TButton::WndProc(TMessage& m) {
  switch (m.Msg) {
    case CM_DIALOGKEY:
      // A result of 1 tells the form that the key was taken.
      if (Enabled() && Showing() && ((m.WParam == VK_RETURN && default_) || (m.WParam == VK_ESCAPE && cancel_))) {
        m.Result = 1;
        Click();
        return;
      }
      break;
    case CM_DIALOGCHAR:
      if (Enabled() && Showing() && IsAccel(static_cast<char>(m.WParam), Caption())) {
        m.Result = 1;
        Click();
        return;
      }
      break;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case WM_LBUTTONUP:
    case WM_CAPTURECHANGED:  // a press that loses the capture ends: drawn raised again
      Invalidate();
      break;
    default:
      break;
  }
  TCustomControl::WndProc(m);
}
