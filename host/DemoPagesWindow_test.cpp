// The demo pages as a new user runs them: each page under demo/ through the real pagehost with
// --png alone, with --window alone and with both, against the sample service started here and
// the five control libraries registered in a registry of each case's own (CTest runs every
// case as a test of its own, side by side). A page that fails makes pagehost exit non-zero
// naming the page line. In a window the page runs on the virtual clock, so its waits take no
// real time, and the test closes the page's window once its scripts are done, as the user
// would.
//
// The pages run from copies: the daily problem's page names the service's default address,
// which becomes this run's service, and a last script logs that the page's scripts are done.
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "host/PageTestSupport.h"
#include "platform/system/OtherWindows.h"
#include "platform/windows/DisplayTestSupport.h"
#include "service/SampleServiceTestSupport.h"
// After the others: Xlib's macros (None, Bool, Status) would break their headers.
#include <X11/Xlib.h>

namespace {

namespace fs = std::filesystem;

constexpr char kDone[] = "demo page: scripts done";

void ReplaceAll(std::string& s, const std::string& from, const std::string& to) {
  for (std::size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
    s.replace(at, from.size(), to);
}

// Asks the window to close as a window manager does when its close button is pressed.
bool CloseWindow(std::uint64_t window) {
  Display* d = XOpenDisplay(nullptr);
  if (d == nullptr) return false;
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = static_cast<Window>(window);
  e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
  e.xclient.data.l[1] = CurrentTime;
  const bool sent = XSendEvent(d, static_cast<Window>(window), False, NoEventMask, &e) != 0;
  XSync(d, False);
  XCloseDisplay(d);
  return sent;
}

enum class Mode { Png, Window, Both };

void PrintTo(Mode m, std::ostream* os) {
  *os << (m == Mode::Png ? "--png" : m == Mode::Window ? "--window" : "--window --png");
}

struct TShown {
  int Exit = -1;
  std::string Output;
  bool Closed = false;
};

class DemoPagesTest : public TSampleServiceTest<::testing::TestWithParam<std::tuple<std::string, Mode>>> {
 protected:
  static void SetUpTestSuite() {
    TSampleServiceTest::SetUpTestSuite();
    ::setenv("BADUK_SERVICE_URL", service_->BaseUrl().c_str(), 1);
  }

  // The libraries registered in a folder of this case's own.
  void Register(const std::string& name) {
    runner_ = std::make_unique<TPageRunner>(
        fs::path("host/demo_run") / name, std::vector<std::string>{MENTORVIEW, ASKGRID, TEMPOTRIAL, DAWNPUZZLE, RELAYKIT});
    dir_ = runner_->Dir();
    fs::create_directories(dir_ / "drive_c");
    ::setenv("BADUK_DRIVE_C", (dir_ / "drive_c").c_str(), 1);
  }
  void TearDown() override { runner_.reset(); }

  // The copy of demo/NAME.html this run shows, and its title.
  static fs::path Copy(const std::string& name, std::string& title) {
    std::string html = ReadWholeFile(fs::path(BADUK_SOURCE_DIR) / "demo" / (name + ".html"));
    ReplaceAll(html, "http://127.0.0.1:8080", service_->BaseUrl());
    const std::size_t body = html.rfind("</body>");
    if (body != std::string::npos)
      html.insert(body, std::string("<script>host.log(\"") + kDone + "\");</script>\n");
    const std::size_t t = html.find("<title>"), e = html.find("</title>");
    if (t != std::string::npos && e != std::string::npos) title = html.substr(t + 7, e - t - 7);
    const fs::path copy = dir_ / (name + ".html");
    std::ofstream(copy, std::ios::binary) << html;
    return copy;
  }

  // Runs pagehost on the page; in a window, closes it once the scripts are done.
  static TShown Show(const fs::path& page, const std::string& args, bool window, const std::string& title) {
    TShown r;
    const TRun run = RunPagehost(Quote(page.string()) + " " + args, [&](const std::string& line) {
      if (!window || r.Closed || line != std::string(kDone) + "\n") return;
      for (int attempt = 0; attempt < 100 && !r.Closed; ++attempt) {
        if (const std::uint64_t w = Platform::FindWindowByTitle(title)) r.Closed = CloseWindow(w);
        else std::this_thread::sleep_for(std::chrono::milliseconds(50));
      }
    });
    r.Exit = run.Exit;
    r.Output = run.Output;
    return r;
  }

  std::unique_ptr<TPageRunner> runner_;
  static inline fs::path dir_;
};

TEST_P(DemoPagesTest, RunsToTheEnd) {
  const auto& [name, mode] = GetParam();
  // In a window the page needs the display.
  if (mode != Mode::Png && !DisplayNamed()) return;
  Register(::testing::UnitTest::GetInstance()->current_test_info()->name());
  ASSERT_EQ(runner_->Registered().Exit, 0) << runner_->Registered().Output;
  std::string title;
  const fs::path page = Copy(name, title);
  ASSERT_FALSE(title.empty());
  const fs::path pictures = dir_ / ("png_" + name + "_" + std::to_string(static_cast<int>(mode)));
  std::string args = "--log-events --timeout 120";
  if (mode != Mode::Window) args += " --png " + Quote(pictures.string());
  if (mode != Mode::Png) args += " --window --virtual-clock";
  const TShown r = Show(page, args, mode != Mode::Png, title);

  EXPECT_EQ(r.Exit, 0) << r.Output;
  EXPECT_NE(r.Output.find(kDone), std::string::npos) << r.Output;
  EXPECT_EQ(r.Output.find("pagehost:"), std::string::npos) << r.Output;
  if (mode != Mode::Png) {
    EXPECT_TRUE(r.Closed) << "the page's window was not found to close";
  }
  // The relaykit page saves no picture; the others save one named after the page.
  if (name == "relaykit") return;
  const std::string saved = name + ".png";
  if (mode == Mode::Window) {
    EXPECT_NE(r.Output.find("host.savePng: " + saved + " not saved (no --png folder)"), std::string::npos)
        << r.Output;
  } else {
    EXPECT_TRUE(fs::exists(pictures / saved)) << r.Output;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Demo, DemoPagesTest,
    ::testing::Combine(::testing::Values("mentorview", "askgrid", "tempotrial", "dawnpuzzle", "relaykit"),
                       ::testing::Values(Mode::Png, Mode::Window, Mode::Both)),
    [](const ::testing::TestParamInfo<std::tuple<std::string, Mode>>& i) {
      const Mode m = std::get<1>(i.param);
      return std::get<0>(i.param) + (m == Mode::Png ? "_png" : m == Mode::Window ? "_window" : "_window_and_png");
    });

}  // namespace
