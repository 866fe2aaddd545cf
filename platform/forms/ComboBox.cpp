/*
 * Shows one chosen item of its own string list in a sunken box with a drawn arrow button, and
 * opens a separate list window below the box. SetDroppedDown(true) creates that window with
 * PopupProc as its message handler and captures the mouse into it. SetDroppedDown(false) destroys
 * it and sets popup_ to 0, which is what DroppedDown reads. While the list is open, hot_ and top_
 * hold the highlighted item and the first row shown; KeyDown and PopupProc move them and end in
 * Choose, which sets the index and fires OnClick, then OnChange. PaintList points drawCanvas_ at
 * the list window's canvas, so DrawItem and OnDrawItem paint there instead of on the box.
 */
#include "platform/forms/ComboBox.h"

#include "platform/forms/ControlSupport.h"
#include "platform/forms/Forms.h"
#include "platform/forms/Frame3D.h"
#include "platform/text/CodePage.h"
#include "platform/windows/WindowSystem.h"

namespace {
// Width in pixels of the arrow button, cut from the right of the client area by Paint.
constexpr int kButtonWidth = 17;
}

TComboBox::TComboBox(TComponent* AOwner) : TFieldControl(AOwner) {
  // Without csDoubleClicks, MouseMessage turns a fast second press into a plain press, so it
  // toggles the list again.
  SetControlStyle(ControlStyle() & ~csDoubleClicks);
  SetBounds(0, 0, 145, 21);
  // Drops the selection when it now lies past the end: index 4 with the list cut to 3 items
  // becomes -1. An index still in range is kept even if its string changed.
  items_.OnChange = [this](TObject*) {
    if (itemIndex_ >= items_.Count()) itemIndex_ = -1;
    Invalidate();
  };
}

// The list window is destroyed before the control goes.
TComboBox::~TComboBox() { SetDroppedDown(false); }

void TComboBox::SetStyle(TComboBoxStyle v) {
  if (v == csSimple) v = csDropDown;
  if (v == csOwnerDrawVariable) v = csOwnerDrawFixed;
  style_ = v;
  Invalidate();
}

void TComboBox::SetItemIndex(int v) {
  // With 3 items the accepted values are -1..2; 3 or -2 throw. The displayed text is replaced but
  // neither OnClick nor OnChange fires.
  if (v < -1 || v >= items_.Count())
    throw std::out_of_range("ItemIndex " + std::to_string(v) + " out of range");
  itemIndex_ = v;
  TControl::SetText(v >= 0 ? items_.Strings(v) : std::string());
  Invalidate();
}

void TComboBox::SetItemHeight(int v) {
  if (v < 1) throw EConvertError("ItemHeight must be positive");
  itemHeight_ = v;
}

void TComboBox::Choose(int index) {
  // Out-of-range indexes and the index already chosen are ignored, so no events fire for them.
  if (index < 0 || index >= items_.Count() || index == itemIndex_) return;
  SetItemIndex(index);
  // A Click handler may free the control, so Change runs only if it is still alive.
  TAliveGuard alive(this);
  Click();
  if (alive) Change();
}

bool TComboBox::WantsKey(unsigned key) const {
  // Enter and Escape are wanted only while the list is open; Up and Down always; key codes of
  // 0x10000 and above only in csDropDown.
  if (DroppedDown() && (key == VK_RETURN || key == VK_ESCAPE)) return true;
  return key == VK_UP || key == VK_DOWN || (style_ == csDropDown && key >= 0x10000u);
}

void TComboBox::DrawItem(int index, const TRect& r, TOwnerDrawState state) {
  TCanvas& c = *Canvas();
  if (style_ == csOwnerDrawFixed && OnDrawItem) {
    // The handler is copied before the call, so a handler that reassigns OnDrawItem does not
    // destroy the function while it runs.
    auto handler = OnDrawItem;
    handler(this, index, r, state);
    return;
  }
  c.Brush->Style = bsSolid;
  c.Brush->Color = (state & odSelected) ? clHighlight : Color();
  c.FillRect(r);
  c.Font->Assign(*Font());
  if (state & odSelected) c.Font->SetColor(clHighlightText);
  c.Brush->Style = bsClear;
  // Index -1 (nothing chosen) fills the background but draws no text. The clear brush keeps
  // TextRect from painting a text background over the fill.
  if (index >= 0 && index < items_.Count()) c.TextRect(r, r.Left + 2, r.Top + 1, items_.Strings(index));
  c.Brush->Style = bsSolid;
}

void TComboBox::Paint() {
  TCanvas& c = *Canvas();
  TRect r = ClientRect();
  SunkenEdge(c, r);
  TRect button = Rect(r.Right - kButtonWidth, r.Top, r.Right, r.Bottom);
  TRect text = Rect(r.Left, r.Top, button.Left, r.Bottom);
  // The box: the chosen item (or the typed text), highlighted while focused.
  const bool focused = Focused();
  TOwnerDrawState st = odComboBoxEdit | (focused ? odSelected | odFocused : 0u);
  // In csDropDown the typed text is drawn as it is when nothing is chosen or it differs from the
  // chosen item's string. Otherwise the item goes through DrawItem, which may be owner drawn.
  if (style_ == csDropDown && (itemIndex_ < 0 || Text() != items_.Strings(itemIndex_))) {
    c.Brush->Style = bsSolid;
    c.Brush->Color = Color();
    c.FillRect(text);
    c.Font->Assign(*Font());
    c.Brush->Style = bsClear;
    c.TextRect(text, text.Left + 2, text.Top + 1, Text());
    c.Brush->Style = bsSolid;
  } else {
    TRect inner = text;
    // The item is drawn one pixel in from each side of the text area.
    inner.Inflate(-1, -1);
    c.Brush->Style = bsSolid;
    c.Brush->Color = Color();
    c.FillRect(text);
    DrawItem(itemIndex_, inner, st);
  }
  TRect b = button;
  Frame3D(c, b, clBtnHighlight, clBtnShadow, 1);
  c.Brush->Style = bsSolid;
  c.Brush->Color = clBtnFace;
  c.FillRect(b);
  // The arrow is four rows, each one pixel narrower on both sides: row 0 goes from cx-3 to cx+4,
  // row 3 from cx to cx+1, giving a downward triangle.
  const int cx = (b.Left + b.Right) / 2, cy = (b.Top + b.Bottom) / 2 - 1;
  c.Pen->Color = clBtnText;
  for (int i = 0; i < 4; ++i) {
    c.MoveTo(cx - 3 + i, cy + i);
    c.LineTo(cx + 4 - i, cy + i);
  }
}

void TComboBox::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  TAliveGuard alive(this);
  if (button == mbLeft) {
    // When the press does not take focus, the list is not toggled and the base handler does not
    // run.
    if (!FocusOnPress()) return;
    SetDroppedDown(!DroppedDown());
    // OnDropDown may free the control, so the base handler is skipped then.
    if (!alive) return;
  }
  TFieldControl::MouseDown(button, shift, x, y);
}

void TComboBox::KeyDown(std::uint16_t& key, TShiftState shift) {
  TAliveGuard alive(this);
  TFieldControl::KeyDown(key, shift);
  // A key zeroed by the base handler (OnKeyDown) is left alone.
  if (!alive || key == 0) return;
  const bool altDown = key == VK_DOWN && shift.Contains(ssAlt);
  // F4 or Alt+Down toggles the list and consumes the key.
  if (key == VK_F1 + 3 || altDown) {
    SetDroppedDown(!DroppedDown());
    key = 0;
    return;
  }
  if (DroppedDown()) {
    // hot_ stays in the list: with 5 items Down at 4 stays 4, and Up from -1 gives 0.
    if (key == VK_DOWN) hot_ = std::min(hot_ + 1, items_.Count() - 1);
    if (key == VK_UP) hot_ = std::max(hot_ - 1, 0);
    if (key == VK_RETURN) {
      // hot_ is saved before closing, then chosen; Choose ignores -1.
      int h = hot_;
      SetDroppedDown(false);
      Choose(h);
    } else if (key == VK_ESCAPE) {
      SetDroppedDown(false);
    } else if (popup_) {
      // Scrolls just enough to keep hot_ visible: with 8 rows, top_ 0 and hot_ 8, top_ becomes 1.
      if (hot_ < top_) top_ = hot_;
      if (hot_ >= top_ + dropDownCount_) top_ = hot_ - dropDownCount_ + 1;
      WindowSystem().InvalidateRect(popup_, nullptr, false);
    }
    // Every key is consumed while the list is open.
    key = 0;
    return;
  }
  // With the list closed, Down from -1 chooses item 0. At the last item Choose sees the same index
  // and does nothing.
  if (key == VK_DOWN && items_.Count() > 0) Choose(std::min(itemIndex_ + 1, items_.Count() - 1));
  if (key == VK_UP && items_.Count() > 0) Choose(std::max(itemIndex_ - 1, 0));
}

void TComboBox::KeyPress(char& key) {
  TAliveGuard alive(this);
  TFieldControl::KeyPress(key);
  // Only csDropDown edits text here; other styles only step with arrows.
  if (!alive || key == 0 || style_ != csDropDown) return;
  std::string t = Text();
  if (key == '\b') {
    // The whole last character: a Korean one is two bytes.
    t.erase(Cp949LastCharStart(t, t.size()));
  } else if (static_cast<unsigned char>(key) >= 0x20) {
    t += key;
  } else {
    // Control characters other than backspace are ignored.
    return;
  }
  // The index is set directly, not by SetItemIndex, so the typed text stays as typed. It follows
  // the list's match for the new text. Only OnChange fires, not OnClick.
  itemIndex_ = items_.IndexOf(t);
  TControl::SetText(t);
  if (alive) Change();
}

void TComboBox::WndProc(TMessage& m) {
  // Losing focus closes the list.
  if (m.Msg == WM_KILLFOCUS) SetDroppedDown(false);
  TFieldControl::WndProc(m);
}

void TComboBox::SetDroppedDown(bool v) {
  // Asking for the current state, or asking while the window system is not running, does nothing.
  if (v == DroppedDown() || !TWindowSystem::Running()) return;
  TWindowSystem& sys = WindowSystem();
  if (!v) {
    HWND h = popup_;
    // popup_ is cleared before the window is destroyed. A close request that arrives during the
    // destruction, such as from a capture change, then finds the list already closed and returns.
    popup_ = 0;
    forms_detail::DestroyOwnWindow(h);
    Invalidate();
    return;
  }
  // Opening needs the box's own window. OnDropDown fires before the sizes are taken, so a handler
  // can still fill the items.
  if (!HandleAllocated()) return;
  Fire(OnDropDown, this);
  // Rows shown: 20 items with DropDownCount 8 gives 8; no items still gives 1 row.
  const int shown = std::clamp(items_.Count(), 1, dropDownCount_);
  hot_ = itemIndex_;
  // Puts the chosen item on the last row: index 10 with 8 rows and 20 items gives top 3, showing
  // items 3..10. Index -1 gives 0.
  top_ = std::clamp(itemIndex_ - shown + 1, 0, std::max(items_.Count() - shown, 0));
  TPoint at = ClientToScreen({0, Height()});
  TWindowParams p;
  // Placed at the box's bottom-left in screen coordinates, as wide as the box. The extra 2 is a
  // one-pixel frame on top and bottom: 8 rows of 16 make 130.
  p.Bounds = Bounds(at.X, at.Y, Width(), shown * itemHeight_ + 2);
  p.Visible = true;
  p.Proc = forms_detail::WhileAlive(*this, [this](HWND h, TMessage& msg) { PopupProc(h, msg); });
  popup_ = sys.CreateWindow(p);
  // Clicks anywhere go to the list first: one outside it closes it.
  sys.SetCapture(popup_);
}

void TComboBox::PaintList(TCanvas& c) {
  TRect all = WindowSystem().GetClientRect(popup_);
  c.Brush->Style = bsSolid;
  c.Brush->Color = clWindowFrame;
  c.FrameRect(all);
  // Resets drawCanvas_ to null when PaintList leaves, even through an exception, so Canvas()
  // returns to the box's own canvas.
  struct Redirect {
    TCanvas*& slot;
    ~Redirect() { slot = nullptr; }
  } back{drawCanvas_};
  drawCanvas_ = &c;
  const int shown = std::clamp(items_.Count(), 1, dropDownCount_);
  for (int i = 0; i < shown && top_ + i < items_.Count(); ++i) {
    const int index = top_ + i;
    // Row i starts at y = 1 + i * ItemHeight, inside the frame.
    TRect r = Bounds(1, 1 + i * itemHeight_, all.Width() - 2, itemHeight_);
    DrawItem(index, r, index == hot_ ? odSelected | odFocused : 0u);
  }
}

void TComboBox::PopupProc(HWND h, TMessage& m) {
  TWindowSystem& sys = WindowSystem();
  TAliveGuard alive(this);
  try {
    switch (m.Msg) {
      case WM_PAINT:
        PaintList(sys.Canvas(h));
        return;
      case WM_MOUSEMOVE: {
        const int y = LParamY(m.LParam);
        const TRect all = sys.GetClientRect(h);
        if (all.Contains(LParamX(m.LParam), y)) {
          // Integer division gives the row: with height 16, y 1..16 is row 0 and y 17 is row 1.
          int i = top_ + (y - 1) / itemHeight_;
          if (i != hot_ && i < items_.Count()) {
            hot_ = i;
            sys.InvalidateRect(h, nullptr, false);
          }
        }
        return;
      }
      case WM_LBUTTONUP: {
        const int x = LParamX(m.LParam), y = LParamY(m.LParam);
        const TRect all = sys.GetClientRect(h);
        // A release outside the list is converted to the box's client coordinates.
        if (!all.Contains(x, y)) {
          // A release over the box itself is the end of the click that opened the list.
          TPoint s = sys.ClientToScreen(h, {x, y});
          TPoint own = ScreenToClient(s);
          if (!ClientRect().Contains(own.X, own.Y)) SetDroppedDown(false);
          return;
        }
        const int i = top_ + (y - 1) / itemHeight_;
        // The list closes before Choose, so OnClick and OnChange run with it closed. Closing runs
        // other code, so alive is checked first.
        SetDroppedDown(false);
        if (alive && i >= 0 && i < items_.Count()) Choose(i);
        return;
      }
      case WM_LBUTTONDOWN:
      case WM_RBUTTONDOWN: {
        const TRect all = sys.GetClientRect(h);
        // A press outside the list closes it; a press inside waits for the release.
        if (!all.Contains(LParamX(m.LParam), LParamY(m.LParam))) SetDroppedDown(false);
        return;
      }
      case WM_CAPTURECHANGED:
        // The list closes when the capture moves to any other window.
        if (static_cast<HWND>(m.LParam) != h) SetDroppedDown(false);
        return;
      default:
        sys.DefWindowProc(h, m);
        return;
    }
  } catch (const std::exception& e) {
    // Exceptions from list messages go to Application; the control is passed only if it still
    // exists.
    Application()->HandleException(alive ? this : nullptr, e);
  }
}
