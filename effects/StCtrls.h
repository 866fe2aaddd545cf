#pragma once
// TepStatusProgressPanel: a windowless progress bar with an optional text centred over the
// whole panel. The text is drawn in the font's colour on PanelColor outside the bar and in
// BarTextColor over it, so it changes colour where the bar's edge passes under it. The bar
// grows from the left (horizontal) or from the bottom (vertical) and is a plain colour, a
// colour with a raised 1-pixel frame and the text shifted one pixel up and left (3-D), or a
// tiled picture. A lowered or raised 1-pixel frame can be set in by FrameOffset.
//
// The text and the bar are composed off-screen and put on the screen in one copy; a change
// of Progress redraws only the area inside the frame, at once. Percentages are whole and
// exact: Percent = (Progress - MinValue) x 100 div (MaxValue - MinValue), 0 when the two
// limits are equal. A hidden panel draws nothing.

#include <cstdint>
#include <string>

#include "effects/GrUtils.h"
#include "platform/forms/GraphicControl.h"
#include "platform/graphics/Bitmap.h"

enum TBarKind : std::uint8_t { bkBar = 0, bk3DBar = 1, bkGlyphBar = 2 };
enum TFrameKind : std::uint8_t { fkLowered = 0, fkRaised = 1, fkNone = 2 };
enum TProgressKind : std::uint8_t { pkHorizontalBar = 0, pkVerticalBar = 1 };

class TClassRegistry;

class TepStatusProgressPanel : public TGraphicControl {
 public:
  explicit TepStatusProgressPanel(TComponent* AOwner);

  TBitmap* BarGlyph() { return &barGlyph_; }
  void SetBarGlyph(const TBitmap& Value);
  TBarKind BarKind() const { return barKind_; }
  void SetBarKind(TBarKind Value);
  TProgressKind Kind() const { return kind_; }
  void SetKind(TProgressKind Value);
  int MinValue() const { return minValue_; }
  void SetMinValue(int Value);
  int MaxValue() const { return maxValue_; }
  void SetMaxValue(int Value);
  int Progress() const { return progress_; }
  // Kept within MinValue..MaxValue; a change redraws the inside of the frame at once.
  void SetProgress(int Value);
  bool ShowProgressInfo() const { return showProgressInfo_; }
  void SetShowProgressInfo(bool Value);
  TColor BarTextColor() const { return barTextColor_; }
  void SetBarTextColor(TColor Value);
  TColor BarColor() const { return barColor_; }
  void SetBarColor(TColor Value);
  std::uint8_t FrameOffset() const { return frameOffset_; }
  void SetFrameOffset(std::uint8_t Value);
  TColor PanelColor() const { return panelColor_; }
  void SetPanelColor(TColor Value);
  // The text before the percentage (the panel's own, not the control's caption).
  const std::string& Text() const { return text_; }
  void SetText(const std::string& Value);
  TFrameKind FrameKind() const { return frameKind_; }
  void SetFrameKind(TFrameKind Value);
  TColor FrameInnerColor() const { return frameInnerColor_; }
  void SetFrameInnerColor(TColor Value);
  TColor FrameOuterColor() const { return frameOuterColor_; }
  void SetFrameOuterColor(TColor Value);

  // From the last calculation; the inner size from the last paint (0 before the first).
  int BarLength() const { return barLength_; }
  int BarHeight() const { return barHeight_; }
  int Percent() const { return percent_; }
  int InnerWidth() const { return innerWidth_; }
  int InnerHeight() const { return innerHeight_; }

 protected:
  void Paint() override;

 private:
  void PaintPanel();
  void CalcBar();
  void DrawProgress();

  TBitmap barGlyph_;
  TBarKind barKind_ = bkBar;
  int progress_ = 0;
  int minValue_ = 0;
  int maxValue_ = 100;
  bool showProgressInfo_ = true;
  TColor barTextColor_ = 0xFFFFFF;
  TColor barColor_ = 0x800000;
  TColor panelColor_ = 0xFFFFFF;
  std::uint8_t frameOffset_ = 0;
  TColor frameInnerColor_ = clBtnHighlight;
  TColor frameOuterColor_ = clBtnShadow;
  TFrameKind frameKind_ = fkNone;
  std::string text_;
  int barLength_ = 0;
  int barHeight_ = 0;
  int percent_ = 0;
  int innerWidth_ = 0;
  int innerHeight_ = 0;
  TProgressKind kind_ = pkHorizontalBar;
  TPaintGuard paintGuard_;
};

// TepStatusProgressPanel for the form reader: its own properties ("Text" is the panel's
// text) and "BarGlyph.Resource".
void RegisterStCtrls(TClassRegistry& Classes);
