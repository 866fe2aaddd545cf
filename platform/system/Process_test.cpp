#include "platform/system/Process.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/text/CodePage.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

class ProcessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("process_test_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override {
    for (pid_t p : started_) ::kill(p, SIGKILL);
    fs::remove_all(dir_);
  }
  // A shell script in the test's folder; its path.
  std::string Script(const std::string& name, const std::string& body, bool executable = true) {
    const fs::path p = dir_ / name;
    std::ofstream(p) << "#!/bin/sh\n" << body;
    ::chmod(p.c_str(), executable ? 0755 : 0644);
    return p.string();
  }
  // A fake program: a shell script that records where it runs, then waits to be stopped.
  // It starts no process of its own (no subshell, no sleep): a child would carry its name
  // for a moment and be counted when copies of it are stopped by name.
  std::string Fake(const std::string& name, bool executable = true) {
    const fs::path fifo = dir_ / (name + ".fifo");
    if (!fs::exists(fifo)) ::mkfifo(fifo.c_str(), 0600);
    return Script(name, "pwd > \"$0.cwd\"\nexec 3<>\"$0.fifo\"\nread -r x <&3\n", executable);
  }
  // Starts the program in the test's folder; stopped when the test ends.
  Platform::TStartResult Start(const std::string& program) {
    auto r = Platform::StartProgram(program, {}, dir_.string());
    if (r.Started()) started_.push_back(r.Pid);
    return r;
  }
  // The folder a fake program noted.
  std::string NotedFolder(const std::string& name) const {
    std::string cwd;
    for (int i = 0; i < 400 && cwd.empty(); ++i) {
      std::this_thread::sleep_for(5ms);
      std::getline(std::ifstream(dir_ / (name + ".cwd")), cwd);
    }
    return cwd;
  }
  bool Running(pid_t pid) const {
    for (const auto& e : Platform::ListProcesses())
      if (e.Pid == pid) return true;
    return false;
  }
  std::vector<pid_t> started_;
  fs::path dir_;
};

TEST_F(ProcessTest, StartsInItsFolderAndIsFoundAndStoppedByNameInAnyCase) {
  // Names carry the process id: test programs running side by side must not stop each
  // other's children.
  const std::string name = "Quil20_" + std::to_string(::getpid()) + ".exe";
  const std::string prog = Fake(name);
  const auto a = Start(prog);
  ASSERT_TRUE(a.Started()) << a.Error;
  EXPECT_EQ(a.Result, Platform::TStartResult::Ready);
  const auto b = Start(prog);
  ASSERT_TRUE(b.Started()) << b.Error;

  EXPECT_EQ(fs::canonical(NotedFolder(name)), fs::canonical(dir_));

  EXPECT_EQ(Platform::ProcessExeName(a.Pid), name);
  EXPECT_TRUE(Running(a.Pid));
  std::string upper = name;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  EXPECT_EQ(Platform::KillProcessesByName(name + ".bak").Stopped, 0);
  EXPECT_EQ(Platform::KillProcessesByName(name.substr(0, name.size() - 4)).Stopped, 0);  // whole names only
  const auto killed = Platform::KillProcessesByName(upper);
  EXPECT_EQ(killed.Stopped, 2);  // both copies
  EXPECT_EQ(killed.Failed, 0);
  for (int i = 0; i < 1000 && (Running(a.Pid) || Running(b.Pid)); ++i) std::this_thread::sleep_for(5ms);
  EXPECT_FALSE(Running(a.Pid));
  EXPECT_FALSE(Running(b.Pid));
}

TEST_F(ProcessTest, NamesLongerThanTheKernelKeepsAreWhole) {
  const std::string name = "AVeryLongProgramName_" + std::to_string(::getpid()) + ".exe";
  const std::string prog = Fake(name);
  const auto r = Start(prog);
  ASSERT_TRUE(r.Started()) << r.Error;
  EXPECT_EQ(Platform::ProcessExeName(r.Pid), name);
  EXPECT_EQ(Platform::KillProcessesByName(prog).Stopped, 0);  // a path never names a process
  std::string lower = name;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  EXPECT_EQ(Platform::KillProcessesByName(lower).Stopped, 1);
}

// A process's name is the file system's (UTF-8); the name asked for is the system's text.
TEST_F(ProcessTest, AKoreanNamedProgramIsStoppedByItsCodePageName) {
  const std::string name = "퀼프로그램_" + std::to_string(::getpid()) + ".exe";  // past 15 bytes
  const auto r = Start(Fake(name));
  ASSERT_TRUE(r.Started()) << r.Error;
  EXPECT_FALSE(NotedFolder(name).empty());
  EXPECT_EQ(Platform::ProcessExeName(r.Pid), name);
  std::string asked = Utf8ToCp949(name);
  asked.replace(asked.size() - 3, 3, "EXE");
  EXPECT_EQ(Platform::KillProcessesByName(asked).Stopped, 1);
}

TEST_F(ProcessTest, RefusesWhatIsNoExecutableFile) {
  const struct {
    std::string program;
    std::string folder;
    const char* error;
  } cases[] = {
      {(dir_ / "missing.exe").string(), dir_.string(), "No such file"},
      {Fake("plain.exe", false), dir_.string(), "not an executable file"},
      {dir_.string(), dir_.string(), "not an executable file"},
      {Fake("ok.exe"), (dir_ / "nofolder").string(), "not a folder"},
  };
  for (const auto& c : cases) {
    const auto r = Platform::StartProgram(c.program, {}, c.folder);
    EXPECT_FALSE(r.Started()) << c.program;
    EXPECT_NE(r.Error.find(c.error), std::string::npos) << r.Error;
  }
}

TEST_F(ProcessTest, ArgumentsArePassedAsAListNeverThroughAShell) {
  const std::string p = Script("args.exe", "for a in \"$@\"; do echo \"[$a]\"; done > args.txt\n");
  const auto r = Platform::StartProgram(p, {"a b", "$(touch pwned)", ";"}, dir_.string());
  ASSERT_TRUE(r.Started()) << r.Error;
  std::string text;
  for (int i = 0; i < 400 && text.find("[;]") == std::string::npos; ++i) {
    std::this_thread::sleep_for(5ms);
    std::ifstream in(dir_ / "args.txt");
    text.assign(std::istreambuf_iterator<char>(in), {});
  }
  EXPECT_EQ(text, "[a b]\n[$(touch pwned)]\n[;]\n");
  EXPECT_FALSE(fs::exists(dir_ / "pwned"));
}

TEST_F(ProcessTest, TheReadyWaitIsBounded) {
  // Busy from the start: never sleeps, so only the bound ends the wait.
  const std::string p = Script("busy.exe", "while :; do :; done\n");
  const auto t0 = std::chrono::steady_clock::now();
  const auto r = Platform::StartProgram(p, {}, dir_.string(), 150ms);
  const auto took = std::chrono::steady_clock::now() - t0;
  ASSERT_TRUE(r.Started()) << r.Error;
  started_.push_back(r.Pid);
  EXPECT_EQ(r.Result, Platform::TStartResult::StillStarting);
  EXPECT_GE(took, 150ms);
  EXPECT_LT(took, 5s);
}

TEST_F(ProcessTest, AProgramThatEndsAtOnceIsReported) {
  const std::string p = Script("quick.exe", "exit 0\n");
  const auto r = Platform::StartProgram(p, {}, dir_.string(), 2000ms);
  ASSERT_TRUE(r.Started()) << r.Error;
  EXPECT_NE(r.Result, Platform::TStartResult::StillStarting);
}

// Processes come and go while the list is read: one that ends between opening and reading
// its /proc files is left out, never an error for the whole walk.
TEST_F(ProcessTest, ProcessesEndingDuringTheWalkAreLeftOut) {
  std::atomic<bool> stop{false};
  std::thread churn([&] {
    while (!stop) {
      const pid_t child = ::fork();
      if (child == 0) ::_exit(0);
      if (child > 0) ::waitpid(child, nullptr, 0);
    }
  });
  // Walks for a second, however many that makes on this machine.
  std::size_t walks = 0;
  bool raised = false;
  try {
    for (const auto end = std::chrono::steady_clock::now() + 1s; std::chrono::steady_clock::now() < end; ++walks)
      for (const auto& e : Platform::ListProcesses()) Platform::ProcessExeName(e.Pid);
  } catch (const std::exception& e) {
    raised = true;
    ADD_FAILURE() << "walk " << walks << " raised: " << e.what();
  }
  stop = true;
  churn.join();
  EXPECT_FALSE(raised);
  EXPECT_GT(walks, 0u);
}

}  // namespace
