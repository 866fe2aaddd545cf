#pragma once
// The flat tool button with a glyph (standing in for a component pack's speed button).
// Buttons of one parent that share a non-zero GroupIndex form a group in which at most one
// is Pressed; without AllowAllUp exactly one stays pressed once one is, and clicking it
// again leaves it down. A button of group 0 only clicks. A click is a left press and a
// release over the button; OnClick follows the change of state.

#include <string>

#include "platform/forms/GraphicControl.h"

// The class as form resources name it: Glyph.Resource (a picture resource of the form's
// module), GroupIndex, AllowAllUp, Pressed (also as Down), CtlXP.
class TClassRegistry;
void RegisterSpeedButton(TClassRegistry& reg);

class TLMDSpeedButton : public TGraphicControl {
 public:
  explicit TLMDSpeedButton(TComponent* AOwner);

  // Drawn centred, its bottom-left pixel's colour transparent.
  TBitmap& Glyph() { return glyph_; }
  void SetGlyph(const TBitmap& b);

  bool CtlXP = true;  // kept for the form resource; the look is always the flat one

  int GroupIndex() const { return groupIndex_; }
  void SetGroupIndex(int g);
  bool AllowAllUp() const { return allowAllUp_; }
  // Given to every button of the group.
  void SetAllowAllUp(bool v);
  bool Pressed() const { return pressed_; }
  // Pressing raises the others of the group. Ignored for group 0, and when raising the
  // group's pressed button without AllowAllUp.
  void SetPressed(bool v);

  // What a click does: the group state, then OnClick.
  void Click() override;

  void WndProc(TMessage& m) override;

 protected:
  void Paint() override;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseMove(TShiftState shift, int x, int y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
  void CancelMode() override;

 private:
  template <class F>
  void ForGroup(F f);
  TBitmap glyph_;
  int groupIndex_ = 0;
  bool allowAllUp_ = false;
  bool pressed_ = false;
  bool mouseDown_ = false;  // the left button went down on it and is held
  bool mouseIn_ = false;    // the pointer is over it
};
