/*
 * Implements the control tree. Plain graphic controls paint onto their parent's window; windowed
 * controls own a window from the window system; custom controls can have their Paint redirected to
 * another canvas. Messages enter through Perform or MainWndProc and go to WndProc. A windowed
 * control passes mouse input to the graphic child under the cursor or holding capture, and
 * broadcasts parent-property changes to its children. A window is created before its children's
 * windows (CreateWnd, then CreateChildWindows) and destroyed after them, and graphic children
 * re-attach their canvases whenever the parent's window appears or goes. Many calls run user
 * handlers that may free the control, so a TAliveGuard is checked after each of them. Alignment
 * runs in passes from Realign and is deferred while locked, loading or destroying.
 */
#include "platform/forms/Controls.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "platform/forms/Forms.h"
#include "platform/windows/WindowSystem.h"

namespace {

// Most window-system calls below are guarded by this, so controls still keep positions and state
// in their fields when no window system runs.
bool SystemRuns() { return TWindowSystem::Running(); }

// Saves a canvas's origin and clip for the scope. The canvas belongs to owner: a paint
// handler may free the control (a page releasing it from its OnPaint), and then there is
// no canvas left to restore.
struct TDCSaver {
  TCanvas& c;
  // The value SaveDC returned; RestoreDC gets it back to undo exactly this save.
  int level;
  // Tests false once canvasOwner has been freed, and the destructor then skips RestoreDC.
  TAliveGuard owner;
  TDCSaver(TCanvas& canvas, const TComponent* canvasOwner)
      : c(canvas), level(canvas.SaveDC()), owner(canvasOwner) {}
  ~TDCSaver() {
    if (owner) c.RestoreDC(level);
  }
  // A copy would restore the same saved level a second time.
  TDCSaver(const TDCSaver&) = delete;
  TDCSaver& operator=(const TDCSaver&) = delete;
};

// Walks GetParent upward from w; true when root is w itself or any ancestor of it, false for a
// null w.
bool IsAncestorWindow(HWND root, HWND w) {
  for (; w; w = WindowSystem().GetParent(w))
    if (w == root) return true;
  return false;
}

// Every message number from WM_MOUSEFIRST through WM_MOUSELAST counts, and both WndProcs send all
// such messages to mouse handling.
bool IsMouseMessage(std::uint32_t msg) { return msg >= WM_MOUSEFIRST && msg <= WM_MOUSELAST; }

// Reads the live keyboard: GetKeyState is negative while a key is held. Only Shift, Ctrl and Alt
// are reported, never mouse buttons; without a window system the set is empty.
TShiftState KeyboardShift() {
  TShiftState s;
  if (!SystemRuns()) return s;
  TWindowSystem& sys = WindowSystem();
  if (sys.GetKeyState(VK_SHIFT) < 0) s.Include(ssShift);
  if (sys.GetKeyState(VK_CONTROL) < 0) s.Include(ssCtrl);
  if (sys.GetKeyState(VK_MENU) < 0) s.Include(ssAlt);
  return s;
}

}  // namespace

// The key flags of mouse messages carry no Alt bit, so Alt is read from the live keyboard.
// Example: MK_SHIFT | MK_LBUTTON gives {ssShift, ssLeft}, plus ssAlt if Alt is down now.
TShiftState KeysToShiftState(WPARAM keys) {
  TShiftState s;
  if (keys & MK_SHIFT) s.Include(ssShift);
  if (keys & MK_CONTROL) s.Include(ssCtrl);
  if (keys & MK_LBUTTON) s.Include(ssLeft);
  if (keys & MK_RBUTTON) s.Include(ssRight);
  if (keys & MK_MBUTTON) s.Include(ssMiddle);
  if (SystemRuns() && WindowSystem().GetKeyState(VK_MENU) < 0) s.Include(ssAlt);
  return s;
}

// The inverse, used when mouse messages are synthesized. ssAlt and ssDouble have no bit and are
// dropped; a round trip through KeysToShiftState re-reads Alt from the keyboard.
WPARAM ShiftStateToKeys(TShiftState s) {
  WPARAM k = 0;
  if (s.Contains(ssShift)) k |= MK_SHIFT;
  if (s.Contains(ssCtrl)) k |= MK_CONTROL;
  if (s.Contains(ssLeft)) k |= MK_LBUTTON;
  if (s.Contains(ssRight)) k |= MK_RBUTTON;
  if (s.Contains(ssMiddle)) k |= MK_MBUTTON;
  return k;
}

// =======================================================================================
// TControl

TControl::TControl(TComponent* AOwner) : TComponent(AOwner) {
  // Every change of the font ends in FontChanged, which decides whether the control stops
  // following its parent's font.
  font_.OnChange = [this] { FontChanged(); };
}

TControl::~TControl() {
  // Cleared first, so a font change reached from here on cannot call FontChanged on a control
  // being destroyed.
  font_.OnChange = nullptr;
  // RemoveControl ignores controls whose parent_ is not that parent.
  if (parent_) parent_->RemoveControl(this);
}

void TControl::SetParent(TWinControl* parent) {
  if (parent == parent_) return;
  // Walks up from the new parent and refuses any chain that contains this control. This runs
  // before any list changes, so a throw leaves the tree as it was.
  for (const TWinControl* p = parent; p; p = p->Parent())
    if (p == this) throw EComponentError("A control cannot have itself as its parent");
  // The old parent drops the control first. InsertControl then sets parent_, adopts inherited
  // properties and creates the window if the new parent has one.
  if (parent_) parent_->RemoveControl(this);
  if (parent) parent->InsertControl(this);
  ParentChanged();
}

// Negative sizes are clamped before the comparison; for example, SetBounds(10, 10, -5, 20) stores
// width 0.
void TControl::SetBounds(int left, int top, int width, int height) {
  width = std::max(width, 0);
  height = std::max(height, 0);
  if (left == left_ && top == top_ && width == width_ && height == height_) return;
  const bool moved = left != left_ || top != top_;
  const bool resized = width != width_ || height != height_;
  // A graphic control invalidates its old rectangle on the parent before the fields change, and
  // the new one at the second call, so both areas repaint. Windowed controls move their window
  // through BoundsChanged instead.
  if (!IsWindowed()) InvalidateControl(true);
  left_ = left;
  top_ = top;
  width_ = width;
  height_ = height;
  // BoundsChanged, WM_MOVE, Realign and Resize can run handlers that free the control; each call
  // is followed by a return if it is gone.
  TAliveGuard alive(this);
  BoundsChanged(moved, resized);
  if (!alive) return;
  if (!IsWindowed()) {
    InvalidateControl(true);
    // Graphic controls get a synthesized WM_MOVE with the new position; windowed ones receive
    // theirs from the window system.
    if (moved) Perform(WM_MOVE, 0, MakeLParam(left, top));
    if (!alive) return;
  }
  if (resized) {
    // A windowed control re-places its own aligned children to fit the new client size before its
    // OnResize runs.
    if (auto* w = dynamic_cast<TWinControl*>(this)) w->Realign();
    if (!alive) return;
    // A size set by the control's own OnResize takes effect without a second OnResize.
    if (!resizing_ && !(ComponentState() & csLoading)) {
      resizing_ = true;
      Resize();
      // If OnResize freed the control, it returns without touching the freed object's flag.
      if (!alive) return;
      resizing_ = false;
    }
  }
  // An aligned control that changed asks its parent to re-place its siblings, except when the
  // parent's AlignControls is what called this SetBounds.
  if (parent_ && align_ != alNone && !parent_->aligning_) parent_->Realign();
}

// Adds the difference between the wanted and the current client size to the outer size. Example:
// width 100 with client width 96 and w = 200 gives width 204.
void TControl::SetClientSize(int w, int h) {
  TRect c = ClientRect();
  SetBounds(left_, top_, width_ + (w - c.Width()), height_ + (h - c.Height()));
}

// Adds left and top up the parent chain until it reaches a windowed control with a window, which
// the window system converts. Example: a control at (10, 5) on a window whose client origin is at
// screen (300, 200) maps (1, 1) to (311, 206). With no window anywhere, the result is relative to
// the topmost control.
TPoint TControl::ClientToScreen(TPoint p) const {
  const TControl* c = this;
  for (; c; c = c->parent_) {
    if (c->IsWindowed()) {
      auto* w = static_cast<const TWinControl*>(c);
      if (w->HandleAllocated() && SystemRuns()) return WindowSystem().ClientToScreen(w->handle_, p);
    }
    p.X += c->left_;
    p.Y += c->top_;
  }
  return p;
}

// Subtracts the screen position of this control's client origin.
TPoint TControl::ScreenToClient(TPoint p) const {
  TPoint o = ClientToScreen({0, 0});
  return {p.X - o.X, p.Y - o.Y};
}

// The parent re-places its children even when the new value is alNone, so the space this control
// took is freed.
void TControl::SetAlign(TAlign a) {
  if (a == align_) return;
  align_ = a;
  if (parent_) parent_->Realign();
}

// False if this control or any ancestor is hidden; whether a window exists is not checked.
bool TControl::Showing() const {
  for (const TControl* c = this; c; c = c->parent_)
    if (!c->visible_) return false;
  return true;
}

// The invalidation runs after visible_ changes. InvalidateControl is used because Invalidate
// returns early for a hidden control, and hiding must still repaint the area left behind.
void TControl::SetVisible(bool v) {
  if (v == visible_) return;
  visible_ = v;
  InvalidateControl(true);
  TAliveGuard alive(this);
  Perform(CM_VISIBLECHANGED, v ? 1 : 0);
  // Only aligned controls change their siblings' layout.
  if (alive && parent_ && align_ != alNone) parent_->Realign();
}

void TControl::SetEnabled(bool v) {
  if (v == enabled_) return;
  enabled_ = v;
  // Disabling drops any pressed state and mouse capture before the change is announced.
  if (!v) CancelMode();
  Perform(CM_ENABLEDCHANGED);
}

void TControl::SetColor(TColor c) {
  // Setting a colour explicitly stops following the parent, even when it equals the current
  // colour.
  parentColor_ = false;
  if (c == color_) return;
  color_ = c;
  Perform(CM_COLORCHANGED);
}

void TControl::SetParentColor(bool v) {
  parentColor_ = v;
  // Turning this on copies the parent's colour at once; turning it off keeps the current colour.
  if (v) AdoptParentColor();
}

void TControl::AdoptParentColor() {
  // CM_COLORCHANGED is sent only when the colour really changes. A windowed control passes it on
  // to its children as CM_PARENTCOLORCHANGED, so the change cascades down the tree.
  if (!parent_ || parent_->color_ == color_) return;
  color_ = parent_->color_;
  Perform(CM_COLORCHANGED);
}

void TControl::SetParentFont(bool v) {
  parentFont_ = v;
  if (v) AdoptParentFont();
}

void TControl::AdoptParentFont() {
  if (!parent_ || parent_->font_.SameAs(font_)) return;
  // Assign triggers OnChange, and so FontChanged; this flag lets FontChanged tell an inherited
  // change from a user's, so parentFont_ stays true.
  adoptingFont_ = true;
  font_.Assign(parent_->font_);
  adoptingFont_ = false;
}

void TControl::FontChanged() {
  // Any font change that is not an adoption makes the control stop following its parent's font.
  if (!adoptingFont_) parentFont_ = false;
  Perform(CM_FONTCHANGED);
}

void TControl::SetCaption(const std::string& s) {
  if (s == caption_) return;
  caption_ = s;
  if (IsWindowed()) {
    auto* w = static_cast<TWinControl*>(this);
    // Without a window, only caption_ changes; CreateWnd passes it as the window's caption later.
    if (w->HandleAllocated() && SystemRuns()) WindowSystem().SetCaption(w->handle_, s);
  }
  Perform(CM_TEXTCHANGED);
}

void TControl::SetShowHint(bool v) {
  // As with SetColor, an explicit value stops following the parent.
  parentShowHint_ = false;
  if (v == showHint_) return;
  showHint_ = v;
  Perform(CM_SHOWHINTCHANGED);
}

void TControl::SetParentShowHint(bool v) {
  parentShowHint_ = v;
  // The parent's value is copied and announced only when it differs.
  if (v && parent_ && parent_->showHint_ != showHint_) {
    showHint_ = parent_->showHint_;
    Perform(CM_SHOWHINTCHANGED);
  }
}

void TControl::SetCursor(TCursor c) {
  if (c == cursor_) return;
  cursor_ = c;
  Perform(CM_CURSORCHANGED);
}

// A synchronous call into this control's WndProc with Result starting at 0; the window system is
// not involved.
LRESULT TControl::Perform(std::uint32_t msg, WPARAM wp, LPARAM lp) {
  TMessage m{msg, wp, lp, 0};
  WndProc(m);
  return m.Result;
}

void TControl::WndProc(TMessage& m) {
  if (IsMouseMessage(m.Msg)) {
    MouseMessage(m);
    return;
  }
  switch (m.Msg) {
    case WM_PAINT:
      // A canvas pointer in WParam means "paint into this canvas"; a zero WParam does nothing at
      // this level.
      if (m.WParam) PaintTo(*reinterpret_cast<TCanvas*>(m.WParam));
      break;
    case CM_ENABLEDCHANGED:
    case CM_TEXTCHANGED:
    case CM_COLORCHANGED:
    case CM_FONTCHANGED:
      // At this level these changes only need a repaint; TWinControl handles colour and font
      // itself and falls back here for the others.
      Invalidate();
      break;
    case CM_PARENTCOLORCHANGED:
      if (parentColor_) AdoptParentColor();
      break;
    case CM_PARENTFONTCHANGED:
      if (parentFont_) AdoptParentFont();
      break;
    case CM_PARENTSHOWHINTCHANGED:
      // Copied without sending CM_SHOWHINTCHANGED.
      if (parentShowHint_ && parent_) showHint_ = parent_->showHint_;
      break;
    default:
      break;
  }
}

void TControl::MouseMessage(TMessage& m) {
  // The coordinates are in this control's client space; RouteMouse has already shifted them for a
  // child.
  const int x = LParamX(m.LParam), y = LParamY(m.LParam);
  TShiftState shift = KeysToShiftState(m.WParam);
  TAliveGuard alive(this);
  std::uint32_t msg = m.Msg;
  const bool dbl = msg == WM_LBUTTONDBLCLK || msg == WM_RBUTTONDBLCLK || msg == WM_MBUTTONDBLCLK;
  // This relies on each DBLCLK message number being its button's DOWN number plus 2, as in Win32.
  if (dbl && !(style_ & csDoubleClicks)) msg -= 2;  // a plain press for controls without double clicks
  switch (msg) {
    case WM_MOUSEMOVE:
      MouseMove(shift, x, y);
      break;
    case WM_LBUTTONDOWN:
      // Capture is taken before any handler runs, so moves and the release outside the control
      // still arrive here.
      if (style_ & csCaptureMouse) SetMouseCapture(true);
      if (!alive) return;
      // csClicked marks a press that may become a Click on release. A double click does not set
      // it, so the release after a double click fires no Click.
      if (style_ & csClickEvents) state_ |= csClicked;
      state_ |= csLButtonDown;
      MouseDown(mbLeft, shift, x, y);
      break;
    case WM_LBUTTONDBLCLK:
      if (style_ & csCaptureMouse) SetMouseCapture(true);
      if (!alive) return;
      state_ |= csLButtonDown;
      if (style_ & csClickEvents) DblClick();
      if (!alive) return;
      MouseDown(mbLeft, shift.Include(ssDouble), x, y);
      break;
    case WM_LBUTTONUP: {
      // The state and the capture go before any handler runs: a handler that raises or
      // frees the control leaves nothing pressed.
      const bool clicked = (state_ & csClicked) != 0;
      state_ &= ~(csLButtonDown | csClicked);
      if (style_ & csCaptureMouse) SetMouseCapture(false);
      if (!alive) return;
      MouseUp(mbLeft, shift, x, y);
      if (!alive) return;
      // The release must land inside the client rectangle, so dragging off cancels the click.
      // Example: a 50x20 control released at (60, 5) gets MouseUp but no Click.
      if (clicked && ClientRect().Contains(x, y)) Click();
      break;
    }
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
      // The right and middle buttons take no capture and track no clicks.
      MouseDown(msg == WM_RBUTTONDOWN ? mbRight : mbMiddle, shift, x, y);
      break;
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDBLCLK:
      MouseDown(msg == WM_RBUTTONDBLCLK ? mbRight : mbMiddle, shift.Include(ssDouble), x, y);
      break;
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
      MouseUp(msg == WM_RBUTTONUP ? mbRight : mbMiddle, shift, x, y);
      break;
    default:
      break;
  }
}

// Synthesizes the message a real press would bring. button indexes the tables, which are in left,
// right, middle order. Hidden or disabled controls ignore the call.
void TControl::HandleMouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  static constexpr std::uint32_t down[] = {WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN};
  static constexpr std::uint32_t dbl[] = {WM_LBUTTONDBLCLK, WM_RBUTTONDBLCLK, WM_MBUTTONDBLCLK};
  if (!visible_ || !enabled_) return;
  Perform(shift.Contains(ssDouble) ? dbl[button] : down[button], ShiftStateToKeys(shift), MakeLParam(x, y));
}

void TControl::HandleMouseMove(TShiftState shift, int x, int y) {
  if (!visible_ || !enabled_) return;
  Perform(WM_MOUSEMOVE, ShiftStateToKeys(shift), MakeLParam(x, y));
}

void TControl::HandleMouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  static constexpr std::uint32_t up[] = {WM_LBUTTONUP, WM_RBUTTONUP, WM_MBUTTONUP};
  if (!visible_ || !enabled_) return;
  Perform(up[button], ShiftStateToKeys(shift), MakeLParam(x, y));
}

// A windowed control asks the window system; a graphic control checks its parent's record of the
// capturing child.
bool TControl::MouseCapture() const {
  if (IsWindowed()) {
    auto* w = static_cast<const TWinControl*>(this);
    return w->handle_ && SystemRuns() && WindowSystem().GetCapture() == w->handle_;
  }
  return parent_ && parent_->captureChild_ == this;
}

// A graphic control captures through its parent's window and is recorded as the capture child, so
// RouteMouse sends every mouse message to it. Release happens only if it still is that child, and
// the system capture is dropped only while the parent's window holds it.
void TControl::SetMouseCapture(bool on) {
  if (IsWindowed()) {
    auto* w = static_cast<TWinControl*>(this);
    if (!w->handle_ || !SystemRuns()) return;
    if (on)
      WindowSystem().SetCapture(w->handle_);
    else if (WindowSystem().GetCapture() == w->handle_)
      WindowSystem().ReleaseCapture();
    return;
  }
  if (!parent_) return;
  if (on) {
    parent_->captureChild_ = this;
    if (parent_->handle_ && SystemRuns()) WindowSystem().SetCapture(parent_->handle_);
  } else if (parent_->captureChild_ == this) {
    parent_->captureChild_ = nullptr;
    if (parent_->handle_ && SystemRuns() && WindowSystem().GetCapture() == parent_->handle_)
      WindowSystem().ReleaseCapture();
  }
}

void TControl::CancelMode() {
  state_ &= ~(csLButtonDown | csClicked);
  if (MouseCapture()) SetMouseCapture(false);
}

// Overridable hooks: each raises its event through Fire, so an override can act before the event
// or in place of it.
void TControl::Click() { Fire(OnClick, this); }
void TControl::DblClick() { Fire(OnDblClick, this); }
void TControl::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  Fire(OnMouseDown, this, button, shift, x, y);
}
void TControl::MouseMove(TShiftState shift, int x, int y) { Fire(OnMouseMove, this, shift, x, y); }
void TControl::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  Fire(OnMouseUp, this, button, shift, x, y);
}
void TControl::Resize() { Fire(OnResize, this); }

void TControl::Loaded() {
  TComponent::Loaded();
  // Picks up the parent's colour and font once loading has finished.
  if (parentColor_) AdoptParentColor();
  if (parentFont_) AdoptParentFont();
}

// A windowed control invalidates its whole window. A graphic control has no window, so its bounds
// rectangle is invalidated on the parent's window. Without a window, nothing happens.
void TControl::InvalidateControl(bool erase) {
  if (IsWindowed()) {
    auto* w = static_cast<TWinControl*>(this);
    if (w->handle_ && SystemRuns()) WindowSystem().InvalidateRect(w->handle_, nullptr, erase);
    return;
  }
  if (!parent_) return;
  if (parent_->handle_ && SystemRuns()) {
    TRect r = BoundsRect();
    WindowSystem().InvalidateRect(parent_->handle_, &r, erase);
  }
}

void TControl::Invalidate() {
  if (!visible_) return;
  // Opaque controls cover every pixel they own, so the background is not erased for them.
  InvalidateControl(!(style_ & csOpaque));
}

void TControl::Update() {
  // A graphic control is drawn by its parent's paint, so flushing the parent's window updates it.
  if (parent_) parent_->Update();
}

void TControl::Repaint() {
  Invalidate();
  Update();
}

// Among graphic siblings, z order is list order: PaintHandler paints in list order, so the last
// child ends on top, and ControlAtPos searches from the end.
void TControl::BringToFront() {
  if (!parent_) return;
  auto& list = parent_->graphics_;
  auto it = std::find(list.begin(), list.end(), this);
  if (it == list.end()) return;
  list.erase(it);
  list.push_back(this);
  Invalidate();
}

void TControl::SendToBack() {
  if (!parent_) return;
  auto& list = parent_->graphics_;
  auto it = std::find(list.begin(), list.end(), this);
  if (it == list.end()) return;
  list.erase(it);
  list.insert(list.begin(), this);
  Invalidate();
}

// =======================================================================================
// TGraphicControl

TGraphicControl::TGraphicControl(TComponent* AOwner)
    : TControl(AOwner), canvas_(std::make_unique<TCanvas>(&own_)) {
  SetControlStyle(ControlStyle() | csReplicatable);
}

TGraphicControl::~TGraphicControl() {
  // Leave the parent while this class's members still exist: the parent calls back.
  SetParent(nullptr);
}

// Chooses where canvas_ draws. With no parent, it draws on its own bitmap sized to the control.
// With a parent that has a window, it draws on that window's surface, limited to BoundsRect as the
// device area. With a parent that has no window, the surface is null and painting is skipped.
void TGraphicControl::AttachCanvas() {
  if (!Parent()) {
    own_.SetSize(Width(), Height());
    canvas_->SetSurface(&own_);
    canvas_->ClearDeviceArea();
    return;
  }
  // While on a parent, the control's own bitmap is shrunk to nothing.
  own_.SetSize(0, 0);
  TWinControl* p = Parent();
  if (p->HandleAllocated() && SystemRuns()) {
    canvas_->SetSurface(&WindowSystem().Surface(p->Handle()));
    canvas_->SetDeviceArea(BoundsRect());
  } else {
    canvas_->SetSurface(nullptr);
  }
}

// Every move or resize recomputes the device area on the parent's surface.
void TGraphicControl::BoundsChanged(bool, bool) { AttachCanvas(); }

// clip is in the parent's client coordinates and is turned into local ones. Example: a control at
// (40, 30) with clip (0, 0, 100, 100) gets (-40, -30, 60, 70).
void TGraphicControl::PaintOnParent(const TRect& clip) {
  AttachCanvas();
  if (!canvas_->Surface()) return;
  // The saved state restores the clip after Paint, unless Paint freed the control.
  TDCSaver save(*canvas_, this);
  TRect local = clip;
  local.Offset(-Left(), -Top());
  canvas_->IntersectClipRect(local);
  Paint();
}

void TGraphicControl::PaintTo(TCanvas& target) {
  // The canvas is retargeted for the call, so handlers that kept it draw into target too.
  // target's origin is taken as a device offset (a picture's or a window's own canvas).
  struct Reattach {
    TGraphicControl& g;
    // Runs on every exit, the early returns and exceptions included, so canvas_ goes back to its
    // normal target.
    ~Reattach() { g.AttachCanvas(); }
  } reattach{*this};
  TBitmap* surface = target.Surface();
  if (!surface) return;
  TPoint o = target.ViewportOrg();
  TRect clip = target.ClipRect();
  // The clip becomes device pixels and is then limited to the bitmap. Example: origin (20, 10) and
  // clip (0, 0, 50, 50) give (20, 10, 70, 60); a 60x40 bitmap cuts this to (20, 10, 60, 40).
  clip.Offset(o.X, o.Y);
  clip = IntersectRect(clip, Rect(0, 0, surface->Width(), surface->Height()));
  if (clip.IsEmpty()) return;
  canvas_->SetSurface(surface);
  canvas_->SetDeviceArea(clip);
  // The device area starts at clip.Left and clip.Top, so this offset puts logical (0, 0) at the
  // target's origin. In the example it is (0, 0).
  canvas_->SetViewportOrg(o.X - clip.Left, o.Y - clip.Top);
  Paint();
}

void TGraphicControl::Invalidate() {
  if (!Parent()) {
    // With no parent there is no window to invalidate; the own picture is only marked for the next
    // Update.
    ownPending_ = true;
    return;
  }
  TControl::Invalidate();
}

void TGraphicControl::Update() {
  if (!Parent()) {
    if (ownPending_) Repaint();
    return;
  }
  TControl::Update();
}

void TGraphicControl::Repaint() {
  ownPending_ = false;
  if (!Visible()) return;
  if (!Parent()) {
    // No window: the picture of its own, background in its colour, then Paint.
    AttachCanvas();
    TBrush saved;
    saved.Assign(*canvas_->Brush);
    canvas_->Brush->Style = bsSolid;
    canvas_->Brush->Color = Color();
    canvas_->FillRect(ClientRect());
    canvas_->Brush->Assign(saved);
    Paint();
    return;
  }
  if (!Parent()->HandleAllocated() || !Showing()) return;
  // An opaque control paints straight onto the parent's surface at once. Any other control needs
  // the parent's background under it, so it goes through invalidation and the parent's own paint.
  if (ControlStyle() & csOpaque) {
    PaintOnParent(BoundsRect());
    if (SystemRuns()) WindowSystem().MarkScreenDirty();
  } else {
    InvalidateControl(true);
    Parent()->Update();
  }
}

// =======================================================================================
// TWinControl

TWinControl::TWinControl(TComponent* AOwner)
    : TControl(AOwner), windowCanvas_(std::make_unique<TCanvas>(nullptr)) {
  SetControlStyle(ControlStyle() | csAcceptsControls);
}

TWinControl::~TWinControl() {
  // Children leave first, each taking its window along; then this window goes.
  while (!wins_.empty()) wins_.back()->SetParent(nullptr);
  while (!graphics_.empty()) graphics_.back()->SetParent(nullptr);
  // Both pointers may still name children that have just left.
  captureChild_ = hoverChild_ = nullptr;
  DestroyWnd();
  // DestroyWnd has already run, so the window step of RemoveControl finds no handle.
  if (Parent()) Parent()->RemoveControl(this);
}

// Graphic children come first, then windowed ones. Example: with 2 graphic and 3 windowed
// children, index 3 is wins_[1].
TControl* TWinControl::Controls(int index) const {
  if (index < 0 || index >= ControlCount())
    throw std::out_of_range("TWinControl::Controls: index " + std::to_string(index) +
                            " out of range");
  auto i = static_cast<std::size_t>(index);
  return i < graphics_.size() ? graphics_[i] : wins_[i - graphics_.size()];
}

// Searches only graphic children, from the last one, so the topmost wins; windowed children get
// the mouse through their own windows. x and y are client coordinates.
TControl* TWinControl::ControlAtPos(int x, int y, bool allowDisabled) const {
  for (auto it = graphics_.rbegin(); it != graphics_.rend(); ++it) {
    TControl* c = *it;
    if (c->Visible() && (allowDisabled || c->Enabled()) && c->BoundsRect().Contains(x, y)) return c;
  }
  return nullptr;
}

bool TWinControl::ContainsControl(const TControl* c) const {
  // True for this control itself and for any descendant.
  for (; c; c = c->Parent())
    if (c == this) return true;
  return false;
}

// The list and alive tokens are taken first, because a handler may free or remove siblings. Freed
// ones are skipped, while one removed but not freed still receives the message. A nonzero Result
// from a child ends the broadcast.
void TWinControl::Broadcast(TMessage& m) {
  std::vector<TControl*> all;
  for (int i = 0; i < ControlCount(); ++i) all.push_back(Controls(i));
  std::vector<std::weak_ptr<const int>> tokens;
  for (TControl* c : all) tokens.push_back(c->AliveToken());
  for (std::size_t i = 0; i < all.size(); ++i) {
    if (tokens[i].expired()) continue;
    all[i]->WndProc(m);
    if (m.Result != 0) return;
  }
}

// The caller, SetParent, has already taken the control from its old parent. A child's window is
// created only if this control already has one; otherwise CreateChildWindows creates it later.
void TWinControl::InsertControl(TControl* c) {
  c->parent_ = this;
  if (c->IsWindowed())
    wins_.push_back(static_cast<TWinControl*>(c));
  else
    graphics_.push_back(c);
  if (c->parentColor_) c->AdoptParentColor();
  if (c->parentFont_) c->AdoptParentFont();
  // Copied without CM_SHOWHINTCHANGED, unlike colour and font.
  if (c->parentShowHint_) c->showHint_ = showHint_;
  if (c->IsWindowed()) {
    if (handle_) static_cast<TWinControl*>(c)->CreateWnd();
  } else {
    // Every non-windowed child is treated as a TGraphicControl here and in the canvas loops below.
    static_cast<TGraphicControl*>(c)->AttachCanvas();
    c->Invalidate();
  }
  if (c->align_ != alNone) Realign();
}

void TWinControl::RemoveControl(TControl* c) {
  // Controls that are not children of this one are ignored.
  if (c->parent_ != this) return;
  // Capture and hover are let go before the lists change, so no pointer to the child is left
  // behind.
  if (captureChild_ == c) c->SetMouseCapture(false);
  if (hoverChild_ == c) hoverChild_ = nullptr;
  if (c->IsWindowed()) {
    static_cast<TWinControl*>(c)->DestroyWnd();
    std::erase(wins_, static_cast<TWinControl*>(c));
  } else {
    // The area is invalidated while the child still sits in it.
    c->InvalidateControl(true);
    std::erase(graphics_, c);
  }
  c->parent_ = nullptr;
  if (c->align_ != alNone && !(ComponentState() & csDestroying)) Realign();
}

// ---- the window ----

bool TWinControl::ParentHasWindow() const {
  // With a parent control, it asks whether that parent has a window; otherwise it asks whether a
  // host window was set through SetParentWindow.
  return Parent() ? Parent()->handle_ != 0 : parentWindow_ != 0;
}

// Creates the window on demand, and the missing parent windows first through HandleNeeded. It
// throws when no window system runs, or when CreateWnd still leaves no handle, as when a host
// window no longer exists.
HWND TWinControl::Handle() {
  if (!handle_) {
    if (!SystemRuns()) throw EComponentError("Control '" + Name() + "' has no window: no window system runs");
    if (Parent() && !Parent()->handle_) Parent()->HandleNeeded();
    CreateWnd();
    if (!handle_) throw EComponentError("Control '" + Name() + "' has no parent window");
  }
  return handle_;
}

// Hosts the control in a window not owned by a control; a parent control excludes this. The window
// is destroyed and created again under the new host; w = 0 only destroys it.
void TWinControl::SetParentWindow(HWND w) {
  if (w == parentWindow_) return;
  if (Parent()) throw EComponentError("Control '" + Name() + "' has a parent control already");
  DestroyWnd();
  parentWindow_ = w;
  if (w) CreateWnd();
}

void TWinControl::CreateWnd() {
  // Does nothing when the window exists or no window system runs, and (below) when the parent
  // control has no window or the host window is gone. With neither a parent nor a host, the window
  // is created with parent handle 0.
  if (handle_ || !SystemRuns()) return;
  HWND parentHandle = 0;
  if (Parent()) {
    if (!Parent()->handle_) return;
    parentHandle = Parent()->handle_;
  } else if (parentWindow_) {
    if (!WindowSystem().IsWindow(parentWindow_)) return;
    parentHandle = parentWindow_;
  }
  TWindowParams p;
  p.Parent = parentHandle;
  p.Bounds = BoundsRect();
  p.Visible = Visible();
  p.Enabled = Enabled();
  p.TabStop = tabStop_;
  p.Caption = Caption();
  std::weak_ptr<const int> token = AliveToken();
  // Once the control is freed, its window's messages go to the default procedure instead of
  // MainWndProc.
  p.Proc = [this, token](HWND h, TMessage& m) {
    if (token.expired()) {
      WindowSystem().DefWindowProc(h, m);
      return;
    }
    MainWndProc(h, m);
  };
  handle_ = WindowSystem().CreateWindow(p);
  windowCanvas_->SetSurface(&WindowSystem().Surface(handle_));
  CreateChildWindows();
}

void TWinControl::CreateChildWindows() {
  // Iterates over a copy, so a change to wins_ while children are created does not break the loop.
  for (TWinControl* w : std::vector<TWinControl*>(wins_)) w->CreateWnd();
  // Tab order asked for before the windows existed, lowest first.
  std::vector<TWinControl*> ordered;
  // Only children that had a tab order set through SetTabOrder are included. They are applied
  // lowest first, and stable_sort keeps the list order for equal values.
  for (TWinControl* w : wins_)
    if (w->tabOrder_ >= 0 && w->handle_) ordered.push_back(w);
  std::stable_sort(ordered.begin(), ordered.end(),
                   [](const TWinControl* a, const TWinControl* b) { return a->tabOrder_ < b->tabOrder_; });
  for (TWinControl* w : ordered) WindowSystem().SetTabOrder(w->handle_, w->tabOrder_);
  // Graphic children now draw on the new window's surface.
  for (TControl* g : graphics_) static_cast<TGraphicControl*>(g)->AttachCanvas();
}

// Children's windows go before this one. handle_ is cleared and the procedure detached before
// DestroyWindow, so the messages of the destruction do not reach the control.
void TWinControl::DestroyWnd() {
  if (!handle_) return;
  for (TWinControl* w : std::vector<TWinControl*>(wins_)) w->DestroyWnd();
  HWND h = handle_;
  handle_ = 0;
  windowCanvas_->SetSurface(nullptr);
  for (TControl* g : graphics_) static_cast<TGraphicControl*>(g)->AttachCanvas();
  if (SystemRuns() && WindowSystem().IsWindow(h)) {
    WindowSystem().SetWindowProc(h, nullptr);
    WindowSystem().DestroyWindow(h);
  }
}

TCanvas* TWinControl::Canvas() { return windowCanvas_.get(); }

void TWinControl::MainWndProc(HWND h, TMessage& m) {
  TAliveGuard alive(this);
  try {
    if (m.Msg == WM_DESTROY) {
      // A window destroyed by someone else, such as with its host, reaches here; the control
      // forgets the handle and its graphic children lose their surface.
      if (h == handle_) {
        handle_ = 0;
        windowCanvas_->SetSurface(nullptr);
        for (TControl* g : graphics_) static_cast<TGraphicControl*>(g)->AttachCanvas();
      }
      WindowSystem().DefWindowProc(h, m);
      return;
    }
    if (m.Msg == WM_CREATE) return;
    WndProc(m);
  } catch (const std::exception& e) {
    if (alive) CancelMode();
    Application()->HandleException(alive ? this : nullptr, e);
  } catch (...) {
    if (alive) CancelMode();
    Application()->HandleException(alive ? this : nullptr, std::runtime_error("Unknown exception"));
  }
}

void TWinControl::CancelMode() {
  if (captureChild_) {
    TControl* c = captureChild_;
    // Cleared first, so the child's own CancelMode no longer sees itself as the capture child and
    // does not release the capture a second time.
    captureChild_ = nullptr;
    c->CancelMode();
  }
  TControl::CancelMode();
}

void TWinControl::WndProc(TMessage& m) {
  if (IsMouseMessage(m.Msg)) {
    RouteMouse(m);
    return;
  }
  switch (m.Msg) {
    case WM_PAINT:
      // A canvas in WParam paints the control into that canvas without graphic children; a
      // rectangle in LParam paints that dirty part of the control's own window, graphic children
      // included.
      if (m.WParam)
        PaintWindow(*reinterpret_cast<TCanvas*>(m.WParam));
      else if (m.LParam)
        PaintHandler(*reinterpret_cast<const TRect*>(m.LParam));
      return;
    case WM_ERASEBKGND:
      if (m.LParam && !(ControlStyle() & csOpaque))
        EraseBackground(*windowCanvas_, *reinterpret_cast<const TRect*>(m.LParam));
      // Result 1 reports the erase as done; opaque controls skip it because they cover everything.
      m.Result = 1;
      return;
    case CM_MOUSELEAVE:
      SetHoverChild(nullptr);
      break;
    case WM_CAPTURECHANGED:
      // Capture went to another window: the capturing graphic child and the pressed state are
      // dropped without a release, since the capture is already gone.
      if (static_cast<HWND>(m.LParam) != handle_) {
        if (captureChild_) {
          TControl* c = captureChild_;
          captureChild_ = nullptr;
          c->CancelMode();
        }
        SetControlState(ControlState() & ~(csLButtonDown | csClicked));
      }
      return;
    case WM_SETFOCUS: {
      TAliveGuard alive(this);
      // The form learns which control got focus before OnEnter runs.
      if (TCustomForm* form = GetParentForm(this))
        form->Perform(CM_FOCUSCHANGED, 0, reinterpret_cast<LPARAM>(this));
      if (alive) DoEnter();
      return;
    }
    case WM_KILLFOCUS: {
      TAliveGuard alive(this);
      DoExit();
      if (!alive) return;
      // The focus left the form altogether: the form is no longer active.
      TCustomForm* form = GetParentForm(this);
      if (form && form->HandleAllocated() && SystemRuns()) {
        const HWND to = static_cast<HWND>(m.WParam);
        // The form is deactivated when focus goes nowhere, to a window that no longer exists, or
        // to a window outside the form's tree.
        if (!to || !WindowSystem().IsWindow(to) || !IsAncestorWindow(form->Handle(), to))
          form->Perform(CM_DEACTIVATE);
      }
      return;
    }
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
      KeyMessage(m);
      return;
    case WM_SIZE:
    case WM_MOVE:
      // Someone else (a host) moved the window: the control follows.
      if (handle_ && SystemRuns()) {
        TRect b = WindowSystem().GetBounds(handle_);
        // Adopts the bounds only when they differ. The following BoundsChanged pushes the same
        // bounds back to the window, and the next WM_SIZE or WM_MOVE then finds them equal.
        if (b != BoundsRect()) TControl::SetBounds(b.Left, b.Top, b.Width(), b.Height());
      }
      return;
    case WM_ENABLE:
      // Someone else (a host) enabled or disabled the window: the control follows.
      if ((m.WParam != 0) != Enabled()) TControl::SetEnabled(m.WParam != 0);
      return;
    case CM_FOCUSCHANGED:
    case CM_DIALOGKEY:
    case CM_DIALOGCHAR:
      // These go to the children in order until one sets Result.
      Broadcast(m);
      return;
    case CM_COLORCHANGED: {
      Invalidate();
      // Children that follow the parent's colour adopt it, and each windowed child among them
      // broadcasts in turn, so the change reaches the whole subtree.
      TMessage b{CM_PARENTCOLORCHANGED, 0, 0, 0};
      Broadcast(b);
      return;
    }
    case CM_FONTCHANGED: {
      Invalidate();
      TMessage b{CM_PARENTFONTCHANGED, 0, 0, 0};
      Broadcast(b);
      return;
    }
    case CM_SHOWHINTCHANGED: {
      TMessage b{CM_PARENTSHOWHINTCHANGED, 0, 0, 0};
      Broadcast(b);
      return;
    }
    default:
      break;
  }
  TControl::WndProc(m);
}

void TWinControl::SetHoverChild(TControl* c) {
  if (c == hoverChild_) return;
  TAliveGuard alive(this);
  TControl* old = hoverChild_;
  // Cleared before CM_MOUSELEAVE, so a call made again from the leave handler does not send a
  // second leave.
  hoverChild_ = nullptr;
  if (old) {
    TAliveGuard oldAlive(old);
    old->Perform(CM_MOUSELEAVE, 0, reinterpret_cast<LPARAM>(old));
    if (!alive) return;
  }
  // The new child is accepted only if it is still a direct child after the leave handler ran.
  if (c && ContainsControl(c) && c->Parent() == this) {
    hoverChild_ = c;
    c->Perform(CM_MOUSEENTER, 0, reinterpret_cast<LPARAM>(c));
  }
}

// Hover follows moves over disabled children too, while delivery goes to the capture child or the
// enabled child under the point. Coordinates are shifted into the child's space. Example: a child
// at (30, 20) clicked at (35, 25) receives (5, 5). Without a target, the control handles the
// message itself.
void TWinControl::RouteMouse(TMessage& m) {
  const int x = LParamX(m.LParam), y = LParamY(m.LParam);
  TAliveGuard alive(this);
  if (m.Msg == WM_MOUSEMOVE) {
    SetHoverChild(ControlAtPos(x, y, true));
    if (!alive) return;
  }
  TControl* target = captureChild_ ? captureChild_ : ControlAtPos(x, y);
  if (target && target->Parent() == this) {
    TMessage cm{m.Msg, m.WParam, MakeLParam(x - target->Left(), y - target->Top()), 0};
    target->WndProc(cm);
    m.Result = cm.Result;
    return;
  }
  TControl::WndProc(m);
}

// Paints the control's own content clipped to r, then each visible graphic child that meets r, in
// list order, so later ones cover earlier ones. A snapshot is iterated, and children removed
// meanwhile are skipped.
void TWinControl::PaintHandler(const TRect& r) {
  TAliveGuard alive(this);
  {
    TDCSaver save(*windowCanvas_, this);
    windowCanvas_->IntersectClipRect(r);
    PaintOwn(*windowCanvas_);
  }
  if (!alive) return;
  std::vector<TControl*> list = graphics_;
  for (TControl* c : list) {
    if (!alive) return;
    if (std::find(graphics_.begin(), graphics_.end(), c) == graphics_.end()) continue;
    if (!c->Visible() || IntersectRect(c->BoundsRect(), r).IsEmpty()) continue;
    static_cast<TGraphicControl*>(c)->PaintOnParent(r);
  }
}

void TWinControl::PaintWindow(TCanvas& canvas) {
  // Used for painting into a given canvas: background and own content only, with no graphic
  // children.
  if (!(ControlStyle() & csOpaque)) EraseBackground(canvas, ClientRect());
  PaintOwn(canvas);
}

void TWinControl::EraseBackground(TCanvas& canvas, const TRect& r) {
  if (&canvas != windowCanvas_.get()) {
    FillSolid(canvas, r, Color());
    return;
  }
  // On the window itself the parts under opaque child windows are left out: the children
  // cover them on the screen.
  std::vector<TRect> parts{r};
  for (TWinControl* w : wins_) {
    if (!w->Visible() || !(w->ControlStyle() & csOpaque)) continue;
    const TRect c = w->BoundsRect();
    std::vector<TRect> next;
    for (const TRect& p : parts) {
      const TRect in = IntersectRect(p, c);
      if (in.IsEmpty()) {
        next.push_back(p);
        continue;
      }
      // The part of p around the overlap is split into a band above and a band below, each full
      // width, plus left and right strips within the overlap's rows, so the pieces never overlap.
      // Example: p (0, 0, 100, 100) with a child at (20, 30, 60, 50) gives (0, 0, 100, 30), (0,
      // 50, 100, 100), (0, 30, 20, 50) and (60, 30, 100, 50).
      if (p.Top < in.Top) next.push_back(Rect(p.Left, p.Top, p.Right, in.Top));
      if (in.Bottom < p.Bottom) next.push_back(Rect(p.Left, in.Bottom, p.Right, p.Bottom));
      if (p.Left < in.Left) next.push_back(Rect(p.Left, in.Top, in.Left, in.Bottom));
      if (in.Right < p.Right) next.push_back(Rect(in.Right, in.Top, p.Right, in.Bottom));
    }
    parts.swap(next);
    // Everything is covered by children, so nothing is filled.
    if (parts.empty()) return;
  }
  for (const TRect& p : parts) FillSolid(canvas, p, Color());
}

void TWinControl::FillSolid(TCanvas& canvas, const TRect& r, TColor color) {
  TBitmap* surface = canvas.Surface();
  if (&canvas == windowCanvas_.get() && surface) {
    // The window's canvas has no device area of its own: logical + origin is the pixel.
    const TPoint o = canvas.ViewportOrg();
    TRect d = IntersectRect(r, canvas.ClipRect());
    d.Offset(o.X, o.Y);
    d = IntersectRect(d, Rect(0, 0, surface->Width(), surface->Height()));
    if (d.IsEmpty()) return;
    // Pixels are written directly, clipped to the canvas clip and the bitmap, without using the
    // brush.
    const TPixel px = ColorToPixel(ColorToRGB(color));
    for (int y = d.Top; y < d.Bottom; ++y) std::fill_n(surface->ScanLine(y) + d.Left, d.Width(), px);
    return;
  }
  // Other canvases fill through the brush, which is restored after, so the caller's brush
  // survives. Bitmap is cleared so a pattern brush does not tile.
  TBrush saved;
  saved.Assign(*canvas.Brush);
  canvas.Brush->Style = bsSolid;
  canvas.Brush->Color = color;
  canvas.Brush->Bitmap = nullptr;
  canvas.FillRect(r);
  canvas.Brush->Assign(saved);
}

void TWinControl::KeyMessage(TMessage& m) {
  TAliveGuard alive(this);
  auto* form = dynamic_cast<TCustomForm*>(GetParentForm(this));
  TWinControl* formControl = form;
  // The form previews keys when KeyPreview is set and this control is not the form itself.
  const bool preview = form && formControl != this && form->KeyPreview();
  if (m.Msg == WM_CHAR) {
    char ch = static_cast<char>(m.WParam & 0xFF);
    if (preview) {
      form->DoKeyPress(ch);
      // A handler that sets ch to 0 consumes the character, and nothing after it runs.
      if (!alive || ch == 0) return;
    }
    KeyPress(ch);
    if (!alive || ch == 0) return;
    // The 0x10000 bit asks WantsKey about a character rather than a virtual key. Characters the
    // control does not want go to the form as CM_DIALOGCHAR.
    if (formControl && !WantsKey(static_cast<unsigned char>(ch) | 0x10000u))
      formControl->Perform(CM_DIALOGCHAR, static_cast<unsigned char>(ch));
    return;
  }
  std::uint16_t key = static_cast<std::uint16_t>(m.WParam);
  TShiftState shift = KeyboardShift();
  if (m.Msg == WM_KEYUP) {
    if (preview) {
      form->DoKeyUp(key, shift);
      if (!alive || key == 0) return;
    }
    KeyUp(key, shift);
    return;
  }
  if (preview) {
    form->DoKeyDown(key, shift);
    if (!alive || key == 0) return;
  }
  KeyDown(key, shift);
  if (!alive || key == 0) return;
  // Navigation keys the control does not claim through WantsKey go to the form as CM_DIALOGKEY
  // with the shift bits in LParam; Alt is lost in ShiftStateToKeys.
  switch (key) {
    case VK_TAB:
    case VK_RETURN:
    case VK_ESCAPE:
    case VK_LEFT:
    case VK_RIGHT:
    case VK_UP:
    case VK_DOWN:
      if (WantsKey(key)) return;
      if (formControl) {
        WPARAM shiftBits = ShiftStateToKeys(shift);
        formControl->Perform(CM_DIALOGKEY, key, static_cast<LPARAM>(shiftBits));
        return;
      }
      break;
    default:
      break;
  }
  // A control not on a form hands the remaining keys to the default window procedure.
  if (!formControl && handle_) WindowSystem().DefWindowProc(handle_, m);
}

void TWinControl::KeyDown(std::uint16_t& key, TShiftState shift) { Fire(OnKeyDown, this, key, shift); }
void TWinControl::KeyUp(std::uint16_t& key, TShiftState shift) { Fire(OnKeyUp, this, key, shift); }
void TWinControl::KeyPress(char& key) { Fire(OnKeyPress, this, key); }
void TWinControl::DoEnter() { Fire(OnEnter, this); }
void TWinControl::DoExit() { Fire(OnExit, this); }

void TWinControl::Notification(TComponent* AComponent, TOperation Operation) {
  TControl::Notification(AComponent, Operation);
}

void TWinControl::Loaded() {
  TControl::Loaded();
  // Alignment deferred while loading runs now.
  Realign();
}

// ---- focus ----

void TWinControl::SetTabStop(bool v) {
  tabStop_ = v;
  if (handle_ && SystemRuns()) WindowSystem().SetTabStop(handle_, v);
}

// Taken from the window system once a window exists under a parent; otherwise the requested value;
// otherwise the position among the parent's windowed children. Without a parent it is -1.
int TWinControl::TabOrder() const {
  if (handle_ && SystemRuns() && Parent()) return WindowSystem().GetTabOrder(handle_);
  if (tabOrder_ >= 0) return tabOrder_;
  if (!Parent()) return -1;
  const auto& list = Parent()->wins_;
  return static_cast<int>(std::find(list.begin(), list.end(), this) - list.begin());
}

void TWinControl::SetTabOrder(int v) {
  // Negative values are clamped to 0, which also marks the order as requested for
  // CreateChildWindows.
  tabOrder_ = std::max(v, 0);
  if (handle_ && SystemRuns() && Parent()) WindowSystem().SetTabOrder(handle_, tabOrder_);
}

bool TWinControl::CanFocus() const {
  // The whole parent chain must be visible and enabled, and a window must exist or be creatable
  // under a windowed parent or host.
  for (const TControl* c = this; c; c = c->Parent())
    if (!c->Visible() || !c->Enabled()) return false;
  return handle_ != 0 || ParentHasWindow();
}

bool TWinControl::Focused() const {
  return handle_ && SystemRuns() && WindowSystem().GetFocus() == handle_;
}

void TWinControl::SetFocus() {
  if (!CanFocus()) throw EComponentError("Cannot focus a disabled or invisible window");
  // Handle() creates the window if needed before focus moves.
  WindowSystem().SetFocus(Handle());
}

// ---- alignment ----

void TWinControl::EnableAlign() {
  // Decrements the lock; when it reaches 0, Realign runs only if a request arrived while locked.
  // Calls with the lock already at 0 are ignored.
  if (alignLock_ > 0 && --alignLock_ == 0 && (ControlState() & csAlignmentNeeded)) Realign();
}

void TWinControl::Realign() {
  if (alignLock_ > 0 || (ComponentState() & (csLoading | csDestroying))) {
    SetControlState(ControlState() | csAlignmentNeeded);
    return;
  }
  // A request made from inside AlignControls is recorded, and the loop below runs another pass for
  // it.
  if (aligning_) {
    SetControlState(ControlState() | csAlignmentNeeded);
    return;
  }
  TAliveGuard alive(this);
  // A child that resizes itself while being placed asks again; a few passes settle it.
  for (int pass = 0; pass < 4; ++pass) {
    SetControlState(ControlState() & ~csAlignmentNeeded);
    aligning_ = true;
    // Clears aligning_ at the end of each pass, also when an exception leaves it, unless the
    // control was freed.
    struct Reset {
      TAliveGuard& alive;
      bool& flag;
      ~Reset() {
        if (alive) flag = false;
      }
    } reset{alive, aligning_};
    AlignControls(ClientRect());
    if (!alive || !(ControlState() & csAlignmentNeeded)) return;
  }
}

// r shrinks as each top, bottom, left and right child takes its strip, and client children fill
// what remains. Example: client (0, 0, 200, 100), a top child of height 20 and a left child of
// width 50 give the top child (0, 0, 200, 20), the left child (0, 20, 50, 80) and a client child
// (50, 20, 150, 80) as left, top, width, height.
void TWinControl::AlignControls(TRect r) {
  AdjustClientRect(r);
  std::vector<TControl*> all;
  for (int i = 0; i < ControlCount(); ++i) all.push_back(Controls(i));
  static constexpr TAlign order[] = {alTop, alBottom, alLeft, alRight, alClient};
  for (TAlign kind : order) {
    std::vector<TControl*> list;
    for (TControl* c : all)
      if (c->align_ == kind && c->Visible() && c->Parent() == this) list.push_back(c);
    // Children of the same kind are ordered by their current position, so their stacking order is
    // kept from pass to pass.
    std::stable_sort(list.begin(), list.end(), [kind](const TControl* a, const TControl* b) {
      switch (kind) {
        case alTop: return a->Top() < b->Top();
        case alBottom: return a->Top() + a->Height() > b->Top() + b->Height();
        case alLeft: return a->Left() < b->Left();
        case alRight: return a->Left() + a->Width() > b->Left() + b->Width();
        default: return false;
      }
    });
    for (TControl* c : list) {
      TAliveGuard alive(c);
      switch (kind) {
        case alTop:
          c->SetBounds(r.Left, r.Top, r.Width(), c->Height());
          // The height is read after SetBounds, since OnResize may have changed it; a freed child
          // leaves r as it was.
          if (alive) r.Top += c->Height();
          break;
        case alBottom:
          c->SetBounds(r.Left, r.Bottom - c->Height(), r.Width(), c->Height());
          if (alive) r.Bottom -= c->Height();
          break;
        case alLeft:
          c->SetBounds(r.Left, r.Top, c->Width(), r.Height());
          if (alive) r.Left += c->Width();
          break;
        case alRight:
          c->SetBounds(r.Right - c->Width(), r.Top, c->Width(), r.Height());
          if (alive) r.Right -= c->Width();
          break;
        default:
          // Clamped to 0 when earlier children have used up all the space.
          c->SetBounds(r.Left, r.Top, std::max(r.Width(), 0), std::max(r.Height(), 0));
          break;
      }
    }
  }
}

// ---- painting and state through the window ----

void TWinControl::Invalidate() {
  // Unlike TControl::Invalidate, this does not check Visible; the background is erased unless the
  // control is opaque.
  if (handle_ && SystemRuns()) WindowSystem().InvalidateRect(handle_, nullptr, !(ControlStyle() & csOpaque));
}

void TWinControl::Update() {
  if (handle_ && SystemRuns()) WindowSystem().UpdateWindow(handle_);
}

void TWinControl::Repaint() {
  Invalidate();
  Update();
}

// Moves this control both in the parent's list of windowed children and in the window system's z
// order.
void TWinControl::BringToFront() {
  if (Parent()) {
    auto& list = Parent()->wins_;
    std::erase(list, this);
    list.push_back(this);
  }
  if (handle_ && SystemRuns()) WindowSystem().BringToFront(handle_);
}

void TWinControl::SendToBack() {
  if (Parent()) {
    auto& list = Parent()->wins_;
    std::erase(list, this);
    list.insert(list.begin(), this);
  }
  if (handle_ && SystemRuns()) WindowSystem().SendToBack(handle_);
}

void TWinControl::BoundsChanged(bool, bool) { SyncWindowBounds(); }

void TWinControl::SyncWindowBounds() {
  if (handle_ && SystemRuns()) WindowSystem().SetBounds(handle_, BoundsRect());
}

void TWinControl::SetVisible(bool v) {
  if (v == Visible()) return;
  TControl::SetVisible(v);
  // A handler may have changed visibility again; the window follows only if the value asked for
  // still holds.
  if (Visible() != v) return;
  // Showing a control creates its window when its parent control has one, or when it has no
  // parent.
  if (v && !handle_ && SystemRuns() && (Parent() ? Parent()->handle_ != 0 : true)) CreateWnd();
  if (handle_ && SystemRuns()) WindowSystem().ShowWindow(handle_, v);
}

void TWinControl::SetEnabled(bool v) {
  if (v == Enabled()) return;
  // The window is enabled or disabled before CM_ENABLEDCHANGED goes out, so handlers see a window
  // that already matches.
  if (handle_ && SystemRuns()) WindowSystem().EnableWindow(handle_, v);
  TControl::SetEnabled(v);
}

// =======================================================================================
// TCustomControl

TCustomControl::TCustomControl(TComponent* AOwner) : TWinControl(AOwner) {}

void TCustomControl::PaintOwn(TCanvas& canvas) {
  // Paint draws on Canvas(): the window canvas, or for the call the canvas given.
  TCanvas* own = TWinControl::Canvas();
  if (&canvas == own) {
    Paint();
    return;
  }
  struct Redirect {
    TCustomControl& c;
    // Clears redirect_ on every exit, also when Paint throws, so Canvas() goes back to the window
    // canvas.
    ~Redirect() { c.redirect_ = nullptr; }
  } back{*this};
  redirect_ = &canvas;
  Paint();
}
