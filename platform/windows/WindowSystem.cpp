#include "platform/windows/WindowSystem.h"

#include <algorithm>
#include <cstring>

namespace {
TWindowSystem* gCurrent = nullptr;

constexpr std::uint32_t kMinTimerInterval = 10;

TRect UnionRect(const TRect& a, const TRect& b) {
  if (a.IsEmpty()) return b;
  if (b.IsEmpty()) return a;
  return {std::min(a.Left, b.Left), std::min(a.Top, b.Top), std::max(a.Right, b.Right),
          std::max(a.Bottom, b.Bottom)};
}
}  // namespace

struct TWindowSystem::Window {
  HWND Handle = 0;
  HWND Parent = 0;
  TRect Bounds;
  bool Visible = false;
  bool Enabled = true;
  bool TabStop = false;
  bool Dying = false;
  std::string Caption;
  std::shared_ptr<const TWindowProc> Proc;
  std::vector<HWND> Children;  // bottom to top
  std::vector<HWND> TabList;   // the children in tab order
  TBitmap Surface;
  std::unique_ptr<TCanvas> Canvas;
  TRect Update;       // waiting for a paint
  bool Erase = false;
  TRect PaintRect;    // being painted
};

// ---------------------------------------------------------------------------------------
// Life

TWindowSystem::TWindowSystem(std::unique_ptr<TClock> clock, std::unique_ptr<TDisplayDriver> driver)
    : clock_(std::move(clock)), driver_(std::move(driver)) {
  if (!clock_) throw std::invalid_argument("window system: no clock");
  if (!driver_) throw std::invalid_argument("window system: no display driver");
  if (gCurrent) throw std::logic_error("window system: another one is already running");
  gCurrent = this;
  driver_->Attach(*this);
}

TWindowSystem::~TWindowSystem() {
  // The driver lets go of its native windows first; the windows die without messages, as
  // their handlers may belong to objects that are already gone.
  driver_.reset();
  windows_.clear();
  if (gCurrent == this) gCurrent = nullptr;
}

TWindowSystem& TWindowSystem::Current() {
  if (!gCurrent) throw std::logic_error("no window system is running");
  return *gCurrent;
}

bool TWindowSystem::Running() { return gCurrent != nullptr; }

// ---------------------------------------------------------------------------------------
// The window tree

TWindowSystem::Window* TWindowSystem::Find(HWND w) const {
  auto it = windows_.find(w);
  return it == windows_.end() ? nullptr : it->second.get();
}

TWindowSystem::Window& TWindowSystem::Get(HWND w) const {
  Window* p = Find(w);
  if (!p) throw std::invalid_argument("no window with handle " + std::to_string(w));
  return *p;
}

std::vector<HWND>& TWindowSystem::SiblingList(Window& w) {
  return w.Parent ? Get(w.Parent).Children : topLevels_;
}

void TWindowSystem::Link(Window& w) {
  SiblingList(w).push_back(w.Handle);
  if (w.Parent) Get(w.Parent).TabList.push_back(w.Handle);
}

void TWindowSystem::Unlink(Window& w) {
  std::erase(SiblingList(w), w.Handle);
  if (w.Parent) std::erase(Get(w.Parent).TabList, w.Handle);
}

void TWindowSystem::ActivateFrontmost() {
  active_ = 0;
  for (auto it = topLevels_.rbegin(); it != topLevels_.rend(); ++it)
    if (const Window& t = Get(*it); t.Visible && !t.Dying) {
      active_ = *it;
      return;
    }
}

HWND TWindowSystem::CreateWindow(const TWindowParams& params) {
  if (params.Parent && !Find(params.Parent))
    throw std::invalid_argument("CreateWindow: no parent window with handle " +
                                std::to_string(params.Parent));
  auto w = std::make_shared<Window>();
  w->Handle = nextHandle_++;
  w->Parent = params.Parent;
  w->Bounds = params.Bounds;
  w->Bounds.Right = std::max(w->Bounds.Right, w->Bounds.Left);
  w->Bounds.Bottom = std::max(w->Bounds.Bottom, w->Bounds.Top);
  w->Visible = params.Visible;
  w->Enabled = params.Enabled;
  w->TabStop = params.TabStop;
  w->Caption = params.Caption;
  if (params.Proc) w->Proc = std::make_shared<const TWindowProc>(params.Proc);
  w->Surface.SetSize(w->Bounds.Width(), w->Bounds.Height());
  w->Canvas = std::make_unique<TCanvas>(&w->Surface);
  HWND h = w->Handle;
  windows_.emplace(h, w);
  Link(*w);
  ++frameGeneration_;
  TMessage m{WM_CREATE, 0, 0, 0};
  Dispatch(w, m);
  if (IsWindow(h) && w->Visible) {
    InvalidateRect(h, nullptr, true);
    if (!w->Parent) Activate(h);
  }
  return h;
}

bool TWindowSystem::IsWindow(HWND w) const {
  const Window* p = Find(w);
  return p && !p->Dying;
}

HWND TWindowSystem::GetParent(HWND w) const {
  const Window* p = Find(w);
  return p ? p->Parent : 0;
}

HWND TWindowSystem::GetTopLevel(HWND w) const {
  const Window* p = Find(w);
  if (!p) return 0;
  while (p->Parent) p = &Get(p->Parent);
  return p->Handle;
}

bool TWindowSystem::IsInTree(HWND root, HWND w) const {
  for (const Window* p = Find(w); p; p = p->Parent ? Find(p->Parent) : nullptr)
    if (p->Handle == root) return true;
  return false;
}

void TWindowSystem::SetParent(HWND w, HWND parent) {
  Window& win = Get(w);
  if (parent && !Find(parent))
    throw std::invalid_argument("SetParent: no parent window with handle " + std::to_string(parent));
  if (parent && IsInTree(w, parent))
    throw std::invalid_argument("SetParent: a window cannot be put inside itself");
  if (win.Parent == parent) return;
  Unlink(win);
  win.Parent = parent;
  Link(win);
  ++frameGeneration_;
  if (win.Visible) InvalidateRect(w, nullptr, true);
}

std::vector<HWND> TWindowSystem::Children(HWND w) const {
  if (!w) return topLevels_;
  return Get(w).Children;
}

void TWindowSystem::SetWindowProc(HWND w, TWindowProc proc) {
  Get(w).Proc = proc ? std::make_shared<const TWindowProc>(std::move(proc)) : nullptr;
}

void TWindowSystem::DestroyWindow(HWND w) {
  Window* win = Find(w);
  if (!win || win->Dying) return;
  DropStateInside(w);
  std::vector<std::shared_ptr<Window>> tree;  // pre-order: parents before children
  std::function<void(HWND)> collect = [&](HWND h) {
    auto it = windows_.find(h);
    if (it == windows_.end() || it->second->Dying) return;
    tree.push_back(it->second);
    it->second->Dying = true;
    for (HWND c : it->second->Children) collect(c);
  };
  collect(w);
  for (auto& t : tree) {
    TMessage m{WM_DESTROY, 0, 0, 0};
    Dispatch(t, m);
  }
  DestroyTree(w);
}

void TWindowSystem::DestroyTree(HWND w) {
  Window* win = Find(w);
  if (!win) return;
  // Children may have been re-parented or destroyed by the WM_DESTROY handlers.
  std::vector<HWND> kids = win->Children;
  for (HWND c : kids) DestroyTree(c);
  Unlink(*win);
  timers_.erase(std::remove_if(timers_.begin(), timers_.end(),
                               [w](const Timer& t) { return t.Wnd == w; }),
                timers_.end());
  if (focus_ == w) focus_ = 0;
  if (capture_ == w) capture_ = 0;
  if (hover_ == w) hover_ = 0;
  if (lastDownWnd_ == w) lastDownWnd_ = 0;
  if (active_ == w) ActivateFrontmost();
  windows_.erase(w);
  ++frameGeneration_;
}

void TWindowSystem::DropStateInside(HWND root) {
  if (focus_ && IsInTree(root, focus_)) SetFocus(0);
  if (capture_ && IsInTree(root, capture_)) ReleaseCapture();
}

TRect TWindowSystem::GetBounds(HWND w) const { return Get(w).Bounds; }

TRect TWindowSystem::GetClientRect(HWND w) const {
  const Window& win = Get(w);
  return {0, 0, win.Bounds.Width(), win.Bounds.Height()};
}

void TWindowSystem::SetBounds(HWND w, const TRect& bounds) {
  Window& win = Get(w);
  TRect b = bounds;
  b.Right = std::max(b.Right, b.Left);
  b.Bottom = std::max(b.Bottom, b.Top);
  TRect old = win.Bounds;
  if (old == b) return;
  win.Bounds = b;
  bool resized = old.Width() != b.Width() || old.Height() != b.Height();
  bool moved = old.Left != b.Left || old.Top != b.Top;
  ++frameGeneration_;
  if (resized) {
    win.Surface.SetSize(b.Width(), b.Height());
    // The whole window repaints after a size change: its layout may depend on the size.
    InvalidateRect(w, nullptr, true);
    SendMessage(w, WM_SIZE, 0, MakeLParam(b.Width(), b.Height()));
  }
  if (moved && IsWindow(w)) SendMessage(w, WM_MOVE, 0, MakeLParam(b.Left, b.Top));
}

TPoint TWindowSystem::ClientToScreen(HWND w, TPoint p) const {
  for (const Window* win = &Get(w); win; win = win->Parent ? &Get(win->Parent) : nullptr) {
    p.X += win->Bounds.Left;
    p.Y += win->Bounds.Top;
  }
  return p;
}

TPoint TWindowSystem::ScreenToClient(HWND w, TPoint p) const {
  TPoint o = ClientToScreen(w, {0, 0});
  return {p.X - o.X, p.Y - o.Y};
}

void TWindowSystem::ShowWindow(HWND w, bool visible) {
  Window& win = Get(w);
  if (win.Visible == visible) {
    if (visible && !win.Parent) {
      BringToFront(w);
      Activate(w);
    }
    return;
  }
  win.Visible = visible;
  ++frameGeneration_;
  if (visible) {
    // Everything inside comes into view: paint each window that shows itself.
    std::function<void(HWND)> expose = [&](HWND h) {
      Window& x = Get(h);
      if (!x.Visible) return;
      InvalidateRect(h, nullptr, true);
      for (HWND c : x.Children) expose(c);
    };
    expose(w);
    if (!win.Parent) {
      BringToFront(w);
      Activate(w);
    }
  } else {
    win.Update = {};
    win.Erase = false;
    DropStateInside(w);
    if (active_ == w) ActivateFrontmost();
  }
  if (IsWindow(w)) SendMessage(w, WM_SHOWWINDOW, visible ? 1 : 0, 0);
}

bool TWindowSystem::IsWindowVisible(HWND w) const {
  for (const Window* p = Find(w); p; p = p->Parent ? Find(p->Parent) : nullptr)
    if (!p->Visible) return false;
  return Find(w) != nullptr;
}

bool TWindowSystem::GetVisibleFlag(HWND w) const { return Get(w).Visible; }

void TWindowSystem::EnableWindow(HWND w, bool enabled) {
  Window& win = Get(w);
  if (win.Enabled == enabled) return;
  win.Enabled = enabled;
  if (!enabled) DropStateInside(w);
  if (IsWindow(w)) SendMessage(w, WM_ENABLE, enabled ? 1 : 0, 0);
}

bool TWindowSystem::IsWindowEnabled(HWND w) const {
  for (const Window* p = Find(w); p; p = p->Parent ? Find(p->Parent) : nullptr)
    if (!p->Enabled) return false;
  return Find(w) != nullptr;
}

bool TWindowSystem::GetEnabledFlag(HWND w) const { return Get(w).Enabled; }

void TWindowSystem::BringToFront(HWND w) { SetZIndex(w, 1 << 30); }
void TWindowSystem::SendToBack(HWND w) { SetZIndex(w, 0); }

void TWindowSystem::SetZIndex(HWND w, int index) {
  Window& win = Get(w);
  auto& list = SiblingList(win);
  auto it = std::find(list.begin(), list.end(), w);
  int cur = static_cast<int>(it - list.begin());
  int target = std::clamp(index, 0, static_cast<int>(list.size()) - 1);
  if (cur == target) return;
  list.erase(it);
  list.insert(list.begin() + target, w);
  ++frameGeneration_;
}

int TWindowSystem::GetZIndex(HWND w) const {
  const Window& win = Get(w);
  const auto& list = win.Parent ? Get(win.Parent).Children : topLevels_;
  return static_cast<int>(std::find(list.begin(), list.end(), w) - list.begin());
}

const std::string& TWindowSystem::GetCaption(HWND w) const { return Get(w).Caption; }

void TWindowSystem::SetCaption(HWND w, const std::string& caption) {
  Window& win = Get(w);
  if (win.Caption == caption) return;
  win.Caption = caption;
  ++frameGeneration_;
}

// ---------------------------------------------------------------------------------------
// Surfaces and painting

TCanvas& TWindowSystem::Canvas(HWND w) { return *Get(w).Canvas; }
TBitmap& TWindowSystem::Surface(HWND w) { return Get(w).Surface; }

void TWindowSystem::InvalidateRect(HWND w, const TRect* r, bool erase) {
  Window& win = Get(w);
  if (!win.Visible) return;
  TRect client{0, 0, win.Bounds.Width(), win.Bounds.Height()};
  TRect add = r ? IntersectRect(*r, client) : client;
  if (add.IsEmpty()) return;
  win.Update = UnionRect(win.Update, add);
  win.Erase = win.Erase || erase;
}

void TWindowSystem::ValidateRect(HWND w) {
  Window& win = Get(w);
  win.Update = {};
  win.Erase = false;
}

TRect TWindowSystem::GetUpdateRect(HWND w) const { return Get(w).Update; }

TRect TWindowSystem::GetPaintRect(HWND w) const { return Get(w).PaintRect; }

void TWindowSystem::UpdateWindow(HWND w) {
  auto it = windows_.find(w);
  if (it == windows_.end()) return;
  std::shared_ptr<Window> win = it->second;
  if (!win->Update.IsEmpty() && IsWindowVisible(w)) PaintWindow(win);
}

void TWindowSystem::PaintWindow(const std::shared_ptr<Window>& w) {
  // The area is valid again before the handler runs: what it invalidates while painting
  // makes a new paint instead of being lost.
  TRect r = w->Update;
  bool erase = w->Erase;
  w->Update = {};
  w->Erase = false;
  TCanvas& canvas = *w->Canvas;
  struct Scope {
    TCanvas& c;
    Window& w;
    TRect savedPaint;
    int level;
    ~Scope() {
      c.RestoreDC(level);
      w.PaintRect = savedPaint;
    }
  } scope{canvas, *w, w->PaintRect, canvas.SaveDC()};
  canvas.IntersectClipRect(r);
  w->PaintRect = r;
  if (erase) {
    TMessage e{WM_ERASEBKGND, 0, reinterpret_cast<LPARAM>(&r), 0};
    Dispatch(w, e);
  }
  TMessage m{WM_PAINT, 0, reinterpret_cast<LPARAM>(&r), 0};
  Dispatch(w, m);
}

bool TWindowSystem::DispatchPaint() {
  // Parents first, top-level windows from the front.
  std::function<std::shared_ptr<Window>(HWND)> find = [&](HWND h) -> std::shared_ptr<Window> {
    auto it = windows_.find(h);
    if (it == windows_.end() || !it->second->Visible) return nullptr;
    if (!it->second->Update.IsEmpty()) return it->second;
    for (HWND c : it->second->Children)
      if (auto f = find(c)) return f;
    return nullptr;
  };
  for (auto it = topLevels_.rbegin(); it != topLevels_.rend(); ++it)
    if (auto w = find(*it)) {
      PaintWindow(w);
      return true;
    }
  return false;
}

void TWindowSystem::ComposeInto(const Window& w, TBitmap& out, int ox, int oy,
                                const TRect& clip) const {
  const int sw = w.Surface.Width();
  TRect r = IntersectRect(clip, Bounds(ox, oy, sw, w.Surface.Height()));
  if (r.IsEmpty()) return;
  const int ow = out.Width();
  TPixel* dst = out.Pixels().data();
  const TPixel* src = w.Surface.Pixels().data();
  const std::size_t n = static_cast<std::size_t>(r.Width()) * sizeof(TPixel);
  for (int y = r.Top; y < r.Bottom; ++y)
    std::memcpy(dst + static_cast<std::size_t>(y) * ow + r.Left,
                src + static_cast<std::size_t>(y - oy) * sw + (r.Left - ox), n);
  for (HWND c : w.Children) {
    const Window& child = Get(c);
    if (!child.Visible) continue;
    ComposeInto(child, out, ox + child.Bounds.Left, oy + child.Bounds.Top, r);
  }
}

void TWindowSystem::ComposeWindow(HWND w, TBitmap& out) const {
  const Window& win = Get(w);
  out.SetSize(win.Bounds.Width(), win.Bounds.Height());
  ComposeInto(win, out, 0, 0, {0, 0, out.Width(), out.Height()});
}

void TWindowSystem::SavePicture(HWND w, const std::string& path) const {
  TBitmap picture;
  ComposeWindow(w, picture);
  picture.SaveToPNG(path);
}

// ---------------------------------------------------------------------------------------
// Messages

LRESULT TWindowSystem::Dispatch(const std::shared_ptr<Window>& w, TMessage& m) {
  // The record and the handler stay alive while the handler runs, even when it destroys
  // its own window or replaces its handler.
  std::shared_ptr<const TWindowProc> proc = w->Proc;
  ++frameGeneration_;
  if (proc && *proc)
    (*proc)(w->Handle, m);
  else
    DefWindowProc(w->Handle, m);
  return m.Result;
}

LRESULT TWindowSystem::SendMessage(HWND w, std::uint32_t msg, WPARAM wp, LPARAM lp) {
  auto it = windows_.find(w);
  if (it == windows_.end()) return 0;
  std::shared_ptr<Window> win = it->second;
  TMessage m{msg, wp, lp, 0};
  return Dispatch(win, m);
}

bool TWindowSystem::PostMessage(HWND w, std::uint32_t msg, WPARAM wp, LPARAM lp) {
  if (!IsWindow(w)) return false;
  queue_.push_back(Posted{false, w, msg, wp, lp, {}});
  return true;
}

void TWindowSystem::DefWindowProc(HWND w, TMessage& m) {
  switch (m.Msg) {
    case WM_CLOSE:
      DestroyWindow(w);
      break;
    case WM_KEYDOWN:
      // Tab and Shift+Tab walk the tab stops of the top-level window.
      if (m.WParam == VK_TAB && !keys_[VK_CONTROL] && !keys_[VK_MENU]) {
        HWND next = NextTabStop(GetTopLevel(w), focus_, !keys_[VK_SHIFT]);
        if (next) SetFocus(next);
      }
      break;
    default:
      break;
  }
  m.Result = 0;
}

bool TWindowSystem::DispatchOne() {
  if (!queue_.empty()) {
    Posted p = queue_.front();
    queue_.pop_front();
    if (p.IsInput) {
      DispatchInput(p.Input);
    } else {
      auto it = windows_.find(p.Wnd);
      if (it != windows_.end() && !it->second->Dying) {
        std::shared_ptr<Window> win = it->second;
        TMessage m{p.Msg, p.WParam, p.LParam, 0};
        Dispatch(win, m);
      }
    }
    return true;
  }
  if (DispatchPaint()) return true;
  return DispatchTimer();
}

void TWindowSystem::WaitForWork(std::optional<TMillis> deadline) {
  std::optional<TMillis> due = NextTimerDue();
  if (due && (!deadline || *due < *deadline)) deadline = due;
  driver_->Present(false);
  driver_->Wait(deadline);
}

// Code outside the loop may have drawn on a canvas since the loop last ran; every entry
// into the loop and every Sleep counts as a change of the picture, so the display shows
// such drawing at the next frame.

void TWindowSystem::ProcessMessages() {
  ++frameGeneration_;
  driver_->Poll();
  while (DispatchOne()) {
  }
  UpdateHover();
  driver_->Present(false);
}

void TWindowSystem::HandleMessage() {
  ++frameGeneration_;
  driver_->Poll();
  if (DispatchOne()) return;
  UpdateHover();
  if (!queue_.empty()) return;
  WaitForWork(std::nullopt);
  DispatchOne();
}

void TWindowSystem::Run() {
  while (!quit_) HandleMessage();
}

bool TWindowSystem::RunModal(const std::function<bool()>& done) {
  while (!done() && !quit_) HandleMessage();
  return done();
}

void TWindowSystem::RunUntil(TMillis deadline) {
  ++frameGeneration_;
  for (;;) {
    if (quit_) break;
    driver_->Poll();
    if (DispatchOne()) continue;
    UpdateHover();
    if (!queue_.empty()) continue;
    if (Now() >= deadline) break;
    WaitForWork(deadline);
  }
  driver_->Present(false);
}

void TWindowSystem::PostQuitMessage(int code) {
  quit_ = true;
  exitCode_ = code;
}

void TWindowSystem::Sleep(TMillis ms) {
  ++frameGeneration_;
  driver_->Present(true);
  clock_->SleepUntil(Now() + std::max<TMillis>(ms, 0));
}

// ---------------------------------------------------------------------------------------
// Timers

void TWindowSystem::SetTimer(HWND w, std::uintptr_t id, std::uint32_t intervalMs) {
  if (!IsWindow(w)) throw std::invalid_argument("SetTimer: no window with handle " + std::to_string(w));
  std::uint32_t interval = std::max(intervalMs, kMinTimerInterval);
  for (Timer& t : timers_)
    if (t.Wnd == w && t.Id == id) {
      t.Interval = interval;
      t.Due = Now() + interval;
      t.Seq = timerSeq_++;
      return;
    }
  timers_.push_back(Timer{w, id, interval, Now() + interval, timerSeq_++});
}

bool TWindowSystem::KillTimer(HWND w, std::uintptr_t id) {
  auto it = std::find_if(timers_.begin(), timers_.end(),
                         [&](const Timer& t) { return t.Wnd == w && t.Id == id; });
  if (it == timers_.end()) return false;
  timers_.erase(it);
  return true;
}

std::optional<TMillis> TWindowSystem::NextTimerDue() const {
  std::optional<TMillis> due;
  for (const Timer& t : timers_)
    if (!due || t.Due < *due) due = t.Due;
  return due;
}

bool TWindowSystem::DispatchTimer() {
  if (timers_.empty()) return false;
  const TMillis now = Now();
  Timer* best = nullptr;
  for (Timer& t : timers_)
    if (t.Due <= now && (!best || t.Due < best->Due || (t.Due == best->Due && t.Seq < best->Seq)))
      best = &t;
  if (!best) return false;
  // The next tick counts from now: ticks missed while the thread was busy are not made up.
  best->Due = now + best->Interval;
  best->Seq = timerSeq_++;
  HWND w = best->Wnd;
  WPARAM id = best->Id;
  SendMessage(w, WM_TIMER, id, 0);
  return true;
}

// ---------------------------------------------------------------------------------------
// Input

void TWindowSystem::QueueInput(const TInputEvent& e) {
  queue_.push_back(Posted{true, 0, 0, 0, 0, e});
}

void TWindowSystem::InjectClick(int x, int y, TInputButton b) {
  InjectMouseMove(x, y);
  InjectMouseDown(x, y, b);
  InjectMouseUp(x, y, b);
}

void TWindowSystem::InjectText(const std::string& cp949) {
  for (unsigned char c : cp949) QueueInput({TInputEvent::Char, 0, 0, ibLeft, c});
}

bool TWindowSystem::HasPendingInput() const {
  return std::any_of(queue_.begin(), queue_.end(), [](const Posted& p) { return p.IsInput; });
}

std::int16_t TWindowSystem::GetKeyState(unsigned vk) const {
  return vk < 256 && keys_[vk] ? static_cast<std::int16_t>(-32768) : 0;
}

WPARAM TWindowSystem::MouseKeys() const {
  WPARAM k = 0;
  if (keys_[VK_LBUTTON]) k |= MK_LBUTTON;
  if (keys_[VK_RBUTTON]) k |= MK_RBUTTON;
  if (keys_[VK_MBUTTON]) k |= MK_MBUTTON;
  if (keys_[VK_SHIFT]) k |= MK_SHIFT;
  if (keys_[VK_CONTROL]) k |= MK_CONTROL;
  return k;
}

HWND TWindowSystem::ChildFromPoint(HWND parent, TPoint screen, TPoint origin,
                                   bool includeDisabled) const {
  const Window& p = Get(parent);
  for (auto it = p.Children.rbegin(); it != p.Children.rend(); ++it) {
    const Window& c = Get(*it);
    if (!c.Visible || (!includeDisabled && !c.Enabled)) continue;
    TRect r = c.Bounds;
    r.Offset(origin.X, origin.Y);
    if (r.Contains(screen.X, screen.Y)) return ChildFromPoint(c.Handle, screen, r.TopLeft(), includeDisabled);
  }
  return parent;
}

HWND TWindowSystem::WindowFromPoint(TPoint screen, bool includeDisabled) const {
  for (auto it = topLevels_.rbegin(); it != topLevels_.rend(); ++it) {
    const Window& t = Get(*it);
    if (!t.Visible || !t.Bounds.Contains(screen.X, screen.Y)) continue;
    if (!includeDisabled && !t.Enabled) return 0;
    return ChildFromPoint(t.Handle, screen, t.Bounds.TopLeft(), includeDisabled);
  }
  return 0;
}

void TWindowSystem::SetHover(HWND h) {
  if (h == hover_ || hoverBusy_) return;
  struct Busy {
    bool& b;
    ~Busy() { b = false; }
  } busy{hoverBusy_};
  hoverBusy_ = true;
  HWND old = hover_;
  hover_ = 0;
  if (old && IsWindow(old)) SendMessage(old, CM_MOUSELEAVE, 0, static_cast<LPARAM>(old));
  if (h && IsWindow(h)) {
    hover_ = h;
    SendMessage(h, CM_MOUSEENTER, 0, static_cast<LPARAM>(h));
  }
}

void TWindowSystem::UpdateHover() {
  SetHover(cursorIn_ ? WindowFromPoint(cursor_, true) : 0);
}

void TWindowSystem::Activate(HWND top) {
  if (top && Find(top)) active_ = top;
}

void TWindowSystem::RouteMouse(const TInputEvent& e) {
  HWND target = capture_ ? capture_ : WindowFromPoint(cursor_, false);
  if (!target || !IsWindow(target)) return;
  std::uint32_t msg = WM_MOUSEMOVE;
  if (e.Type == TInputEvent::MouseDown) {
    const TMillis now = Now();
    bool dbl = !lastDownWasDouble_ && target == lastDownWnd_ && e.Button == lastDownButton_ &&
               now - lastDownTime_ <= DoubleClickTime &&
               std::abs(cursor_.X - lastDownPos_.X) <= DoubleClickDistance &&
               std::abs(cursor_.Y - lastDownPos_.Y) <= DoubleClickDistance;
    lastDownWasDouble_ = dbl;
    lastDownWnd_ = target;
    lastDownButton_ = e.Button;
    lastDownTime_ = now;
    lastDownPos_ = cursor_;
    static constexpr std::uint32_t down[] = {WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN};
    static constexpr std::uint32_t dblclk[] = {WM_LBUTTONDBLCLK, WM_RBUTTONDBLCLK, WM_MBUTTONDBLCLK};
    msg = dbl ? dblclk[e.Button] : down[e.Button];
    Activate(GetTopLevel(target));
  } else if (e.Type == TInputEvent::MouseUp) {
    static constexpr std::uint32_t up[] = {WM_LBUTTONUP, WM_RBUTTONUP, WM_MBUTTONUP};
    msg = up[e.Button];
  }
  TPoint p = ScreenToClient(target, cursor_);
  SendMessage(target, msg, MouseKeys(), MakeLParam(p.X, p.Y));
}

void TWindowSystem::DispatchInput(const TInputEvent& e) {
  static constexpr unsigned buttonKey[] = {VK_LBUTTON, VK_RBUTTON, VK_MBUTTON};
  switch (e.Type) {
    case TInputEvent::MouseMove:
    case TInputEvent::MouseDown:
    case TInputEvent::MouseUp: {
      if (e.Button < ibLeft || e.Button > ibMiddle) return;
      cursor_ = {e.X, e.Y};
      cursorIn_ = true;
      if (e.Type == TInputEvent::MouseDown) keys_[buttonKey[e.Button]] = true;
      if (e.Type == TInputEvent::MouseUp) keys_[buttonKey[e.Button]] = false;
      UpdateHover();
      RouteMouse(e);
      break;
    }
    case TInputEvent::PointerLeft:
      cursorIn_ = false;
      UpdateHover();
      break;
    case TInputEvent::KeyDown:
    case TInputEvent::KeyUp:
    case TInputEvent::Char: {
      if (e.Key > 255) return;
      const bool down = e.Type == TInputEvent::KeyDown;
      const bool was = keys_[e.Key];
      if (e.Type != TInputEvent::Char) keys_[e.Key] = down;
      HWND target = focus_ ? focus_ : active_;
      if (!target || !IsWindowVisible(target) || !IsWindowEnabled(target)) return;
      if (e.Type == TInputEvent::Char) {
        SendMessage(target, WM_CHAR, e.Key, 1);
      } else {
        std::uint32_t lp = 1u | (was ? 1u << 30 : 0u) | (down ? 0u : 1u << 31);
        SendMessage(target, down ? WM_KEYDOWN : WM_KEYUP, e.Key, static_cast<LPARAM>(lp));
      }
      break;
    }
  }
}

// ---------------------------------------------------------------------------------------
// Focus, capture, tab order

HWND TWindowSystem::SetFocus(HWND w) {
  if (w && (!IsWindow(w) || !IsWindowVisible(w) || !IsWindowEnabled(w))) return 0;
  HWND old = focus_;
  if (w == old) return old;
  focus_ = w;
  if (old && IsWindow(old)) SendMessage(old, WM_KILLFOCUS, w, 0);
  if (w && focus_ == w && IsWindow(w)) {
    Activate(GetTopLevel(w));
    SendMessage(w, WM_SETFOCUS, old, 0);
  }
  return old;
}

HWND TWindowSystem::SetCapture(HWND w) {
  if (w && !IsWindow(w)) return capture_;
  HWND old = capture_;
  capture_ = w;
  if (old && old != w && IsWindow(old)) SendMessage(old, WM_CAPTURECHANGED, 0, static_cast<LPARAM>(w));
  return old;
}

void TWindowSystem::ReleaseCapture() {
  HWND old = capture_;
  if (!old) return;
  capture_ = 0;
  if (IsWindow(old)) SendMessage(old, WM_CAPTURECHANGED, 0, 0);
}

void TWindowSystem::SetTabStop(HWND w, bool tabStop) { Get(w).TabStop = tabStop; }
bool TWindowSystem::GetTabStop(HWND w) const { return Get(w).TabStop; }

void TWindowSystem::SetTabOrder(HWND w, int index) {
  Window& win = Get(w);
  if (!win.Parent) return;
  auto& tabs = Get(win.Parent).TabList;
  tabs.erase(std::remove(tabs.begin(), tabs.end(), w), tabs.end());
  int at = std::clamp(index, 0, static_cast<int>(tabs.size()));
  tabs.insert(tabs.begin() + at, w);
}

int TWindowSystem::GetTabOrder(HWND w) const {
  const Window& win = Get(w);
  if (!win.Parent) return -1;
  const auto& tabs = Get(win.Parent).TabList;
  return static_cast<int>(std::find(tabs.begin(), tabs.end(), w) - tabs.begin());
}

HWND TWindowSystem::NextTabStop(HWND root, HWND from, bool forward) const {
  if (!Find(root)) return 0;
  std::vector<HWND> stops;
  std::function<void(HWND)> walk = [&](HWND h) {
    for (HWND c : Get(h).TabList) {
      const Window& x = Get(c);
      if (!x.Visible || !x.Enabled) continue;
      if (x.TabStop) stops.push_back(c);
      walk(c);
    }
  };
  walk(root);
  if (stops.empty()) return 0;
  auto it = std::find(stops.begin(), stops.end(), from);
  if (it == stops.end()) return forward ? stops.front() : stops.back();
  std::size_t i = static_cast<std::size_t>(it - stops.begin());
  std::size_t n = stops.size();
  return stops[forward ? (i + 1) % n : (i + n - 1) % n];
}

// ---------------------------------------------------------------------------------------
// The common calls

void Sleep(TMillis ms) { TWindowSystem::Current().Sleep(ms); }

std::uint32_t GetTickCount() { return static_cast<std::uint32_t>(TWindowSystem::Current().Now()); }

bool PostMessage(HWND w, std::uint32_t msg, WPARAM wp, LPARAM lp) {
  return TWindowSystem::Current().PostMessage(w, msg, wp, lp);
}

LRESULT SendMessage(HWND w, std::uint32_t msg, WPARAM wp, LPARAM lp) {
  return TWindowSystem::Current().SendMessage(w, msg, wp, lp);
}

std::unique_ptr<TDisplayDriver> MakeDisplayDriver(TDisplayKind kind) {
  return kind == TDisplayKind::Sdl ? MakeSdlDriver() : MakeHeadlessDriver();
}
