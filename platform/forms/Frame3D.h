#pragma once
// The 3-D frame the standard components draw: width nested 1-pixel rings inside r, the
// left and top edges in topColor, the right and bottom ones in bottomColor; r shrinks by
// width on every side. Also the text-accelerator test of captions.

#include <string>

#include "platform/graphics/Canvas.h"

void Frame3D(TCanvas& canvas, TRect& r, TColor topColor, TColor bottomColor, int width);
// The sunken double edge of an edit box: r shrinks by 2 on every side.
void SunkenEdge(TCanvas& canvas, TRect& r);
// One ring along r's edges drawn with the pen as it is (width, style, mode): the left and
// top edges in topLeft, the right and bottom ones in bottomRight. Leaves the pen in
// bottomRight.
void PenRing(TCanvas& canvas, const TRect& r, TColor topLeft, TColor bottomRight);
// True when caption marks ch as its accelerator ("&S" for 's' or 'S'; "&&" is no mark).
bool IsAccel(char ch, const std::string& caption);
