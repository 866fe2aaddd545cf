#pragma once
// The two push buttons of the effect controls.
//
// TepSpeedButton has no window and never takes the focus: a face that may show the parent's
// image, a blend with Color or a gradient; a bevel frame or a flat look framed only under
// the pointer; a glyph strip (up, hover, down, disabled); a caption with an accelerator; and
// a toggle mode in which buttons of one parent with the same non-zero GroupIndex keep at
// most one of them Down. ButtonState is the look: up, disabled, down (being pressed) or
// exclusive (Down).
//
// TepFocusButton is a windowed button that takes the focus before a mouse press and clicks
// by mouse, by Space (on release), by Enter while focused, by its accelerator and by a
// button-click command. A press of either kind ends without a click when the button loses
// the focus or the mouse capture, and a press dropped because the focus would not come
// leaves its release without a click; any other left release over the button clicks, also
// after a press on its top or left pixel line, which takes no press of its own.

#include <cstdint>

#include "effects/VCLBase.h"

enum TButtonState : std::uint8_t { bsUp = 0, bsDisabled = 1, bsDown = 2, bsExclusive = 3 };

class TepSpeedButton : public TEffectGControl {
 public:
  explicit TepSpeedButton(TComponent* AOwner);
  ~TepSpeedButton() override;

  TColor ActiveGradColor() const { return activeGradColor_; }
  void SetActiveGradColor(TColor c);
  TColor GradColor() const { return gradColor_; }
  void SetGradColor(TColor c);
  bool GradEffect() const { return gradEffect_; }
  void SetGradEffect(bool v);
  TGradKind GradKind() const { return gradKind_; }
  void SetGradKind(TGradKind v);
  bool MiddleTransparent() const { return middleTransparent_; }
  void SetMiddleTransparent(bool v);
  TepWavePlayer* ClickSound() const { return clickSound_; }
  void SetClickSound(TepWavePlayer* p);
  TepWavePlayer* ActiveSound() const { return activeSound_; }
  void SetActiveSound(TepWavePlayer* p);
  TColor ActiveTextColor() const { return activeTextColor_; }
  void SetActiveTextColor(TColor c) { activeTextColor_ = c; }
  TLayout Layout() const { return layout_; }
  void SetLayout(TLayout v);
  TNumGlyphs NumGlyphs() const { return numGlyphs_; }
  // Values outside 1..4 are ignored.
  void SetNumGlyphs(TNumGlyphs n);
  TBitmap* Glyph() { return &glyph_; }
  void SetGlyph(const TBitmap& b);
  std::uint8_t FrameWidth() const { return frameWidth_; }
  void SetFrameWidth(std::uint8_t v);
  TColor InnerColor() const { return innerColor_; }
  void SetInnerColor(TColor c);
  TColor OuterColor() const { return outerColor_; }
  void SetOuterColor(TColor c);
  TColor PatternColor() const { return patternColor_; }
  void SetPatternColor(TColor c) { patternColor_ = c; }
  bool AllowAllUp() const { return allowAllUp_; }
  void SetAllowAllUp(bool v);
  int GroupIndex() const { return groupIndex_; }
  // 0 takes the button out of its group and clears Down.
  void SetGroupIndex(int v);
  bool Down() const { return down_; }
  void SetDown(bool v);
  bool Flat() const { return flat_; }
  void SetFlat(bool v);
  int Margin() const { return margin_; }
  void SetMargin(int v);
  int Spacing() const { return spacing_; }
  void SetSpacing(int v);

  bool Hover() const { return hover_; }
  bool Held() const { return held_; }
  TButtonState ButtonState() const { return state_; }
  int TextX() const { return textX_; }
  int TextY() const { return textY_; }
  int GlyphX() const { return glyphX_; }
  int GlyphY() const { return glyphY_; }

  void WndProc(TMessage& m) override;

 protected:
  void Loaded() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void PaintContent() override;
  void ApplyEffect() override;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseMove(TShiftState shift, int x, int y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
  void Click() override;
  // A hold that loses the mouse capture ends without a click.
  void CancelMode() override;

 private:
  void Changed();  // the immediate repaint of a setter
  void SetPlayer(TepWavePlayer*& field, TepWavePlayer* p);
  void NotifyGroup();
  void SyncFlatHover();
  void CreatePattern(TColor c);
  void CalcLayout();
  void DrawGlyph();
  bool Inside(int x, int y) const;
  TColor FaceGradColor() const { return hover_ ? activeGradColor_ : gradColor_; }

  TColor activeTextColor_ = 0;
  std::uint8_t frameWidth_ = 0;
  TBitmap patternBitmap_;
  TColor patternColor_ = 0xFFFFFF;
  TColor innerColor_ = clBtnHighlight;
  TColor outerColor_ = clBtnShadow;
  int groupIndex_ = 0;
  bool down_ = false;
  bool held_ = false;
  bool allowAllUp_ = false;
  int spacing_ = 4;
  int margin_ = -1;
  bool flat_ = false;
  bool hover_ = false;
  TBitmap glyph_;
  TLayout layout_ = blGlyphLeft;
  TNumGlyphs numGlyphs_ = 1;
  int textX_ = 0, textY_ = 0, glyphX_ = 0, glyphY_ = 0;
  TepWavePlayer* clickSound_ = nullptr;
  TepWavePlayer* activeSound_ = nullptr;
  bool middleTransparent_ = false;
  bool gradEffect_ = false;
  TGradKind gradKind_ = gdRight;
  TColor gradColor_ = 0;
  TColor activeGradColor_ = 0;
  TButtonState state_ = bsUp;
};

// TSmType: 0..50.
using TSmType = std::uint8_t;

class TepFocusButton : public TButtonCControl {
 public:
  explicit TepFocusButton(TComponent* AOwner);

  TSmType FrameWidth() const { return frameWidth_; }
  // Values above 50 are ignored.
  void SetFrameWidth(TSmType v);
  bool MiddleTransparent() const { return middleTransparent_; }
  void SetMiddleTransparent(bool v);
  TColor OuterColor() const { return outerColor_; }
  void SetOuterColor(TColor c);
  TColor InnerColor() const { return innerColor_; }
  void SetInnerColor(TColor c);
  bool GradEffect() const { return gradEffect_; }
  void SetGradEffect(bool v);
  TGradKind GradKind() const { return gradKind_; }
  void SetGradKind(TGradKind v);
  TColor GradColor() const { return gradColor_; }
  void SetGradColor(TColor c);
  TColor ActiveGradColor() const { return activeGradColor_; }
  void SetActiveGradColor(TColor c);
  bool ShowFocus() const { return showFocus_; }
  void SetShowFocus(bool v) { showFocus_ = v; }

  bool HasFocus() const { return hasFocus_; }
  bool KeyPressed() const { return keyPressed_; }
  bool Focusing() const { return focusing_; }
  int TextW() const { return textW_; }
  int TextH() const { return textH_; }
  int GlyphW() const { return glyphW_; }
  int GlyphH() const { return glyphH_; }

  void WndProc(TMessage& m) override;

 protected:
  void PaintContent() override;
  void ApplyEffect() override;
  void KeyDown(std::uint16_t& key, TShiftState shift) override;
  void KeyUp(std::uint16_t& key, TShiftState shift) override;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
  void CancelMode() override;

 private:
  void FireClick();
  void CalcLayout();
  void DrawCaption();
  void UpdateHover();
  // The focus went elsewhere: a press in progress ends without a click.
  void FocusLost();
  TColor FaceGradColor() const { return hover_ ? activeGradColor_ : gradColor_; }

  TSmType frameWidth_ = 1;
  bool middleTransparent_ = false;
  TColor outerColor_ = clBtnShadow;
  TColor innerColor_ = clBtnHighlight;
  bool focusing_ = false;
  bool hasFocus_ = false;
  int textW_ = 0, textH_ = 0, glyphW_ = 0, glyphH_ = 0;
  bool keyPressed_ = false;
  bool gradEffect_ = false;
  TGradKind gradKind_ = gdRight;
  TColor gradColor_ = 0;
  TColor activeGradColor_ = 0;
  bool showFocus_ = true;
};

// Both buttons for form resources.
void RegisterEPButtons(TClassRegistry& reg);
