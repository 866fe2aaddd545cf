#pragma once
// Forms and the application object.
//
// TCustomForm is a windowed control at the top of a tree of controls: a top-level window
// (TForm) or a child of a host's foreign window (TActiveForm). It keeps the standard form
// properties, the active control and the form's own events; Tab and Shift+Tab move the
// focus along the tab order, other dialog keys go to every control (a default button takes
// Enter, a cancel button Escape). A form is active while the keyboard focus is inside it:
// OnActivate when the focus comes in, OnDeactivate when it leaves.
//
// Form classes build their components from a form resource (FormReader.h) in their own
// constructor and then call DoCreate. OnDestroy runs once, from DoDestroy: a derived form
// whose OnDestroy handler uses the derived class's members calls DoDestroy first thing in
// its own destructor; otherwise the base destructor calls it.
//
// Application: the process's application object; its HandleException shows an exception
// that escaped an event handler in the default error box, and it shows the controls' hints
// (Hints.h).

#include <exception>
#include <functional>
#include <memory>
#include <string>

#include "platform/forms/CustomControl.h"
#include "platform/forms/Hints.h"

// The frame of an active form and the print scale: 32-bit values at the host boundary,
// where any number may arrive (the setter refuses the unknown ones).
enum TxActiveFormBorderStyle : std::int32_t { afbNone = 0, afbSingle = 1, afbSunken = 2, afbRaised = 3 };
enum TxPrintScale : std::int32_t { poNone = 0, poProportional = 1, poPrintToFit = 2 };

class TCustomForm : public TCustomControl {
 public:
  explicit TCustomForm(TComponent* AOwner);
  ~TCustomForm() override;

  // ---- the standard form properties ----
  // No scroll bars are drawn: AutoScroll is kept for the host to read back.
  bool AutoScroll() const { return autoScroll_; }
  void SetAutoScroll(bool v) { autoScroll_ = v; }
  // On: the client area fits the controls (right- and bottom-most edge of the visible
  // children), whenever they are realigned.
  bool AutoSize() const { return autoSize_; }
  void SetAutoSize(bool v);
  // The frame drawn inside the form's bounds (single: 1 pixel, sunken/raised: 2); the client
  // area is what lies inside it.
  TxActiveFormBorderStyle AxBorderStyle() const { return axBorderStyle_; }
  void SetAxBorderStyle(TxActiveFormBorderStyle v);
  bool KeyPreview() const { return keyPreview_; }
  void SetKeyPreview(bool v) { keyPreview_ = v; }
  // The resolution the form was designed at; with Scaled, a form read from a resource
  // made at another resolution has its controls scaled to the screen's 96.
  int PixelsPerInch() const { return pixelsPerInch_; }
  void SetPixelsPerInch(int v);
  TxPrintScale PrintScale() const { return printScale_; }
  void SetPrintScale(TxPrintScale v) { printScale_ = v; }
  bool Scaled() const { return scaled_; }
  void SetScaled(bool v) { scaled_ = v; }
  bool Active() const { return active_; }
  bool DropTarget() const { return dropTarget_; }
  void SetDropTarget(bool v) { dropTarget_ = v; }
  const std::string& HelpFile() const { return helpFile_; }
  void SetHelpFile(const std::string& v) { helpFile_ = v; }
  bool DoubleBuffered() const { return doubleBuffered_; }
  void SetDoubleBuffered(bool v) { doubleBuffered_ = v; }
  // Nothing docks into these forms.
  int VisibleDockClientCount() const { return 0; }

  // The control that has, or last had, the focus inside the form; null when none.
  TWinControl* ActiveControl() const;
  // Focuses the control when the form can take the focus; throws EComponentError for a
  // control outside the form or one that cannot be focused.
  void SetActiveControl(TWinControl* c);
  // Moves the focus to the next (or previous) tab stop after current; false when none.
  bool SelectNext(TWinControl* current, bool forward);
  // Focuses the active control, else the first tab stop, else the form itself.
  void FocusInside();

  // The key events of the form (KeyPreview: before the focused control sees them).
  void DoKeyDown(std::uint16_t& key, TShiftState shift) { KeyDown(key, shift); }
  void DoKeyUp(std::uint16_t& key, TShiftState shift) { KeyUp(key, shift); }
  void DoKeyPress(char& key) { KeyPress(key); }

  TRect ClientRect() const override;

  // Fired by DoCreate, after the form's components exist.
  TNotifyEvent OnCreate;
  TNotifyEvent OnDestroy;
  TNotifyEvent OnActivate;
  TNotifyEvent OnDeactivate;
  TNotifyEvent OnPaint;

  void DoCreate();
  void DoDestroy();

  void WndProc(TMessage& m) override;

 protected:
  void Paint() override;
  void AlignControls(TRect r) override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void Loaded() override;
  void SetActive(bool on);

 private:
  bool autoScroll_ = true;
  bool autoSize_ = false;
  TxActiveFormBorderStyle axBorderStyle_ = afbNone;
  bool keyPreview_ = false;
  int pixelsPerInch_ = 96;
  int loadedPixelsPerInch_ = 0;
  TxPrintScale printScale_ = poProportional;
  bool scaled_ = true;
  bool active_ = false;
  bool dropTarget_ = false;
  std::string helpFile_;
  bool doubleBuffered_ = false;
  TWinControl* activeControl_ = nullptr;
  bool created_ = false;
  bool destroyed_ = false;
  friend class TFormReader;
};

// A top-level form: its window is made hidden and appears with Show.
class TForm : public TCustomForm {
 public:
  explicit TForm(TComponent* AOwner);
  // Closing hides the form.
  void Close() { Hide(); }
  // Showing the form also puts the focus inside it.
  void SetVisible(bool v) override;
};

// A form that lives inside a host's window (SetParentWindow with the host's HWND). It is
// free of the host's object model: a shell that exposes it to a host overrides the hooks.
class TActiveForm : public TCustomForm {
 public:
  explicit TActiveForm(TComponent* AOwner);
  // Called by the shell once the form exists and the host object is attached.
  virtual void Initialize() {}
};

class TApplication : public TComponent {
 public:
  TApplication();

  // The caption of the application's boxes; the program's name unless set.
  const std::string& Title() const { return title_; }
  void SetTitle(const std::string& t) { title_ = t; }
  // OnException when assigned, else ShowException.
  void HandleException(TObject* Sender, const std::exception& e);
  // The default error box: the exception's text, the title as caption, an error icon and
  // OK. Without a window system the text goes to standard error.
  void ShowException(const std::exception& e);
  void ProcessMessages();
  int MessageBox(const std::string& text, const std::string& caption, unsigned flags);

  std::function<void(TObject* Sender, const std::exception& e)> OnException;

  // ---- hints (Hints.h, Hints.cpp) ----
  int HintPause = kDefaultHintPause;
  int HintHidePause = kDefaultHintHidePause;
  // A mouse message, or CM_MOUSELEAVE, that came to w's window, before w handles it.
  void HintMouseMessage(TWinControl* w, const TMessage& m);
  // Hides the hint, if one shows, and forgets the control it was for.
  void CancelHint();
  // A control going: the hint for it goes too.
  void ControlDestroyed(const TControl* c);
  // The hint window while a hint shows; 0 when none does.
  HWND HintWindow() const;

 private:
  struct THintState;
  std::shared_ptr<THintState> Hints(HWND near);
  void HintTimer(std::uintptr_t id);
  void ShowHintNow(THintState& s);

  std::string title_;
  // The hint window's state lives in the window's procedure: it goes with the window (and
  // with the window system that holds it).
  std::weak_ptr<THintState> hint_;
};

// The process's application object.
TApplication* Application();
