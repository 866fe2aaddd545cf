/*
 * Keeps a whole number in an edit box whose text is the only storage. Value parses the text and
 * clamps it, and SetValue writes the clamped number back as text. The MinValue and MaxValue
 * setters clamp the current number again, except while the component is loading. The Up and Down
 * keys and two painted buttons in the rightmost ButtonWidth pixels step the value by increment_,
 * unless the box is read-only.
 */
#include "platform/forms/SpinEdit.h"

#include <charconv>

#include "platform/forms/Frame3D.h"

TSpinEdit::TSpinEdit(TComponent* AOwner) : TEdit(AOwner) {
  SetText("0");
}

int TSpinEdit::CheckValue(int v) const {
  // Equal limits mean no limits. Limits given in reverse still work. For example, min 10 and max 5
  // clamp to 5..10.
  if (maxValue_ != minValue_) v = std::clamp(v, std::min(minValue_, maxValue_), std::max(minValue_, maxValue_));
  return v;
}

int TSpinEdit::Value() const {
  int v = 0;
  const std::string& t = Text();
  auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
  // The whole text must parse as an int. Empty text, trailing characters such as "12a", or a value
  // out of int range all return minValue_ without clamping.
  if (ec != std::errc() || p != t.data() + t.size()) return minValue_;
  return CheckValue(v);
}

void TSpinEdit::SetValue(int v) { SetText(std::to_string(CheckValue(v))); }

void TSpinEdit::SetMinValue(int v) {
  minValue_ = v;
  // Skipped while loading, so a form can set MinValue and MaxValue in either order without
  // clamping against a half-set range.
  if (!(ComponentState() & csLoading)) SetValue(Value());
}

void TSpinEdit::SetMaxValue(int v) {
  maxValue_ = v;
  if (!(ComponentState() & csLoading)) SetValue(Value());
}

bool TSpinEdit::WantsKey(unsigned key) const {
  return key == VK_UP || key == VK_DOWN || TEdit::WantsKey(key);
}

bool TSpinEdit::IsValidChar(char ch) const { return (ch >= '0' && ch <= '9') || ch == '-' || ch == '+'; }

void TSpinEdit::KeyDown(std::uint16_t& key, TShiftState shift) {
  if (key == VK_UP || key == VK_DOWN) {
    const int step = key == VK_UP ? increment_ : -increment_;
    // Clearing the key marks it as used, and TEdit::KeyDown is never reached for these two keys.
    key = 0;
    if (!ReadOnly()) SetValue(Value() + step);
    return;
  }
  TEdit::KeyDown(key, shift);
}

void TSpinEdit::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  // The button area is the rightmost ButtonWidth pixels. The upper half steps up and the lower
  // half steps down.
  if (button == mbLeft && x >= Width() - ButtonWidth) {
    TAliveGuard alive(this);
    if (!FocusOnPress()) return;
    if (!ReadOnly()) SetValue(Value() + (y < Height() / 2 ? increment_ : -increment_));
    // The guard is checked after SetValue, before the control is touched again.
    if (!alive) return;
    // Goes straight to TCustomControl, skipping TEdit::MouseDown for presses on the buttons.
    TCustomControl::MouseDown(button, shift, x, y);
    return;
  }
  TEdit::MouseDown(button, shift, x, y);
}

void TSpinEdit::Paint() {
  TEdit::Paint();
  TCanvas& c = *Canvas();
  const int w = Width(), h = Height();
  for (int half = 0; half < 2; ++half) {
    // Both buttons sit 2 pixels inside the edges. For example, with h = 21, the upper button spans
    // y 2..10 and the lower spans y 10..19.
    TRect r = Rect(w - ButtonWidth - 2, half == 0 ? 2 : h / 2, w - 2, half == 0 ? h / 2 : h - 2);
    Frame3D(c, r, clBtnHighlight, clBtnShadow, 1);
    c.Brush->Style = bsSolid;
    c.Brush->Color = clBtnFace;
    c.FillRect(r);
    // A small arrow of three rows.
    const int cx = (r.Left + r.Right) / 2, cy = (r.Top + r.Bottom) / 2;
    c.Pen->Color = clBtnText;
    for (int i = 0; i < 3; ++i) {
      // Row i spans cx-i to cx+i+1. The upper button grows downward from its narrowest row, which
      // makes an up arrow, and the lower button mirrors it.
      const int y = half == 0 ? cy - 1 + i : cy + 1 - i;
      c.MoveTo(cx - i, y);
      c.LineTo(cx + i + 1, y);
    }
  }
}
