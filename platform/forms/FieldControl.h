#pragma once
// The base of the boxes a value is typed or chosen in (TEdit, TComboBox): opaque and
// window-coloured, a tab stop, redrawn when the focus comes or goes (the caret or the
// highlight shows it), and OnChange when the value changes.

#include "platform/forms/CustomControl.h"

class TFieldControl : public TCustomControl {
 public:
  TNotifyEvent OnChange;

  void WndProc(TMessage& m) override;

 protected:
  explicit TFieldControl(TComponent* AOwner);
  virtual void Change();
};
