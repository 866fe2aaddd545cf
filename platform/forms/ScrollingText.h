#pragma once
// A read-only box that shows a text flow and scrolls it by whole lines: the base of the rich
// edit, the memo and the paragraph list. The scroll bar shows only while the text is taller
// than the box; the box scrolls by lines (the scroll bar's arrows and the wheel) and by
// pages (the scroll bar's track).

#include <cstdint>
#include <string>
#include <vector>

#include "platform/forms/CustomControl.h"
#include "platform/forms/Panel.h"
#include "platform/forms/ScrollBar.h"
#include "platform/forms/TextFlow.h"

// Only a vertical bar is ever drawn (ssVertical, ssBoth): the boxes wrap their text.
enum TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };

// A read-only box showing a text flow, scrolled by lines. With the focus, the arrow keys,
// Page Up, Page Down, Home and End scroll it.
class TScrollingText : public TCustomControl {
 public:
  explicit TScrollingText(TComponent* AOwner);

  TScrollStyle ScrollBars() const { return scrollBars_; }
  void SetScrollBars(TScrollStyle s);
  bool WordWrap() const { return wordWrap_; }
  void SetWordWrap(bool w);
  int LeftMargin() const { return leftMargin_; }
  void SetLeftMargin(int m);
  // bsSingle: a sunken 2-pixel frame around the text and the scroll bar.
  TBorderStyle BorderStyle() const { return borderStyle_; }
  void SetBorderStyle(TBorderStyle b);

  // Index of the line shown at the top.
  int TopLine();
  void SetTopLine(int line);
  void ScrollBy(int lines) { SetTopLine(TopLine() + lines); }
  // Laid-out lines (wrapped lines count one each).
  int LineCount();
  bool ScrollBarShown();
  // The wheel: a notch (120) scrolls three lines; up is positive. Turns of less than a line
  // add up in the box, as a notch's parts.
  void MouseWheel(int wheelDelta);
  const TTextFlow& Flow();

 protected:
  virtual std::vector<TFlowParagraph> BuildFlow() = 0;
  virtual TTextStyle EmptyLineStyle();
  // Presses and releases on the text (not on the scroll bar), in client coordinates.
  virtual void TextMouseDown(TMouseButton, int, int) {}
  virtual void TextMouseUp(TMouseButton, int, int) {}
  // The text changed: lay it out again before the next use.
  void TextChanged();
  void Paint() override;
  void BoundsChanged(bool moved, bool resized) override;
  void KeyDown(std::uint16_t& key, TShiftState shift) override;
  void WndProc(TMessage& m) override;
  void CancelMode() override;
  bool WantsKey(unsigned key) const override;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseMove(TShiftState shift, int x, int y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
  // The line and piece under a point of the box; false when none.
  bool HitText(int x, int y, int& line, int& piece);

 private:
  void EnsureLayout();
  int MaxTopLine() const;
  TRect Inner() const;  // inside the frame
  TRect BarRect() const;
  bool OnBar(int x) const;
  void StopRepeat();
  int lastBarY_ = 0;
  int wheelRemainder_ = 0;  // the part of a line the wheel has turned and not yet scrolled

  TScrollStyle scrollBars_ = ssNone;
  bool wordWrap_ = true;
  int leftMargin_ = 1;
  TBorderStyle borderStyle_ = bsSingle;
  bool dirty_ = true;
  bool barShown_ = false;
  int laidOutWidth_ = -1;
  std::vector<TFlowParagraph> paragraphs_;
  TTextFlow flow_;
  TVScrollBar bar_;
  TFont layoutFont_;  // the Font of the last layout
};

// The class as form resources name it (no instances): ScrollBars, WordWrap, BorderStyle,
// LeftMargin.
class TClassRegistry;
void RegisterScrollingText(TClassRegistry& reg);
