#include "platform/forms/Label.h"

TLabel::TLabel(TComponent* AOwner) : TGraphicControl(AOwner) {
  SetControlStyle(ControlStyle() | csOpaque | csReplicatable);
  SetBounds(0, 0, 65, 17);
  SetParentColor(true);
}

unsigned TLabel::TextFlags() const {
  unsigned f = DT_EXPANDTABS;
  if (wordWrap_) f |= DT_WORDBREAK;
  if (!showAccelChar_) f |= DT_NOPREFIX;
  if (alignment_ == taCenter) f |= DT_CENTER;
  if (alignment_ == taRightJustify) f |= DT_RIGHT;
  return f;
}

void TLabel::Paint() {
  TCanvas& c = *Canvas();
  TRect r = ClientRect();
  if (!transparent_) {
    c.Brush->Style = bsSolid;
    c.Brush->Color = Color();
    c.Brush->Bitmap = nullptr;
    c.FillRect(r);
  }
  c.Brush->Style = bsClear;
  c.Font->Assign(*Font());
  if (!Enabled()) c.Font->SetColor(clGrayText);
  if (layout_ != tlTop) {
    TRect m = r;
    c.DrawText(Caption(), m, TextFlags() | DT_CALCRECT);
    const int h = m.Height();
    r.Top = layout_ == tlBottom ? r.Bottom - h : (r.Top + r.Bottom - h) / 2;
  }
  c.DrawText(Caption(), r, TextFlags());
  c.Brush->Style = bsSolid;
}

void TLabel::AdjustBounds() {
  if (!autoSize_ || (ComponentState() & csLoading)) return;
  TCanvas measure(nullptr);
  measure.Font->Assign(*Font());
  TRect r = Rect(0, 0, wordWrap_ ? Width() : 1 << 20, 0);
  measure.DrawText(Caption().empty() ? std::string(" ") : Caption(), r, TextFlags() | DT_CALCRECT);
  int w = wordWrap_ ? Width() : r.Width();
  int left = alignment_ == taRightJustify && !wordWrap_ ? Left() + Width() - w : Left();
  SetBounds(left, Top(), w, r.Height());
}

void TLabel::WndProc(TMessage& m) {
  TGraphicControl::WndProc(m);
  if (m.Msg == CM_TEXTCHANGED || m.Msg == CM_FONTCHANGED) AdjustBounds();
}

void TLabel::Loaded() {
  TGraphicControl::Loaded();
  AdjustBounds();
}

void TLabel::SetAlignment(TAlignment v) {
  if (ChangeField(alignment_, v)) Invalidate();
}

void TLabel::SetLayout(TTextLayout v) {
  if (ChangeField(layout_, v)) Invalidate();
}

void TLabel::SetAutoSize(bool v) {
  if (ChangeField(autoSize_, v)) AdjustBounds();
}

void TLabel::SetTransparent(bool v) {
  if (!ChangeField(transparent_, v)) return;
  // A transparent label lets the parent paint its background under it first.
  SetControlStyle(v ? ControlStyle() & ~csOpaque : ControlStyle() | csOpaque);
  Invalidate();
}

void TLabel::SetWordWrap(bool v) {
  if (!ChangeField(wordWrap_, v)) return;
  AdjustBounds();
  Invalidate();
}

void TLabel::SetShowAccelChar(bool v) {
  if (!ChangeField(showAccelChar_, v)) return;
  AdjustBounds();
  Invalidate();
}
