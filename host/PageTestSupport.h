#pragma once
// Shared by the tests that run pages through the real pagehost program: a command run through
// the shell with its output and exit code, and quoting of paths for that command line.

#include <stdio.h>
#include <sys/wait.h>

#include <string>

struct TRun {
  int Exit = -1;
  std::string Output;  // standard output and standard error, in order
};

inline TRun RunCommand(const std::string& command) {
  TRun r;
  FILE* p = ::popen((command + " 2>&1").c_str(), "r");
  if (!p) return r;
  char buf[4096];
  std::size_t n;
  while ((n = ::fread(buf, 1, sizeof buf, p)) > 0) r.Output.append(buf, n);
  const int status = ::pclose(p);
  r.Exit = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

// The test's own paths hold no quote.
inline std::string Quote(const std::string& s) { return "'" + s + "'"; }
