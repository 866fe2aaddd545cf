#include "platform/forms/FieldControl.h"

TFieldControl::TFieldControl(TComponent* AOwner) : TCustomControl(AOwner) {
  SetControlStyle((ControlStyle() | csOpaque) & ~csSetCaption);
  SetColor(clWindow);
  SetTabStop(true);
}

void TFieldControl::Change() { Fire(OnChange, this); }

void TFieldControl::WndProc(TMessage& m) {
  if (m.Msg == WM_SETFOCUS || m.Msg == WM_KILLFOCUS) Invalidate();
  TCustomControl::WndProc(m);
}
