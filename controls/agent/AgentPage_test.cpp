// The agent driven end to end from a page: pagehost registers relaykit into this test's
// registry and runs pages/relaykit.html headless, with drive C in this test's folder and the
// client and a page-named program installed there as fake programs. The page checks what it
// can see itself; this test checks what it cannot: the programs started in their folders and
// were stopped, and the keys it wrote.
#include "controls/agent/HalvexTestSupport.h"
#include "host/PageTestSupport.h"

namespace halvex_test {
namespace {

TRun RunPagehost(const std::string& args) { return RunCommand(Quote(PAGEHOST_PATH) + " " + args); }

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
  ASSERT_EQ(reg.Exit, 0) << reg.Output;
  const TRun page = RunPagehost(std::string("--timeout 60 '") + BADUK_SOURCE_DIR +
                                "/controls/agent/pages/relaykit.html'");
  EXPECT_EQ(page.Exit, 0) << page.Output;
  EXPECT_EQ(page.Output,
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
