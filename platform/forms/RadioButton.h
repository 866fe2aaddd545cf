#pragma once
// TRadioButton: one of a group, the radio buttons of one parent, of which at most one is
// checked. Checking one, by the user (click, Space) or by code, unchecks the others and
// fires its OnClick; unchecking fires nothing, and clicking the checked one fires nothing.

#include "platform/forms/CustomControl.h"

class TRadioButton : public TCustomControl {
 public:
  explicit TRadioButton(TComponent* AOwner);

  bool Checked() const { return checked_; }
  void SetChecked(bool v);
  // taRightJustify: the caption right of the circle (the default); taLeftJustify: left.
  TAlignment Alignment() const { return alignment_; }
  void SetAlignment(TAlignment v);

  void WndProc(TMessage& m) override;

 protected:
  void Click() override;
  void Paint() override;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void KeyUp(std::uint16_t& key, TShiftState shift) override;
  void Loaded() override;

 private:
  bool checked_ = false;
  TAlignment alignment_ = taRightJustify;
};
