#include "effects/EPButtons.h"

#include "effects/BMPUtils.h"
#include "platform/windows/WindowSystem.h"

namespace {

// A control-sized picture of Color with a gradient, averaged into the off-screen picture
// (one pixel larger), so the image below shows through the gradient at half strength.
void BlendGradientFace(TBitmap& paint, int w, int h, TColor color, TColor gradColor, TGradKind kind) {
  TBitmap face(w, h);
  FillBitmap(face, color);
  {
    TEffectBmp grad(face);
    grad.GradientFill(gradColor, kind);
    grad.Draw(*face.Canvas(), 0, 0);
  }
  face.SetSize(paint.Width(), paint.Height());
  TEffectBmp over(face);
  TEffectBmp pic(paint);
  pic.BlendBitmap(over);
  pic.Draw(*paint.Canvas(), 0, 0);
}

TRect Inset(TRect r, int n) { return Rect(r.Left + n, r.Top + n, r.Right - n, r.Bottom - n); }

}  // namespace

// =======================================================================================
// TepSpeedButton

TepSpeedButton::TepSpeedButton(TComponent* AOwner) : TGradientFace(AOwner, 4) {
  SetBounds(0, 0, 25, 25);
  // No click events: the release handling clicks; no caption from the name.
  SetControlStyle(csCaptureMouse | csOpaque | csDoubleClicks);
  SetParentFont(true);
  SetParentColor(true);
  patternBitmap_.SetSize(8, 8);
}

void TepSpeedButton::Loaded() { TEffectGControl::Loaded(); }

void TepSpeedButton::SetAllowAllUp(bool v) {
  if (v == allowAllUp_) return;
  allowAllUp_ = v;
  NotifyGroup();
}

void TepSpeedButton::SetGroupIndex(int v) {
  if (v == groupIndex_) return;
  groupIndex_ = v;
  if (v == 0 && down_) {
    // Down belongs to a group: outside any, the button cannot stay down.
    down_ = false;
    if (state_ == bsExclusive) state_ = bsUp;
    TAliveGuard alive(this);
    Changed();
    if (!alive) return;
  }
  NotifyGroup();
}

void TepSpeedButton::SetDown(bool v) {
  if (groupIndex_ == 0) v = false;
  if (v == down_) return;
  if (down_ && !allowAllUp_) return;
  down_ = v;
  state_ = v ? bsExclusive : bsUp;
  TAliveGuard alive(this);
  Changed();
  if (alive && v) NotifyGroup();
}

void TepSpeedButton::SetFlat(bool v) {
  if (v != flat_) Set(flat_, v);
}

void TepSpeedButton::NotifyGroup() {
  if (groupIndex_ == 0 || !Parent()) return;
  TMessage m{CM_BUTTONPRESSED, static_cast<WPARAM>(static_cast<std::intptr_t>(groupIndex_)),
             reinterpret_cast<LPARAM>(static_cast<TControl*>(this)), 0};
  Parent()->Broadcast(m);
}

void TepSpeedButton::SyncFlatHover() {
  if (!flat_ || !Enabled()) return;
  // The control under the pointer, disabled ones included.
  TControl* under = nullptr;
  if (TWindowSystem::Running() && Parent() && Parent()->HandleAllocated()) {
    TWindowSystem& sys = WindowSystem();
    if (sys.CursorOnScreen() && sys.WindowFromPoint(sys.CursorPos(), true) == Parent()->Handle()) {
      TPoint p = Parent()->ScreenToClient(sys.CursorPos());
      under = Parent()->ControlAtPos(p.X, p.Y, true);
      if (!under) under = Parent();
    }
  }
  // Set to the opposite, so that the message's handler always acts: the look follows the
  // real pointer and a pointer still over the button sounds ActiveSound again.
  hover_ = under != this;
  Perform(hover_ ? CM_MOUSELEAVE : CM_MOUSEENTER, 0, reinterpret_cast<LPARAM>(this));
}

bool TepSpeedButton::Inside(int x, int y) const {
  return x >= 0 && x <= ClientWidth() && y >= 0 && y <= ClientHeight();
}

void TepSpeedButton::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  TAliveGuard alive(this);
  if (button == mbLeft && Enabled()) {
    if (!down_) {
      state_ = bsDown;
      hover_ = true;
      Changed();
      if (!alive) return;
    }
    held_ = true;
  }
  TEffectGControl::MouseDown(button, shift, x, y);
}

void TepSpeedButton::MouseMove(TShiftState shift, int x, int y) {
  TAliveGuard alive(this);
  TEffectGControl::MouseMove(shift, x, y);
  if (!alive || !held_) return;
  TButtonState next;
  if (Inside(x, y)) {
    hover_ = true;
    next = down_ ? bsExclusive : bsDown;
  } else {
    hover_ = false;
    next = down_ ? bsExclusive : bsUp;
  }
  if (next != state_) {
    state_ = next;
    Changed();
  }
}

void TepSpeedButton::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  TAliveGuard alive(this);
  TEffectGControl::MouseUp(button, shift, x, y);
  if (!alive || !held_) return;
  held_ = false;
  const bool inside = Inside(x, y);
  if (groupIndex_ != 0 && inside) {
    SetDown(!down_);
    if (!alive) return;
  }
  // The final look follows from where the release is and from Down, whatever moves were
  // seen before it.
  const TButtonState next = groupIndex_ != 0 && down_ ? bsExclusive : bsUp;
  if (next != state_) {
    state_ = next;
    Changed();
    if (!alive) return;
  }
  if (inside) {
    Click();
    if (!alive) return;
  }
  SyncFlatHover();
}

void TepSpeedButton::Click() {
  if (!PlaySound(ClickSound())) return;
  TEffectGControl::Click();
}

void TepSpeedButton::CancelMode() {
  TEffectGControl::CancelMode();
  if (!held_) return;
  held_ = false;
  if (state_ == bsDown) {
    state_ = bsUp;
    Invalidate();
  }
}

void TepSpeedButton::WndProc(TMessage& m) {
  TAliveGuard alive(this);
  switch (m.Msg) {
    case WM_LBUTTONDBLCLK:
      TEffectGControl::WndProc(m);
      if (alive && down_) Fire(OnDblClick, this);
      return;
    case CM_DIALOGCHAR:
      if (Enabled() && TakeAccel(m)) {
        Click();
        return;
      }
      break;
    case CM_ENABLEDCHANGED:
      SyncFlatHover();
      if (alive) Changed();
      return;
    case CM_FONTCHANGED:
    case CM_TEXTCHANGED:
      Changed();
      return;
    case CM_BUTTONPRESSED: {
      if (static_cast<int>(static_cast<std::intptr_t>(m.WParam)) != groupIndex_ || groupIndex_ == 0 || !Parent())
        return;
      // Only a speed button among this one's siblings is a sender: the pointer is not
      // followed before it is found there.
      TepSpeedButton* sender = nullptr;
      for (int i = 0; i < Parent()->ControlCount(); ++i) {
        TControl* c = Parent()->Controls(i);
        if (reinterpret_cast<LPARAM>(c) == m.LParam) sender = dynamic_cast<TepSpeedButton*>(c);
      }
      if (!sender || sender == this) return;
      allowAllUp_ = sender->allowAllUp_;
      if (sender->down_ && down_) {
        down_ = false;
        state_ = bsUp;
        Changed();
      }
      return;
    }
    default:
      break;
  }
  TGradientFace::WndProc(m);
}

void TepSpeedButton::CreatePattern(TColor c) {
  FillBitmap(patternBitmap_, Color());
  const TPixel px = ColorToPixel(ColorToRGB(c));
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x)
      if ((x % 2) == (y % 2)) patternBitmap_.ScanLine(y)[x] = px;
}

void TepSpeedButton::PaintContent() {
  if (!PaintBitmap) return;
  TCanvas& cv = *PaintBitmap->Canvas();
  PaintFace();

  // State fix-up.
  if (!Enabled()) {
    state_ = bsDisabled;
    held_ = false;
  } else if (state_ == bsDisabled) {
    state_ = down_ && groupIndex_ != 0 ? bsExclusive : bsUp;
  }
  const bool sunk = state_ == bsDown || state_ == bsExclusive;

  // Frame.
  TRect r = Rect(0, 0, Width(), Height());
  if (flat_) {
    if (sunk) {
      DrawBevelFrame(cv, r, outerColor_, innerColor_, 1);
      r = Inset(r, 1);
    } else if (hover_ && state_ != bsDisabled) {
      DrawBevelFrame(cv, r, innerColor_, outerColor_, 1);
    }
  } else if (sunk) {
    DrawBevelFrame(cv, r, outerColor_, innerColor_, frameWidth_);
    r = Inset(r, frameWidth_);
  } else {
    DrawBevelFrame(cv, r, innerColor_, outerColor_, frameWidth_);
  }

  // The checkerboard of a button that stays down.
  if (!Transparent() && !GradEffect() && state_ == bsExclusive && !hover_) {
    CreatePattern(patternColor_);
    cv.Brush->Style = bsSolid;
    cv.Brush->Bitmap = &patternBitmap_;
    cv.FillRect(r);
    cv.Brush->Bitmap = nullptr;
  }

  PlaceGlyphAndCaption(cv.TextWidth(Caption()), cv.TextHeight(Caption()), sunk && (frameWidth_ > 0 || flat_));
  DrawGlyph();

  cv.Brush->Style = bsClear;
  if (hover_) cv.Font->SetColor(ActiveTextColor());
  cv.TextOut(textX_, textY_, Caption());
}

// =======================================================================================
// TepFocusButton

TepFocusButton::TepFocusButton(TComponent* AOwner) : TGradientFace(AOwner) {
  SetBounds(Left(), Top(), 75, 25);
  SetTabStop(true);
  SetParentColor(true);
}

void TepFocusButton::SetFrameWidth(TSmType v) {
  if (v <= 50) Set(frameWidth_, v);
}

void TepFocusButton::FireClick() { Fire(OnClick, this); }

void TepFocusButton::UpdateHover() {
  hover_ = false;
  if (!TWindowSystem::Running() || !WindowSystem().CursorOnScreen()) return;
  const TPoint c = WindowSystem().CursorPos();
  const TPoint o = ClientToScreen({0, 0});
  hover_ = c.X >= o.X && c.X <= o.X + Width() && c.Y >= o.Y && c.Y <= o.Y + Height();
}

void TepFocusButton::FocusLost() {
  // Repaint whenever the focus was here: a mark turned off meanwhile is still on screen
  // until the next repaint.
  const bool hadFocus = hasFocus_;
  const bool wasPressed = pressed_ || keyPressed_;
  hasFocus_ = false;
  if (pressed_ && !keyPressed_) releaseVoid_ = true;  // a press the focus move ended never clicks
  if (wasPressed) {
    pressed_ = keyPressed_ = false;
    UpdateHover();
  }
  if (hadFocus || wasPressed) Repaint();
}

void TepFocusButton::CancelMode() {
  TButtonCControl::CancelMode();
  if (keyPressed_) {
    keyPressed_ = false;
    Invalidate();
  }
}

void TepFocusButton::KeyDown(std::uint16_t& key, TShiftState shift) {
  TAliveGuard alive(this);
  if (key == VK_SPACE && !pressed_) {
    hover_ = pressed_ = keyPressed_ = true;
    Repaint();
    if (!alive) return;
  }
  TButtonCControl::KeyDown(key, shift);
}

void TepFocusButton::KeyUp(std::uint16_t& key, TShiftState shift) {
  TAliveGuard alive(this);
  if (key == VK_SPACE && keyPressed_) {
    UpdateHover();
    pressed_ = keyPressed_ = false;
    Repaint();
    if (!alive) return;
    FireClick();
    if (!alive) return;
  }
  TButtonCControl::KeyUp(key, shift);
}

void TepFocusButton::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  if (keyPressed_) return;
  TButtonCControl::MouseDown(button, shift, x, y);
}

void TepFocusButton::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  if (keyPressed_) return;
  TButtonCControl::MouseUp(button, shift, x, y);
}

void TepFocusButton::WndProc(TMessage& m) {
  switch (m.Msg) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
    case WM_RBUTTONUP:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK:
    case WM_MBUTTONUP:
      if (MouseButtonVoided(m)) return;
      break;
    case CN_COMMAND:
      if (!focusing_ && ((m.WParam >> 16) & 0xFFFF) == 0) FireClick();
      return;
    case CM_DIALOGKEY:
      if (DialogKeyClicked(m)) return;
      break;
    case CM_DIALOGCHAR:
      if (CanFocus() && TakeAccel(m)) {
        FireClick();
        return;
      }
      break;
    case CM_FOCUSCHANGED:
      FocusChanged(m);
      return;
    case WM_KILLFOCUS: {
      // Also when the focus leaves the form, where no focus-change message comes.
      TAliveGuard alive(this);
      TButtonCControl::WndProc(m);
      if (alive) FocusLost();
      return;
    }
    case WM_CAPTURECHANGED:
      if (keyPressed_) {
        TEffectCControl::WndProc(m);  // a Space press does not hang on the mouse
        return;
      }
      break;
    case CM_MOUSEENTER:
      if (keyPressed_) return;
      break;
    case CM_MOUSELEAVE:
      if (!keyPressed_) PointerLeft(m);
      return;
    default:
      break;
  }
  TButtonCControl::WndProc(m);
}

bool TepFocusButton::MouseButtonVoided(const TMessage& m) {
  // While Space holds the button the mouse buttons do nothing, not even take the capture.
  if (keyPressed_) return true;
  if ((m.Msg != WM_LBUTTONDOWN && m.Msg != WM_LBUTTONDBLCLK) || Focused()) return false;
  TAliveGuard alive(this);
  {
    focusing_ = true;
    TUndoWhileAlive reset(alive, [this] { focusing_ = false; });
    if (HandleAllocated() && TWindowSystem::Running()) WindowSystem().SetFocus(Handle());
  }
  if (!alive) return true;
  if (Focused()) return false;
  releaseVoid_ = true;  // the focus did not come here: no press, and no click
  return true;
}

bool TepFocusButton::DialogKeyClicked(TMessage& m) {
  const bool mods = (m.LParam & (MK_SHIFT | MK_CONTROL)) != 0 ||
                    (TWindowSystem::Running() && WindowSystem().GetKeyState(VK_MENU) < 0);
  if (m.WParam != VK_RETURN || !hasFocus_ || mods || !CanFocus()) return false;
  m.Result = 1;
  FireClick();
  return true;
}

void TepFocusButton::FocusChanged(TMessage& m) {
  TAliveGuard alive(this);
  TButtonCControl::WndProc(m);
  if (!alive) return;
  const bool old = hasFocus_;
  hasFocus_ = reinterpret_cast<TWinControl*>(m.LParam) == this;
  if (!hasFocus_ && (pressed_ || keyPressed_)) {
    if (pressed_ && !keyPressed_) releaseVoid_ = true;
    pressed_ = keyPressed_ = false;
    UpdateHover();
  }
  if (old != (hasFocus_ && showFocus_)) Repaint();
}

void TepFocusButton::PointerLeft(TMessage& m) {
  TAliveGuard alive(this);
  TEffectCControl::WndProc(m);
  if (alive && hover_) {
    hover_ = false;
    Repaint();
  }
}

void TepFocusButton::CalcLayout() {
  TCanvas& cv = *PaintBitmap->Canvas();
  const std::string& caption = Caption();
  textH_ = cv.TextHeight(caption);
  textW_ = cv.TextWidth(caption);
  if (caption.find('&') != std::string::npos) textW_ -= cv.TextWidth("&");
  glyphW_ = Glyph()->Width() / NumGlyphs();
  glyphH_ = Glyph()->Height();
  PlaceGlyphAndCaption(textW_, textH_, pressed_ && hover_ && frameWidth_ > 0);
}

void TepFocusButton::DrawCaption() {
  TCanvas& cv = *PaintBitmap->Canvas();
  if (hover_) cv.Font->SetColor(ActiveTextColor());
  cv.Brush->Style = bsClear;
  CalcLayout();
  TRect r = Rect(textX_, textY_, textX_ + textW_, textY_ + textH_);
  cv.DrawText(Caption(), r, DT_CENTER);
  cv.Brush->Style = bsSolid;
}

void TepFocusButton::PaintContent() {
  if (!PaintBitmap) return;
  TCanvas& cv = *PaintBitmap->Canvas();
  PaintFace();

  const TRect r = ClientRect();
  const bool sunk = pressed_ && hover_;
  DrawBevelFrame(cv, r, sunk ? outerColor_ : innerColor_, sunk ? innerColor_ : outerColor_, frameWidth_);

  if (hasFocus_ && showFocus_) {
    const TRect f = Inset(r, frameWidth_ + 2);
    if (!Transparent() && !GradEffect()) {
      cv.Brush->Style = bsSolid;
      cv.DrawFocusRect(f);
    } else {
      cv.Brush->Style = bsClear;
      cv.Pen->Mode = pmNot;
      cv.Rectangle(f);
      cv.Pen->Mode = pmCopy;
    }
  }

  DrawCaption();
  DrawGlyph();
}

// =======================================================================================
// TGradientFace

template <class Base>
void TGradientFace<Base>::ApplyEffect() {
  if (!this->EffectBitmap) return;
  if (gradEffect_)
    this->EffectBitmap->GradientFill(FaceGradColor(), gradKind_);
  else if (this->Transparent() && middleTransparent_)
    this->EffectBitmap->BlendColor(this->Color());
}

template <class Base>
void TGradientFace<Base>::PaintFace() {
  TBitmap& paint = *this->PaintBitmap;
  if (this->Transparent() && middleTransparent_ && gradEffect_)
    BlendGradientFace(paint, this->Width(), this->Height(), this->Color(), FaceGradColor(), gradKind_);
  else if (gradEffect_ || (this->Transparent() && middleTransparent_))
    this->RunEffect();  // with neither, the effect would leave every pixel as it is
}

// =======================================================================================
// Form resources

namespace {

using V = const TFormValue&;
using R = TFormReader&;

TGradKind AsGradKind(V v, R r) {
  return static_cast<TGradKind>(r.AsEnum(v, {"gdRight", "gdLeft", "gdTop", "gdBottom", "gdVCenter", "gdHCenter"}));
}
std::uint8_t AsByte(V v, R r, int max) {
  const int n = r.AsInt(v);
  if (n < 0 || n > max) r.Fail(v, "value out of range 0.." + std::to_string(max));
  return static_cast<std::uint8_t>(n);
}

}  // namespace

template <class Base>
void TGradientFace<Base>::RegisterProperties(TClassRegistry& reg, const char* K) {
  using G = TGradientFace;
  reg.PropertyOf<G>(K, "ActiveGradColor", [](G& c, V v, R r) { c.SetActiveGradColor(r.AsColor(v)); });
  reg.PropertyOf<G>(K, "GradColor", [](G& c, V v, R r) { c.SetGradColor(r.AsColor(v)); });
  reg.PropertyOf<G>(K, "GradEffect", [](G& c, V v, R r) { c.SetGradEffect(r.AsBool(v)); });
  reg.PropertyOf<G>(K, "GradKind", [](G& c, V v, R r) { c.SetGradKind(AsGradKind(v, r)); });
  reg.PropertyOf<G>(K, "MiddleTransparent", [](G& c, V v, R r) { c.SetMiddleTransparent(r.AsBool(v)); });
  reg.PropertyOf<G>(K, "InnerColor", [](G& c, V v, R r) { c.SetInnerColor(r.AsColor(v)); });
  reg.PropertyOf<G>(K, "OuterColor", [](G& c, V v, R r) { c.SetOuterColor(r.AsColor(v)); });
}

template class TGradientFace<TEffectButton<TEffectGControl>>;
template class TGradientFace<TButtonCControl>;

void RegisterEPButtons(TClassRegistry& reg) {
  reg.Register("TepSpeedButton", "TEffectGControl", [](TComponent* o) -> TComponent* { return new TepSpeedButton(o); });
  const char* K = "TepSpeedButton";
  using S = TepSpeedButton;
  S::TEffectButton::RegisterProperties(reg, K);
  S::TGradientFace::RegisterProperties(reg, K);
  reg.PropertyOf<S>(K, "FrameWidth", [](S& c, V v, R r) { c.SetFrameWidth(AsByte(v, r, 255)); });
  reg.PropertyOf<S>(K, "PatternColor", [](S& c, V v, R r) { c.SetPatternColor(r.AsColor(v)); });
  reg.PropertyOf<S>(K, "AllowAllUp", [](S& c, V v, R r) { c.SetAllowAllUp(r.AsBool(v)); });
  reg.PropertyOf<S>(K, "GroupIndex", [](S& c, V v, R r) { c.SetGroupIndex(r.AsInt(v)); });
  reg.PropertyOf<S>(K, "Down", [](S& c, V v, R r) { c.SetDown(r.AsBool(v)); });
  reg.PropertyOf<S>(K, "Flat", [](S& c, V v, R r) { c.SetFlat(r.AsBool(v)); });

  // Layout, Margin, Spacing, the glyph and the sounds come with the button base.
  reg.Register("TepFocusButton", "TButtonCControl", [](TComponent* o) -> TComponent* { return new TepFocusButton(o); });
  K = "TepFocusButton";
  using F = TepFocusButton;
  F::TGradientFace::RegisterProperties(reg, K);
  reg.PropertyOf<F>(K, "ShowFocus", [](F& c, V v, R r) { c.SetShowFocus(r.AsBool(v)); });
  reg.PropertyOf<F>(K, "FrameWidth", [](F& c, V v, R r) { c.SetFrameWidth(AsByte(v, r, 50)); });
}
