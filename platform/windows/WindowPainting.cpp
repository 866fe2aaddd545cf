// Surfaces, invalidation, the deferred paint and the composition of what the display shows.

#include <algorithm>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>

#include "platform/windows/WindowRecord.h"

namespace {
TRect UnionRect(const TRect& a, const TRect& b) {
  if (a.IsEmpty()) return b;
  if (b.IsEmpty()) return a;
  return {std::min(a.Left, b.Left), std::min(a.Top, b.Top), std::max(a.Right, b.Right),
          std::max(a.Bottom, b.Bottom)};
}
}  // namespace


TCanvas& TWindowSystem::Canvas(HWND w) {
  CheckThread("Canvas");
  return *Get(w).Canvas;
}
TBitmap& TWindowSystem::Surface(HWND w) {
  CheckThread("Surface");
  return Get(w).Surface;
}

void TWindowSystem::InvalidateRect(HWND w, const TRect* r, bool erase) {
  CheckThread("InvalidateRect");
  Window& win = Get(w);
  if (!win.Visible) return;
  TRect client{0, 0, win.Bounds.Width(), win.Bounds.Height()};
  TRect add = r ? IntersectRect(*r, client) : client;
  if (add.IsEmpty()) return;
  win.Update = UnionRect(win.Update, add);
  win.Erase = win.Erase || erase;
}

void TWindowSystem::ValidateRect(HWND w) {
  CheckThread("ValidateRect");
  Window& win = Get(w);
  win.Update = {};
  win.Erase = false;
}

TRect TWindowSystem::GetUpdateRect(HWND w) const {
  CheckThread("GetUpdateRect");
  return Get(w).Update;
}

TRect TWindowSystem::GetPaintRect(HWND w) const {
  CheckThread("GetPaintRect");
  return Get(w).PaintRect;
}

void TWindowSystem::UpdateWindow(HWND w) {
  CheckThread("UpdateWindow");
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

void TWindowSystem::ComposePixelInto(const Window& w, TPixel& out, int x, int y, int ox, int oy,
                                     const TRect& clip) const {
  const TRect r = IntersectRect(clip, Bounds(ox, oy, w.Surface.Width(), w.Surface.Height()));
  if (!r.Contains(x, y)) return;
  out = w.Surface.ScanLine(y - oy)[x - ox];
  for (HWND c : w.Children) {
    const Window& child = Get(c);
    if (!child.Visible) continue;
    ComposePixelInto(child, out, x, y, ox + child.Bounds.Left, oy + child.Bounds.Top, r);
  }
}

TPixel TWindowSystem::ComposedPixel(HWND w, int x, int y) const {
  CheckThread("ComposedPixel");
  const Window& win = Get(w);
  if (x < 0 || y < 0 || x >= win.Bounds.Width() || y >= win.Bounds.Height())
    throw std::out_of_range("pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") is outside the window");
  TPixel p = 0xFFFFFFFFu;  // where no surface reaches, as a new picture starts
  ComposePixelInto(win, p, x, y, 0, 0, {0, 0, win.Bounds.Width(), win.Bounds.Height()});
  return p;
}

void TWindowSystem::ComposeWindow(HWND w, TBitmap& out) const {
  CheckThread("ComposeWindow");
  const Window& win = Get(w);
  out.SetSize(win.Bounds.Width(), win.Bounds.Height());
  ComposeInto(win, out, 0, 0, {0, 0, out.Width(), out.Height()});
}

void TWindowSystem::SavePicture(HWND w, const std::string& path) const {
  CheckThread("SavePicture");
  TBitmap picture;
  ComposeWindow(w, picture);
  picture.SaveToPNG(path);
}
