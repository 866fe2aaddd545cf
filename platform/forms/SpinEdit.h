#pragma once
// TSpinEdit: an edit box for a whole number with up and down buttons at its right end.
// Value is kept within MinValue .. MaxValue unless both are equal (no limits); the arrow
// keys and the buttons step by Increment; only digits and a minus sign can be typed.

#include "platform/forms/Edit.h"

class TSpinEdit : public TEdit {
 public:
  explicit TSpinEdit(TComponent* AOwner);

  int MinValue() const { return minValue_; }
  void SetMinValue(int v);
  int MaxValue() const { return maxValue_; }
  void SetMaxValue(int v);
  int Increment() const { return increment_; }
  void SetIncrement(int v) { increment_ = v; }
  // The number in the text; MinValue when the text is not a number.
  int Value() const;
  void SetValue(int v);

  static constexpr int ButtonWidth = 15;

 protected:
  void Paint() override;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void KeyDown(std::uint16_t& key, TShiftState shift) override;
  bool WantsKey(unsigned key) const override;
  bool IsValidChar(char ch) const override;

 private:
  int CheckValue(int v) const;
  int minValue_ = 0;
  int maxValue_ = 0;
  int increment_ = 1;
};
