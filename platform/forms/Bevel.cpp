/*
 * Paints TBevel with one-pixel lines in two system colours. Style only decides which of shadow and
 * highlight counts as dark and which as light; shape decides where they are drawn. The setters
 * repaint only when the value actually changes.
 */
#include "platform/forms/Bevel.h"

#include "platform/forms/Frame3D.h"

// New bevels start as 50 by 50.
TBevel::TBevel(TComponent* AOwner) : TGraphicControl(AOwner) { SetBounds(0, 0, 50, 50); }

void TBevel::SetShape(TBevelShape v) {
  if (ChangeField(shape_, v)) Invalidate();
}

void TBevel::SetStyle(TBevelStyle v) {
  if (ChangeField(style_, v)) Invalidate();
}

void TBevel::Paint() {
  TCanvas& c = *Canvas();
  const TColor dark = style_ == bsLowered ? clBtnShadow : clBtnHighlight;
  const TColor light = style_ == bsLowered ? clBtnHighlight : clBtnShadow;
  const int w = Width(), h = Height();
  auto line = [&](TColor col, int x1, int y1, int x2, int y2) {
    c.Pen->Color = col;
    c.Pen->Width = 1;
    c.MoveTo(x1, y1);
    c.LineTo(x2, y2);
  };
  switch (shape_) {
    case bsBox: {
      TRect r = ClientRect();
      Frame3D(c, r, dark, light, 1);
      break;
    }
    case bsFrame: {
      // The frame is two rectangles offset by one pixel, the light one drawn first and the dark
      // one over it. With w = 50, outer spans 0..49 and inner spans 1..50.
      TRect outer = Rect(0, 0, w - 1, h - 1), inner = Rect(1, 1, w, h);
      Frame3D(c, inner, light, light, 1);
      Frame3D(c, outer, dark, dark, 1);
      break;
    }
    case bsTopLine: line(dark, 0, 0, w, 0); line(light, 0, 1, w, 1); break;
    // Uses the last two rows; with h = 50 these are rows 48 and 49.
    case bsBottomLine: line(dark, 0, h - 2, w, h - 2); line(light, 0, h - 1, w, h - 1); break;
    case bsLeftLine: line(dark, 0, 0, 0, h); line(light, 1, 0, 1, h); break;
    case bsRightLine: line(dark, w - 2, 0, w - 2, h); line(light, w - 1, 0, w - 1, h); break;
    // A spacer takes up room but draws nothing.
    case bsSpacer: break;
  }
}
