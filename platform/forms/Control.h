#pragma once
// A control on the window system. TControl has bounds in its parent, alignment, visibility,
// enabling, colour and font (each optionally taken from the parent), caption, hint, cursor,
// style flags and the mouse and click events; every message reaches it through WndProc,
// which Perform calls directly. Its kinds: TGraphicControl (GraphicControl.h) paints on its
// parent's window; TWinControl (WinControl.h) owns a window; TCustomControl
// (CustomControl.h) is a windowed control that paints itself.
//
// A handler may free the control that called it: the dispatch checks a liveness guard
// before touching the control again. An exception out of a handler that reaches the window
// procedure goes to Application's error box; capture and pressed states are dropped first.

#include <cstdint>
#include <functional>
#include <string>

#include "platform/forms/Classes.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Types.h"
#include "platform/windows/Messages.h"

enum TMouseButton { mbLeft, mbRight, mbMiddle };
enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };
enum TAlignment { taLeftJustify, taRightJustify, taCenter };

using TCursor = std::int16_t;
inline constexpr TCursor crDefault = 0;
inline constexpr TCursor crArrow = -2;
inline constexpr TCursor crCross = -3;
inline constexpr TCursor crIBeam = -4;
inline constexpr TCursor crHourGlass = -11;
inline constexpr TCursor crHandPoint = -21;

// ControlStyle flags.
enum : unsigned {
  csAcceptsControls = 1u << 0,
  csCaptureMouse = 1u << 1,
  csClickEvents = 1u << 2,
  csFramed = 1u << 3,
  csSetCaption = 1u << 4,
  csOpaque = 1u << 5,      // paints its whole area: the parent's background is not drawn first
  csDoubleClicks = 1u << 6,
  csFixedWidth = 1u << 7,
  csFixedHeight = 1u << 8,
  csReplicatable = 1u << 9,
  csNoStdEvents = 1u << 10,
};
// ControlState flags.
enum : unsigned {
  csLButtonDown = 1u << 0,
  csClicked = 1u << 1,
  csFocusing = 1u << 2,
  csAlignmentNeeded = 1u << 3,
  csPaintCopy = 1u << 4,
};

// Messages of the component layer (CM_MOUSEENTER and CM_MOUSELEAVE come with the window
// system). WParam/LParam as noted.
inline constexpr std::uint32_t CM_ACTIVATE = CM_BASE + 0x00;
inline constexpr std::uint32_t CM_DEACTIVATE = CM_BASE + 0x01;
inline constexpr std::uint32_t CM_ENABLEDCHANGED = CM_BASE + 0x03;
inline constexpr std::uint32_t CM_COLORCHANGED = CM_BASE + 0x04;
inline constexpr std::uint32_t CM_FONTCHANGED = CM_BASE + 0x05;
inline constexpr std::uint32_t CM_PARENTFONTCHANGED = CM_BASE + 0x08;
inline constexpr std::uint32_t CM_PARENTCOLORCHANGED = CM_BASE + 0x09;
inline constexpr std::uint32_t CM_SHOWHINTCHANGED = CM_BASE + 0x0B;
inline constexpr std::uint32_t CM_PARENTSHOWHINTCHANGED = CM_BASE + 0x0C;
inline constexpr std::uint32_t CM_CURSORCHANGED = CM_BASE + 0x0D;
inline constexpr std::uint32_t CM_DIALOGKEY = CM_BASE + 0x10;   // WParam: key; Result 1: taken
inline constexpr std::uint32_t CM_DIALOGCHAR = CM_BASE + 0x11;  // WParam: char; Result 1: taken
inline constexpr std::uint32_t CM_FOCUSCHANGED = CM_BASE + 0x12;  // LParam: TWinControl* focused
inline constexpr std::uint32_t CM_VISIBLECHANGED = CM_BASE + 0x16;
inline constexpr std::uint32_t CM_TEXTCHANGED = CM_BASE + 0x18;
inline constexpr std::uint32_t CM_WANTSPECIALKEY = CM_BASE + 0x1A;  // WParam: key; Result 1: wanted
inline constexpr std::uint32_t CM_HINTSHOW = CM_BASE + 0x1F;
// WM_PAINT sent by Perform to a control with WParam = TCanvas*: paint into that canvas.

using TMouseEvent =
    std::function<void(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)>;
using TMouseMoveEvent = std::function<void(TObject* Sender, TShiftState Shift, int X, int Y)>;
using TKeyEvent = std::function<void(TObject* Sender, std::uint16_t& Key, TShiftState Shift)>;
using TKeyPressEvent = std::function<void(TObject* Sender, char& Key)>;

class TWinControl;

// The shift state carried by a mouse message's WParam (Alt read from the keyboard).
TShiftState KeysToShiftState(WPARAM keys);
WPARAM ShiftStateToKeys(TShiftState s);

class TControl : public TComponent {
 public:
  explicit TControl(TComponent* AOwner);
  ~TControl() override;

  TWinControl* Parent() const { return parent_; }
  // Moves the control into parent's list of controls (null: out of any). Throws
  // EComponentError for a parent inside this control or one that takes no controls.
  virtual void SetParent(TWinControl* parent);

  int Left() const { return left_; }
  int Top() const { return top_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  void SetLeft(int v) { SetBounds(v, top_, width_, height_); }
  void SetTop(int v) { SetBounds(left_, v, width_, height_); }
  void SetWidth(int v) { SetBounds(left_, top_, v, height_); }
  void SetHeight(int v) { SetBounds(left_, top_, width_, v); }
  // A negative width or height is taken as 0. A change of size realigns the children and
  // fires OnResize (a change made by the control's own OnResize does not fire it again).
  virtual void SetBounds(int left, int top, int width, int height);
  TRect BoundsRect() const { return Bounds(left_, top_, width_, height_); }
  void SetBoundsRect(const TRect& r) { SetBounds(r.Left, r.Top, r.Width(), r.Height()); }
  virtual TRect ClientRect() const { return Rect(0, 0, width_, height_); }
  int ClientWidth() const { return ClientRect().Width(); }
  int ClientHeight() const { return ClientRect().Height(); }
  void SetClientSize(int w, int h);
  TPoint ClientToScreen(TPoint p) const;
  TPoint ScreenToClient(TPoint p) const;
  // The client point in parent client coordinates.
  TPoint ClientToParent(TPoint p) const { return {p.X + left_, p.Y + top_}; }

  TAlign Align() const { return align_; }
  void SetAlign(TAlign a);

  bool Visible() const { return visible_; }
  virtual void SetVisible(bool v);
  void Show() { SetVisible(true); }
  void Hide() { SetVisible(false); }
  // Visible itself and every parent up to a top-level or foreign-parented control.
  bool Showing() const;
  bool Enabled() const { return enabled_; }
  virtual void SetEnabled(bool v);

  TColor Color() const { return color_; }
  void SetColor(TColor c);
  bool ParentColor() const { return parentColor_; }
  void SetParentColor(bool v);
  TFont* Font() { return &font_; }
  const TFont* Font() const { return &font_; }
  void SetFont(const TFont& f) { font_.Assign(f); }
  bool ParentFont() const { return parentFont_; }
  void SetParentFont(bool v);

  const std::string& Caption() const { return caption_; }
  void SetCaption(const std::string& s);
  const std::string& Text() const { return caption_; }
  void SetText(const std::string& s) { SetCaption(s); }
  const std::string& Hint() const { return hint_; }
  void SetHint(const std::string& s) { hint_ = s; }
  bool ShowHint() const { return showHint_; }
  void SetShowHint(bool v);
  bool ParentShowHint() const { return parentShowHint_; }
  void SetParentShowHint(bool v);
  TCursor Cursor() const { return cursor_; }
  void SetCursor(TCursor c);

  unsigned ControlStyle() const { return style_; }
  void SetControlStyle(unsigned s) { style_ = s; }
  unsigned ControlState() const { return state_; }

  // Runs the control's message handling now and returns its result.
  LRESULT Perform(std::uint32_t msg, WPARAM wp = 0, LPARAM lp = 0);
  virtual void WndProc(TMessage& m);

  // Invalidate marks the control for the next deferred paint; Update paints what is
  // marked now; Repaint paints now (a graphic control with csOpaque straight onto its
  // parent's surface, without erasing the parent's background there first).
  virtual void Invalidate();
  virtual void Update();
  virtual void Repaint();
  void Refresh() { Repaint(); }
  virtual void BringToFront();
  virtual void SendToBack();

  // Mouse input in client coordinates, as the parent hands it down. Ignored while the
  // control is hidden or disabled.
  void HandleMouseDown(TMouseButton button, TShiftState shift, int x, int y);
  void HandleMouseMove(TShiftState shift, int x, int y);
  void HandleMouseUp(TMouseButton button, TShiftState shift, int x, int y);
  bool MouseCapture() const;
  void SetMouseCapture(bool on);

  // The canvas the control paints with; null for a control that paints nothing itself.
  virtual TCanvas* Canvas() { return nullptr; }
  virtual bool IsWindowed() const { return false; }

  TNotifyEvent OnClick;
  TNotifyEvent OnDblClick;
  TMouseEvent OnMouseDown;
  TMouseMoveEvent OnMouseMove;
  TMouseEvent OnMouseUp;
  TNotifyEvent OnResize;

 protected:
  virtual void Click();
  virtual void DblClick();
  virtual void MouseDown(TMouseButton button, TShiftState shift, int x, int y);
  virtual void MouseMove(TShiftState shift, int x, int y);
  virtual void MouseUp(TMouseButton button, TShiftState shift, int x, int y);
  virtual void Resize();
  void Loaded() override;
  // After the position or size changed, before realigning and OnResize.
  virtual void BoundsChanged(bool moved, bool resized) { (void)moved; (void)resized; }
  // After the parent changed.
  virtual void ParentChanged() {}
  // Paint into canvas (WM_PAINT with a canvas); graphic controls paint themselves.
  virtual void PaintTo(TCanvas& canvas) { (void)canvas; }
  // The parent's area covering this control (graphic controls) or the window's (windowed).
  void InvalidateControl(bool erase);
  // Drops pressed states and this control's capture (after an exception, on capture loss).
  virtual void CancelMode();
  void SetControlState(unsigned s) { state_ = s; }
  // Colour, font and ShowHint from the parent without clearing ParentColor / ParentFont /
  // ParentShowHint.
  void AdoptParentColor();
  void AdoptParentFont();
  void AdoptParentShowHint();

 private:
  friend class TWinControl;
  // Every mouse message goes here from WndProc; a windowed control first offers it to the
  // graphic child under the mouse.
  virtual void MouseMessage(TMessage& m);
  void FontChanged();

  TWinControl* parent_ = nullptr;
  int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
  TAlign align_ = alNone;
  bool visible_ = true;
  bool enabled_ = true;
  TColor color_ = clBtnFace;
  bool parentColor_ = false;
  TFont font_;
  bool parentFont_ = true;
  bool adoptingFont_ = false;
  std::string caption_;
  std::string hint_;
  bool showHint_ = false;
  bool parentShowHint_ = true;
  TCursor cursor_ = crDefault;
  unsigned style_ = csCaptureMouse | csClickEvents | csSetCaption | csDoubleClicks;
  unsigned state_ = 0;
  bool resizing_ = false;
};

// The parent form of a control: the topmost TWinControl of its parent chain that is a
// form; null when none.
class TCustomForm;
TCustomForm* GetParentForm(const TControl* c);
