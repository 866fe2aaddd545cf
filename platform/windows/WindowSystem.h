#pragma once
// The window system: a tree of windows with retained surfaces, the message queue, input
// routing, focus, capture, timers, modal loops and Sleep, on one injectable clock, shown
// through a display driver chosen at start.
//
// Everything runs on the one user-interface thread, the one that made the system. Only
// PostMessage and WakeUp may be called from other threads; any other call from another
// thread throws std::logic_error naming the call. A window is named by its handle (HWND);
// a handle is never reused, so a message posted to a window that is gone is dropped.
//
// The loop waits in one place for everything that can give it work: display input, a
// due timer, a descriptor registered with AddFd, and the wake-up that a post from another
// thread (or WakeUp) triggers. Nothing polls on a period.
//
// The clock rule. On the real clock a wait takes the real time it takes. On a virtual
// clock (tests) time moves only when the loop would otherwise sleep:
//  - with no real work in flight, the wait first takes whatever has already come (input,
//    posts, ready descriptors) without moving time; when nothing has, the clock jumps to
//    the next deadline (timer or RunUntil) at no real cost. With no deadline, the wait
//    blocks on the display, the registered descriptors and the wake-up, and time stands
//    still; when none of them exists (headless, nothing registered) it throws
//    std::logic_error, as nothing could end it.
//  - while real work is in flight (a descriptor registered with realIo, or
//    BeginRealIo/EndRealIo counting work done elsewhere), the wait is a real one, bounded by
//    the next deadline turned into real milliseconds, and the clock moves on by the real
//    time the wait took, never past that deadline (real time waited beyond it is shown by
//    the next waits, so over many waits the clock keeps pace with the real time waited).
//    So a real transfer lets exactly as many timer ticks happen as real time allows, never
//    a number that depends on how often the loop happened to go round.
//  Time spent running handlers never moves a virtual clock.
//
// Geometry: a top-level window's bounds are in screen pixels, a child's are relative to its
// parent's top-left corner. A window has no frame: its client area is its whole surface.
// A child is clipped to its parent; siblings stack in z-order, the last one on top.
//
// Surfaces: every window owns a picture of its size (TBitmap) and a canvas on it. What is
// drawn there stays until drawn over, at any time, not only while painting; the display
// shows the composition of a top-level window and its visible children.
//
// Message order when a message is taken: posted messages and input in the order they came,
// then one paint (windows with an invalid area, parents first), then one due timer (earliest
// due first; on a tie the one set or last ticked earlier). Paints and timer ticks are made when taken, so many
// invalidations make one paint and a late timer ticks once, not once per interval missed.

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Types.h"
#include "platform/windows/Clock.h"
#include "platform/windows/LoopWait.h"
#include "platform/windows/Messages.h"
#include "platform/windows/TimerQueue.h"

class TWindowSystem;
class TMessageBoxResponder;

// A window's message handler. It is given every message sent or posted to the window and
// calls TWindowSystem::DefWindowProc for the ones it leaves to the default handling.
using TWindowProc = std::function<void(HWND, TMessage&)>;

struct TWindowParams {
  HWND Parent = 0;          // 0: a top-level window
  TRect Bounds;             // screen pixels for a top-level window, else parent-relative
  bool Visible = false;
  bool Enabled = true;
  bool TabStop = false;     // Tab and Shift+Tab stop here
  std::string Caption;      // code page 949; a top-level window's title
  TWindowProc Proc;         // none: the default handling only
};

// One raw input event from a driver or a test, in screen pixels. Routing to a window
// happens when the event is taken from the queue, so a capture set by the handler of an
// earlier event applies to the events queued after it.
struct TInputEvent {
  enum Kind { MouseMove, MouseDown, MouseUp, PointerLeft, KeyDown, KeyUp, Char, Wheel };
  Kind Type = MouseMove;
  int X = 0, Y = 0;               // mouse events and Wheel: screen position
  TInputButton Button = ibLeft;   // MouseDown, MouseUp
  unsigned Key = 0;               // KeyDown, KeyUp: virtual key; Char: one byte
  int Delta = 0;                  // Wheel: the turn, WHEEL_DELTA a notch, positive away from the user
};

// Where the pictures go and where input comes from. Above the driver nothing knows which
// one runs.
class TDisplayDriver {
 public:
  virtual ~TDisplayDriver() = default;
  // Called once when the system takes the driver.
  virtual void Attach(TWindowSystem& system) { system_ = &system; }
  // Shows the current composition of every visible top-level window. force: now, even if
  // the driver's frame pacing would wait (before the thread blocks in Sleep).
  virtual void Present(bool force) = 0;
  // Moves input that has arrived into the system's queue without waiting.
  virtual void Poll() = 0;
  // The descriptor that turns readable when input arrives, for the loop's one wait; -1:
  // none (input comes only from the caller).
  virtual int InputDescriptor() { return -1; }
  // Called just before the loop blocks on InputDescriptor: takes input the descriptor
  // would not show (already read off it) and returns true when there was any, so the loop
  // goes round instead of blocking.
  virtual bool PrepareWait() { return false; }
  // When the driver itself needs the loop awake again (a held-back frame); none: never.
  virtual std::optional<TMillis> WakeBy() { return std::nullopt; }

 protected:
  TWindowSystem* system_ = nullptr;
};

enum class TDisplayKind { Headless, Sdl };
// The headless driver: no screen; input only from the caller; pictures through
// TWindowSystem::SavePicture.
std::unique_ptr<TDisplayDriver> MakeHeadlessDriver();
// A real window per visible top-level window (SDL2). Throws std::runtime_error when no
// display can be opened.
std::unique_ptr<TDisplayDriver> MakeSdlDriver();
std::unique_ptr<TDisplayDriver> MakeDisplayDriver(TDisplayKind kind);

class TWindowSystem {
 public:
  // Becomes the process's current system (see Current); throws std::logic_error when
  // another one is running.
  TWindowSystem(std::unique_ptr<TClock> clock, std::unique_ptr<TDisplayDriver> driver);
  ~TWindowSystem();
  TWindowSystem(const TWindowSystem&) = delete;
  TWindowSystem& operator=(const TWindowSystem&) = delete;

  // The running system; throws std::logic_error when none runs.
  static TWindowSystem& Current();
  static bool Running();

  TClock& Clock() {
    CheckThread("Clock");
    return *clock_;
  }
  TDisplayDriver& Driver() {
    CheckThread("Driver");
    return *driver_;
  }
  TMillis Now() const {
    CheckThread("Now");
    return clock_->Now();
  }

  // ---- windows ----
  // Throws std::invalid_argument for a parent that does not exist.
  HWND CreateWindow(const TWindowParams& params);
  // Sends WM_DESTROY to the window, then to its children; the handles die afterwards.
  // Focus, capture and hover inside the tree are dropped. Unknown handles are ignored.
  void DestroyWindow(HWND w);
  bool IsWindow(HWND w) const;
  HWND GetParent(HWND w) const;
  HWND GetTopLevel(HWND w) const;
  // Moves the window to another parent (0: top-level), on top of its new siblings; its
  // bounds are kept as numbers. Throws std::invalid_argument for a parent inside w's tree.
  void SetParent(HWND w, HWND parent);
  std::vector<HWND> Children(HWND w) const;  // bottom to top; 0: the top-level windows
  void SetWindowProc(HWND w, TWindowProc proc);

  TRect GetBounds(HWND w) const;  // as given: parent-relative, or screen for a top-level
  TRect GetClientRect(HWND w) const;  // (0, 0, width, height)
  // New bounds: a new size resizes the surface (the common part kept, the new part
  // invalidated) and sends WM_SIZE; a new position sends WM_MOVE. A negative width or
  // height is taken as 0.
  void SetBounds(HWND w, const TRect& bounds);
  TPoint ClientToScreen(HWND w, TPoint p) const;
  TPoint ScreenToClient(HWND w, TPoint p) const;

  // Showing a window invalidates it; showing a top-level window also brings it to the
  // front and makes it the active one. Sends WM_SHOWWINDOW when the state changes.
  void ShowWindow(HWND w, bool visible);
  bool IsWindowVisible(HWND w) const;  // visible itself and all its parents
  bool GetVisibleFlag(HWND w) const;   // its own flag only
  // Sends WM_ENABLE when the state changes; disabling drops focus and capture inside.
  void EnableWindow(HWND w, bool enabled);
  bool IsWindowEnabled(HWND w) const;  // enabled itself and all its parents
  bool GetEnabledFlag(HWND w) const;

  void BringToFront(HWND w);
  void SendToBack(HWND w);
  // Position among the siblings counted from the bottom; clamped to the sibling count.
  void SetZIndex(HWND w, int index);
  int GetZIndex(HWND w) const;

  const std::string& GetCaption(HWND w) const;
  void SetCaption(HWND w, const std::string& caption);

  // ---- surfaces and painting ----
  TCanvas& Canvas(HWND w);          // throws std::invalid_argument for an unknown handle
  TBitmap& Surface(HWND w);
  // Marks part of the window (client coordinates; none: all of it) for the next deferred
  // paint; erase asks for WM_ERASEBKGND before the paint. Invisible windows collect nothing.
  void InvalidateRect(HWND w, const TRect* r = nullptr, bool erase = true);
  void ValidateRect(HWND w);
  // The area waiting for a paint; empty when none.
  TRect GetUpdateRect(HWND w) const;
  // Paints the window now when part of it is invalid (the immediate repaint).
  void UpdateWindow(HWND w);
  // Inside WM_PAINT: the area being painted (the canvas is clipped to it meanwhile).
  TRect GetPaintRect(HWND w) const;

  // The picture of a top-level window as the display shows it (or of any window: the
  // window and its visible children, not its parents).
  void ComposeWindow(HWND w, TBitmap& out) const;
  // The pixel at (x, y) of that picture, found without composing the rest: what a probe of
  // one point reads. Throws std::out_of_range outside the window.
  TPixel ComposedPixel(HWND w, int x, int y) const;
  // That picture as a PNG file; throws std::runtime_error when it cannot be written.
  void SavePicture(HWND w, const std::string& path) const;
  // Counts every change that may have altered what the display shows.
  std::uint64_t FrameGeneration() const {
    CheckThread("FrameGeneration");
    return frameGeneration_;
  }
  void MarkScreenDirty() {
    CheckThread("MarkScreenDirty");
    ++frameGeneration_;
  }

  // ---- messages ----
  // Runs the window's handler now and returns its result; 0 for an unknown window.
  LRESULT SendMessage(HWND w, std::uint32_t msg, WPARAM wp = 0, LPARAM lp = 0);
  // Queues the message; false for an unknown window (nothing is queued). Any thread may
  // post: a post from another thread wakes the loop and joins the queue when the loop next
  // looks (at the latest before it would wait), behind what the loop's own thread queued
  // until then; the posts of one thread keep their order.
  bool PostMessage(HWND w, std::uint32_t msg, WPARAM wp = 0, LPARAM lp = 0);
  // The handling of messages that the handler leaves to the system.
  void DefWindowProc(HWND w, TMessage& m);

  // Dispatches everything pending (messages, input, paints, due timers) without waiting.
  void ProcessMessages();
  // Dispatches one message, waiting for one when none is pending.
  void HandleMessage();
  // Runs the loop until PostQuitMessage.
  void Run();
  // Runs the loop until done() holds (checked after every message) or the loop is told to
  // quit; returns done(). The modal loops of boxes and dialogs.
  bool RunModal(const std::function<bool()>& done);
  // Runs the loop until the clock reaches deadline; timers due at the deadline still tick.
  void RunUntil(TMillis deadline);
  void RunFor(TMillis ms) { RunUntil(Now() + ms); }
  void PostQuitMessage(int code = 0);
  bool Terminated() const {
    CheckThread("Terminated");
    return quit_;
  }
  int ExitCode() const {
    CheckThread("ExitCode");
    return exitCode_;
  }
  // Blocks the thread: shows what is drawn, then nothing is dispatched until ms have
  // passed; timers that came due meanwhile tick once afterwards.
  void Sleep(TMillis ms);

  // ---- waiting on more than the display ----
  // Any thread: makes the loop's current wait return (or its next one at once), so that a
  // modal loop checks its condition again. What another thread changed must be guarded by
  // its own lock.
  void WakeUp();
  // The loop calls callback(fd, ready) on its own thread when fd is ready for what events
  // (fdRead, fdWrite) asks; ready also holds fdError on a hang-up or failure. Registering a
  // registered descriptor again changes its events and callback. realIo: the descriptor
  // carries a real transfer, so the virtual clock follows real time while it is registered
  // (the clock rule above). A descriptor must be removed before it is closed. Throws
  // std::invalid_argument for a negative descriptor, no events or no callback.
  void AddFd(int fd, unsigned events, TFdCallback callback, bool realIo = true);
  bool RemoveFd(int fd);  // false when fd was not registered
  // Real work in flight that no registered descriptor shows (a worker thread that will
  // post its result): counted, for the clock rule. EndRealIo below zero throws
  // std::logic_error.
  void BeginRealIo();
  void EndRealIo();
  int RealIoInFlight() const;
  // Blocking waits that have ended so far, for whatever reason (each time the loop woke
  // from a wait that could take real time).
  std::uint64_t Wakeups() const;

  // ---- timers ----
  // Starts or restarts timer id of the window: WM_TIMER every interval ms, the first one
  // interval ms from now. Intervals below 10 ms are taken as 10. Throws
  // std::invalid_argument for an unknown window.
  void SetTimer(HWND w, std::uintptr_t id, std::uint32_t intervalMs);
  bool KillTimer(HWND w, std::uintptr_t id);
  std::optional<TMillis> NextTimerDue() const;

  // ---- input ----
  void QueueInput(const TInputEvent& e);
  // Conveniences for drivers and tests (screen pixels).
  void InjectMouseMove(int x, int y) { QueueInput({TInputEvent::MouseMove, x, y}); }
  void InjectMouseDown(int x, int y, TInputButton b = ibLeft) {
    QueueInput({TInputEvent::MouseDown, x, y, b});
  }
  void InjectMouseUp(int x, int y, TInputButton b = ibLeft) {
    QueueInput({TInputEvent::MouseUp, x, y, b});
  }
  // Move, press and release at one point.
  void InjectClick(int x, int y, TInputButton b = ibLeft);
  // The wheel turned with the pointer at a point: WM_MOUSEWHEEL goes where a press there
  // would go (the capturing window, else the window under the pointer).
  void InjectWheel(int x, int y, int delta) { QueueInput({TInputEvent::Wheel, x, y, ibLeft, 0, delta}); }
  void InjectPointerLeft() { QueueInput({TInputEvent::PointerLeft}); }
  void InjectKeyDown(unsigned vk) { QueueInput({TInputEvent::KeyDown, 0, 0, ibLeft, vk}); }
  void InjectKeyUp(unsigned vk) { QueueInput({TInputEvent::KeyUp, 0, 0, ibLeft, vk}); }
  // Each byte of a code page 949 text as one WM_CHAR.
  void InjectText(const std::string& cp949);
  bool HasPendingInput() const;

  TPoint CursorPos() const {
    CheckThread("CursorPos");
    return cursor_;
  }
  bool CursorOnScreen() const {
    CheckThread("CursorOnScreen");
    return cursorIn_;
  }
  // The deepest visible window at a screen point. Without includeDisabled a disabled
  // child is passed over like a hidden one (the window beneath or the parent answers) and
  // a disabled top-level window answers 0: where mouse messages go. With it: where the
  // pointer is, for enter and leave.
  HWND WindowFromPoint(TPoint screen, bool includeDisabled) const;
  // The window under the pointer as the last enter/leave pair told it.
  HWND HoverWindow() const {
    CheckThread("HoverWindow");
    return hover_;
  }
  // High bit set while the key is down (VK_LBUTTON.. for the mouse buttons).
  std::int16_t GetKeyState(unsigned vk) const;
  static constexpr TMillis DoubleClickTime = 500;
  static constexpr int DoubleClickDistance = 2;  // pixels either way

  // ---- focus, capture, activation, tab order ----
  // Moves the keyboard focus (WM_KILLFOCUS to the old, WM_SETFOCUS to the new window) and
  // returns the previous focus. A window that is hidden or disabled (itself or a parent)
  // does not take the focus: nothing changes and 0 is returned. 0 removes the focus.
  HWND SetFocus(HWND w);
  HWND GetFocus() const {
    CheckThread("GetFocus");
    return focus_;
  }
  // Mouse messages go to the capturing window wherever the pointer is. The window losing
  // the capture gets WM_CAPTURECHANGED.
  HWND SetCapture(HWND w);
  void ReleaseCapture();
  HWND GetCapture() const {
    CheckThread("GetCapture");
    return capture_;
  }
  HWND GetActiveWindow() const {
    CheckThread("GetActiveWindow");
    return active_;
  }
  // The next window that takes Tab within root's tree after from (0 or a window that is
  // no tab stop: the first one; backwards: the last), wrapping round: children in tab
  // order, each followed by its own children; visible, enabled tab stops only. 0 when none.
  HWND NextTabStop(HWND root, HWND from, bool forward) const;
  void SetTabStop(HWND w, bool tabStop);
  bool GetTabStop(HWND w) const;
  // Position in the parent's tab order (new children come last); clamped to the sibling
  // count, the others shift. Top-level windows have none (-1).
  void SetTabOrder(HWND w, int index);
  int GetTabOrder(HWND w) const;

  // ---- message boxes ----
  // The answerer of message boxes (the forms' ShowMessageBox) in tests; none: the user
  // answers. Kept per system, so it goes with the system a test made. Not owned.
  void SetMessageBoxResponder(TMessageBoxResponder* r) {
    CheckThread("SetMessageBoxResponder");
    responder_ = r;
  }
  TMessageBoxResponder* MessageBoxResponder() const {
    CheckThread("MessageBoxResponder");
    return responder_;
  }

 private:
  struct Window;
  struct Posted {
    bool IsInput;
    HWND Wnd;
    std::uint32_t Msg;
    WPARAM WParam;
    LPARAM LParam;
    TInputEvent Input;
  };

  void CheckThread(const char* call) const {
    if (std::this_thread::get_id() != owner_) ThreadError(call);
  }
  [[noreturn]] static void ThreadError(const char* call);
  // Input from the driver, posts from other threads and ready descriptors, without
  // waiting; true when a descriptor's callback ran.
  bool PumpSources();
  void CollectPosted();
  void WaitVirtual(std::optional<TMillis> deadline, int displayFd);
  void SetLive(HWND w, bool live);

  Window* Find(HWND w) const;
  Window& Get(HWND w) const;  // throws std::invalid_argument
  // True when w exists and it and every window above it have the flag (visible, enabled).
  bool FlagUpTheTree(HWND w, bool Window::*flag) const;
  std::vector<HWND>& SiblingList(Window& w);
  // Puts w on top of its siblings and last in its parent's tab order; Unlink takes it out.
  void Link(Window& w);
  void Unlink(Window& w);
  // The active window hid or went: the frontmost visible top-level window that is not
  // dying takes over (none: 0).
  void ActivateFrontmost();
  LRESULT Dispatch(const std::shared_ptr<Window>& w, TMessage& m);
  bool DispatchOne();
  bool DispatchPaint();
  void PaintWindow(const std::shared_ptr<Window>& w);
  bool DispatchTimer();
  void DispatchInput(const TInputEvent& e);
  void RouteMouse(const TInputEvent& e);
  void UpdateHover();
  void SetHover(HWND w);
  void WaitForWork(std::optional<TMillis> deadline);
  void DropStateInside(HWND root);  // focus, capture, hover in a hidden/disabled/dead tree
  bool IsInTree(HWND root, HWND w) const;
  void DestroyTree(HWND w);
  void ComposeInto(const Window& w, TBitmap& out, int ox, int oy, const TRect& clip) const;
  // ComposeInto for the one pixel (x, y): the topmost visible surface there within the clips.
  void ComposePixelInto(const Window& w, TPixel& out, int x, int y, int ox, int oy, const TRect& clip) const;
  HWND ChildFromPoint(HWND parent, TPoint screen, TPoint origin, bool includeDisabled) const;
  WPARAM MouseKeys() const;
  void Activate(HWND top);

  std::thread::id owner_;
  std::unique_ptr<TClock> clock_;
  std::unique_ptr<TDisplayDriver> driver_;
  TLoopWait wait_;
  int realIo_ = 0;
  std::uint64_t wakeups_ = 0;
  std::int64_t realCarryNs_ = 0;  // real time waited that the virtual clock has not shown yet
  // Posts from other threads, and the windows they may post to.
  std::mutex postMutex_;
  std::vector<Posted> incoming_;
  std::atomic<bool> incomingReady_{false};
  std::unordered_set<HWND> live_;
  std::unordered_map<HWND, std::shared_ptr<Window>> windows_;
  std::vector<HWND> topLevels_;  // bottom to top
  HWND nextHandle_ = 1;
  std::deque<Posted> queue_;
  TTimerQueue timers_;
  std::uint64_t frameGeneration_ = 1;
  bool quit_ = false;
  int exitCode_ = 0;

  TPoint cursor_;
  bool cursorIn_ = false;
  HWND hover_ = 0;
  bool hoverBusy_ = false;
  HWND capture_ = 0;
  HWND focus_ = 0;
  HWND active_ = 0;
  bool keys_[256] = {};
  // The last press, for double clicks.
  HWND lastDownWnd_ = 0;
  TInputButton lastDownButton_ = ibLeft;
  TMillis lastDownTime_ = 0;
  TPoint lastDownPos_;
  bool lastDownWasDouble_ = true;

  TMessageBoxResponder* responder_ = nullptr;
};

// The running system's common calls.
inline TWindowSystem& WindowSystem() { return TWindowSystem::Current(); }
// Blocks the thread for ms milliseconds of the system's clock.
void Sleep(TMillis ms);
std::uint32_t GetTickCount();
bool PostMessage(HWND w, std::uint32_t msg, WPARAM wp = 0, LPARAM lp = 0);
LRESULT SendMessage(HWND w, std::uint32_t msg, WPARAM wp = 0, LPARAM lp = 0);
