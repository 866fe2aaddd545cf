// pagehost stopped from its terminal, through the real program: Ctrl-C (SIGINT) and SIGTERM
// end a page's run headless and in a window in order: the page's object is released with
// its OnDestroy heard by the page, the window closes, and pagehost exits with 128 + the
// signal, as a terminal program does (130, 143). The run is a child of the test started as
// a shell starts a job in the foreground (both signals at their default), and it is given a
// --timeout, so a signal it does not heed ends it with 3. A second signal ends a run whose
// ending hangs at once.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "host/PageTestSupport.h"
#include "platform/system/OtherWindows.h"
#include "platform/windows/DisplayTestSupport.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

// A pagehost run whose output is read line by line while it runs.
class TChild {
 public:
  explicit TChild(const std::vector<std::string>& args) {
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, out[1], 2);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGINT);
    sigaddset(&defaults, SIGTERM);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF);
    std::vector<char*> argv{const_cast<char*>(PAGEHOST)};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    if (posix_spawn(&pid_, PAGEHOST, &actions, &attr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    ::close(out[1]);
    fd_ = out[0];
  }
  ~TChild() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    if (fd_ >= 0) ::close(fd_);
  }

  bool Started() const { return pid_ > 0; }
  void Signal(int signal) const { ::kill(pid_, signal); }

  // Reads output until a line equals `line` (true) or the output ends or a minute passes.
  bool WaitForLine(const std::string& line) {
    for (std::size_t start = 0;;) {
      for (std::size_t end; (end = output_.find('\n', start)) != std::string::npos; start = end + 1)
        if (output_.compare(start, end - start, line) == 0) return true;
      if (!ReadSome(60000)) return false;
    }
  }
  // The exit status once the run has ended (-1: it ended by a signal or not in a minute),
  // its whole output read.
  int Wait() {
    while (ReadSome(60000)) {
    }
    int status = 0;
    if (::waitpid(pid_, &status, 0) != pid_) return -1;
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  const std::string& Output() const { return output_; }

 private:
  bool ReadSome(int timeoutMs) {
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, timeoutMs) <= 0) return false;
    char buf[4096];
    const ssize_t n = ::read(fd_, buf, sizeof buf);
    if (n <= 0) return false;
    output_.append(buf, static_cast<std::size_t>(n));
    return true;
  }

  pid_t pid_ = -1;
  int fd_ = -1;
  std::string output_;
};

class PagehostStopTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    runner_ = std::make_unique<TPageRunner>("host/stop_run", std::vector<std::string>{HOSTTESTCONTROL});
  }
  static void TearDownTestSuite() { runner_.reset(); }
  static inline std::unique_ptr<TPageRunner> runner_;
};

// The page tells when its scripts are running, then either keeps them running (a script
// that waits on and on) or leaves the page shown in its window.
std::string Page(const std::string& title, const std::string& after) {
  return "<html><head><title>" + title + "</title></head><body>\n"
         "<object id=\"c\" classid=\"clsid:98E220F3-A2EE-496F-864F-7E68F998CA13\" width=\"40\" height=\"40\"></object>\n"
         "<script for=\"c\" event=\"OnDestroy()\">host.log(\"c.OnDestroy heard\");</script>\n"
         "<script>host.log(\"scripts running\");" + after + "</script>\n"
         "</body></html>\n";
}

TEST_F(PagehostStopTest, CtrlCAndSigtermReleaseTheObjectsAndExitWithTheSignalsStatus) {
  ASSERT_EQ(runner_->Registered().Exit, 0) << runner_->Registered().Output;
  struct Case {
    const char* name;
    bool window;
    const char* after;  // the script's end
    int signal;
    int exit;
  } cases[] = {
      // Headless the virtual clock runs each wait at once: the script goes round and round.
      {"headless_sigint", false, "while (true) host.wait(1000);", SIGINT, 130},
      {"headless_sigterm", false, "while (true) host.wait(1000);", SIGTERM, 143},
      // In a window a wait takes real time: ten minutes.
      {"window_waiting_sigint", true, "host.wait(600000);", SIGINT, 130},
      {"window_waiting_sigterm", true, "host.wait(600000);", SIGTERM, 143},
      // The scripts are done and the page is shown until its window is closed.
      {"window_shown_sigint", true, "", SIGINT, 130},
      {"window_shown_sigterm", true, "", SIGTERM, 143},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.window && !DisplayNamed()) return;
    const std::string title = std::string("pagehost stop ") + c.name + " " + std::to_string(::getpid());
    const fs::path page = runner_->Dir() / (std::string(c.name) + ".html");
    std::ofstream(page, std::ios::binary) << Page(title, c.after);
    std::vector<std::string> args{"--timeout", "30", page.string()};
    if (c.window) args.push_back("--window");
    TChild run(args);
    ASSERT_TRUE(run.Started());
    ASSERT_TRUE(run.WaitForLine("scripts running")) << run.Output();
    if (c.window) {
      // The signal comes while the page's window is shown.
      std::uint64_t shown = 0;
      for (int attempt = 0; attempt < 100 && shown == 0; ++attempt) {
        shown = Platform::FindWindowByTitle(title);
        if (shown == 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
      }
      EXPECT_NE(shown, 0u) << "the page's window was not shown";
    }
    run.Signal(c.signal);
    EXPECT_EQ(run.Wait(), c.exit) << run.Output();
    EXPECT_EQ(run.Output(), "scripts running\nc.OnDestroy heard\n");
    if (c.window) {
      EXPECT_EQ(Platform::FindWindowByTitle(title), 0u) << "the page's window stayed";
    }
  }
}

TEST_F(PagehostStopTest, ASecondSignalEndsAHangingEndAtOnce) {
  ASSERT_EQ(runner_->Registered().Exit, 0) << runner_->Registered().Output;
  const fs::path page = runner_->Dir() / "hanging_end.html";
  std::ofstream(page, std::ios::binary)
      << "<object id=\"c\" classid=\"clsid:98E220F3-A2EE-496F-864F-7E68F998CA13\"></object>\n"
         "<script for=\"c\" event=\"OnDestroy()\">host.log(\"ending\"); while (true) host.wait(1000);</script>\n"
         "<script>host.log(\"scripts running\"); while (true) host.wait(1000);</script>\n";
  TChild run({"--timeout", "30", page.string()});
  ASSERT_TRUE(run.Started());
  ASSERT_TRUE(run.WaitForLine("scripts running")) << run.Output();
  run.Signal(SIGINT);
  ASSERT_TRUE(run.WaitForLine("ending")) << run.Output();
  run.Signal(SIGTERM);
  EXPECT_EQ(run.Wait(), 143) << run.Output();
  EXPECT_EQ(run.Output(), "scripts running\nending\n");
}

}  // namespace
