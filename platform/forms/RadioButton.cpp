#include "platform/forms/RadioButton.h"

#include "platform/forms/Frame3D.h"

TRadioButton::TRadioButton(TComponent* AOwner) : TCustomControl(AOwner) {
  SetControlStyle((ControlStyle() | csOpaque) & ~csDoubleClicks);
  SetBounds(0, 0, 113, 17);
  SetTabStop(true);
  SetParentColor(true);
}

void TRadioButton::SetChecked(bool v) {
  if (!ChangeField(checked_, v)) return;
  Invalidate();
  if (!v) return;
  if (Parent())
    for (int i = 0; i < Parent()->ControlCount(); ++i)
      if (auto* r = dynamic_cast<TRadioButton*>(Parent()->Controls(i)); r && r != this && r->checked_) {
        r->checked_ = false;
        r->Invalidate();
      }
  // Reading a form does not click: the checked state is only being restored.
  if (!(ComponentState() & csLoading)) TCustomControl::Click();
}

void TRadioButton::Loaded() {
  TCustomControl::Loaded();
  if (checked_ && Parent())
    for (int i = 0; i < Parent()->ControlCount(); ++i)
      if (auto* r = dynamic_cast<TRadioButton*>(Parent()->Controls(i)); r && r != this && r->checked_ &&
                                                                          !(r->ComponentState() & csLoading))
        r->checked_ = false;
}

void TRadioButton::SetAlignment(TAlignment v) {
  alignment_ = v;
  Invalidate();
}

void TRadioButton::Click() {
  // The user's click checks the button; SetChecked fires OnClick when that is a change.
  SetChecked(true);
}

void TRadioButton::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  if (button == mbLeft && !FocusOnPress()) return;
  TCustomControl::MouseDown(button, shift, x, y);
}

void TRadioButton::KeyUp(std::uint16_t& key, TShiftState shift) {
  TAliveGuard alive(this);
  TCustomControl::KeyUp(key, shift);
  if (alive && key == VK_SPACE) Click();
}

void TRadioButton::WndProc(TMessage& m) {
  if (m.Msg == WM_SETFOCUS || m.Msg == WM_KILLFOCUS) Invalidate();
  TCustomControl::WndProc(m);
}

void TRadioButton::Paint() {
  TCanvas& c = *Canvas();
  const TRect all = ClientRect();
  FillSolid(c, all, Color());
  c.Brush->Style = bsSolid;
  const int d = 13;
  const int cy = (Height() - d) / 2;
  const int cx = alignment_ == taRightJustify ? 0 : Width() - d;
  c.Pen->Color = clBtnShadow;
  c.Brush->Color = Enabled() ? clWindow : clBtnFace;
  c.Ellipse(cx, cy, cx + d, cy + d);
  if (checked_) {
    c.Pen->Color = clWindowText;
    c.Brush->Color = clWindowText;
    c.Ellipse(cx + 4, cy + 4, cx + d - 4, cy + d - 4);
  }
  c.Font->Assign(*Font());
  if (!Enabled()) c.Font->SetColor(clGrayText);
  c.Brush->Style = bsClear;
  TRect t = alignment_ == taRightJustify ? Rect(d + 4, 0, Width(), Height()) : Rect(0, 0, Width() - d - 4, Height());
  TRect measured = t;
  c.DrawText(Caption(), measured, DT_SINGLELINE | DT_VCENTER | DT_CALCRECT);
  c.DrawText(Caption(), t, DT_SINGLELINE | DT_VCENTER);
  c.Brush->Style = bsSolid;
  if (Focused()) {
    TRect f = Rect(t.Left - 1, (Height() - measured.Height()) / 2 - 1, t.Left + measured.Width() + 1,
                   (Height() + measured.Height()) / 2 + 1);
    c.DrawFocusRect(f);
  }
}
