// The window tree: creation and destruction, parents, bounds, visibility, enabling,
// z-order and captions.

#include <algorithm>
#include <functional>

#include "platform/windows/WindowRecord.h"


// Returns null for an unknown handle; a window being destroyed stays in the map, marked Dying,
// until DestroyTree erases it, so it is still found here.
TWindowSystem::Window* TWindowSystem::Find(HWND w) const {
  auto it = windows_.find(w);
  return it == windows_.end() ? nullptr : it->second.get();
}

// Every public call that takes a handle reaches the record through here, so an unknown handle
// throws std::invalid_argument instead of returning a default.
TWindowSystem::Window& TWindowSystem::Get(HWND w) const {
  Window* p = Find(w);
  if (!p) throw std::invalid_argument("no window with handle " + std::to_string(w));
  return *p;
}

// Reads win.Parent, so it must be called before Parent is changed (see Unlink in SetParent) to
// reach the list the handle is actually in.
std::vector<HWND>& TWindowSystem::SiblingList(Window& w) {
  return w.Parent ? Get(w.Parent).Children : topLevels_;
}

// Appending puts the window on top of its siblings and last in its parent's tab order; top-level
// windows go into no tab list.
void TWindowSystem::Link(Window& w) {
  SiblingList(w).push_back(w.Handle);
  if (w.Parent) Get(w.Parent).TabList.push_back(w.Handle);
}

void TWindowSystem::Unlink(Window& w) {
  std::erase(SiblingList(w), w.Handle);
  if (w.Parent) std::erase(Get(w.Parent).TabList, w.Handle);
}

// Handles come from a counter that only grows, so a handle is never reused. Bounds are normalized
// before the surface is sized: Left 10 and Right 5 give Right 10, a width of 0.
HWND TWindowSystem::CreateWindow(const TWindowParams& params) {
  CheckThread("CreateWindow");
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
  // The window is registered, live and linked before WM_CREATE, so the handler can already use its
  // handle like any other window.
  windows_.emplace(h, w);
  SetLive(h, true);
  Link(*w);
  ++frameGeneration_;
  TMessage m{WM_CREATE, 0, 0, 0};
  Dispatch(w, m);
  // The WM_CREATE handler may have destroyed the window or changed its Visible flag, so both are
  // checked after it returns.
  if (IsWindow(h) && w->Visible) {
    InvalidateRect(h, nullptr, true);
    if (!w->Parent) Activate(h);
  }
  return h;
}

// False for a window whose WM_DESTROY is being dispatched, even though Find still sees it.
bool TWindowSystem::IsWindow(HWND w) const {
  CheckThread("IsWindow");
  const Window* p = Find(w);
  return p && !p->Dying;
}

HWND TWindowSystem::GetParent(HWND w) const {
  CheckThread("GetParent");
  const Window* p = Find(w);
  return p ? p->Parent : 0;
}

HWND TWindowSystem::GetTopLevel(HWND w) const {
  CheckThread("GetTopLevel");
  const Window* p = Find(w);
  if (!p) return 0;
  while (p->Parent) p = &Get(p->Parent);
  return p->Handle;
}

// True when w is root itself or any window below it; an unknown w gives false.
bool TWindowSystem::IsInTree(HWND root, HWND w) const {
  for (const Window* p = Find(w); p; p = p->Parent ? Find(p->Parent) : nullptr)
    if (p->Handle == root) return true;
  return false;
}

void TWindowSystem::SetParent(HWND w, HWND parent) {
  CheckThread("SetParent");
  Window& win = Get(w);
  if (parent && !Find(parent))
    throw std::invalid_argument("SetParent: no parent window with handle " + std::to_string(parent));
  // Rejects making a window the child of itself or of its own descendant, which would turn the
  // parent chain into a loop.
  if (parent && IsInTree(w, parent))
    throw std::invalid_argument("SetParent: a window cannot be put inside itself");
  if (win.Parent == parent) return;
  // Unlink runs while Parent still names the old parent, so the handle leaves the old sibling and
  // tab lists before Link adds it to the new ones.
  Unlink(win);
  win.Parent = parent;
  Link(win);
  ++frameGeneration_;
  if (win.Visible) InvalidateRect(w, nullptr, true);
}

std::vector<HWND> TWindowSystem::Children(HWND w) const {
  CheckThread("Children");
  if (!w) return topLevels_;
  return Get(w).Children;
}

void TWindowSystem::SetWindowProc(HWND w, TWindowProc proc) {
  CheckThread("SetWindowProc");
  Get(w).Proc = proc ? std::make_shared<const TWindowProc>(std::move(proc)) : nullptr;
}

// The whole tree is marked Dying and taken off the live set before any WM_DESTROY runs. Posts to
// those windows are then refused, and IsWindow is false inside the handlers. A second
// DestroyWindow from a handler returns at once.
void TWindowSystem::DestroyWindow(HWND w) {
  CheckThread("DestroyWindow");
  Window* win = Find(w);
  if (!win || win->Dying) return;
  DropStateInside(w);
  std::vector<std::shared_ptr<Window>> tree;  // pre-order: parents before children
  std::function<void(HWND)> collect = [&](HWND h) {
    auto it = windows_.find(h);
    if (it == windows_.end() || it->second->Dying) return;
    tree.push_back(it->second);
    it->second->Dying = true;
    SetLive(h, false);
    for (HWND c : it->second->Children) collect(c);
  };
  collect(w);
  // Pre-order: each parent gets WM_DESTROY before its children.
  for (auto& t : tree) {
    TMessage m{WM_DESTROY, 0, 0, 0};
    Dispatch(t, m);
  }
  DestroyTree(w);
}

// Post-order: children are removed first, so each child's Unlink can still find its parent's
// lists. Each window's timers are killed, and each reference to it from focus, capture, hover, the
// last press or activation is cleared.
void TWindowSystem::DestroyTree(HWND w) {
  Window* win = Find(w);
  if (!win) return;
  // Children may have been re-parented or destroyed by the WM_DESTROY handlers.
  std::vector<HWND> kids = win->Children;
  for (HWND c : kids) DestroyTree(c);
  Unlink(*win);
  timers_.KillAll(w);
  if (focus_ == w) focus_ = 0;
  if (capture_ == w) capture_ = 0;
  if (hover_ == w) hover_ = 0;
  if (lastDownWnd_ == w) lastDownWnd_ = 0;
  if (active_ == w) ActivateFrontmost();
  SetLive(w, false);
  windows_.erase(w);
  ++frameGeneration_;
}

void TWindowSystem::DropStateInside(HWND root) {
  if (focus_ && IsInTree(root, focus_)) SetFocus(0);
  if (capture_ && IsInTree(root, capture_)) ReleaseCapture();
}

TRect TWindowSystem::GetBounds(HWND w) const {
  CheckThread("GetBounds");
  return Get(w).Bounds;
}

TRect TWindowSystem::GetClientRect(HWND w) const {
  CheckThread("GetClientRect");
  const Window& win = Get(w);
  return {0, 0, win.Bounds.Width(), win.Bounds.Height()};
}

void TWindowSystem::SetBounds(HWND w, const TRect& bounds) {
  CheckThread("SetBounds");
  Window& win = Get(w);
  TRect b = bounds;
  b.Right = std::max(b.Right, b.Left);
  b.Bottom = std::max(b.Bottom, b.Top);
  TRect old = win.Bounds;
  // Nothing changes and no message is sent when the normalized bounds equal the old ones.
  if (old == b) return;
  win.Bounds = b;
  bool resized = old.Width() != b.Width() || old.Height() != b.Height();
  bool moved = old.Left != b.Left || old.Top != b.Top;
  ++frameGeneration_;
  // Example: old (0,0,100,50) and new (10,0,110,60) both resize (height 50 to 60) and move (Left 0
  // to 10). WM_SIZE is sent first, then WM_MOVE, and WM_MOVE only if the WM_SIZE handler left the
  // window alive.
  if (resized) {
    win.Surface.SetSize(b.Width(), b.Height());
    // The whole window repaints after a size change: its layout may depend on the size.
    InvalidateRect(w, nullptr, true);
    SendMessage(w, WM_SIZE, 0, MakeLParam(b.Width(), b.Height()));
  }
  if (moved && IsWindow(w)) SendMessage(w, WM_MOVE, 0, MakeLParam(b.Left, b.Top));
}

// Adds the Left and Top of the window and each parent. A child at (5,5) in a top-level window at
// (100,200) maps client (1,1) to screen (106,206).
TPoint TWindowSystem::ClientToScreen(HWND w, TPoint p) const {
  CheckThread("ClientToScreen");
  for (const Window* win = &Get(w); win; win = win->Parent ? &Get(win->Parent) : nullptr) {
    p.X += win->Bounds.Left;
    p.Y += win->Bounds.Top;
  }
  return p;
}

TPoint TWindowSystem::ScreenToClient(HWND w, TPoint p) const {
  CheckThread("ScreenToClient");
  TPoint o = ClientToScreen(w, {0, 0});
  return {p.X - o.X, p.Y - o.Y};
}

void TWindowSystem::ShowWindow(HWND w, bool visible) {
  CheckThread("ShowWindow");
  Window& win = Get(w);
  // Showing an already visible top-level window still brings it to the front and activates it, but
  // sends no WM_SHOWWINDOW.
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
      // A hidden child's whole subtree is skipped: it stays out of view while its own flag is off.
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
    // A hidden window keeps no pending paint, matching InvalidateRect's rule that invisible
    // windows collect nothing.
    win.Update = {};
    win.Erase = false;
    DropStateInside(w);
    if (active_ == w) ActivateFrontmost();
  }
  if (IsWindow(w)) SendMessage(w, WM_SHOWWINDOW, visible ? 1 : 0, 0);
}

bool TWindowSystem::FlagUpTheTree(HWND w, bool Window::*flag) const {
  for (const Window* p = Find(w); p; p = p->Parent ? Find(p->Parent) : nullptr)
    if (!(p->*flag)) return false;
  // The loop alone would return true for an unknown handle, because it never runs; this check
  // makes that case false.
  return Find(w) != nullptr;
}

bool TWindowSystem::IsWindowVisible(HWND w) const {
  CheckThread("IsWindowVisible");
  return FlagUpTheTree(w, &Window::Visible);
}

bool TWindowSystem::GetVisibleFlag(HWND w) const {
  CheckThread("GetVisibleFlag");
  return Get(w).Visible;
}

void TWindowSystem::EnableWindow(HWND w, bool enabled) {
  CheckThread("EnableWindow");
  Window& win = Get(w);
  if (win.Enabled == enabled) return;
  win.Enabled = enabled;
  // Focus and capture inside the tree are dropped before WM_ENABLE is sent.
  if (!enabled) DropStateInside(w);
  if (IsWindow(w)) SendMessage(w, WM_ENABLE, enabled ? 1 : 0, 0);
}

bool TWindowSystem::IsWindowEnabled(HWND w) const {
  CheckThread("IsWindowEnabled");
  return FlagUpTheTree(w, &Window::Enabled);
}

bool TWindowSystem::GetEnabledFlag(HWND w) const {
  CheckThread("GetEnabledFlag");
  return Get(w).Enabled;
}

// 1 << 30 is clamped by SetZIndex to the last index, the top of the stack.
void TWindowSystem::BringToFront(HWND w) { SetZIndex(w, 1 << 30); }
void TWindowSystem::SendToBack(HWND w) { SetZIndex(w, 0); }

void TWindowSystem::SetZIndex(HWND w, int index) {
  CheckThread("SetZIndex");
  Window& win = Get(w);
  auto& list = SiblingList(win);
  auto it = std::find(list.begin(), list.end(), w);
  int cur = static_cast<int>(it - list.begin());
  // The list is never empty here, since it holds w. With 3 siblings, index 5 clamps to 2 and -1
  // clamps to 0.
  int target = std::clamp(index, 0, static_cast<int>(list.size()) - 1);
  if (cur == target) return;
  list.erase(it);
  list.insert(list.begin() + target, w);
  ++frameGeneration_;
}

int TWindowSystem::GetZIndex(HWND w) const {
  CheckThread("GetZIndex");
  const Window& win = Get(w);
  const auto& list = win.Parent ? Get(win.Parent).Children : topLevels_;
  return static_cast<int>(std::find(list.begin(), list.end(), w) - list.begin());
}

const std::string& TWindowSystem::GetCaption(HWND w) const {
  CheckThread("GetCaption");
  return Get(w).Caption;
}

void TWindowSystem::SetCaption(HWND w, const std::string& caption) {
  CheckThread("SetCaption");
  Window& win = Get(w);
  if (win.Caption == caption) return;
  win.Caption = caption;
  // A top-level window's caption is its title, so the display may change.
  ++frameGeneration_;
}
