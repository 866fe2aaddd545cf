#include "platform/forms/Frame3D.h"

#include <cctype>

void Frame3D(TCanvas& canvas, TRect& r, TColor topColor, TColor bottomColor, int width) {
  TPen saved;
  saved.Assign(*canvas.Pen);
  canvas.Pen->Width = 1;
  canvas.Pen->Style = psSolid;
  canvas.Pen->Mode = pmCopy;
  for (int i = 0; i < width && !r.IsEmpty(); ++i) {
    const int l = r.Left, t = r.Top, rt = r.Right - 1, b = r.Bottom - 1;
    canvas.Pen->Color = topColor;
    canvas.MoveTo(l, b);
    canvas.LineTo(l, t);
    canvas.LineTo(rt, t);
    canvas.Pen->Color = bottomColor;
    canvas.LineTo(rt, b);
    canvas.LineTo(l - 1, b);
    r.Inflate(-1, -1);
  }
  canvas.Pen->Assign(saved);
}

bool IsAccel(char ch, const std::string& caption) {
  for (std::size_t i = 0; i + 1 < caption.size(); ++i) {
    if (caption[i] != '&') continue;
    if (caption[i + 1] == '&') {
      ++i;
      continue;
    }
    return std::toupper(static_cast<unsigned char>(caption[i + 1])) ==
           std::toupper(static_cast<unsigned char>(ch));
  }
  return false;
}
