#pragma once
// Message boxes: a caption, a text and a row of buttons in a window of our own, run as a
// modal loop that keeps every other window's paints, clicks and timer ticks flowing. The
// answer is the result of the button chosen. Texts are code page 949.
//
// Keys: Enter chooses the focused button (at first the default one), Space too, Tab and
// Shift+Tab move between the buttons, Escape gives the box's cancel answer when it has one.
//
// In tests a responder answers instead of a user and sees every box.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/windows/WindowSystem.h"

struct TMessageBoxButton {
  std::string Caption;  // "&" marks nothing here; shown as it stands
  int Result = 0;
};

struct TMessageBoxParams {
  HWND Owner = 0;  // the box is centred on the owner's top-level window
  std::string Caption;
  std::string Text;
  unsigned Icon = 0;  // MB_ICON* or 0
  std::vector<TMessageBoxButton> Buttons;
  std::size_t DefaultButton = 0;
  // The answer for Escape and for closing the box; 0: Escape does nothing.
  int CancelResult = 0;
};

struct TMessageBoxRecord {
  HWND Window = 0;  // the box's window while it is open
  HWND Owner = 0;
  std::string Caption;
  std::string Text;
  unsigned Icon = 0;
  std::vector<std::string> Buttons;
  int Answer = 0;  // 0 while open
};

struct TScriptedAnswer {
  int Result = 0;
  // Clock time the box stays open first while the loop runs; 0: answered as soon as the
  // loop runs, other values below the 10 ms timer resolution count as 10.
  TMillis After = 0;
};

class TMessageBoxResponder {
 public:
  virtual ~TMessageBoxResponder() = default;
  // A box has opened. An answer closes it after its delay; none leaves it to the user.
  virtual std::optional<TScriptedAnswer> Opened(const TMessageBoxRecord& box) = 0;
  virtual void Closed(const TMessageBoxRecord& box) { (void)box; }
};

// Answers the boxes in order from a script and records every box with its answer.
class TScriptedResponder : public TMessageBoxResponder {
 public:
  void Push(int result, TMillis after = 0) { script_.push_back({result, after}); }
  // A box that opens when the script is used up raises std::runtime_error from the call
  // that showed it (a test that did not expect it fails there, naming the box).
  std::optional<TScriptedAnswer> Opened(const TMessageBoxRecord& box) override;
  void Closed(const TMessageBoxRecord& box) override;
  const std::vector<TMessageBoxRecord>& Boxes() const { return boxes_; }
  std::size_t Pending() const { return script_.size() - next_; }

 private:
  std::vector<TScriptedAnswer> script_;
  std::size_t next_ = 0;
  std::vector<TMessageBoxRecord> boxes_;
};

// Shows the box and returns the answer. Throws std::invalid_argument for a box without
// buttons, a default button out of range, or a scripted answer that is no button's.
// Throws std::logic_error when an installed builder makes another number of buttons or
// a button that is no child window of the box.
// When the loop is told to quit the box closes with its cancel answer (0 when none).
int ShowMessageBox(const TMessageBoxParams& params);
// The standard box: MB_OK, MB_OKCANCEL, MB_ABORTRETRYIGNORE, MB_YESNOCANCEL, MB_YESNO or
// MB_RETRYCANCEL with MB_ICON* and MB_DEFBUTTON*; returns IDOK, IDCANCEL, ... Throws
// std::invalid_argument for an unknown button set.
int MessageBox(HWND owner, const std::string& text, const std::string& caption, unsigned type);

// The box's button row may be built by a higher layer (the forms install theirs when the
// library loads); without a builder the box paints buttons of its own. The builder makes
// one child window of Box per button, in the order given, at the bounds given, gives the
// focus to none of them (the box focuses the default one), and calls Answer with a
// button's result when it is chosen. Keys its buttons do not take themselves (Escape,
// the arrows) go to Key, which applies the box's rules and says whether it used the key.
struct TMessageBoxButtonRow {
  HWND Box = 0;
  const TMessageBoxParams* Params = nullptr;
  std::vector<TRect> Bounds;  // one per button, in the box's client coordinates
  std::function<void(int result)> Answer;
  std::function<bool(HWND from, unsigned key)> Key;
};

// What a builder made; dropped before the box's window goes.
class TMessageBoxButtons {
 public:
  virtual ~TMessageBoxButtons() = default;
  // The button windows, in the row's order.
  virtual std::vector<HWND> Windows() const = 0;
};

using TMessageBoxButtonBuilder = std::unique_ptr<TMessageBoxButtons> (*)(const TMessageBoxButtonRow& row);
// Installs the builder (nullptr: the box's own buttons); returns the one it replaces.
TMessageBoxButtonBuilder SetMessageBoxButtonBuilder(TMessageBoxButtonBuilder builder);
TMessageBoxButtonBuilder MessageBoxButtonBuilder();
