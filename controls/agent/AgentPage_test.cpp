// The agent driven end to end from pages: pagehost registers relaykit into this test's
// registry and runs a page of pages/ headless, copied with its script files into this test's
// folder with the run's own values in its "var run" line. The page checks what it can see
// itself; this test checks what it cannot: the programs started in their folders and were
// stopped, the keys the page wrote, and where another control's requests went.
#include <stdlib.h>

#include <fstream>

#include "controls/agent/HalvexTestSupport.h"
#include "host/PageTestSupport.h"
#include "service/SampleService.h"
#include "platform/text/CodePage.h"
#include "shell/ProxyTestSupport.h"

namespace halvex_test {
namespace {

class AgentPageTest : public FakeProgramsTest {
 protected:
  // Registers the libraries, then runs pages/NAME.html with run (a script object) in place
  // of its own "var run" line.
  TRun RunPage(const std::string& name, const std::string& run,
               const std::vector<std::string>& libraries) {
    for (const auto& lib : libraries) {
      const TRun reg = RegisterLibrary(lib);
      EXPECT_EQ(reg.Exit, 0) << reg.Output;
    }
    const fs::path folder = fs::path(dir_) / "page";
    const fs::path pages = fs::path(BADUK_SOURCE_DIR) / "controls" / "agent" / "pages";
    fs::create_directories(folder);
    CopyScriptFiles(pages, folder);
    std::string html = ReadWholeFile(pages / (name + ".html"));
    const std::size_t at = html.find("var run = {");
    const std::size_t end = html.find('\n', at);
    EXPECT_NE(end, std::string::npos) << "no \"var run\" line in " << name;
    if (end == std::string::npos) return {};
    html.replace(at, end - at, "var run = " + run + ";");
    std::ofstream(folder / (name + ".html")) << html;
    const TRun page = ::RunPage(folder / (name + ".html"));
    RegCloseDatabase();
    return page;
  }
};

TEST_F(AgentPageTest, ThePageDrivesTheAgent) {
  LockClient();  // the page starts the client and stops it by its name
  const std::string viewer = RunName("Viewer");
  const fs::path quil = drive_ / "Quil";
  Fake(quil, "Quil2000.exe", "QUIL20.EXE");
  Fake(quil, "QUIL20.EXE");
  const fs::path apps = drive_ / "Vendor Apps";
  Fake(apps, viewer + ".exe");
  Fake(apps / "sub", viewer + ".exe");
  std::ofstream(apps / "Readme.exe") << "no program\n";  // no execute permission
  SetValue("\\Software\\Quil2000\\DirPath Info", "quilpath", "C:\\Quil");

  const TRun page = RunPage("relaykit", "{viewer: \"" + viewer + "\"}", {RELAYKIT_PATH});
  EXPECT_EQ(page.Exit, 0) << page.Output;
  EXPECT_EQ(page.Output,
            "client 1, updater 2\nlogin states: ok\npage programs: ok\nrelaykit: ok\n");

  // The programs ran in their folders and are gone again.
  EXPECT_EQ(StartedIn(apps), apps.string());
  EXPECT_FALSE(fs::exists(apps / "sub" / "started.txt"));
  EXPECT_EQ(StartedIn(quil), quil.string());
  EXPECT_EQ(RunningAfterStop(viewer + ".exe"), 0);
  EXPECT_EQ(RunningAfterStop("QUIL20.EXE"), 0);
  // What the page wrote.
  EXPECT_EQ(ReadValue("\\Software\\Vendor\\App", "dir"), "C:\\Vendor Apps");
  EXPECT_EQ(ReadValue("\\Software\\Quil2000\\Login Info", "server"), "7");
  EXPECT_EQ(ReadValue("\\Software\\Quil2000\\Login Info", "myname"), "kim");
  EXPECT_EQ(ReadValue("\\Software\\Quil2000\\Login Info", "onsave"), "0");
  EXPECT_EQ(ReadValue("\\Software\\Quil2000\\Login Info", "onsave1"), "1");
}

// A page tries to send every control to a service of its choosing and to change the priming
// key: the lecture viewer still fetches from the configured service, and the password still
// comes back.
TEST_F(AgentPageTest, APageMovesNeitherTheServiceNorThePrimingKey) {
  ::setenv("SDL_AUDIODRIVER", "dummy", 1);
  ::unsetenv("BADUK_SERVICE_URL");
  sample::TSampleService configured, elsewhere;
  configured.Start();
  elsewhere.Start();
  SetValue("\\Baduk\\Settings", "ServiceAddress", configured.BaseUrl());

  const TRun page = RunPage("settings", "{elsewhere: \"" + elsewhere.BaseUrl() + "\"}",
                            {RELAYKIT_PATH, MENTORVIEW});
  EXPECT_EQ(page.Exit, 0) << page.Output;
  // The page's lines first (a sanitizer build may report its suppressions after them).
  const std::string lines =
      "service address: 18 written below Software, 5 refused\nlecture: fetched\npriming key: ok\n";
  EXPECT_EQ(page.Output.substr(0, lines.size()), lines) << page.Output;

  // The lecture came from the configured service; nothing went elsewhere.
  bool fetched = false;
  for (const auto& rec : configured.Log())
    if (rec.Method == "GET" && rec.Path == "/userlt/small9.ctf" && rec.Status == 200) fetched = true;
  EXPECT_TRUE(fetched);
  EXPECT_TRUE(elsewhere.Log().empty()) << elsewhere.Log().front().Target;
  // The settings are as they were; what the page wrote lies below \Software\.
  EXPECT_EQ(ReadValue("\\Baduk\\Settings", "ServiceAddress"), configured.BaseUrl());
  EXPECT_EQ(ReadValue("\\Baduk\\Settings", "AgentPrimingKey"), "<no value>");
  EXPECT_EQ(ReadValue("\\Software\\Baduk\\Settings", "ServiceAddress"), elsewhere.BaseUrl());
  EXPECT_EQ(ReadValue("\\Software\\..\\..\\..\\Baduk\\Settings", "ServiceAddress"), elsewhere.BaseUrl());
  EXPECT_EQ(ReadValue("\\Software\\Baduk\\Settings", "AgentPrimingKey"), "abcdefghijklmnopqrs");
  EXPECT_EQ(ReadValue("\\Software\\Quil2000\\Login Info", "mypass"), "umD>Wf");
}

// Folders and program names in Korean, as the page stores and passes them: each member finds,
// starts and stops what lies there.
TEST_F(AgentPageTest, KoreanFoldersAndProgramNames) {
  LockClient();  // the page starts the client and stops it by its name
  const std::string viewer = RunName("뷰어"), updater = RunName("업데이트");
  const fs::path quil = drive_ / "퀼 폴더";
  Fake(quil, "Quil2000.exe", "QUIL20.EXE");
  Fake(quil, "QUIL20.EXE");
  const fs::path tarn = drive_ / "드론베일 업데이트";
  Fake(tarn, "Brastell.exe", updater + ".exe");  // the updater's launcher
  Fake(tarn, updater + ".exe");
  const fs::path apps = drive_ / "프로그램 모음";
  Fake(apps, viewer + ".exe");

  const TRun page =
      RunPage("koreanfolders", "{viewer: \"" + viewer + "\", updater: \"" + updater + "\"}", {RELAYKIT_PATH});
  EXPECT_EQ(page.Exit, 0) << page.Output;
  EXPECT_EQ(page.Output, "page program: ok\nupdater: ok\nclient: ok\n");

  EXPECT_EQ(StartedIn(apps), apps.string());
  EXPECT_EQ(RunningAfterStop(viewer + ".exe"), 0);
  EXPECT_EQ(StartedIn(tarn), tarn.string());
  EXPECT_EQ(RunningAfterStop(updater + ".exe"), 0);
  EXPECT_EQ(StartedIn(quil), quil.string());
  EXPECT_EQ(RunningAfterStop("QUIL20.EXE"), 0);
  EXPECT_EQ(ReadValue("\\Software\\Quil2000\\Login Info", "myname"), Utf8ToCp949("김"));
}

// A page tries to send the controls' downloads through a proxy of its choosing: every spelling
// of the Internet settings key is refused with nothing written, and the lecture viewer still
// fetches through the user's own proxy.
TEST_F(AgentPageTest, APageCannotChooseTheProxyOfTheDownloads) {
  ::setenv("SDL_AUDIODRIVER", "dummy", 1);
  sample::TSampleService proxy, elsewhere;
  proxy.Start();
  elsewhere.Start();
  ASSERT_TRUE(WriteProxySettings(1, "127.0.0.1:" + std::to_string(proxy.Port())));
  const std::string settings = "HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings";
  const std::string before = RegExportText(settings);
  // Only a proxy reaches this address.
  ::setenv("BADUK_SERVICE_URL", "http://lectures.invalid:81", 1);

  const TRun page = RunPage("proxy", "{elsewhere: \"127.0.0.1:" + std::to_string(elsewhere.Port()) + "\"}",
                            {RELAYKIT_PATH, MENTORVIEW});
  ::unsetenv("BADUK_SERVICE_URL");
  EXPECT_EQ(page.Exit, 0) << page.Output;
  const std::string lines = "proxy: 24 refused, 4 other keys written\nlecture: fetched\n";
  EXPECT_EQ(page.Output.substr(0, lines.size()), lines) << page.Output;

  bool fetched = false;
  for (const auto& rec : proxy.Log())
    if (rec.Proxied && rec.Path == "/userlt/small9.ctf" && rec.Status == 200) fetched = true;
  EXPECT_TRUE(fetched);
  EXPECT_TRUE(elsewhere.Log().empty()) << elsewhere.Log().front().Target;
  // The Internet settings as they were, with no key below them; the keys that only look like
  // them hold what the page wrote.
  EXPECT_EQ(RegExportText(settings), before);
  const std::string elsewhereProxy = "127.0.0.1:" + std::to_string(elsewhere.Port());
  for (const char* key : {"\\Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings2",
                          "\\Software\\Microsoft/Windows/CurrentVersion\\Internet Settings",
                          "\\Software\\..\\Microsoft\\Windows\\CurrentVersion\\Internet Settings",
                          "\\Software\\Microsoft\\Windows\\CurrentVersion"})
    EXPECT_EQ(ReadValue(key, "ProxyServer"), elsewhereProxy) << key;
}

// A failed call's error stays with it: the page sees each failing call's own reason.
TEST_F(AgentPageTest, EachFailingCallReportsItsOwnError) {
  const TRun page = RunPage("errors", "{}", {RELAYKIT_PATH});
  EXPECT_EQ(page.Exit, 0) << page.Output;
  const std::string lines = "errors: ok\n";
  EXPECT_EQ(page.Output.substr(0, lines.size()), lines) << page.Output;
}

}  // namespace
}  // namespace halvex_test
