#pragma once
// The bases of the effect controls. Both paint everything into an off-screen picture one
// pixel wider and higher than the control, filled with Color or (Transparent) with what
// lies under the control on its parent; the derived class draws its content there and may
// run a pixel effect on it (RunEffect); then the picture goes on the screen in one step.
// TEffectButton adds, over either base, what every push button of the effects needs: a
// glyph strip of up to four state frames, the placement of glyph and caption, hover and
// optional sounds on clicking and on the pointer entering. TButtonCControl is the windowed
// push button on it, with press and its own click event.
//
// A paint that throws is reported once (not on every repaint that follows); the picture
// of a failed paint is freed all the same.

#include <cstdint>
#include <memory>
#include <utility>

#include "effects/EffBmp.h"
#include "effects/GrUtils.h"
#include "platform/forms/CustomControl.h"
#include "platform/forms/GraphicControl.h"
#include "platform/forms/FormReader.h"

class TepWavePlayer;

// Where the glyph stands relative to the caption.
enum TLayout : std::uint8_t { blGlyphLeft = 0, blGlyphRight = 1, blGlyphTop = 2, blGlyphBottom = 3 };
// Frames in a glyph strip, 1..4.
using TNumGlyphs = int;

// Messages of the effect controls (numbers outside the platform's own).
inline constexpr std::uint32_t CM_BUTTONPRESSED = CM_BASE + 0x40;  // WParam: group; LParam: sender
inline constexpr std::uint32_t CN_COMMAND = 0xBD11;                // WParam low word: id, high: code

// The corners of caption and glyph in R. Margin -1 centres glyph and caption as one block;
// otherwise the glyph stands Margin pixels from the edge it is laid towards. A Layout
// outside the four leaves the outputs as they were.
void CalcButtonLayout(TLayout Layout, const TRect& R, int GlyphW, int GlyphH, int TextW, int TextH,
                      int Spacing, int Margin, int& TextX, int& TextY, int& GlyphX, int& GlyphY);

// What both bases share: the paint into an off-screen picture and a pixel effect run on
// it, over a graphic control (no window) or a windowed one.
template <class Base>
class TOffscreenControl : public Base {
 public:
  explicit TOffscreenControl(TComponent* AOwner);

  bool Transparent() const { return transparent_; }
  // True after a paint failed, until one succeeds again.
  bool PaintFailed() const { return paintGuard_.Failed(); }

 protected:
  void Paint() override;
  // Draws the content into PaintBitmap (after the background).
  virtual void PaintContent() {}
  // Changes EffectBitmap; only RunEffect calls it.
  virtual void ApplyEffect() {}
  // PaintBitmap through ApplyEffect and back.
  void RunEffect();
  // The parent's colour, then the image under the control, into PaintBitmap.
  void CopyParentImage();

  // Exist only while a paint runs.
  TBitmap* PaintBitmap = nullptr;
  TEffectBmp* EffectBitmap = nullptr;
  bool transparent_ = false;

 private:
  TPaintGuard paintGuard_;
};

extern template class TOffscreenControl<TGraphicControl>;
extern template class TOffscreenControl<TCustomControl>;

// A graphic control (no window) painted off-screen.
class TEffectGControl : public TOffscreenControl<TGraphicControl> {
 public:
  explicit TEffectGControl(TComponent* AOwner);
  ~TEffectGControl() override;

  // Off: the control paints its whole area (csOpaque); on: the parent shows through.
  void SetTransparent(bool v);
  // A repaint straight onto the parent, without the parent's background first, also
  // while transparent.
  void RepaintOpaque();

  void WndProc(TMessage& m) override;
};

// A windowed control painted off-screen; the background is never erased before a paint.
class TEffectCControl : public TOffscreenControl<TCustomControl> {
 public:
  explicit TEffectCControl(TComponent* AOwner);
  ~TEffectCControl() override;

  void SetTransparent(bool v);

  void WndProc(TMessage& m) override;
};

// What both push buttons share, over either base: a glyph strip of up to four state frames,
// the placement of glyph and caption, the hover look and the two sounds. Setters that change
// the look repaint through Changed (ActiveTextColor shows at the next paint).
template <class Base>
class TEffectButton : public Base {
 public:
  TEffectButton(TComponent* AOwner, int spacing);
  ~TEffectButton() override;

  // Players of any owner; a player that is freed is let go of.
  TepWavePlayer* ClickSound() const { return clickSound_; }
  void SetClickSound(TepWavePlayer* p) { SetPlayer(clickSound_, p); }
  TepWavePlayer* ActiveSound() const { return activeSound_; }
  void SetActiveSound(TepWavePlayer* p) { SetPlayer(activeSound_, p); }

  TBitmap* Glyph() { return &glyph_; }
  const TBitmap* Glyph() const { return &glyph_; }
  void SetGlyph(const TBitmap& b);
  TNumGlyphs NumGlyphs() const { return numGlyphs_; }
  // Values outside 1..4 are ignored.
  void SetNumGlyphs(TNumGlyphs n);
  TColor ActiveTextColor() const { return activeTextColor_; }
  void SetActiveTextColor(TColor c) { activeTextColor_ = c; }
  int Spacing() const { return spacing_; }
  void SetSpacing(int v);
  int Margin() const { return margin_; }
  // Values below -1 are ignored.
  void SetMargin(int v);
  TLayout Layout() const { return layout_; }
  void SetLayout(TLayout v) { Set(layout_, v); }

  bool Hover() const { return hover_; }
  int TextX() const { return textX_; }
  int TextY() const { return textY_; }
  int GlyphX() const { return glyphX_; }
  int GlyphY() const { return glyphY_; }

  // The properties above for form resources, on the registered class ClassName.
  static void RegisterProperties(TClassRegistry& reg, const char* ClassName);

  // The pointer coming in and going out: the hover look and ActiveSound.
  void WndProc(TMessage& m) override;

 protected:
  // While true, the pointer leaving keeps the hover look.
  virtual bool KeepsHover() const { return false; }
  void Notification(TComponent* AComponent, TOperation Operation) override;
  // The repaint that follows a setter.
  virtual void Changed() { this->Repaint(); }
  // Stores a property's value and repaints.
  template <class T>
  void Set(T& field, const T& value) {
    field = value;
    Changed();
  }
  // Whether the glyph shows its down frame (when the strip has one).
  virtual bool GlyphDown() const = 0;
  // Frame of the current state at (GlyphX, GlyphY) on PaintBitmap.
  void DrawGlyph();
  // The corners of caption and glyph for a caption of TextW x TextH; Shifted moves both
  // one pixel right and down, as a sunk face does.
  void PlaceGlyphAndCaption(int TextW, int TextH, bool Shifted);
  // Plays a player's sound; false when this button was freed meanwhile.
  bool PlaySound(TepWavePlayer* player);
  // True, with the message answered, when a dialog character is the caption's accelerator.
  bool TakeAccel(TMessage& m);

  bool hover_ = false;
  int textX_ = 0, textY_ = 0, glyphX_ = 0, glyphY_ = 0;

 private:
  void SetPlayer(TepWavePlayer*& field, TepWavePlayer* p);

  TepWavePlayer* clickSound_ = nullptr;
  TepWavePlayer* activeSound_ = nullptr;
  TBitmap glyph_;
  TNumGlyphs numGlyphs_ = 1;
  TColor activeTextColor_ = 0;
  int spacing_;
  int margin_ = -1;
  TLayout layout_ = blGlyphLeft;
};

extern template class TEffectButton<TEffectGControl>;
extern template class TEffectButton<TEffectCControl>;

// A windowed push button: glyph strip, layout, hover, press, click and sounds.
class TButtonCControl : public TEffectButton<TEffectCControl> {
 public:
  explicit TButtonCControl(TComponent* AOwner);

  bool Pressed() const { return pressed_; }

  // True strictly inside: the top and left pixel lines and the points at Width or Height
  // are outside.
  virtual bool IsInside(int X, int Y) const;

  // The button's own click event (the platform control's OnClick stays unused).
  TNotifyEvent OnClick;

  void WndProc(TMessage& m) override;

 protected:
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
  // A press that loses the capture ends without a click.
  void CancelMode() override;
  bool GlyphDown() const override { return hover_ && pressed_; }

  bool pressed_ = false;
  // The next left release clicks nothing: its press lost the capture or, in a derived
  // button, was dropped or ended by a focus move. Any left press clears it.
  bool releaseVoid_ = false;

 private:
  bool releasing_ = false;  // a left release is being handled: its capture change is no loss
};

// The classes of this unit for form resources: their properties, on top of the platform's.
void RegisterVCLBase(TClassRegistry& reg);
// For the setters of form resources: a glyph from a bitmap resource of the form's module,
// and a wave player named in the form, handed to set once every component exists.
TBitmap LoadGlyphResource(const TFormValue& v, TFormReader& r);
void DeferPlayer(const TFormValue& v, TFormReader& r, std::function<void(TepWavePlayer*)> set);
