#pragma once
// TButton: a push button drawn by us. A left click, Space, or Enter while it has the focus
// clicks it; a Default button also takes Enter and a Cancel button Escape from anywhere on
// its form; "&x" in the caption makes x its accelerator.

#include "platform/forms/CustomControl.h"

class TButton : public TCustomControl {
 public:
  explicit TButton(TComponent* AOwner);

  bool Default() const { return default_; }
  void SetDefault(bool v);
  bool Cancel() const { return cancel_; }
  void SetCancel(bool v) { cancel_ = v; }
  // Clicks the button as the user would (OnClick).
  void Click() override;
  // Drawn pressed: the mouse holds it down over it, or Space is down.
  bool Down() const;

  void WndProc(TMessage& m) override;

 protected:
  void Paint() override;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseMove(TShiftState shift, int x, int y) override;
  void KeyDown(std::uint16_t& key, TShiftState shift) override;
  void KeyUp(std::uint16_t& key, TShiftState shift) override;
  bool WantsKey(unsigned key) const override { return key == VK_RETURN; }
  void CancelMode() override;

 private:
  bool default_ = false;
  bool cancel_ = false;
  bool spaceDown_ = false;
  bool pointerInside_ = false;
};
