#pragma once
// Drawing helpers of the effect controls: the image under a control (so a control that paints
// off-screen can look transparent) and the two-colour 3-D frame of buttons and panels.
// Nothing here keeps state; the caller's canvas leaves each call with the origin, clip, pen,
// brush, font and copy mode it came with. Also what the controls' painting shares around
// the drawing: the plain setter that repaints later, the paint guard, the tools saver.

#include <exception>
#include <stdexcept>
#include <utility>

#include "platform/forms/Control.h"
#include "platform/forms/Forms.h"
#include "platform/graphics/Canvas.h"

// Paints into Canvas, at Canvas (0, 0), what lies under Control on its parent: the parent's
// own drawing, then the visible non-windowed siblings below Control that overlap it.
// Windowed siblings are never copied. Nothing happens without a parent.
void PaintParentImage(TControl& Control, TCanvas& Canvas);

// Width nested 1-pixel frames inside R: top and left in TopColor, bottom and right (and the
// top-right and bottom-left corners) in BottomColor. A Width past half the smaller side
// goes on drawing the rings that cross over, also where they leave R (the canvas's clip
// alone bounds them); an empty or inverted R draws its rings just the same. A Width of 0
// draws nothing.
void DrawBevelFrame(TCanvas& Canvas, TRect R, TColor TopColor, TColor BottomColor, int Width);

// The setter of a property that needs nothing but its new value and a repaint at the next
// paint.
template <class T>
void SetAndInvalidate(TControl& Control, T& Field, const T& Value) {
  Field = Value;
  Control.Invalidate();
}

// Runs one paint of a control and reports what it throws, once: a paint that fails for
// good would otherwise bring the error box back on every repaint. Reporting comes back
// after a paint has succeeded again.
class TPaintGuard {
 public:
  template <class F>
  void Run(TObject* Sender, F&& paint) {
    try {
      std::forward<F>(paint)();
      failed_ = false;
    } catch (const std::exception& e) {
      Report(Sender, e);
    } catch (...) {
      Report(Sender, std::runtime_error("Unknown exception while painting"));
    }
  }
  bool Failed() const { return failed_; }

 private:
  void Report(TObject* Sender, const std::exception& e) {
    if (failed_) return;
    failed_ = true;
    Application()->HandleException(Sender, e);
  }
  bool failed_ = false;
};

// Restores a canvas's pen, brush, font and copy mode at the end of a scope.
class TCanvasToolsSaver {
 public:
  explicit TCanvasToolsSaver(TCanvas& c);
  ~TCanvasToolsSaver();
  TCanvasToolsSaver(const TCanvasToolsSaver&) = delete;
  TCanvasToolsSaver& operator=(const TCanvasToolsSaver&) = delete;

 private:
  TCanvas& c_;
  TPen pen_;
  TBrush brush_;
  TFont font_;
  TCopyMode mode_;
};
