#include "platform/forms/Edit.h"

#include "platform/forms/Frame3D.h"
#include "platform/text/CodePage.h"

TEdit::TEdit(TComponent* AOwner) : TFieldControl(AOwner) { SetBounds(0, 0, 121, 21); }

int TEdit::NextChar(int at) const {
  const std::string& t = Text();
  const int n = static_cast<int>(t.size());
  if (at >= n) return n;
  return at + static_cast<int>(Cp949CharLength(t, static_cast<std::size_t>(at)));
}

int TEdit::PrevChar(int at) const {
  return at <= 0 ? 0 : static_cast<int>(Cp949LastCharStart(Text(), static_cast<std::size_t>(at)));
}

void TEdit::SetSelStart(int v) {
  int n = static_cast<int>(Text().size());
  v = std::clamp(v, 0, n);
  // Snap to a character boundary.
  int i = 0;
  while (i < v) {
    int next = NextChar(i);
    if (next > v) break;
    i = next;
  }
  caret_ = i;
  Invalidate();
}

void TEdit::WndProc(TMessage& m) {
  if (m.Msg == CM_TEXTCHANGED) {
    caret_ = std::min(caret_, static_cast<int>(Text().size()));
    Invalidate();
    Change();
    return;
  }
  TFieldControl::WndProc(m);
}

bool TEdit::WantsKey(unsigned key) const {
  return key == VK_LEFT || key == VK_RIGHT || key >= 0x10000u;
}

void TEdit::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  if (button == mbLeft) {
    if (!FocusOnPress()) return;
    // The caret goes to the character boundary nearest the click.
    TCanvas measure(nullptr);
    measure.Font->Assign(*Font());
    int at = 0;
    while (at < static_cast<int>(Text().size())) {
      int next = NextChar(at);
      int mid = (measure.TextWidth(Text().substr(0, static_cast<std::size_t>(at))) +
                 measure.TextWidth(Text().substr(0, static_cast<std::size_t>(next)))) / 2;
      if (x - 3 < mid) break;
      at = next;
    }
    caret_ = at;
    Invalidate();
  }
  TFieldControl::MouseDown(button, shift, x, y);
}

void TEdit::KeyDown(std::uint16_t& key, TShiftState shift) {
  TAliveGuard alive(this);
  TFieldControl::KeyDown(key, shift);
  if (!alive) return;
  const int n = static_cast<int>(Text().size());
  switch (key) {
    case VK_LEFT: caret_ = PrevChar(caret_); break;
    case VK_RIGHT: caret_ = NextChar(caret_); break;
    case VK_HOME: caret_ = 0; break;
    case VK_END: caret_ = n; break;
    case VK_DELETE:
      if (!readOnly_ && caret_ < n) {
        std::string t = Text();
        t.erase(static_cast<std::size_t>(caret_), static_cast<std::size_t>(NextChar(caret_) - caret_));
        SetText(t);
      }
      return;
    default: return;
  }
  Invalidate();
}

void TEdit::KeyPress(char& key) {
  TAliveGuard alive(this);
  TFieldControl::KeyPress(key);
  if (!alive || key == 0 || readOnly_) return;
  std::string t = Text();
  if (key == '\b') {
    if (caret_ == 0) return;
    const int from = PrevChar(caret_);
    t.erase(static_cast<std::size_t>(from), static_cast<std::size_t>(caret_ - from));
    caret_ = from;
    SetText(t);
    return;
  }
  if (static_cast<unsigned char>(key) < 0x20 || !IsValidChar(key)) return;
  if (maxLength_ > 0 && static_cast<int>(t.size()) >= maxLength_) return;
  t.insert(static_cast<std::size_t>(caret_), 1, key);
  ++caret_;
  SetText(t);
}

void TEdit::Paint() {
  TCanvas& c = *Canvas();
  TRect r = ClientRect();
  SunkenEdge(c, r);
  FillSolid(c, r, Enabled() ? Color() : clBtnFace);
  c.Font->Assign(*Font());
  const int th = c.TextHeight("W");
  const int y = r.Top + (r.Height() - th) / 2;
  c.Brush->Style = bsClear;
  c.TextRect(r, r.Left + 1, y, Text());
  c.Brush->Style = bsSolid;
  if (Focused()) {
    const int cx = r.Left + 1 + c.TextWidth(Text().substr(0, static_cast<std::size_t>(caret_)));
    c.Pen->Color = Font()->Color();
    c.MoveTo(cx, y);
    c.LineTo(cx, y + th);
  }
}
