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

// What both buttons' faces share: a gradient (from GradColor, or ActiveGradColor under the
// pointer) or, while transparent, a blend with Color (MiddleTransparent); and the two
// colours of the bevel frame.
template <class Base>
class TGradientFace : public Base {
 public:
  using Base::Base;

  TColor ActiveGradColor() const { return activeGradColor_; }
  void SetActiveGradColor(TColor c) { this->Set(activeGradColor_, c); }
  TColor GradColor() const { return gradColor_; }
  void SetGradColor(TColor c) { this->Set(gradColor_, c); }
  bool GradEffect() const { return gradEffect_; }
  void SetGradEffect(bool v) { this->Set(gradEffect_, v); }
  TGradKind GradKind() const { return gradKind_; }
  void SetGradKind(TGradKind v) { this->Set(gradKind_, v); }
  bool MiddleTransparent() const { return middleTransparent_; }
  void SetMiddleTransparent(bool v) { this->Set(middleTransparent_, v); }
  TColor InnerColor() const { return innerColor_; }
  void SetInnerColor(TColor c) { this->Set(innerColor_, c); }
  TColor OuterColor() const { return outerColor_; }
  void SetOuterColor(TColor c) { this->Set(outerColor_, c); }

  // The properties above for form resources, on the registered class ClassName.
  static void RegisterProperties(TClassRegistry& reg, const char* ClassName);

 protected:
  void ApplyEffect() override;
  // The face under frame, glyph and caption, on PaintBitmap.
  void PaintFace();

  TColor innerColor_ = clBtnHighlight;
  TColor outerColor_ = clBtnShadow;

 private:
  TColor FaceGradColor() const { return this->hover_ ? activeGradColor_ : gradColor_; }

  bool middleTransparent_ = false;
  bool gradEffect_ = false;
  TGradKind gradKind_ = gdRight;
  TColor gradColor_ = 0;
  TColor activeGradColor_ = 0;
};

extern template class TGradientFace<TEffectButton<TEffectGControl>>;
extern template class TGradientFace<TButtonCControl>;

class TepSpeedButton : public TGradientFace<TEffectButton<TEffectGControl>> {
 public:
  explicit TepSpeedButton(TComponent* AOwner);

  std::uint8_t FrameWidth() const { return frameWidth_; }
  void SetFrameWidth(std::uint8_t v) { Set(frameWidth_, v); }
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

  bool Held() const { return held_; }
  TButtonState ButtonState() const { return state_; }

  void WndProc(TMessage& m) override;

 protected:
  void Loaded() override;
  void PaintContent() override;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseMove(TShiftState shift, int x, int y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
  void Click() override;
  // A hold that loses the mouse capture ends without a click.
  void CancelMode() override;
  // The immediate repaint of a setter.
  void Changed() override { RepaintOpaque(); }
  bool GlyphDown() const override { return state_ == bsDown || state_ == bsExclusive; }
  // A held button keeps its look while the pointer is out.
  bool KeepsHover() const override { return held_; }

 private:
  void NotifyGroup();
  void SyncFlatHover();
  void CreatePattern(TColor c);
  bool Inside(int x, int y) const;

  std::uint8_t frameWidth_ = 0;
  TBitmap patternBitmap_;
  TColor patternColor_ = 0xFFFFFF;
  int groupIndex_ = 0;
  bool down_ = false;
  bool held_ = false;
  bool allowAllUp_ = false;
  bool flat_ = false;
  TButtonState state_ = bsUp;
};

// TSmType: 0..50.
using TSmType = std::uint8_t;

class TepFocusButton : public TGradientFace<TButtonCControl> {
 public:
  explicit TepFocusButton(TComponent* AOwner);

  TSmType FrameWidth() const { return frameWidth_; }
  // Values above 50 are ignored.
  void SetFrameWidth(TSmType v);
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
  // Steps of WndProc. A mouse button message that Space or a refused focus voids; Return
  // pressed while focused, which clicks; the focus coming or going; the pointer leaving.
  bool MouseButtonVoided(const TMessage& m);
  bool DialogKeyClicked(TMessage& m);
  void FocusChanged(TMessage& m);
  void PointerLeft(TMessage& m);
  // The focus went elsewhere: a press in progress ends without a click.
  void FocusLost();

  TSmType frameWidth_ = 1;
  bool focusing_ = false;
  bool hasFocus_ = false;
  int textW_ = 0, textH_ = 0, glyphW_ = 0, glyphH_ = 0;
  bool keyPressed_ = false;
  bool showFocus_ = true;
};

// Both buttons for form resources.
void RegisterEPButtons(TClassRegistry& reg);
