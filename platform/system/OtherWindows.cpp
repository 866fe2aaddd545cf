#include "platform/system/OtherWindows.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdlib>
#include <memory>

#include "platform/text/CodePage.h"

namespace Platform {

namespace {

// A window may vanish between listing and asking; its errors are not ours to report.
int IgnoreErrors(Display*, XErrorEvent*) { return 0; }

class TDisplayConnection {
 public:
  TDisplayConnection() {
    const char* name = std::getenv("DISPLAY");
    if (name && *name) display_ = XOpenDisplay(name);
    if (display_) previous_ = XSetErrorHandler(IgnoreErrors);
  }
  ~TDisplayConnection() {
    if (!display_) return;
    XSync(display_, False);
    XSetErrorHandler(previous_);
    XCloseDisplay(display_);
  }
  TDisplayConnection(const TDisplayConnection&) = delete;
  TDisplayConnection& operator=(const TDisplayConnection&) = delete;
  Display* Get() const { return display_; }

 private:
  Display* display_ = nullptr;
  XErrorHandler previous_ = nullptr;
};

bool TitleIs(Display* d, Window w, const std::string& utf8, const std::string& cp949) {
  const Atom netName = XInternAtom(d, "_NET_WM_NAME", False);
  const Atom utf8Type = XInternAtom(d, "UTF8_STRING", False);
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(d, w, netName, 0, 1024, False, utf8Type, &type, &format, &count, &after,
                         &data) == Success && data) {
    const bool same = type == utf8Type && format == 8 &&
                      std::string(reinterpret_cast<char*>(data), count) == utf8;
    XFree(data);
    if (same) return true;
  }
  char* name = nullptr;
  if (XFetchName(d, w, &name) && name) {
    const std::string n(name);
    XFree(name);
    return n == cp949 || n == utf8;
  }
  return false;
}

Window Search(Display* d, Window parent, const std::string& utf8, const std::string& cp949, int depth) {
  Window root = 0, up = 0;
  Window* children = nullptr;
  unsigned int n = 0;
  if (!XQueryTree(d, parent, &root, &up, &children, &n)) return 0;
  std::unique_ptr<Window, int (*)(void*)> hold(children, XFree);
  // Top of the stack first, as the topmost window is the one a user sees.
  for (unsigned i = n; i-- > 0;)
    if (TitleIs(d, children[i], utf8, cp949)) return children[i];
  if (depth <= 0) return 0;
  // Under a window manager the program's window sits inside the manager's frame.
  for (unsigned i = n; i-- > 0;)
    if (Window w = Search(d, children[i], utf8, cp949, depth - 1)) return w;
  return 0;
}

}  // namespace

std::uint64_t FindWindowByTitle(const std::string& title) {
  TDisplayConnection c;
  if (!c.Get() || title.empty()) return 0;
  return Search(c.Get(), DefaultRootWindow(c.Get()), Cp949ToUtf8(title), title, 2);
}

bool PostWindowMessage(std::uint64_t window, std::uint32_t msg, std::int64_t wParam,
                       std::int64_t lParam) {
  TDisplayConnection c;
  if (!c.Get() || window == 0) return false;
  Display* d = c.Get();
  XWindowAttributes attrs;
  if (!XGetWindowAttributes(d, static_cast<Window>(window), &attrs)) return false;
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = static_cast<Window>(window);
  e.xclient.message_type = XInternAtom(d, kWindowMessageAtom, False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = static_cast<long>(msg);
  e.xclient.data.l[1] = static_cast<long>(wParam);
  e.xclient.data.l[2] = static_cast<long>(lParam);
  const Status ok = XSendEvent(d, static_cast<Window>(window), False, NoEventMask, &e);
  XFlush(d);
  return ok != 0;
}

}  // namespace Platform
