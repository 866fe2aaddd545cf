// The application's hints: when a hint is due, where its window goes, how it looks, and
// what ends it.
#include "platform/forms/Hints.h"

#include <algorithm>
#include <string>

#include "platform/forms/ControlSupport.h"
#include "platform/forms/Forms.h"
#include "platform/text/CodePage.h"
#include "platform/windows/WindowSystem.h"

using forms_detail::SystemRuns;

namespace {

constexpr std::uintptr_t kShowTimer = 1;
constexpr std::uintptr_t kHideTimer = 2;
constexpr unsigned kHintTextFlags = DT_LEFT | DT_WORDBREAK | DT_NOPREFIX;

// The standard hint font.
void SetHintFont(TCanvas& c) {
  c.Font->SetName(Utf8ToCp949("굴림"));
  c.Font->SetHeight(-12);
  c.Font->SetStyle(0);
  c.Font->SetColor(clInfoText);
}

void PaintHint(TCanvas& c, const TRect& all, const std::string& text) {
  c.Brush->Style = bsSolid;
  c.Brush->Color = clInfoBk;
  c.FillRect(all);
  c.Brush->Color = clWindowFrame;
  c.FrameRect(all);
  c.Brush->Style = bsClear;
  SetHintFont(c);
  TRect t{all.Left + kHintMarginX, all.Top + kHintMarginY, all.Right - kHintMarginX, all.Bottom - kHintMarginY};
  c.DrawText(text, t, kHintTextFlags);
}

// The window a control's pointer messages come through: its own, or its parent's for a
// graphic control; 0 when it has none.
HWND WindowOf(const TControl* c) {
  for (; c; c = c->Parent()) {
    if (!c->IsWindowed()) continue;
    auto* w = static_cast<const TWinControl*>(c);
    return w->HandleAllocated() ? const_cast<TWinControl*>(w)->Handle() : 0;
  }
  return 0;
}

bool IsPress(std::uint32_t msg) {
  switch (msg) {
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDBLCLK:
      return true;
    default:
      return false;
  }
}

bool WantsHint(const TControl* c) { return c->ShowHint() && !c->Hint().empty() && c->Showing(); }

}  // namespace

struct TApplication::THintState {
  enum TPhase { Idle, Pending, Shown, Expired };
  HWND Window = 0;
  TControl* Control = nullptr;  // the control under the pointer whose hint is due or shown
  std::weak_ptr<const int> ControlAlive;
  TPhase Phase = Idle;
  std::string Text;  // the text the window shows

  bool ControlLives() const { return Control && !ControlAlive.expired(); }
  void Forget() {
    Control = nullptr;
    ControlAlive.reset();
    Phase = Idle;
  }
};

// The state with its window, made when missing and put into near's top-level window; the
// state as it is (maybe none) when near is 0.
std::shared_ptr<TApplication::THintState> TApplication::Hints(HWND near) {
  std::shared_ptr<THintState> s = hint_.lock();
  if (!near) return s;
  TWindowSystem& sys = WindowSystem();
  const HWND top = sys.GetTopLevel(near);
  if (!s) {
    s = std::make_shared<THintState>();
    TWindowParams p;
    p.Parent = top;
    p.Visible = false;
    p.Enabled = false;  // presses go to what lies beneath
    p.Proc = [s](HWND w, TMessage& m) {
      TWindowSystem& ws = WindowSystem();
      switch (m.Msg) {
        case WM_ERASEBKGND:
          m.Result = 1;
          return;
        case WM_PAINT:
          PaintHint(ws.Canvas(w), ws.GetClientRect(w), s->Text);
          return;
        case WM_TIMER:
          Application()->HintTimer(m.WParam);
          return;
        default:
          ws.DefWindowProc(w, m);
      }
    };
    s->Window = sys.CreateWindow(p);
    hint_ = s;
  } else if (sys.GetParent(s->Window) != top) {
    if (sys.GetVisibleFlag(s->Window)) sys.ShowWindow(s->Window, false);
    sys.SetParent(s->Window, top);
  }
  return s;
}

void TApplication::CancelHint() {
  std::shared_ptr<THintState> s = hint_.lock();
  if (!s || !SystemRuns()) return;
  TWindowSystem& sys = WindowSystem();
  sys.KillTimer(s->Window, kShowTimer);
  sys.KillTimer(s->Window, kHideTimer);
  if (sys.GetVisibleFlag(s->Window)) sys.ShowWindow(s->Window, false);
  s->Forget();
}

void TApplication::ControlDestroyed(const TControl* c) {
  std::shared_ptr<THintState> s = hint_.lock();
  if (s && s->Control == c) CancelHint();
}

HWND TApplication::HintWindow() const {
  std::shared_ptr<THintState> s = hint_.lock();
  if (!s || !SystemRuns() || !WindowSystem().GetVisibleFlag(s->Window)) return 0;
  return s->Window;
}

void TApplication::HintMouseMessage(TWinControl* w, const TMessage& m) {
  if (!SystemRuns() || !w->HandleAllocated()) return;
  if (IsPress(m.Msg)) {
    CancelHint();
    return;
  }
  if (m.Msg == CM_MOUSELEAVE) {
    // The pointer left the window: the hint of the control or of a graphic child goes.
    std::shared_ptr<THintState> s = hint_.lock();
    if (s && s->ControlLives() && (s->Control == w || (!s->Control->IsWindowed() && s->Control->Parent() == w)))
      CancelHint();
    return;
  }
  if (m.Msg != WM_MOUSEMOVE) return;
  TWindowSystem& sys = WindowSystem();
  // The control under the pointer; none while a captured pointer is outside the window.
  TControl* target = nullptr;
  const int x = LParamX(m.LParam), y = LParamY(m.LParam);
  if (sys.HoverWindow() == w->Handle() && Rect(0, 0, w->Width(), w->Height()).Contains(x, y)) {
    target = w->ControlAtPos(x, y, true);
    if (!target) target = w;
  }
  std::shared_ptr<THintState> s = hint_.lock();
  if (s && s->ControlLives() && s->Control == target) return;
  CancelHint();
  if (!target || !WantsHint(target)) return;
  s = Hints(w->Handle());
  s->Control = target;
  s->ControlAlive = target->AliveToken();
  s->Phase = THintState::Pending;
  sys.SetTimer(s->Window, kShowTimer, static_cast<std::uint32_t>(std::max(HintPause, 0)));
}

void TApplication::HintTimer(std::uintptr_t id) {
  std::shared_ptr<THintState> s = hint_.lock();
  if (!s) return;
  TWindowSystem& sys = WindowSystem();
  sys.KillTimer(s->Window, id);
  if (id == kShowTimer && s->Phase == THintState::Pending) {
    if (s->ControlLives() && WantsHint(s->Control) && WindowOf(s->Control))
      ShowHintNow(*s);
    else
      CancelHint();
  } else if (id == kHideTimer && s->Phase == THintState::Shown) {
    sys.ShowWindow(s->Window, false);
    s->Phase = THintState::Expired;
  }
}

void TApplication::ShowHintNow(THintState& s) {
  TWindowSystem& sys = WindowSystem();
  Hints(WindowOf(s.Control));  // into the control's top-level window
  const HWND frame = sys.GetParent(s.Window);
  const TRect page = sys.GetClientRect(frame);
  s.Text = s.Control->Hint();
  // The text's extent, lines broken to fit the top-level window.
  TBitmap scratch(1, 1);
  TCanvas& c = *scratch.Canvas();
  SetHintFont(c);
  TRect text{0, 0, std::max(1, page.Width() - 2 * kHintMarginX), 0};
  c.DrawText(s.Text, text, kHintTextFlags | DT_CALCRECT);
  const int w = text.Width() + 2 * kHintMarginX, h = text.Height() + 2 * kHintMarginY;
  // Below and to the right of the pointer, inside the window; above it where there is no
  // room below.
  const TPoint p = sys.ScreenToClient(frame, sys.CursorPos());
  int left = std::max(0, std::min(p.X, page.Right - w));
  int top = p.Y + kHintCursorHeight;
  if (top + h > page.Bottom) top = p.Y - h;
  top = std::max(0, top);
  sys.SetBounds(s.Window, Bounds(left, top, w, h));
  sys.BringToFront(s.Window);
  sys.ShowWindow(s.Window, true);
  sys.InvalidateRect(s.Window, nullptr, true);
  s.Phase = THintState::Shown;
  sys.SetTimer(s.Window, kHideTimer, static_cast<std::uint32_t>(std::max(HintHidePause, 0)));
}
