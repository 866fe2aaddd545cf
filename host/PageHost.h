#pragma once
// pagehost's page: the objects of an HTML page created through the registry, laid out in one
// top-level window, each embedded in and clipped to its box, given their params, heard
// through their event sinks, and the page's scripts run against them in document order (a
// <script src> read from its file beside the page, in the folder of PagePath), with a `host`
// object that does what a person would (click, type, wait, answer boxes and file dialogs,
// save pictures):
//   host.click(x, y[, button]), host.dblclick(x, y[, button]), host.mouseDown/mouseUp(x, y
//   [, button]), host.move(x, y): input at a page pixel ("left", "right", "middle");
//   host.type(text): code page 949 bytes as characters; host.key(vk): a key pressed and let go;
//   host.wait(ms): runs the loop; host.answerBox(id): the next message box's answer;
//   host.answerFile(path | null): the next file dialog's; host.savePng(name): the page into
//   the --png folder (without one nothing is saved, so a page also runs in a window alone);
//   host.pixel(x, y): 0xRRGGBB; host.log(text): one line of output; host.release(id);
//   host.events(): "ID.NAME" of each event so far; host.exit(code).
// Each input is followed by the handling of every message it caused.
//
// A stop (Stop, from any thread: Ctrl-C or SIGTERM) ends the run in order: the scripts stop
// where they are, the loops end, and the objects are released with their events still
// connected, so their OnDestroy reaches the page's handlers.
//
// Headless pages run on the window system's headless driver and virtual clock; a page in a
// window on the SDL driver and the real clock.
//
// Every failure the page should hear of (an object that cannot be created, a param that
// cannot be set, a script file that cannot be read, an uncaught script error, a handler that
// throws) raises EPageHostError with "FILE:LINE: message", FILE the page's or a script file's.

#include <atomic>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/FileDialogAnswers.h"
#include "host/PageLayout.h"
#include "host/PageReader.h"
#include "host/ScriptEngine.h"
#include "platform/com/Embedding.h"
#include "platform/forms/MessageDialog.h"
#include "platform/forms/OpenDialog.h"
#include "platform/windows/WindowSystem.h"

class EPageHostError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct TPageHostOptions {
  std::string PagePath = "page.html";  // for messages and script file names; its folder holds the script files
  std::string PngDir;                  // host.savePng and the final picture; empty: none
  bool Window = false;                 // SDL driver and real clock
  bool VirtualClock = false;           // with Window: the virtual clock all the same (tests)
  bool LogEvents = false;              // "event ID.NAME(args)" on Out
  std::ostream* Out = nullptr;         // host.log and event lines; nullptr: stdout
  // Makes an object of a page; default: CoCreateInstance through the registry.
  std::function<HRESULT(REFCLSID clsid, IUnknown** object)> Create;
};

class TPageSink;

class TPageHost {
 public:
  explicit TPageHost(TPageHostOptions options);
  ~TPageHost();
  TPageHost(const TPageHost&) = delete;
  TPageHost& operator=(const TPageHost&) = delete;

  // Loads the page as a browser does, in document order: each object is created, embedded,
  // given its params, bound to its event handlers and connected to its events where it
  // stands; each plain script runs where it stands. Stops early when a script calls
  // host.exit.
  void Load(const TPage& page);
  // The end of a headless run: pending messages processed, the final picture saved.
  void Finish();
  // Runs the loop until the page's window is closed (or host.exit, or an error).
  void RunWindow();
  // Releases every object, last first: each leaves the page and the scripts, then goes with
  // its event sink still connected, so its OnDestroy reaches the page's handler.
  void ReleaseAll();

  // Any thread: ends the run as a stop signal does (the first stop counts).
  void Stop(int signal);
  // The signal that stopped the run; 0: none.
  int StopSignal() const { return stopSignal_.load(); }

  bool ExitRequested() const { return exitRequested_; }
  int ExitCode() const { return exitCode_; }
  // Raises the error a handler left, if any.
  void CheckError();

  TWindowSystem& System() { return *system_; }
  HWND PageWindow() const { return page_; }
  TScriptEngine& Engine() { return *engine_; }
  const std::vector<std::string>& Events() const { return events_; }
  // The page pixel's composed colour as 0xRRGGBB once pending paints are done;
  // std::out_of_range outside the page.
  std::uint32_t Pixel(int x, int y);
  // Runs one more script text as the page would (tests); raises EPageHostError.
  void RunScript(const std::string& code, int line = 1);

  // Called by the sinks.
  HRESULT OnEvent(std::size_t object, DISPID id, DISPPARAMS* params, EXCEPINFO* info);

 private:
  struct Entry {
    std::string Id;
    int Line = 0;
    TRect Bounds;
    ComPtr<IUnknown> Unknown;
    ComPtr<IDispatch> Dispatch;
    ComPtr<IEmbeddedControl> Embedded;
    ComPtr<ITypeInfo> Events;
    ComPtr<IConnectionPoint> Point;
    DWORD Cookie = 0;
    ComPtr<TPageSink> Sink;
    std::shared_ptr<TScriptObject> Script;
    struct Handler {
      std::string Event;
      int Index;
      int Line;
    };
    std::vector<Handler> Handlers;
    HWND Site = 0;  // the window of the object's box, the control's parent
    bool Released = false;
  };
  class BoxResponder : public TMessageBoxResponder {
   public:
    explicit BoxResponder(TPageHost& host) : host_(host) {}
    std::optional<TScriptedAnswer> Opened(const TMessageBoxRecord& box) override;
    std::vector<int> Answers;
    std::size_t Next = 0;

   private:
    TPageHost& host_;
  };

  // Answers the file dialogs from host.answerFile. Headless it is always the answerer (a
  // dialog with nothing queued is an error); in a window only while answers are queued, so
  // the user answers the others.
  class FileResponder : public TFileDialogResponder {
   public:
    explicit FileResponder(TPageHost& host) : host_(host) {}
    std::optional<std::string> Opened(const TFileDialogRecord& dialog) override;

   private:
    TPageHost& host_;
  };

  struct HostMembers;  // the page's `host` object

  [[noreturn]] void Fail(int line, const std::string& message) const;
  [[noreturn]] void Fail(const std::string& file, int line, const std::string& message) const;
  // Reads a <script src> file into the script's code.
  void ReadScriptFile(TPageScript& script, bool cp949) const;
  void LoadObject(const TPageObject& o, const TRect& bounds);
  void LoadInOrder(const TPage& page, const TPageLayout& layout);
  void ConnectObject(std::size_t pageIndex);
  void PaintPage(HWND w, TMessage& m);
  void FindEvents(Entry& e, const CLSID& clsid);
  void ReleaseObject(Entry& e);
  Entry* FindEntry(const std::string& id);
  void InstallHostObject();
  std::ostream& Out() const;
  TPoint ToScreen(int x, int y) const;
  void Pump();
  // Whether the page's scripts stop (host.exit, a failure, or a stop until the objects go).
  bool ScriptsStopped() const;
  // On the loop's thread: every loop running ends, as later ones do at once.
  void EndLoops();

  TPageHostOptions options_;
  std::unique_ptr<TWindowSystem> system_;
  std::unique_ptr<TScriptEngine> engine_;
  BoxResponder boxes_{*this};
  FileResponder files_{*this};
  std::atomic<HWND> page_{0};  // read by Stop on any thread
  bool closed_ = false;
  std::atomic<int> stopSignal_{0};
  bool releasing_ = false;  // the end of the run: every object goes, its handlers heard
  std::vector<Entry> objects_;
  std::vector<TPageScript> scripts_;
  // For each script of the page, the page object its handler belongs to.
  static constexpr std::size_t kNoObject = static_cast<std::size_t>(-1);
  std::vector<std::size_t> scriptObject_;
  std::vector<std::string> events_;
  std::optional<std::string> pendingError_;
  bool exitRequested_ = false;
  int exitCode_ = 0;
};

// The whole run of `pagehost PAGE.html`: prints errors on err and returns the exit code.
// Ctrl-C and SIGTERM stop the run (TStopSignals) and make the code 128 + the signal.
int RunPageFile(const std::string& path, TPageHostOptions options, std::ostream& err);
