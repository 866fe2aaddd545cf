#pragma once
// TLabel: a caption without a window. Aligned left, centred or right, laid out at the
// top, middle or bottom, broken into lines at word ends (WordWrap), sized to its text
// (AutoSize: a right-aligned label keeps its right edge), and transparent (the parent
// shows through) or filled with its colour. "&" marks an accelerator unless
// ShowAccelChar is off.

#include "platform/forms/GraphicControl.h"

enum TTextLayout { tlTop, tlCenter, tlBottom };

class TLabel : public TGraphicControl {
 public:
  explicit TLabel(TComponent* AOwner);

  TAlignment Alignment() const { return alignment_; }
  void SetAlignment(TAlignment v);
  TTextLayout Layout() const { return layout_; }
  void SetLayout(TTextLayout v);
  bool AutoSize() const { return autoSize_; }
  void SetAutoSize(bool v);
  bool Transparent() const { return transparent_; }
  void SetTransparent(bool v);
  bool WordWrap() const { return wordWrap_; }
  void SetWordWrap(bool v);
  bool ShowAccelChar() const { return showAccelChar_; }
  void SetShowAccelChar(bool v);

  void WndProc(TMessage& m) override;

 protected:
  void Paint() override;
  void Loaded() override;

 private:
  unsigned TextFlags() const;
  void AdjustBounds();
  TAlignment alignment_ = taLeftJustify;
  TTextLayout layout_ = tlTop;
  bool autoSize_ = true;
  bool transparent_ = false;
  bool wordWrap_ = false;
  bool showAccelChar_ = true;
};
