#pragma once
// A control with a window. TWinControl owns a window of the window system, made when the
// control gets a parent that has one, when it is shown as a top-level window, or when it is
// put into a foreign window (SetParentWindow). Its window procedure turns the system's
// messages into the control's methods; its Invalidate / Update are the window's
// InvalidateRect / UpdateWindow. It holds its child controls, routes the mouse to its
// graphic children, takes keys and the focus, and aligns its children.
//
// Its members are spread over files by job: WinControl.cpp (children, the window, its
// messages and painting), WinControlInput.cpp (mouse routing, keys, focus and tab order),
// WinControlAlign.cpp (alignment of the children).

#include <memory>
#include <string>
#include <vector>

#include "platform/forms/Control.h"
#include "platform/graphics/Canvas.h"

class TWinControl : public TControl {
 public:
  explicit TWinControl(TComponent* AOwner);
  ~TWinControl() override;
  bool IsWindowed() const override { return true; }

  // Graphic controls first, bottom to top, then the windowed ones, bottom to top.
  int ControlCount() const { return static_cast<int>(graphics_.size() + wins_.size()); }
  // Throws std::out_of_range for an index outside 0 .. ControlCount - 1.
  TControl* Controls(int index) const;
  // The topmost visible graphic child whose bounds hold the point (client coordinates);
  // disabled ones only with allowDisabled.
  TControl* ControlAtPos(int x, int y, bool allowDisabled = false) const;
  bool ContainsControl(const TControl* c) const;
  // Sends the message to every child until one sets a non-zero result.
  void Broadcast(TMessage& m);
  // Paints the control's own drawing (background and Paint, not its children) into
  // canvas, whose (0, 0) stands for the control's client (0, 0).
  void PaintWindow(TCanvas& canvas);
  // Windowed children: paints them into canvas as well (tests and pictures).

  // ---- the window ----
  bool HandleAllocated() const { return handle_ != 0; }
  // Makes the window when it can; throws EComponentError when there is no parent window
  // (or no window system runs).
  HWND Handle();
  void HandleNeeded() { (void)Handle(); }
  // Lives inside a foreign window (a host's); 0 takes it out.
  void SetParentWindow(HWND w);
  HWND ParentWindow() const { return parentWindow_; }

  TCanvas* Canvas() override;

  // ---- focus and tab order ----
  bool TabStop() const { return tabStop_; }
  void SetTabStop(bool v);
  int TabOrder() const;
  void SetTabOrder(int v);
  bool CanFocus() const;
  bool Focused() const;
  // Throws EComponentError ("Cannot focus a disabled or invisible window") when it
  // cannot take the focus.
  virtual void SetFocus();
  // A left press's first step in a control that takes the focus: takes it when it can.
  // False when the handlers of the focus change freed the control.
  bool FocusOnPress();

  // ---- alignment ----
  void DisableAlign() { ++alignLock_; }
  // True while a DisableAlign is not yet matched by EnableAlign.
  bool AlignDisabled() const { return alignLock_ > 0; }
  void EnableAlign();
  void Realign();

  void Invalidate() override;
  void Update() override;
  void Repaint() override;
  void BringToFront() override;
  void SendToBack() override;
  void SetVisible(bool v) override;
  void SetEnabled(bool v) override;
  void WndProc(TMessage& m) override;

  TKeyEvent OnKeyDown;
  TKeyEvent OnKeyUp;
  TKeyPressEvent OnKeyPress;
  TNotifyEvent OnEnter;
  TNotifyEvent OnExit;

 protected:
  // Makes and drops the window; children follow.
  virtual void CreateWnd();
  virtual void DestroyWnd();
  // The client area left for aligned children.
  virtual void AdjustClientRect(TRect& r) const { (void)r; }
  virtual void AlignControls(TRect r);
  // Background of the window in Color; not for csOpaque controls.
  virtual void EraseBackground(TCanvas& canvas, const TRect& r);
  // Fills r (logical, within the canvas's clip) with a solid colour: straight into the
  // pixels on the window's own canvas, through the canvas elsewhere. Leaves the brush.
  void FillSolid(TCanvas& canvas, const TRect& r, TColor color);
  // The control's own drawing on the window's canvas (TCustomControl).
  virtual void PaintOwn(TCanvas& canvas) { (void)canvas; }
  void PaintTo(TCanvas& canvas) override { PaintWindow(canvas); }
  void BoundsChanged(bool moved, bool resized) override;
  virtual void KeyDown(std::uint16_t& key, TShiftState shift);
  virtual void KeyUp(std::uint16_t& key, TShiftState shift);
  virtual void KeyPress(char& key);
  virtual void DoEnter();
  virtual void DoExit();
  // Keys this control handles itself rather than as dialog keys (Tab, Enter, arrows...);
  // characters are asked as 0x10000 + the byte (a control that takes typing wants them).
  virtual bool WantsKey(unsigned key) const { (void)key; return false; }
  void CancelMode() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void Loaded() override;

 private:
  friend class TControl;
  friend class TGraphicControl;
  // Children and the window (WinControl.cpp).
  void InsertControl(TControl* c);
  void RemoveControl(TControl* c);
  bool ParentHasWindow() const;
  void CreateChildWindows();
  // The window is gone (destroyed here or by someone else): no handle, no surface.
  void ForgetWindow();
  // Each graphic child's canvas onto this window's surface, or off it.
  void AttachGraphicCanvases();
  void SyncWindowBounds();
  void MainWndProc(HWND h, TMessage& m);
  void PaintHandler(const TRect& r);
  // Input (WinControlInput.cpp).
  void MouseMessage(TMessage& m) override;
  void SetHoverChild(TControl* c);
  // The graphic child holding the mouse loses it and its pressed state.
  void DropCaptureChild();
  void KeyMessage(TMessage& m);
  void FocusMessage(TMessage& m);  // WM_SETFOCUS, WM_KILLFOCUS

  std::vector<TControl*> graphics_;
  std::vector<TWinControl*> wins_;
  HWND handle_ = 0;
  HWND parentWindow_ = 0;
  bool tabStop_ = false;
  int tabOrder_ = -1;  // wished position before the window exists
  int alignLock_ = 0;
  bool aligning_ = false;
  TControl* captureChild_ = nullptr;  // the graphic child that holds the mouse
  TControl* hoverChild_ = nullptr;    // the graphic child under the pointer
  std::unique_ptr<TCanvas> windowCanvas_;  // a canvas of our own on the window surface
};
