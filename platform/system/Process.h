#pragma once
// Other programs: starting one from its folder, the list of the user's running processes by
// executable name, and stopping them.
//
// A program is started with posix_spawn, never through a shell: the path is the program,
// the argument list is given as a list, the folder becomes its working directory. Only a
// regular file with execute permission is started. The start then waits, for a bounded
// time, until the program is ready for input: on Linux, until its process first sleeps
// waiting for something (state S in /proc), has ended, or the bound passed. A child is
// reaped in the background, so stopped programs leave no zombies.
//
// A process's executable name is the file name it was started as: the kernel's command
// name, completed from the command line when the kernel cut it at 15 bytes (for a script
// that is the script's name, not its interpreter's), as the file system holds it (UTF-8).
// Only the current user's processes are listed and stopped.
//
// Paths here are Linux paths (Paths.h maps the system's); an error text names them in the
// system's code page.

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

namespace Platform {

struct TStartResult {
  enum Outcome { Ready, StillStarting, Ended, NotStarted } Result = NotStarted;
  pid_t Pid = 0;
  std::string Error;  // why it did not start
  bool Started() const { return Result != NotStarted; }
};

// Starts program (a Linux path) with the given arguments (after argv[0], which is the
// program's path) in folder, and waits at most readyWait until it is ready for input.
TStartResult StartProgram(const std::string& program, const std::vector<std::string>& args,
                          const std::string& folder,
                          std::chrono::milliseconds readyWait = std::chrono::milliseconds(5000));

struct TProcessEntry {
  pid_t Pid = 0;
  std::string ExeName;
};

// The current user's running processes (not this one).
std::vector<TProcessEntry> ListProcesses();

// The executable name of one process; empty when it is gone or not readable.
std::string ProcessExeName(pid_t pid);

struct TKillResult {
  int Stopped = 0;
  int Failed = 0;  // found but could not be signalled
};

// Stops (SIGKILL) every process of the current user whose executable name is name (code
// page 949) as a whole, without regard to ASCII case (Paths.h: SameFileName). A name that
// holds a path never matches: processes are named by their file name alone.
TKillResult KillProcessesByName(const std::string& name);

}  // namespace Platform
