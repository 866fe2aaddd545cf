#include "platform/system/Process.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <thread>

#include "platform/system/Paths.h"

extern char** environ;

namespace Platform {

namespace {

// A /proc file of a process that ends while it is read fails with ESRCH; that process is
// simply gone, so any failure reads as nothing rather than raising out of a process walk.
std::string ReadFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {};
  std::string out;
  char buf[4096];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      out.clear();
      break;
    }
    if (n == 0) break;
    out.append(buf, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return out;
}

std::string BaseName(std::string_view p) {
  const std::size_t slash = p.rfind('/');
  return std::string(slash == std::string_view::npos ? p : p.substr(slash + 1));
}

// The state letter of /proc/PID/stat (after the command name in parentheses); 0 when gone.
char ProcessState(pid_t pid) {
  const std::string stat = ReadFile("/proc/" + std::to_string(pid) + "/stat");
  const std::size_t close = stat.rfind(')');
  if (close == std::string::npos || close + 2 >= stat.size()) return 0;
  return stat[close + 2];
}

uid_t ProcessOwner(pid_t pid) {
  struct stat st;
  if (::stat(("/proc/" + std::to_string(pid)).c_str(), &st) != 0) return static_cast<uid_t>(-1);
  return st.st_uid;
}

}  // namespace

std::string ProcessExeName(pid_t pid) {
  const std::string dir = "/proc/" + std::to_string(pid);
  std::string comm = ReadFile(dir + "/comm");
  while (!comm.empty() && (comm.back() == '\n' || comm.back() == '\0')) comm.pop_back();
  if (comm.size() < 15) return comm;
  // The kernel keeps 15 bytes of the name; the command line has the whole one.
  const std::string cmdline = ReadFile(dir + "/cmdline");
  std::size_t start = 0;
  while (start < cmdline.size()) {
    std::size_t end = cmdline.find('\0', start);
    if (end == std::string::npos) end = cmdline.size();
    const std::string base = BaseName(std::string_view(cmdline).substr(start, end - start));
    if (base.compare(0, comm.size(), comm) == 0) return base;
    start = end + 1;
  }
  return comm;
}

TStartResult StartProgram(const std::string& program, const std::vector<std::string>& args,
                          const std::string& folder, std::chrono::milliseconds readyWait) {
  TStartResult r;
  struct stat st;
  if (::stat(program.c_str(), &st) != 0) {
    r.Error = FileSystemPathText(program) + ": " + std::strerror(errno);
    return r;
  }
  if (!S_ISREG(st.st_mode) || ::access(program.c_str(), X_OK) != 0) {
    r.Error = FileSystemPathText(program) + ": not an executable file";
    return r;
  }
  struct stat fst;
  if (!folder.empty() && (::stat(folder.c_str(), &fst) != 0 || !S_ISDIR(fst.st_mode))) {
    r.Error = FileSystemPathText(folder) + ": not a folder";
    return r;
  }

  std::vector<std::string> argvStore;
  argvStore.push_back(program);
  argvStore.insert(argvStore.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : argvStore) argv.push_back(a.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (!folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  // The child starts with default signal handling, whatever the host has blocked.
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK);
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, program.c_str(), &actions, &attr, argv.data(), environ);
  posix_spawnattr_destroy(&attr);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    r.Error = FileSystemPathText(program) + ": " + std::strerror(rc);
    return r;
  }
  r.Pid = pid;
  // Reaped in the background: the host never waits for the program's end.
  std::thread([pid] {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();

  const auto deadline = std::chrono::steady_clock::now() + readyWait;
  r.Result = TStartResult::StillStarting;
  for (;;) {
    const char s = ProcessState(pid);
    // Z or gone: it ended (or failed after exec); S: asleep, waiting for input or events.
    if (s == 0 || s == 'Z' || s == 'X') {
      r.Result = TStartResult::Ended;
      break;
    }
    // glibc's posix_spawn returns after the exec, so a sleeping child is the program itself.
    if (s == 'S') {
      r.Result = TStartResult::Ready;
      break;
    }
    if (std::chrono::steady_clock::now() >= deadline) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return r;
}

std::vector<TProcessEntry> ListProcesses() {
  std::vector<TProcessEntry> out;
  std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir("/proc"), ::closedir);
  if (!dir) return out;
  const uid_t me = ::getuid();
  const pid_t self = ::getpid();
  while (const dirent* e = ::readdir(dir.get())) {
    char* end = nullptr;
    const long pid = std::strtol(e->d_name, &end, 10);
    if (*end != '\0' || pid <= 0 || pid == self) continue;
    if (ProcessOwner(static_cast<pid_t>(pid)) != me) continue;
    const char s = ProcessState(static_cast<pid_t>(pid));
    if (s == 0 || s == 'Z' || s == 'X') continue;
    std::string name = ProcessExeName(static_cast<pid_t>(pid));
    if (!name.empty()) out.push_back({static_cast<pid_t>(pid), std::move(name)});
  }
  return out;
}

TKillResult KillProcessesByName(const std::string& name) {
  TKillResult r;
  if (name.empty() || name.find_first_of("/\\") != std::string::npos) return r;
  for (const auto& p : ListProcesses()) {
    if (!SameFileName(p.ExeName, name)) continue;
    // ESRCH: it ended by itself meanwhile, which is what was asked.
    if (::kill(p.Pid, SIGKILL) == 0 || errno == ESRCH) ++r.Stopped;
    else ++r.Failed;
  }
  return r;
}

}  // namespace Platform
