#pragma once
// Fake programs for the agent's tests: a private registry, drive C in the test's own temporary
// folder, small shell scripts standing in for the client and the programs a page names, and
// the processes they become.
//
// Two builds may test at once on one machine, and the test programs of one build run side by
// side, so a test touches only the processes it started:
//  - every process working in the test's own folder is its own: counted by Running, stopped
//    by StopOwnPrograms (TearDown does that before anything is removed);
//  - a program whose name the test chooses carries the test's random part (RunName), so
//    nobody else's stop by name reaches it;
//  - the client's process name "Quil20.exe" is the agent's own fixed name, which KillQuil
//    stops wherever it runs: a test that runs the client or calls KillQuil first takes the
//    machine-wide client lock (LockClient), held until its programs are gone.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/registry/RegistryTestSupport.h"
#include "platform/system/Process.h"

namespace halvex_test {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The lock file every build's agent tests share; in /tmp itself, whatever TMPDIR says, so
// that builds with other temporary folders still meet there.
inline constexpr const char* kClientLockFile = "/tmp/baduk-agent-client-programs.lock";

class FakeProgramsTest : public RegistryTest {
 protected:
  void SetUp() override {
    RegistryTest::SetUp();
    drive_ = fs::path(dir_) / "drive_c";
    fs::create_directories(drive_);
    drive_ = fs::canonical(drive_);
    ::setenv("BADUK_DRIVE_C", drive_.c_str(), 1);
    ::unsetenv("BADUK_AGENT_PRIMING_KEY");
    std::random_device rd;
    char part[16];
    std::snprintf(part, sizeof part, "%08x", static_cast<unsigned>(rd()));
    run_ = part;
  }
  void TearDown() override {
    EXPECT_TRUE(StopOwnPrograms()) << "a program of this test would not stop";
    if (lock_ >= 0) ::close(lock_);  // closing the file lets the lock go
    lock_ = -1;
    ::unsetenv("BADUK_DRIVE_C");
    RegistryTest::TearDown();
  }

  // A program name of this run: base and the run's random part.
  std::string RunName(const std::string& base) const { return base + "_" + run_; }

  // Waits for the machine-wide client lock (see above).
  void LockClient() {
    if (lock_ >= 0) return;
    // Opened without O_CREAT first: a sticky /tmp may refuse O_CREAT on another user's file.
    lock_ = ::open(kClientLockFile, O_RDONLY | O_CLOEXEC);
    if (lock_ < 0) lock_ = ::open(kClientLockFile, O_RDONLY | O_CREAT | O_CLOEXEC, 0666);
    ASSERT_GE(lock_, 0) << "cannot open " << kClientLockFile;
    ASSERT_EQ(::flock(lock_, LOCK_EX), 0);
  }

  // Registry values below HKEY_CURRENT_USER, without the control.
  static std::string ReadValue(const std::string& key, const std::string& name) {
    TRegistry reg;
    if (!reg.OpenKey(key, false)) return "<no key>";
    if (!reg.ValueExists(name)) return "<no value>";
    return reg.ReadString(name);
  }
  static void SetValue(const std::string& key, const std::string& name, const std::string& value) {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(key, true));
    reg.WriteString(name, value);
  }
  static void DeleteKey(const std::string& key) {
    TRegistry reg;
    reg.DeleteKey(key);
  }

  // A fake program: notes the folder it runs in (started.txt), then either waits to be
  // stopped or becomes execNext, found in the same folder. It waits on a pipe nobody writes
  // to, with the shell's own commands only: no helper process comes and goes meanwhile. It
  // lets go of the output it inherits, so that one a failed page left running (TearDown stops
  // it) does not hold the page run's output open.
  static fs::path Fake(const fs::path& folder, const std::string& file, const std::string& execNext = "") {
    fs::create_directories(folder);
    const fs::path pipe = folder / "never.fifo";
    if (!fs::exists(pipe)) ::mkfifo(pipe.c_str(), 0600);
    const fs::path p = folder / file;
    std::ofstream out(p);
    out << "#!/bin/sh\nexec </dev/null >/dev/null 2>&1\npwd > started.txt\n";
    if (execNext.empty()) out << "exec 3<> never.fifo\nread line <&3\n";
    else out << "exec ./" << execNext << "\n";
    out.close();
    ::chmod(p.c_str(), 0755);
    return p;
  }
  // The folder a fake program noted, waiting a little for it to be written.
  static std::string StartedIn(const fs::path& folder) {
    const fs::path note = folder / "started.txt";
    for (int i = 0; i < 400; ++i) {
      std::error_code ec;
      if (fs::exists(note, ec) && fs::file_size(note, ec) > 0) break;
      std::this_thread::sleep_for(5ms);
    }
    std::string line;
    std::getline(std::ifstream(note), line);
    return line.empty() ? "<not started>" : fs::canonical(line).string();
  }

  // The processes of this test: those working in its own folder. Read from /proc here, each
  // process on its own, so that one ending meanwhile is simply not listed.
  std::vector<Platform::TProcessEntry> OwnProcesses() const {
    std::vector<Platform::TProcessEntry> own;
    const std::string inside = drive_.string() + "/";
    std::error_code ec;
    for (const auto& e : fs::directory_iterator("/proc", ec)) {
      const std::string name = e.path().filename().string();
      if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
      const pid_t pid = static_cast<pid_t>(std::stol(name));
      if (pid == ::getpid()) continue;
      std::error_code lec;
      const fs::path cwd = fs::read_symlink(e.path() / "cwd", lec);
      if (lec) continue;  // gone, a zombie, or not ours to see
      const std::string c = cwd.string() + "/";
      if (c.compare(0, inside.size(), inside) != 0) continue;
      std::string exe;
      try {
        exe = Platform::ProcessExeName(pid);
      } catch (const std::exception&) {
        continue;  // it ended while its name was read
      }
      if (!exe.empty()) own.push_back({pid, exe});
    }
    return own;
  }
  // How many of this test's processes have that executable name exactly.
  int Running(const std::string& exactName) const {
    int n = 0;
    for (const auto& e : OwnProcesses())
      if (e.ExeName == exactName) ++n;
    return n;
  }
  // The number still running after waiting a little for them to go.
  int RunningAfterStop(const std::string& exactName) const {
    for (int i = 0; i < 200 && Running(exactName) > 0; ++i) std::this_thread::sleep_for(5ms);
    return Running(exactName);
  }
  // Stops every process of this test; true when none is left.
  bool StopOwnPrograms() const {
    for (int i = 0; i < 400; ++i) {
      const auto own = OwnProcesses();
      if (own.empty()) return true;
      for (const auto& e : own) ::kill(e.Pid, SIGKILL);
      std::this_thread::sleep_for(5ms);
    }
    return OwnProcesses().empty();
  }

  fs::path drive_;
  std::string run_;  // this test's random part
  int lock_ = -1;
};

}  // namespace halvex_test
