// The sample form of the effect controls in a real SDL2 window under an X server: the
// window shows what the form composes, and clicks sent through the server reach the
// buttons. The X client library is opened at run time (this folder's programs link only
// the platform); without a display the test skips, unless BADUK_REQUIRE_DISPLAY is set.

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

#include "effects/SampleForm.h"
#include "platform/sound/Sound.h"
#include "platform/windows/SdlDriver.h"
#include "platform/windows/WindowSystem.h"

// X11 last: its macros (None, Bool, Status...) must not meet the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

// SDL2's start-up connects to D-Bus, whose library keeps its allocations until exit.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }

namespace {

// The few Xlib calls the test makes.
struct TXlib {
  void* lib = nullptr;
  decltype(&XOpenDisplay) OpenDisplay = nullptr;
  decltype(&XCloseDisplay) CloseDisplay = nullptr;
  decltype(&XSync) Sync = nullptr;
  decltype(&XGetImage) GetImage = nullptr;
  decltype(&XWarpPointer) WarpPointer = nullptr;
  decltype(&XSendEvent) SendEvent = nullptr;

  bool Load() {
    lib = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
    if (!lib) return false;
    OpenDisplay = reinterpret_cast<decltype(OpenDisplay)>(dlsym(lib, "XOpenDisplay"));
    CloseDisplay = reinterpret_cast<decltype(CloseDisplay)>(dlsym(lib, "XCloseDisplay"));
    Sync = reinterpret_cast<decltype(Sync)>(dlsym(lib, "XSync"));
    GetImage = reinterpret_cast<decltype(GetImage)>(dlsym(lib, "XGetImage"));
    WarpPointer = reinterpret_cast<decltype(WarpPointer)>(dlsym(lib, "XWarpPointer"));
    SendEvent = reinterpret_cast<decltype(SendEvent)>(dlsym(lib, "XSendEvent"));
    return OpenDisplay && CloseDisplay && Sync && GetImage && WarpPointer && SendEvent;
  }
};

class EffectsSdl : public ::testing::Test {
 protected:
  void SetUp() override {
    const bool required = std::getenv("BADUK_REQUIRE_DISPLAY") != nullptr;
    if (!std::getenv("DISPLAY") || !*std::getenv("DISPLAY")) {
      if (required) FAIL() << "DISPLAY is not set but a display is required";
      GTEST_SKIP() << "no X display (DISPLAY is not set); the SDL2 display cannot be shown";
    }
    if (!x_.Load()) {
      if (required) FAIL() << "the X client library cannot be loaded";
      GTEST_SKIP() << "the X client library cannot be loaded";
    }
    for (int attempt = 0; attempt < 50 && !display_; ++attempt) {
      display_ = x_.OpenDisplay(nullptr);
      if (!display_) std::this_thread::sleep_for(std::chrono::milliseconds(40));
    }
    if (!display_) {
      if (required) FAIL() << "the X display named by DISPLAY cannot be opened";
      GTEST_SKIP() << "the X display named by DISPLAY cannot be opened";
    }
    sys_ = std::make_unique<TWindowSystem>(std::make_unique<TRealClock>(), MakeSdlDriver());
    driver_ = dynamic_cast<TSdlDriver*>(&sys_->Driver());
    ASSERT_NE(driver_, nullptr);
  }
  void TearDown() override {
    form_.reset();
    sys_.reset();
    if (display_) x_.CloseDisplay(display_);
  }

  std::vector<std::uint32_t> ReadBack(std::uint64_t xid, int w, int h) {
    x_.Sync(display_, False);
    XImage* img = x_.GetImage(display_, static_cast<::Window>(xid), 0, 0, static_cast<unsigned>(w),
                              static_cast<unsigned>(h), AllPlanes, ZPixmap);
    std::vector<std::uint32_t> out;
    if (!img) return out;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) out.push_back(static_cast<std::uint32_t>(XGetPixel(img, x, y)) & 0xFFFFFF);
    XDestroyImage(img);
    return out;
  }

  // Waits until the server shows what the form composes; true when it does.
  bool ShowsTheForm(std::uint64_t xid) {
    TBitmap want;
    sys_->ComposeWindow(form_->Handle(), want);
    std::vector<std::uint32_t> expect(want.Pixels().begin(), want.Pixels().end());
    for (auto& p : expect) p &= 0xFFFFFF;
    for (int attempt = 0; attempt < 50; ++attempt) {
      if (ReadBack(xid, want.Width(), want.Height()) == expect) return true;
      sys_->RunFor(20);
    }
    return false;
  }

  void Click(std::uint64_t xid, TControl& c, int cx, int cy) {
    TPoint p = form_->ScreenToClient(c.ClientToScreen({cx, cy}));
    ::Window w = static_cast<::Window>(xid);
    x_.WarpPointer(display_, 0, w, 0, 0, 0, 0, p.X, p.Y);
    x_.Sync(display_, False);
    sys_->RunFor(50);
    for (int type : {ButtonPress, ButtonRelease}) {
      XEvent ev{};
      ev.xbutton.type = type;
      ev.xbutton.display = display_;
      ev.xbutton.window = w;
      ev.xbutton.root = DefaultRootWindow(display_);
      ev.xbutton.time = CurrentTime;
      ev.xbutton.x = p.X;
      ev.xbutton.y = p.Y;
      ev.xbutton.x_root = form_->Left() + p.X;
      ev.xbutton.y_root = form_->Top() + p.Y;
      ev.xbutton.same_screen = True;
      ev.xbutton.button = Button1;
      ev.xbutton.state = type == ButtonRelease ? Button1Mask : 0;
      x_.SendEvent(display_, w, True, type == ButtonPress ? ButtonPressMask : ButtonReleaseMask, &ev);
    }
    x_.Sync(display_, False);
  }

  TXlib x_;
  Display* display_ = nullptr;
  std::unique_ptr<TWindowSystem> sys_;
  TSdlDriver* driver_ = nullptr;
  std::unique_ptr<TEffectsSampleForm> form_;
};

}  // namespace

TEST_F(EffectsSdl, TheSampleFormShowsInTheWindowAndTakesClicks) {
  TSoundPlayer::Instance().SetSink(std::make_unique<TSilentSink>());
  form_ = std::make_unique<TEffectsSampleForm>(nullptr);
  form_->Show();
  sys_->ProcessMessages();
  sys_->Sleep(0);
  const std::uint64_t xid = driver_->NativeWindowId(form_->Handle());
  ASSERT_NE(xid, 0u) << "no X11 window shows the form";
  EXPECT_TRUE(ShowsTheForm(xid)) << "the window does not show the form's picture";

  Click(xid, *form_->Captions[2], 30, 12);
  for (int i = 0; i < 100 && form_->Log.empty(); ++i) sys_->RunFor(20);
  Click(xid, *form_->GroupB, 10, 10);
  for (int i = 0; i < 100 && form_->Log.size() < 2; ++i) sys_->RunFor(20);
  EXPECT_EQ(form_->Log, (std::vector<std::string>{"caption Close", "speed &B"}));
  EXPECT_TRUE(form_->GroupB->Down());
  sys_->RunFor(50);
  EXPECT_TRUE(ShowsTheForm(xid)) << "the window does not show the form after the clicks";
  TSoundPlayer::Instance().SetSink(nullptr);
}
