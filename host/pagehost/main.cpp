// pagehost: registers control libraries and shows pages that use them.
#include <dlfcn.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <mutex>
#include <string>
#include <thread>

#include "host/PageHost.h"
#include "platform/com/ComServer.h"
#include "platform/com/ErrorInfo.h"

namespace {

// Printed for --help or -h, then the program exits 0.
const char kHelp[] = R"HELP(usage:
  pagehost register LIB        run the library's DllRegisterServer
  pagehost unregister LIB      run the library's DllUnregisterServer
  pagehost PAGE.html [--png DIR] [--window [--virtual-clock]] [--log-events] [--timeout SECONDS]
  pagehost --help

A page is read as the browser read it, in document order: each <object id="ID"
classid="clsid:GUID" width=W height=H> is created through the registry by its CLSID where it
stands, laid out left to right with an 8 pixel margin (a line break starts a new row; objects
without a size are 200 x 200), embedded in the page's window and clipped to its box, each of
its <param name="N" value="V"> sets property N (numbers as OLE reads them, "&H" hex and "&O"
octal too), its handlers are bound and its events connected; each plain <script> block
(JavaScript) runs where it stands and sees the objects above it under their ids: properties
read and assign, methods call, a member the object does not have raises a TypeError.
<script src="FILE"></script> runs the file FILE where it stands, as a browser fetches it:
a path below the page's folder (not an address, nothing outside that folder), read in the
page's character set; its errors name the file and its line.
<script for="ID" event="NAME(ARGS)"> runs when the object fires NAME, with ARGS bound to the
event's arguments; an argument passed by reference (OnKeyPress's Key) takes the handler's
final value of that name, so `Key = 0` cancels a key. An object's events stay connected
until it is released, so its OnDestroy reaches the page.

The page runs headless on a virtual clock unless --window is given. Headless, the run ends
when the scripts are done and the pending messages handled; every object is released, last
first, and pagehost exits 0. Any uncaught script error, failing event handler, object that
cannot be created or param that cannot be set prints "pagehost: PAGE:LINE: message" and
exits 1, so a page is also a test. Ctrl-C (SIGINT) or SIGTERM ends a run, headless or in a
window, in order: the scripts stop, every object is released (its OnDestroy reaches the
page), the window closes and pagehost exits 130 or 143; a second one ends it at once.

options:
  --png DIR          folder for host.savePng pictures; the final page is saved as final.png
                     (without it host.savePng saves nothing, and says so under --log-events)
  --window           show the page in a window (SDL, real clock) until it is closed
  --virtual-clock    with --window: the virtual clock all the same, so the page's waits and
                     timers take no real time (for tests of the window)
  --log-events       print "event ID.NAME(args)" for every event received, and the
                     caption and text of every message box
  --timeout SECONDS  give up (exit 3) when the run takes longer than this, in real time

The host object (for tests and demos; coordinates are page pixels):
  host.click(x, y[, button])   press and release ("left", "right" or "middle"; default left)
  host.dblclick(x, y[, button])
  host.mouseDown(x, y[, button]), host.mouseUp(x, y[, button]), host.move(x, y)
  host.wheel(x, y, delta)      the wheel turned with the pointer there: 120 a notch,
                               positive away from the user (up), negative towards
  host.type(text)              each character as the code page 949 bytes a keyboard sends
  host.key(vk)                 a virtual key pressed and released
  host.wait(ms)                runs the loop for ms (virtual time when headless)
  host.answerBox(id)           the answer (IDOK=1, IDCANCEL=2, IDYES=6, IDNO=7 ...) of the
                               next message box; headless, a box with no answer is an error
  host.answerFile(path|null)   the answer of the next file dialog (null: cancelled)
  host.savePng(name)           the page as DIR/name.png (with --png)
  host.pixel(x, y)             the page's colour there as 0xRRGGBB
  host.log(text)               one line on standard output
  host.release(id)             takes that object off the page and releases it
  host.events()                the names ("ID.NAME") of the events received so far
  host.exit(code)              stops the scripts; pagehost exits with code

environment:
  BADUK_REGISTRY     the registry database (default under $XDG_DATA_HOME); point it at a
                     file of your own to keep registrations private
  XDG_DATA_HOME      where the default registry lives
  DISPLAY            the X display --window uses
)HELP";

// Usage mistakes exit 2, kept apart from the 1 of a failed library entry and the 3 of the
// watchdog.
int Usage(const std::string& message) {
  std::cerr << "pagehost: " << message << "\nTry 'pagehost --help'." << std::endl;
  return 2;
}

int RunServerEntry(const std::string& lib, const char* entry) {
  std::error_code ec;
  // The library registers the path it was loaded from: make it absolute.
  const std::filesystem::path full = std::filesystem::canonical(lib, ec);
  if (ec) {
    std::cerr << "pagehost: " << lib << ": " << ec.message() << std::endl;
    return 1;
  }
  // RTLD_NOW resolves every symbol at load, so a library with unresolved symbols fails here
  // instead of inside the entry; RTLD_LOCAL keeps its symbols from resolving later loads.
  void* handle = dlopen(full.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    std::cerr << "pagehost: cannot load " << full.string() << ": " << dlerror() << std::endl;
    return 1;
  }
  // The entry is called as a function taking no arguments and returning an HRESULT.
  auto fn = reinterpret_cast<HRESULT (*)()>(dlsym(handle, entry));
  if (fn == nullptr) {
    std::cerr << "pagehost: " << full.string() << " has no " << entry << std::endl;
    // The library is closed on each path out once dlopen has succeeded.
    dlclose(handle);
    return 1;
  }
  const HRESULT hr = fn();
  // The entry's result is printed as text whether or not it succeeded.
  std::cout << entry << " " << full.string() << ": " << HResultText(hr) << std::endl;
  dlclose(handle);
  // SUCCEEDED counts any non-negative HRESULT, S_FALSE included, as success.
  return SUCCEEDED(hr) ? 0 : 1;
}

// Ends a run that takes longer than the limit, wherever it is stuck.
class TWatchdog {
 public:
  TWatchdog(double seconds, std::string page) {
    // With no limit (timeout 0, the default when --timeout is absent) no thread starts and the
    // destructor finds nothing to join.
    if (seconds <= 0) return;
    thread_ = std::thread([this, seconds, page] {
      std::unique_lock lock(m_);
      // The predicate makes wait_for false only when the time ran out with done_ still unset, so
      // spurious wakeups and a notify that came before the wait are both handled.
      if (!cv_.wait_for(lock, std::chrono::duration<double>(seconds), [this] { return done_; })) {
        std::cerr << "pagehost: " << page << ": timed out after " << seconds << " s" << std::endl;
        // _Exit ends the process without running destructors or atexit handlers, so it works even
        // while the main thread is stuck.
        std::_Exit(3);
      }
    });
  }
  ~TWatchdog() {
    if (!thread_.joinable()) return;
    {
      std::lock_guard lock(m_);
      // done_ is set under the lock so the waiting thread cannot check it and then miss the
      // notify.
      done_ = true;
    }
    cv_.notify_all();
    // The thread uses this, so the object must not go before the join.
    thread_.join();
  }

 private:
  std::mutex m_;
  std::condition_variable cv_;
  bool done_ = false;
  std::thread thread_;
};

}  // namespace

int main(int argc, char** argv) {
  // The first argument picks the mode: help, a library entry, or a page run.
  if (argc < 2) return Usage("nothing to do");
  const std::string first = argv[1];
  if (first == "--help" || first == "-h") {
    std::cout << kHelp;
    return 0;
  }
  if (first == "register" || first == "unregister") {
    // register and unregister only count as modes in first place; later in the arguments they
    // would be read as the page's name.
    if (argc != 3) return Usage(first + " takes one library");
    return RunServerEntry(argv[2], first == "register" ? "DllRegisterServer" : "DllUnregisterServer");
  }
  TPageHostOptions options;
  std::string page;
  double timeout = 0;
  // Options and the page may come in any order; an option with a value consumes the next argument,
  // so --png out page.html sets PngDir to out.
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--png") {
      if (++i >= argc) return Usage("--png needs a folder");
      options.PngDir = argv[i];
    } else if (a == "--window") {
      options.Window = true;
    } else if (a == "--virtual-clock") {
      options.VirtualClock = true;
    } else if (a == "--log-events") {
      options.LogEvents = true;
    } else if (a == "--timeout") {
      if (++i >= argc) return Usage("--timeout needs seconds");
      char* end = nullptr;
      timeout = std::strtod(argv[i], &end);
      // The whole argument must be a number: "2.5" gives 2.5 s, while "5s" (end stops at 's'),
      // "0", a negative, NaN (fails timeout > 0) or more than 1e6 is refused.
      if (end == argv[i] || *end != '\0' || !(timeout > 0) || timeout > 1e6)
        return Usage(std::string("bad --timeout '") + argv[i] + "'");
    } else if (a == "--help" || a == "-h") {
      std::cout << kHelp;
      return 0;
    } else if (a.starts_with("-")) {
      return Usage("unknown option " + a);
    } else if (page.empty()) {
      page = a;
    } else {
      return Usage("one page at a time");
    }
  }
  // Options alone, with no page, are a usage mistake.
  if (page.empty()) return Usage("no page given");
  // Made after the arguments are checked, so usage errors never start it, and destroyed when main
  // returns, after RunPageFile gives its status, so the limit covers the run alone.
  TWatchdog watchdog(timeout, page);
  // Its result becomes the process's exit status.
  return RunPageFile(page, options, std::cerr);
}
