// The agent driven end to end from a page: pagehost registers relaykit into this test's
// registry and runs pages/relaykit.html headless, with drive C in this test's folder and the
// client and a page-named program installed there as fake programs. The page checks what it
// can see itself; this test checks what it cannot: the programs started in their folders and
// were stopped, and the keys it wrote.
#include <stdio.h>
#include <sys/wait.h>

#include "controls/agent/HalvexTestSupport.h"

namespace halvex_test {
namespace {

struct TRun {
  int exitCode = -1;
  std::string output;
};

TRun RunPagehost(const std::string& args) {
  TRun r;
  const std::string command = std::string("'") + PAGEHOST_PATH + "' " + args + " 2>&1";
  FILE* p = popen(command.c_str(), "r");
  if (!p) return r;
  char buf[512];
  while (fgets(buf, sizeof buf, p)) r.output += buf;
  const int status = pclose(p);
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

using AgentPageTest = FakeProgramsTest;

TEST_F(AgentPageTest, ThePageDrivesTheAgent) {
  const fs::path quil = drive_ / "Quil";
  Fake(quil, "Quil2000.exe", "QUIL20.EXE");
  Fake(quil, "QUIL20.EXE");
  const fs::path apps = drive_ / "Vendor Apps";
  Fake(apps, "Viewer.exe");
  Fake(apps / "sub", "Viewer.exe");
  SetValue("\\Software\\Quil2000\\DirPath Info", "quilpath", "C:\\Quil");
  RegCloseDatabase();  // the page's host opens it next

  const TRun reg = RunPagehost(std::string("register '") + RELAYKIT_PATH + "'");
  ASSERT_EQ(reg.exitCode, 0) << reg.output;
  const TRun page = RunPagehost(std::string("--timeout 60 '") + BADUK_SOURCE_DIR +
                                "/controls/agent/pages/relaykit.html'");
  EXPECT_EQ(page.exitCode, 0) << page.output;
  EXPECT_EQ(page.output,
            "client 1, updater 2\nlogin states: ok\npage programs: ok\nrelaykit: ok\n");

  // The programs ran in their folders and are gone again.
  EXPECT_EQ(StartedIn(apps), fs::canonical(apps).string());
  EXPECT_FALSE(fs::exists(apps / "sub" / "started.txt"));
  EXPECT_EQ(StartedIn(quil), fs::canonical(quil).string());
  EXPECT_EQ(RunningAfterStop("Viewer.exe"), 0);
  EXPECT_EQ(RunningAfterStop("QUIL20.EXE"), 0);
  // What the page wrote.
  EXPECT_EQ(ReadValue("\\Software\\Vendor\\App", "dir"), "C:\\Vendor Apps");
  EXPECT_EQ(ReadValue("\\Software\\Quil2000\\Login Info", "server"), "7");
  EXPECT_EQ(ReadValue("\\Software\\Quil2000\\Login Info", "myname"), "kim");
  EXPECT_EQ(ReadValue("\\Software\\Quil2000\\Login Info", "onsave"), "0");
  EXPECT_EQ(ReadValue("\\Software\\Quil2000\\Login Info", "onsave1"), "1");
}

}  // namespace
}  // namespace halvex_test
