// TWinControl: its children, its window and the window's messages, painting and the state
// it keeps in step with the window.
#include "platform/forms/WinControl.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "platform/forms/ControlSupport.h"
#include "platform/forms/Forms.h"
#include "platform/forms/GraphicControl.h"
#include "platform/windows/WindowSystem.h"

using forms_detail::DestroyOwnWindow;
using forms_detail::SystemRuns;
using forms_detail::TDCSaver;
using forms_detail::WhileAlive;

TWinControl::TWinControl(TComponent* AOwner)
    : TControl(AOwner), windowCanvas_(std::make_unique<TCanvas>(nullptr)) {
  SetControlStyle(ControlStyle() | csAcceptsControls);
}

TWinControl::~TWinControl() {
  // Children leave first, each taking its window along; then this window goes.
  while (!wins_.empty()) wins_.back()->SetParent(nullptr);
  while (!graphics_.empty()) graphics_.back()->SetParent(nullptr);
  captureChild_ = hoverChild_ = nullptr;
  DestroyWnd();
  if (Parent()) Parent()->RemoveControl(this);
}

TControl* TWinControl::Controls(int index) const {
  if (index < 0 || index >= ControlCount())
    throw std::out_of_range("TWinControl::Controls: index " + std::to_string(index) +
                            " out of range");
  auto i = static_cast<std::size_t>(index);
  return i < graphics_.size() ? graphics_[i] : wins_[i - graphics_.size()];
}

TControl* TWinControl::ControlAtPos(int x, int y, bool allowDisabled) const {
  for (auto it = graphics_.rbegin(); it != graphics_.rend(); ++it) {
    TControl* c = *it;
    if (c->Visible() && (allowDisabled || c->Enabled()) && c->BoundsRect().Contains(x, y)) return c;
  }
  return nullptr;
}

bool TWinControl::ContainsControl(const TControl* c) const {
  for (; c; c = c->Parent())
    if (c == this) return true;
  return false;
}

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

void TWinControl::InsertControl(TControl* c) {
  c->parent_ = this;
  if (c->IsWindowed())
    wins_.push_back(static_cast<TWinControl*>(c));
  else
    graphics_.push_back(c);
  if (c->parentColor_) c->AdoptParentColor();
  if (c->parentFont_) c->AdoptParentFont();
  if (c->parentShowHint_) c->AdoptParentShowHint();
  if (c->IsWindowed()) {
    if (handle_) static_cast<TWinControl*>(c)->CreateWnd();
  } else {
    static_cast<TGraphicControl*>(c)->AttachCanvas();
    c->Invalidate();
  }
  if (c->align_ != alNone) Realign();
}

void TWinControl::RemoveControl(TControl* c) {
  if (c->parent_ != this) return;
  if (captureChild_ == c) c->SetMouseCapture(false);
  if (hoverChild_ == c) hoverChild_ = nullptr;
  if (c->IsWindowed()) {
    static_cast<TWinControl*>(c)->DestroyWnd();
    std::erase(wins_, static_cast<TWinControl*>(c));
  } else {
    c->InvalidateControl(true);
    std::erase(graphics_, c);
  }
  c->parent_ = nullptr;
  if (c->align_ != alNone && !(ComponentState() & csDestroying)) Realign();
}

// ---- the window ----

bool TWinControl::ParentHasWindow() const {
  return Parent() ? Parent()->handle_ != 0 : parentWindow_ != 0;
}

HWND TWinControl::Handle() {
  if (!handle_) {
    if (!SystemRuns()) throw EComponentError("Control '" + Name() + "' has no window: no window system runs");
    if (Parent() && !Parent()->handle_) Parent()->HandleNeeded();
    CreateWnd();
    if (!handle_) throw EComponentError("Control '" + Name() + "' has no parent window");
  }
  return handle_;
}

void TWinControl::SetParentWindow(HWND w) {
  if (w == parentWindow_) return;
  if (Parent()) throw EComponentError("Control '" + Name() + "' has a parent control already");
  DestroyWnd();
  parentWindow_ = w;
  if (w) CreateWnd();
}

void TWinControl::CreateWnd() {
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
  p.Proc = WhileAlive(*this, [this](HWND h, TMessage& m) { MainWndProc(h, m); });
  handle_ = WindowSystem().CreateWindow(p);
  windowCanvas_->SetSurface(&WindowSystem().Surface(handle_));
  CreateChildWindows();
}

void TWinControl::CreateChildWindows() {
  for (TWinControl* w : std::vector<TWinControl*>(wins_)) w->CreateWnd();
  // Tab order asked for before the windows existed, lowest first.
  std::vector<TWinControl*> ordered;
  for (TWinControl* w : wins_)
    if (w->tabOrder_ >= 0 && w->handle_) ordered.push_back(w);
  std::stable_sort(ordered.begin(), ordered.end(),
                   [](const TWinControl* a, const TWinControl* b) { return a->tabOrder_ < b->tabOrder_; });
  for (TWinControl* w : ordered) WindowSystem().SetTabOrder(w->handle_, w->tabOrder_);
  AttachGraphicCanvases();
}

void TWinControl::AttachGraphicCanvases() {
  for (TControl* g : graphics_) static_cast<TGraphicControl*>(g)->AttachCanvas();
}

void TWinControl::ForgetWindow() {
  handle_ = 0;
  windowCanvas_->SetSurface(nullptr);
  AttachGraphicCanvases();
}

void TWinControl::DestroyWnd() {
  if (!handle_) return;
  for (TWinControl* w : std::vector<TWinControl*>(wins_)) w->DestroyWnd();
  HWND h = handle_;
  ForgetWindow();
  if (SystemRuns()) DestroyOwnWindow(h);
}

TCanvas* TWinControl::Canvas() { return windowCanvas_.get(); }

void TWinControl::MainWndProc(HWND h, TMessage& m) {
  TAliveGuard alive(this);
  try {
    if (m.Msg == WM_DESTROY) {
      if (h == handle_) ForgetWindow();
      WindowSystem().DefWindowProc(h, m);
      return;
    }
    if (m.Msg == WM_CREATE) return;
    if (forms_detail::IsMouseMessage(m.Msg) || m.Msg == CM_MOUSELEAVE) {
      Application()->HintMouseMessage(this, m);
      if (!alive) return;
    }
    WndProc(m);
  } catch (const std::exception& e) {
    if (alive) CancelMode();
    Application()->HandleException(alive ? this : nullptr, e);
  } catch (...) {
    if (alive) CancelMode();
    Application()->HandleException(alive ? this : nullptr, std::runtime_error("Unknown exception"));
  }
}


void TWinControl::WndProc(TMessage& m) {
  switch (m.Msg) {
    case WM_PAINT:
      // The window system's paint of the window; a paint into a canvas is TControl's.
      if (!m.WParam && m.LParam) {
        PaintHandler(*reinterpret_cast<const TRect*>(m.LParam));
        return;
      }
      break;
    case WM_ERASEBKGND:
      if (m.LParam && !(ControlStyle() & csOpaque))
        EraseBackground(*windowCanvas_, *reinterpret_cast<const TRect*>(m.LParam));
      m.Result = 1;
      return;
    case CM_MOUSELEAVE:
      SetHoverChild(nullptr);
      break;
    case WM_CAPTURECHANGED:
      if (static_cast<HWND>(m.LParam) != handle_) {
        DropCaptureChild();
        SetControlState(ControlState() & ~(csLButtonDown | csClicked));
      }
      return;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      FocusMessage(m);
      return;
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
      Broadcast(m);
      return;
    case CM_COLORCHANGED: {
      Invalidate();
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
      if (p.Top < in.Top) next.push_back(Rect(p.Left, p.Top, p.Right, in.Top));
      if (in.Bottom < p.Bottom) next.push_back(Rect(p.Left, in.Bottom, p.Right, p.Bottom));
      if (p.Left < in.Left) next.push_back(Rect(p.Left, in.Top, in.Left, in.Bottom));
      if (in.Right < p.Right) next.push_back(Rect(in.Right, in.Top, p.Right, in.Bottom));
    }
    parts.swap(next);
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
    const TPixel px = ColorToPixel(ColorToRGB(color));
    for (int y = d.Top; y < d.Bottom; ++y) std::fill_n(surface->ScanLine(y) + d.Left, d.Width(), px);
    return;
  }
  TBrush saved;
  saved.Assign(*canvas.Brush);
  canvas.Brush->Style = bsSolid;
  canvas.Brush->Color = color;
  canvas.Brush->Bitmap = nullptr;
  canvas.FillRect(r);
  canvas.Brush->Assign(saved);
}


void TWinControl::Notification(TComponent* AComponent, TOperation Operation) {
  TControl::Notification(AComponent, Operation);
}

void TWinControl::Loaded() {
  TControl::Loaded();
  Realign();
}

// ---- painting and state through the window ----

void TWinControl::Invalidate() {
  if (handle_ && SystemRuns()) WindowSystem().InvalidateRect(handle_, nullptr, !(ControlStyle() & csOpaque));
}

void TWinControl::Update() {
  if (handle_ && SystemRuns()) WindowSystem().UpdateWindow(handle_);
}

void TWinControl::Repaint() {
  Invalidate();
  Update();
}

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
  if (Visible() != v) return;
  if (v && !handle_ && SystemRuns() && (Parent() ? Parent()->handle_ != 0 : true)) CreateWnd();
  if (handle_ && SystemRuns()) WindowSystem().ShowWindow(handle_, v);
}

void TWinControl::SetEnabled(bool v) {
  if (v == Enabled()) return;
  if (handle_ && SystemRuns()) WindowSystem().EnableWindow(handle_, v);
  TControl::SetEnabled(v);
}
