#include "platform/forms/Panel.h"

#include "platform/forms/Frame3D.h"

namespace {
void BevelColors(TPanelBevel b, TColor& top, TColor& bottom) {
  top = b == bvLowered ? clBtnShadow : clBtnHighlight;
  bottom = b == bvLowered ? clBtnHighlight : clBtnShadow;
}
}  // namespace

TPanel::TPanel(TComponent* AOwner) : TCustomControl(AOwner) {
  SetControlStyle(ControlStyle() | csOpaque | csSetCaption);
  SetBounds(0, 0, 185, 41);
}

void TPanel::Changed() {
  Realign();
  Invalidate();
}

void TPanel::SetBevelInner(TPanelBevel v) {
  if (ChangeField(bevelInner_, v)) Changed();
}

void TPanel::SetBevelOuter(TPanelBevel v) {
  if (ChangeField(bevelOuter_, v)) Changed();
}

void TPanel::SetBevelWidth(int v) {
  if (v < 1) throw EConvertError("BevelWidth must be at least 1");
  if (ChangeField(bevelWidth_, v)) Changed();
}

void TPanel::SetBorderWidth(int v) {
  if (v < 0) throw EConvertError("BorderWidth must not be negative");
  if (ChangeField(borderWidth_, v)) Changed();
}

void TPanel::SetBorderStyle(TBorderStyle v) {
  if (ChangeField(borderStyle_, v)) Changed();
}

void TPanel::SetAlignment(TAlignment v) {
  if (ChangeField(alignment_, v)) Invalidate();
}

void TPanel::AdjustClientRect(TRect& r) const {
  int inset = borderWidth_;
  if (borderStyle_ == bsSingle) ++inset;
  if (bevelOuter_ != bvNone) inset += bevelWidth_;
  if (bevelInner_ != bvNone) inset += bevelWidth_;
  r.Inflate(-inset, -inset);
}

void TPanel::Paint() {
  TCanvas& c = *Canvas();
  TRect r = ClientRect();
  TColor top, bottom;
  if (borderStyle_ == bsSingle) Frame3D(c, r, clWindowFrame, clWindowFrame, 1);
  if (bevelOuter_ != bvNone) {
    BevelColors(bevelOuter_, top, bottom);
    Frame3D(c, r, top, bottom, bevelWidth_);
  }
  Frame3D(c, r, Color(), Color(), borderWidth_);
  if (bevelInner_ != bvNone) {
    BevelColors(bevelInner_, top, bottom);
    Frame3D(c, r, top, bottom, bevelWidth_);
  }
  FillSolid(c, r, Color());
  if (Caption().empty()) return;
  c.Font->Assign(*Font());
  c.Brush->Style = bsClear;
  const int h = c.TextHeight("W");
  TRect t = r;
  t.Top = (r.Top + r.Bottom - h) / 2;
  t.Bottom = t.Top + h;
  unsigned flags = DT_EXPANDTABS | DT_SINGLELINE |
                   (alignment_ == taCenter ? DT_CENTER : alignment_ == taRightJustify ? DT_RIGHT : DT_LEFT);
  c.DrawText(Caption(), t, flags);
  c.Brush->Style = bsSolid;
}
