#pragma once
// TEdit: a one-line text box. Typing inserts code page 949 bytes at the caret (a Korean
// character arrives as its two bytes); Backspace and Delete remove whole characters; Left,
// Right, Home and End move the caret. OnChange after every change of the text, by the user
// or by code.

#include "platform/forms/FieldControl.h"

class TEdit : public TFieldControl {
 public:
  explicit TEdit(TComponent* AOwner);

  // 0: no limit; bytes beyond it are not typed in (text set by code is kept whole).
  int MaxLength() const { return maxLength_; }
  void SetMaxLength(int v) { maxLength_ = std::max(v, 0); }
  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool v) { readOnly_ = v; }
  // The caret, a byte offset at a character boundary.
  int SelStart() const { return caret_; }
  void SetSelStart(int v);

  void WndProc(TMessage& m) override;

 protected:
  void Paint() override;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void KeyDown(std::uint16_t& key, TShiftState shift) override;
  void KeyPress(char& key) override;
  bool WantsKey(unsigned key) const override;
  // Whether a typed byte may go in (TSpinEdit takes digits only).
  virtual bool IsValidChar(char ch) const { (void)ch; return true; }

 private:
  // Offset of the character before / after a byte offset.
  int PrevChar(int at) const;
  int NextChar(int at) const;
  int maxLength_ = 0;
  bool readOnly_ = false;
  int caret_ = 0;
};
