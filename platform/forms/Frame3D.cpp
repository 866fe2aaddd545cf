#include "platform/forms/Frame3D.h"

#include "platform/text/AsciiCase.h"

#include <cctype>

void Frame3D(TCanvas& canvas, TRect& r, TColor topColor, TColor bottomColor, int width) {
  // Each edge is a one-pixel rectangle: the same pixels as the two polylines of a ring
  // (the top-right and bottom-left corners belong to the bottom colour).
  TBrush saved;
  saved.Assign(*canvas.Brush);
  canvas.Brush->Style = bsSolid;
  canvas.Brush->Bitmap = nullptr;
  for (int i = 0; i < width && !r.IsEmpty(); ++i) {
    const int l = r.Left, t = r.Top, rt = r.Right - 1, b = r.Bottom - 1;
    canvas.Brush->Color = topColor;
    canvas.FillRect(Rect(l, t, l + 1, b));
    canvas.FillRect(Rect(l, t, rt, t + 1));
    canvas.Brush->Color = bottomColor;
    canvas.FillRect(Rect(rt, t, rt + 1, b + 1));
    canvas.FillRect(Rect(l, b, rt + 1, b + 1));
    r.Inflate(-1, -1);
  }
  canvas.Brush->Assign(saved);
}

void SunkenEdge(TCanvas& canvas, TRect& r) {
  Frame3D(canvas, r, clBtnShadow, clBtnHighlight, 1);
  Frame3D(canvas, r, cl3DDkShadow, cl3DLight, 1);
}

void PenRing(TCanvas& canvas, const TRect& r, TColor topLeft, TColor bottomRight) {
  canvas.Pen->Color = topLeft;
  canvas.MoveTo(r.Left, r.Bottom - 1);
  canvas.LineTo(r.Left, r.Top);
  canvas.LineTo(r.Right - 1, r.Top);
  canvas.Pen->Color = bottomRight;
  canvas.LineTo(r.Right - 1, r.Bottom - 1);
  canvas.LineTo(r.Left - 1, r.Bottom - 1);
}

bool IsAccel(char ch, const std::string& caption) {
  for (std::size_t i = 0; i + 1 < caption.size(); ++i) {
    if (caption[i] != '&') continue;
    if (caption[i + 1] == '&') {
      ++i;
      continue;
    }
    return AsciiUpper(caption[i + 1]) == AsciiUpper(ch);
  }
  return false;
}
