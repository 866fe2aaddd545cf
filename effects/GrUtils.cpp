#include "effects/GrUtils.h"

#include <array>

TCanvasToolsSaver::TCanvasToolsSaver(TCanvas& c) : c_(c), mode_(c.CopyMode) {
  pen_.Assign(*c.Pen);
  brush_.Assign(*c.Brush);
  font_.Assign(*c.Font);
}

TCanvasToolsSaver::~TCanvasToolsSaver() {
  c_.Pen->Assign(pen_);
  c_.Brush->Assign(brush_);
  if (!c_.Font->SameAs(font_)) c_.Font->Assign(font_);
  c_.CopyMode = mode_;
}

void PaintParentImage(TControl& Control, TCanvas& Canvas) {
  TWinControl* parent = Control.Parent();
  if (!parent) return;
  const TRect self = Control.BoundsRect();
  TCanvasToolsSaver tools(Canvas);
  {
    TCanvasStateSaver dc(Canvas);
    Canvas.SetViewportOrg(-self.Left, -self.Top);
    Canvas.IntersectClipRect(Rect(0, 0, parent->ClientWidth(), parent->ClientHeight()));
    parent->PaintWindow(Canvas);
  }
  // A handler may free a sibling while it paints: the list is taken first and each entry
  // is checked against its liveness token before use.
  const int count = parent->ControlCount();
  std::vector<TControl*> below;
  std::vector<std::weak_ptr<const int>> alive;
  for (int i = 0; i < count; ++i) {
    TControl* c = parent->Controls(i);
    if (!c || c->IsWindowed()) continue;
    if (c == &Control) break;
    below.push_back(c);
    alive.push_back(c->AliveToken());
  }
  for (std::size_t i = 0; i < below.size(); ++i) {
    if (alive[i].expired()) continue;
    TControl* c = below[i];
    if (c->Parent() != parent || !c->Visible()) continue;
    if (IntersectRect(c->BoundsRect(), self).IsEmpty()) continue;
    TCanvasStateSaver dc(Canvas);
    Canvas.SetViewportOrg(c->Left() - self.Left, c->Top() - self.Top);
    Canvas.IntersectClipRect(Rect(0, 0, c->Width(), c->Height()));
    c->Perform(WM_PAINT, reinterpret_cast<WPARAM>(&Canvas));
  }
}

void DrawBevelFrame(TCanvas& Canvas, TRect R, TColor TopColor, TColor BottomColor, int Width) {
  const TColor savedColor = Canvas.Pen->Color;
  const int savedWidth = Canvas.Pen->Width;
  struct Restore {
    TCanvas& c;
    TColor color;
    int width;
    ~Restore() {
      c.Pen->Color = color;
      c.Pen->Width = width;
    }
  } restore{Canvas, savedColor, savedWidth};
  Canvas.Pen->Width = 1;
  --R.Right;
  --R.Bottom;
  // Past the middle the rings cross over and go on outwards. Once a ring's columns and rows
  // all lie beyond the canvas's clip, so do those of every later ring: what is left of a
  // large Width would change no pixel.
  const TRect clip = Canvas.ClipRect();
  for (int k = 0; k < Width; ++k) {
    const int l = R.Left, t = R.Top, r = R.Right, b = R.Bottom;
    if (clip.IsEmpty() || (l >= clip.Right && r < clip.Left && t >= clip.Bottom && b < clip.Top)) break;
    const std::array<TPoint, 3> top{{{l, b}, {l, t}, {r, t}}};
    const std::array<TPoint, 3> bottom{{{r, t}, {r, b}, {l - 1, b}}};
    Canvas.Pen->Color = TopColor;
    Canvas.Polyline(top);
    Canvas.Pen->Color = BottomColor;
    Canvas.Polyline(bottom);
    R.Inflate(-1, -1);
  }
}
