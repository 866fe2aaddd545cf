// The scrolling text box: layout on demand, scrolling by keys, wheel and scroll bar, painting
// and the form resource properties.
#include "platform/forms/ScrollingText.h"

#include <algorithm>

#include "platform/forms/FormReader.h"
#include "platform/forms/Frame3D.h"
#include "platform/windows/WindowSystem.h"

// Setting csOpaque matches Paint, which fills the whole client rectangle with Color() before it
// draws anything else.
TScrollingText::TScrollingText(TComponent* AOwner) : TCustomControl(AOwner) {
  SetControlStyle(ControlStyle() | csOpaque);
  SetColor(clWindow);
}

void TScrollingText::SetScrollBars(TScrollStyle s) {
  if (ChangeField(scrollBars_, s)) TextChanged();
}

void TScrollingText::SetWordWrap(bool w) {
  if (ChangeField(wordWrap_, w)) TextChanged();
}

// A negative margin is clamped to zero. For example, -5 is stored as 0.
void TScrollingText::SetLeftMargin(int m) {
  m = std::max(m, 0);
  if (ChangeField(leftMargin_, m)) TextChanged();
}

// Only marks the layout stale and asks for a repaint. The real layout work waits for EnsureLayout,
// so several changes in a row cost a single layout.
void TScrollingText::TextChanged() {
  dirty_ = true;
  Invalidate();
}

// The style handed to every Layout call in EnsureLayout. By default it is built from the control's
// own font.
TTextStyle TScrollingText::EmptyLineStyle() { return TTextStyle::Of(*Font()); }

void TScrollingText::BoundsChanged(bool moved, bool resized) {
  TCustomControl::BoundsChanged(moved, resized);
  // Only a change of width makes the wrapped lines stale. The width is compared with the one
  // recorded by the last EnsureLayout.
  if (Width() != laidOutWidth_) dirty_ = true;
}

bool TScrollingText::WantsKey(unsigned key) const {
  // These are exactly the six keys that KeyDown turns into scrolling.
  return key == VK_UP || key == VK_DOWN || key == VK_PRIOR || key == VK_NEXT ||
         key == VK_HOME || key == VK_END;
}

void TScrollingText::KeyDown(std::uint16_t& key, TShiftState shift) {
  // The layout is made current first, so the page size and the range of the scroll bar reflect the
  // present text and size.
  EnsureLayout();
  // The page is at least one line, so Page Up and Page Down always move when there is somewhere to
  // go.
  const int page = std::max(1, bar_.Page());
  switch (key) {
    case VK_UP: ScrollBy(-1); break;
    case VK_DOWN: ScrollBy(1); break;
    case VK_PRIOR: ScrollBy(-page); break;
    case VK_NEXT: ScrollBy(page); break;
    case VK_HOME: SetTopLine(0); break;
    // bar_.Max() is MaxTopLine from the last layout, so End shows the last full page rather than
    // one lone line.
    case VK_END: SetTopLine(bar_.Max()); break;
    default: break;
  }
  // The key is not cleared, so the base class and any OnKeyDown handler still see it.
  TCustomControl::KeyDown(key, shift);
}

void TScrollingText::EnsureLayout() {
  // A font change since the last layout forces a new one even though TextChanged was never called.
  if (!Font()->SameAs(layoutFont_)) {
    layoutFont_ = *Font();
    dirty_ = true;
  }
  if (!dirty_) return;
  // The top line is saved so the scroll position carries over into the new layout.
  const int topBefore = bar_.Position();
  paragraphs_ = BuildFlow();
  const TTextStyle empty = EmptyLineStyle();
  const bool vertical = scrollBars_ == ssVertical || scrollBars_ == ssBoth;
  barShown_ = false;
  const TRect in = Inner();
  // The first pass uses the full inner width. If a vertical bar is allowed and the text ends up
  // taller than the box, a second pass removes TVScrollBar::Width, and the bar stays shown for
  // that layout.
  flow_.Layout(paragraphs_, in.Width() - leftMargin_, wordWrap_, empty);
  if (vertical && flow_.Height() > in.Height()) {
    barShown_ = true;
    flow_.Layout(paragraphs_, in.Width() - leftMargin_ - TVScrollBar::Width, wordWrap_, empty);
  }
  laidOutWidth_ = Width();
  dirty_ = false;
  const int maxTop = MaxTopLine();
  const int lines = static_cast<int>(flow_.Lines().size());
  // The range runs up to the last useful top line, and the page is the number of lines left beyond
  // it. For example, with 10 lines of which the last 4 fit, maxTop is 6 and the page is 4.
  bar_.SetRange(maxTop, std::max(1, lines - maxTop));
  bar_.SetPosition(topBefore);
}

int TScrollingText::MaxTopLine() const {
  const auto& lines = flow_.Lines();
  int h = 0;
  int i = static_cast<int>(lines.size());
  while (i > 0 && h + lines[static_cast<std::size_t>(i - 1)].Height <= Inner().Height()) {
    h += lines[static_cast<std::size_t>(i - 1)].Height;
    --i;
  }
  return std::min(i, std::max(0, static_cast<int>(lines.size()) - 1));
}

// Each of these accessors lays out first, so none of them reads a stale flow or scroll bar.
int TScrollingText::TopLine() {
  EnsureLayout();
  return bar_.Position();
}

void TScrollingText::SetTopLine(int line) {
  EnsureLayout();
  // Repaints only when the scroll bar reports that its position moved.
  if (bar_.SetPosition(line)) Invalidate();
}

int TScrollingText::LineCount() {
  EnsureLayout();
  return static_cast<int>(flow_.Lines().size());
}

bool TScrollingText::ScrollBarShown() {
  EnsureLayout();
  return barShown_;
}

const TTextFlow& TScrollingText::Flow() {
  EnsureLayout();
  return flow_;
}

void TScrollingText::MouseWheel(int wheelDelta) {
  // A line is a third of a notch. Finer turns (smooth wheels, touch pads) add up in the box
  // until they make a line; a turn the other way drops what was left of the last one.
  constexpr int kLinesPerNotch = 3;
  if ((wheelDelta > 0 && wheelRemainder_ < 0) || (wheelDelta < 0 && wheelRemainder_ > 0)) wheelRemainder_ = 0;
  wheelRemainder_ += wheelDelta;
  // Integer division truncates toward zero, so both directions behave alike. For example, two
  // turns of 30 give 60*3/120 = 1 line and leave 60-40 = 20 pending. A full notch of 120 gives 3
  // lines and leaves 0.
  const int lines = wheelRemainder_ * kLinesPerNotch / WHEEL_DELTA;
  wheelRemainder_ -= lines * WHEEL_DELTA / kLinesPerNotch;
  // A positive (upward) turn lowers the top line, which moves the view toward the start of the
  // text.
  if (lines != 0) ScrollBy(-lines);
}

TRect TScrollingText::Inner() const {
  TRect r = ClientRect();
  // The 2-pixel inset matches the frame that SunkenEdge draws in Paint.
  if (borderStyle_ == bsSingle) r.Inflate(-2, -2);
  return r;
}

// The bar is the rightmost TVScrollBar::Width pixels of the inner rectangle, over its full height.
TRect TScrollingText::BarRect() const {
  const TRect in = Inner();
  return {in.Right - TVScrollBar::Width, in.Top, in.Right, in.Bottom};
}

// Only x is tested, so any point at or to the right of the bar's left edge counts as on the bar,
// including the frame.
bool TScrollingText::OnBar(int x) const { return barShown_ && x >= BarRect().Left; }

void TScrollingText::SetBorderStyle(TBorderStyle b) {
  if (ChangeField(borderStyle_, b)) TextChanged();
}

void TScrollingText::Paint() {
  EnsureLayout();
  TCanvas& c = *Canvas();
  c.Brush->Style = bsSolid;
  c.Brush->Color = Color();
  c.FillRect(ClientRect());
  if (borderStyle_ == bsSingle) {  // the sunken frame of an edit box
    TRect r = ClientRect();
    SunkenEdge(c, r);
  }
  const TRect in = Inner();
  // The text stops short of the bar whenever the bar is shown.
  const int textRight = in.Right - (barShown_ ? TVScrollBar::Width : 0);
  {
    // The saver undoes the clip when the block ends, so the bar is painted outside the text clip.
    TCanvasStateSaver saver(c);
    c.IntersectClipRect({in.Left, in.Top, textRight, in.Bottom});
    const auto& lines = flow_.Lines();
    const auto top = static_cast<std::size_t>(bar_.Position());
    // An empty flow, or a top line past the end, draws no text.
    if (top < lines.size())
      flow_.Draw(c, paragraphs_, in.Left + leftMargin_, in.Top, top, in.Bottom);
  }
  if (barShown_) bar_.Paint(c, BarRect());
}

bool TScrollingText::HitText(int x, int y, int& line, int& piece) {
  EnsureLayout();
  // line and piece stay at -1 whenever the call returns false.
  line = piece = -1;
  if (OnBar(x)) return false;
  const TRect in = Inner();
  if (!in.Contains(x, y)) return false;
  x -= in.Left;
  y -= in.Top;
  const auto& lines = flow_.Lines();
  const auto top = static_cast<std::size_t>(bar_.Position());
  if (top >= lines.size()) return false;
  // Adding the top line's Top turns a y inside the box into a flow coordinate. For example, with
  // the top line at flow y 120, a click 15 pixels down looks up y 135.
  line = flow_.LineAt(y + lines[top].Top);
  if (line < 0) return false;
  piece = TTextFlow::PieceAt(lines[static_cast<std::size_t>(line)], x - leftMargin_);
  return true;
}

namespace {
constexpr std::uintptr_t kRepeatTimer = 1;
constexpr std::uint32_t kRepeatDelay = 400;  // ms before a held arrow repeats
// Milliseconds between later repeats.
constexpr std::uint32_t kRepeatRate = 50;
}  // namespace

void TScrollingText::StopRepeat() {
  bar_.MouseUp();
  // A timer only exists while a window handle does, so the timer is killed only when one is
  // allocated.
  if (HandleAllocated()) TWindowSystem::Current().KillTimer(Handle(), kRepeatTimer);
}

void TScrollingText::CancelMode() {
  StopRepeat();
  TCustomControl::CancelMode();
}

void TScrollingText::WndProc(TMessage& m) {
  if (m.Msg == WM_TIMER && m.WParam == kRepeatTimer) {
    // The timer stops itself once no part of the bar is held any more.
    if (bar_.Held() == TVScrollBar::spNone) {
      StopRepeat();
      return;
    }
    // The first tick comes after kRepeatDelay and each later tick after kRepeatRate. For example,
    // the steps come at 400 ms, 450 ms, 500 ms and so on.
    TWindowSystem::Current().SetTimer(Handle(), kRepeatTimer, kRepeatRate);
    // The latest pointer y is used, so moving the mouse during a hold changes what repeats.
    if (bar_.Repeat(BarRect(), lastBarY_)) Invalidate();
    return;
  }
  TCustomControl::WndProc(m);
}

void TScrollingText::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  EnsureLayout();
  if (OnBar(x)) {
    if (button == mbLeft) {
      lastBarY_ = y;
      if (bar_.MouseDown(BarRect(), y)) Invalidate();
      // The repeat timer is armed only when the press left a part of the bar held.
      if (bar_.Held() != TVScrollBar::spNone && HandleAllocated())
        TWindowSystem::Current().SetTimer(Handle(), kRepeatTimer, kRepeatDelay);
    }
  } else {
    // A press anywhere off the bar goes to the text hook. The base MouseDown runs in both cases.
    TextMouseDown(button, x, y);
  }
  TCustomControl::MouseDown(button, shift, x, y);
}

void TScrollingText::MouseMove(TShiftState shift, int x, int y) {
  // Recorded on every move, for the repeat timer to use.
  lastBarY_ = y;
  if (bar_.Dragging() && bar_.MouseMove(BarRect(), y)) Invalidate();
  TCustomControl::MouseMove(shift, x, y);
}

void TScrollingText::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  // A release that ends a bar drag or hold only stops the repeat. It never reaches TextMouseUp.
  if (bar_.Dragging() || bar_.Held() != TVScrollBar::spNone) {
    StopRepeat();
  } else if (!OnBar(x)) {
    TextMouseUp(button, x, y);
  }
  TCustomControl::MouseUp(button, shift, x, y);
}

void RegisterScrollingText(TClassRegistry& reg) {
  using V = const TFormValue&;
  using R = TFormReader&;
  // There is no maker, since BuildFlow is pure virtual and the class cannot be instantiated.
  reg.Register("TScrollingText", "TCustomControl", nullptr);
  const char* K = "TScrollingText";
  reg.PropertyOf<TScrollingText>(K, "ScrollBars", [](TScrollingText& t, V v, R r) {
    // The index in the name list is cast straight to the enum, so the names must follow
    // TScrollStyle's declaration order.
    t.SetScrollBars(static_cast<TScrollStyle>(r.AsEnum(v, {"ssNone", "ssHorizontal", "ssVertical", "ssBoth"})));
  });
  reg.PropertyOf<TScrollingText>(K, "WordWrap", [](TScrollingText& t, V v, R r) { t.SetWordWrap(r.AsBool(v)); });
  reg.PropertyOf<TScrollingText>(K, "BorderStyle", [](TScrollingText& t, V v, R r) {
    t.SetBorderStyle(static_cast<TBorderStyle>(r.AsEnum(v, {"bsNone", "bsSingle"})));
  });
  reg.PropertyOf<TScrollingText>(K, "LeftMargin", [](TScrollingText& t, V v, R r) { t.SetLeftMargin(r.AsInt(v)); });
}
