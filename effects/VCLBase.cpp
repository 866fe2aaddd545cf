/*
 * Implements the off-screen paint of the effect controls, transparency over the parent, the
 * pixel-effect hook, the shared push-button base, the windowed push button, and their
 * form-resource properties. Paint builds a TPaintScope bitmap and points PaintBitmap at it. It
 * fills the bitmap with the parent's image or Color, lets PaintContent draw, then copies the
 * bitmap to the canvas; the pointer is cleared when the scope ends. RunEffect exposes EffectBitmap
 * only while ApplyEffect runs. Buttons place glyph and caption with CalcButtonLayout, pick a strip
 * frame in DrawGlyph and track hover in WndProc; TButtonCControl decides clicks from pressed_,
 * hover_ and releaseVoid_.
 */
#include "effects/VCLBase.h"

#include "effects/BMPUtils.h"
#include "effects/wavctrl.h"
#include "platform/forms/Frame3D.h"
#include "platform/windows/WindowSystem.h"

void CalcButtonLayout(TLayout Layout, const TRect& R, int GlyphW, int GlyphH, int TextW, int TextH,
                      int Spacing, int Margin, int& TextX, int& TextY, int& GlyphX, int& GlyphY) {
  // Centre by integer halving: R = (0, 0, 75, 25) gives CX 37 and CY 12.
  const int CX = R.Left + (R.Right - R.Left) / 2;
  const int CY = R.Top + (R.Bottom - R.Top) / 2;
  if (Margin == -1) {
    // Half the block's extent, rounded down. Glyph 16, caption 30 and Spacing 4 give HW 25, so
    // blGlyphLeft puts the glyph at 37 - 25 = 12 and the caption at 37 + 25 - 30 = 32. With a
    // 31-wide caption, HW is still 25 and the caption starts at 31, one pixel closer than Spacing.
    const int HW = (TextW + GlyphW + Spacing) / 2;
    const int HH = (TextH + GlyphH + Spacing) / 2;
    switch (Layout) {
      case blGlyphLeft:
        GlyphX = CX - HW;
        GlyphY = CY - GlyphH / 2;
        TextX = CX + HW - TextW;
        TextY = CY - TextH / 2;
        break;
      case blGlyphRight:
        GlyphX = CX + HW - GlyphW;
        GlyphY = CY - GlyphH / 2;
        TextX = CX - HW;
        TextY = CY - TextH / 2;
        break;
      case blGlyphTop:
        GlyphX = CX - GlyphW / 2;
        GlyphY = CY - HH;
        TextX = CX - TextW / 2;
        TextY = CY + HH - TextH;
        break;
      case blGlyphBottom:
        GlyphX = CX - GlyphW / 2;
        GlyphY = CY + HH - GlyphH;
        TextX = CX - TextW / 2;
        TextY = CY - HH;
        break;
    }
    // Return so the margin cases below do not overwrite the centred result.
    return;
  }
  // The glyph is pinned Margin pixels from its edge and the caption follows at Spacing. Nothing
  // keeps the caption inside R: blGlyphBottom with Margin 3 in a 25-high R puts the glyph at 6 and
  // the caption at 6 - 4 - 13 = -11.
  switch (Layout) {
    case blGlyphLeft:
      GlyphX = R.Left + Margin;
      GlyphY = CY - GlyphH / 2;
      TextX = GlyphX + GlyphW + Spacing;
      TextY = CY - TextH / 2;
      break;
    case blGlyphRight:
      GlyphX = R.Right - GlyphW - Margin;
      GlyphY = CY - GlyphH / 2;
      TextX = GlyphX - Spacing - TextW;
      TextY = CY - TextH / 2;
      break;
    case blGlyphTop:
      GlyphX = CX - GlyphW / 2;
      GlyphY = R.Top + Margin;
      TextX = CX - TextW / 2;
      TextY = GlyphY + GlyphH + Spacing;
      break;
    case blGlyphBottom:
      GlyphX = CX - GlyphW / 2;
      GlyphY = R.Bottom - GlyphH - Margin;
      TextX = CX - TextW / 2;
      TextY = GlyphY - Spacing - TextH;
      break;
  }
}

namespace {

// The off-screen picture of one paint, with the control's pointer to it cleared at the end
// whatever happens.
class TPaintScope {
 public:
  // field_ is bound to the control's PaintBitmap; the font is copied so PaintContent draws text
  // with the control's font.
  TPaintScope(TBitmap*& field, int w, int h, const TFont& font) : field_(field), bmp_(w, h) {
    bmp_.Canvas()->Font->Assign(font);
    field_ = &bmp_;
  }
  // Runs on normal exit and on a throw from PaintContent, so PaintBitmap never outlives the bitmap
  // it names.
  ~TPaintScope() { field_ = nullptr; }
  TPaintScope(const TPaintScope&) = delete;
  TPaintScope& operator=(const TPaintScope&) = delete;
  TBitmap& Bitmap() { return bmp_; }

 private:
  TBitmap*& field_;
  TBitmap bmp_;
};

}  // namespace

// =======================================================================================
// TOffscreenControl

template <class Base>
TOffscreenControl<Base>::TOffscreenControl(TComponent* AOwner) : Base(AOwner) {
  // Opaque by default; only the graphic control's SetTransparent removes the style.
  this->SetControlStyle(this->ControlStyle() | csOpaque);
}

template <class Base>
void TOffscreenControl<Base>::Paint() {
  // The whole paint runs inside paintGuard_.Run, which the header ties to reporting a throwing
  // paint once.
  paintGuard_.Run(this, [this] {
    TCanvas* target = this->Canvas();
    if (!target) return;
    // One pixel extra each way: a 20 x 12 control paints into 21 x 13. Drawn at (0, 0), the extra
    // column and row fall outside the control and are not shown.
    TPaintScope scope(PaintBitmap, this->Width() + 1, this->Height() + 1, *this->Font());
    if (transparent_)
      CopyParentImage();
    else
      FillBitmap(scope.Bitmap(), this->Color());
    PaintContent();
    // The finished picture reaches the screen in a single Draw.
    target->Draw(0, 0, &scope.Bitmap());
  });
}

template <class Base>
void TOffscreenControl<Base>::RunEffect() {
  // PaintBitmap is set only during Paint, so outside a paint this does nothing.
  if (!PaintBitmap) return;
  TEffectBmp effect(*PaintBitmap);
  EffectBitmap = &effect;
  // Clears EffectBitmap on leaving, also when ApplyEffect throws, so it never names the destroyed
  // local.
  struct Clear {
    TEffectBmp*& f;
    ~Clear() { f = nullptr; }
  } clear{EffectBitmap};
  ApplyEffect();
  // The effect's result replaces PaintBitmap's pixels; content drawn after RunEffect lands on top.
  effect.Draw(*PaintBitmap->Canvas(), 0, 0);
}

template <class Base>
void TOffscreenControl<Base>::CopyParentImage() {
  if (!PaintBitmap) return;
  TCanvas& cv = *PaintBitmap->Canvas();
  // The parent's colour (the control's own without a parent) lays a base before PaintParentImage
  // draws what lies underneath.
  FillSolid(cv, Rect(0, 0, this->Width(), this->Height()), this->Parent() ? this->Parent()->Color() : this->Color());
  PaintParentImage(*this, cv);
}

// The template members are defined only here, so these instantiations serve the extern
// declarations in the header.
template class TOffscreenControl<TGraphicControl>;
template class TOffscreenControl<TCustomControl>;

// =======================================================================================
// TEffectGControl

TEffectGControl::TEffectGControl(TComponent* AOwner) : TOffscreenControl(AOwner) {}

TEffectGControl::~TEffectGControl() = default;

void TEffectGControl::SetTransparent(bool v) {
  transparent_ = v;
  // Dropping csOpaque lets the parent paint the area first, which the transparent picture relies
  // on.
  if (v)
    SetControlStyle(ControlStyle() & ~csOpaque);
  else
    SetControlStyle(ControlStyle() | csOpaque);
  Repaint();
}

void TEffectGControl::RepaintOpaque() {
  if (ControlStyle() & csOpaque) {
    Repaint();
    return;
  }
  // Made opaque just for this Repaint, so the parent's background is not painted first.
  SetControlStyle(ControlStyle() | csOpaque);
  TAliveGuard alive(this);
  // Puts the transparent style back when the scope ends, tied to alive since the lambda touches
  // this.
  TUndoWhileAlive back(alive, [this] { SetControlStyle(ControlStyle() & ~csOpaque); });
  Repaint();
}

void TEffectGControl::WndProc(TMessage& m) {
  TGraphicControl::WndProc(m);
  // A transparent control that moved has a new image under it, so it repaints at once instead of
  // showing the old place.
  if (m.Msg == WM_MOVE && transparent_) Repaint();
}

// =======================================================================================
// TEffectCControl

TEffectCControl::TEffectCControl(TComponent* AOwner) : TOffscreenControl(AOwner) {}

TEffectCControl::~TEffectCControl() = default;

void TEffectCControl::SetTransparent(bool v) {
  transparent_ = v;
  // The windowed base keeps csOpaque; only the flag decides the background.
  Repaint();
}

void TEffectCControl::WndProc(TMessage& m) {
  if (m.Msg == WM_ERASEBKGND) {
    m.Result = 1;  // Paint covers everything; erasing first would only flicker
    return;
  }
  // Checked after the base handler returns, before this is touched again.
  TAliveGuard alive(this);
  TCustomControl::WndProc(m);
  if (alive && m.Msg == WM_MOVE && transparent_) Repaint();
}

// =======================================================================================
// TEffectButton

template <class Base>
TEffectButton<Base>::TEffectButton(TComponent* AOwner, int spacing) : Base(AOwner), spacing_(spacing) {}

template <class Base>
TEffectButton<Base>::~TEffectButton() {
  // Releasing both players removes their free notifications on this button.
  SetPlayer(clickSound_, nullptr);
  SetPlayer(activeSound_, nullptr);
}

template <class Base>
void TEffectButton<Base>::SetPlayer(TepWavePlayer*& field, TepWavePlayer* p) {
  if (field == p) return;
  TepWavePlayer* old = field;
  field = p;
  // Keep the other player's notice while the other reference still names it.
  if (old && old != clickSound_ && old != activeSound_) old->RemoveFreeNotification(this);
  // When p is freed, Notification clears the field that names it.
  if (p) p->FreeNotification(this);
}

template <class Base>
void TEffectButton<Base>::Notification(TComponent* AComponent, TOperation Operation) {
  Base::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  // Two independent checks, since one player may fill both fields.
  if (AComponent == clickSound_) clickSound_ = nullptr;
  if (AComponent == activeSound_) activeSound_ = nullptr;
}

template <class Base>
void TEffectButton<Base>::SetGlyph(const TBitmap& b) {
  glyph_.Assign(b);
  Changed();
}

template <class Base>
void TEffectButton<Base>::SetNumGlyphs(TNumGlyphs n) {
  if (n >= 1 && n <= 4) Set(numGlyphs_, n);
}

template <class Base>
void TEffectButton<Base>::SetSpacing(int v) {
  if (v != spacing_) Set(spacing_, v);
}

template <class Base>
void TEffectButton<Base>::SetMargin(int v) {
  // -1 is the centred layout; smaller values are dropped.
  if (v != margin_ && v >= -1) Set(margin_, v);
}

template <class Base>
bool TEffectButton<Base>::PlaySound(TepWavePlayer* player) {
  // A button without a player counts as having played.
  if (!player) return true;
  TAliveGuard alive(this);
  player->Play();
  // alive reports whether this button survived Play.
  return static_cast<bool>(alive);
}

template <class Base>
void TEffectButton<Base>::WndProc(TMessage& m) {
  if (m.Msg != CM_MOUSEENTER && m.Msg != CM_MOUSELEAVE) {
    Base::WndProc(m);
    return;
  }
  TAliveGuard alive(this);
  Base::WndProc(m);
  // A disabled button never gains or loses hover here, so a pointer that entered while it was
  // disabled leaves hover_ false.
  if (!alive || !this->Enabled()) return;
  // The hover look of an enabled button, with ActiveSound as the pointer comes in.
  if (m.Msg == CM_MOUSEENTER && !hover_) {
    hover_ = true;
    Changed();
    // Checked again because Changed repaints before the sound plays.
    if (alive) PlaySound(ActiveSound());
  } else if (m.Msg == CM_MOUSELEAVE && hover_ && !KeepsHover()) {
    hover_ = false;
    Changed();
  }
}

template <class Base>
bool TEffectButton<Base>::TakeAccel(TMessage& m) {
  // Only the low byte of WParam is taken as the character.
  if (!IsAccel(static_cast<char>(m.WParam & 0xFF), this->Caption())) return false;
  m.Result = 1;
  return true;
}

template <class Base>
void TEffectButton<Base>::DrawGlyph() {
  if (!this->PaintBitmap || glyph_.Empty()) return;
  int index;
  // Frames count from 1. Down uses frame 3 (with 4 frames), hover frame 2 (with 3 or more),
  // enabled frame 1, and disabled the last frame. With 3 frames, a pressed button under the
  // pointer shows frame 2; with 1 frame, every state shows frame 1.
  if (GlyphDown() && numGlyphs_ > 3)
    index = 3;
  else if (hover_ && numGlyphs_ > 2)
    index = 2;
  else if (this->Enabled())
    index = 1;
  else
    index = numGlyphs_;
  DrawGlyphFrame(*this->PaintBitmap->Canvas(), glyphX_, glyphY_, glyph_, index, numGlyphs_);
}

template <class Base>
void TEffectButton<Base>::PlaceGlyphAndCaption(int TextW, int TextH, bool Shifted) {
  // One frame's width is the strip's width over numGlyphs_, which SetNumGlyphs keeps at 1..4. A
  // 16-wide strip of 4 frames gives 4.
  CalcButtonLayout(layout_, Rect(0, 0, this->Width(), this->Height()), glyph_.Width() / numGlyphs_, glyph_.Height(),
                   TextW, TextH, spacing_, margin_, textX_, textY_, glyphX_, glyphY_);
  if (!Shifted) return;
  ++textX_;
  ++textY_;
  ++glyphX_;
  ++glyphY_;
}

// =======================================================================================
// TButtonCControl

TButtonCControl::TButtonCControl(TComponent* AOwner) : TEffectButton(AOwner, 0) {}

bool TButtonCControl::IsInside(int X, int Y) const { return X > 0 && X < Width() && Y > 0 && Y < Height(); }

void TButtonCControl::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  // Any left press clears the void left by an earlier lost press.
  if (button == mbLeft) releaseVoid_ = false;
  // Only presses strictly inside are taken; others go straight to the base handler.
  if (button == mbLeft && IsInside(x, y)) {
    pressed_ = true;
    hover_ = true;
    TAliveGuard alive(this);
    Repaint();
    // Stop if the repaint freed the button.
    if (!alive) return;
  }
  TEffectCControl::MouseDown(button, shift, x, y);
}

void TButtonCControl::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  // Other buttons' releases are dropped whole, OnMouseUp included.
  if (button != mbLeft) return;
  // A left release over the button clicks, wherever its press began (also on the top or
  // left pixel line, which takes no press), unless that press was cut off.
  const bool voided = releaseVoid_;
  // Both flags are reset before any return below, so no press outlives its release.
  releaseVoid_ = false;
  pressed_ = false;
  // Hover is lost when the pointer leaves, so a release outside reports nothing.
  if (!hover_) return;
  TAliveGuard alive(this);
  Repaint();
  if (!alive) return;
  // The click sound plays before OnMouseUp and OnClick; a synchronous player delays the click by
  // the sound's length.
  if (!voided && !PlaySound(ClickSound())) return;
  TEffectCControl::MouseUp(button, shift, x, y);
  if (!alive) return;
  // A voided release still reports OnMouseUp but fires no click.
  if (!voided) Fire(OnClick, this);
}

void TButtonCControl::CancelMode() {
  TEffectCControl::CancelMode();
  if (!pressed_) return;
  pressed_ = false;
  // The press was cut off, so the next left release must not click.
  releaseVoid_ = true;
  Invalidate();
}

void TButtonCControl::WndProc(TMessage& m) {
  TAliveGuard alive(this);
  switch (m.Msg) {
    case WM_LBUTTONUP: {
      // The release gives the capture back itself: that change is no lost press.
      releasing_ = true;
      // Cleared when the scope ends, tied to alive.
      TUndoWhileAlive reset(alive, [this] { releasing_ = false; });
      TEffectCControl::WndProc(m);
      return;
    }
    case WM_CAPTURECHANGED:
      TEffectCControl::WndProc(m);
      // Only a capture taken by another window during a press (LParam names the new owner) ends
      // the press as lost.
      if (alive && !releasing_ && HandleAllocated() && static_cast<HWND>(m.LParam) != Handle() && pressed_) {
        pressed_ = false;
        releaseVoid_ = true;
        Repaint();
      }
      return;
    // Answered here with a repaint and not passed on.
    case CM_TEXTCHANGED:
      Repaint();
      return;
    case CM_ENABLEDCHANGED:
      TEffectCControl::WndProc(m);
      if (alive) Repaint();
      return;
    default:
      // Everything else, mouse enter and leave included, goes to the button base.
      TEffectButton::WndProc(m);
  }
}

// =======================================================================================
// Form resources

namespace {

using V = const TFormValue&;
using R = TFormReader&;

}  // namespace

// A glyph from a bitmap resource of the module the form comes from.
TBitmap LoadGlyphResource(const TFormValue& v, TFormReader& r) {
  const std::string& name = r.AsString(v);
  // Looked up by name in the form's module; a missing resource is reported through r.Fail.
  HRSRC res = FindResource(r.Module(), name, RT_BITMAP);
  if (!res) r.Fail(v, "no bitmap resource '" + name + "'");
  TBitmap b;
  b.LoadFromStream(ResourceBytes(res));
  return b;
}

// A player named in the form, once every component exists.
void DeferPlayer(const TFormValue& v, TFormReader& r, std::function<void(TepWavePlayer*)> set) {
  // The value is copied because the deferred call runs later. r is captured by reference, so the
  // reader must outlive its deferred calls.
  TFormValue copy = v;
  r.Defer(v, [copy, &r, set] {
    // Resolved only once the form's components exist; a name that is no TepWavePlayer is reported
    // through r.Fail.
    auto* p = dynamic_cast<TepWavePlayer*>(r.Component(copy));
    if (!p) r.Fail(copy, "'" + copy.Str + "' is no wave player");
    set(p);
  });
}

template <class Base>
void TEffectButton<Base>::RegisterProperties(TClassRegistry& reg, const char* K) {
  using B = TEffectButton;
  reg.PropertyOf<B>(K, "ActiveTextColor", [](B& c, V v, R r) { c.SetActiveTextColor(r.AsColor(v)); });
  reg.PropertyOf<B>(K, "NumGlyphs", [](B& c, V v, R r) { c.SetNumGlyphs(r.AsInt(v)); });
  reg.PropertyOf<B>(K, "Glyph.Resource", [](B& c, V v, R r) { c.SetGlyph(LoadGlyphResource(v, r)); });
  // Players go through DeferPlayer because the named component may be created later in the form.
  reg.PropertyOf<B>(K, "ClickSound", [](B& c, V v, R r) { DeferPlayer(v, r, [&c](TepWavePlayer* p) { c.SetClickSound(p); }); });
  reg.PropertyOf<B>(K, "ActiveSound", [](B& c, V v, R r) { DeferPlayer(v, r, [&c](TepWavePlayer* p) { c.SetActiveSound(p); }); });
  reg.PropertyOf<B>(K, "Layout", [](B& c, V v, R r) {
    // The names' order maps them to 0..3, matching TLayout's values.
    c.SetLayout(static_cast<TLayout>(r.AsEnum(v, {"blGlyphLeft", "blGlyphRight", "blGlyphTop", "blGlyphBottom"})));
  });
  reg.PropertyOf<B>(K, "Margin", [](B& c, V v, R r) { c.SetMargin(r.AsInt(v)); });
  reg.PropertyOf<B>(K, "Spacing", [](B& c, V v, R r) { c.SetSpacing(r.AsInt(v)); });
}

template class TEffectButton<TEffectGControl>;
template class TEffectButton<TEffectCControl>;

void RegisterVCLBase(TClassRegistry& reg) {
  // Each class is registered under its base class's name before its properties are added.
  reg.Register("TEffectGControl", "TGraphicControl", nullptr);
  reg.PropertyOf<TEffectGControl>("TEffectGControl", "Transparent",
                        [](TEffectGControl& c, V v, R r) { c.SetTransparent(r.AsBool(v)); });
  reg.Register("TEffectCControl", "TCustomControl", nullptr);
  reg.PropertyOf<TEffectCControl>("TEffectCControl", "Transparent",
                        [](TEffectCControl& c, V v, R r) { c.SetTransparent(r.AsBool(v)); });
  reg.Register("TButtonCControl", "TEffectCControl", nullptr);
  // The button's shared properties, then its own OnClick handler from the form.
  TButtonCControl::RegisterProperties(reg, "TButtonCControl");
  reg.PropertyOf<TButtonCControl>("TButtonCControl", "OnClick", [](TButtonCControl& c, V v, R r) {
    c.OnClick = r.Handler<TNotifyEvent>(v, "OnClick");
  });
}
