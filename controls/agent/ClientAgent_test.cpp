#include "controls/agent/ClientAgent.h"

#include "controls/agent/FakeProgramsTestSupport.h"
#include "controls/agent/Scrambler.h"
#include "platform/registry/Registry.h"
#include "platform/system/Process.h"
#include "shell/ServiceSettings.h"

namespace relaykit {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class AgentTest : public halvex_test::FakeProgramsTest {
 protected:
  void SetUp() override {
    FakeProgramsTest::SetUp();
    fs::create_directories(drive_ / "Quil");
    agent_.ReadyWait = 2000ms;
  }
  static void Write(const std::string& key, const std::string& name, const std::string& value) {
    SetValue(key, name, value);
  }
  static std::string Read(const std::string& key, const std::string& name) { return ReadValue(key, name); }
  static bool WaitFor(const fs::path& p) {
    for (int i = 0; i < 400; ++i) {
      std::error_code ec;
      if (fs::exists(p, ec) && fs::file_size(p, ec) > 0) return true;
      std::this_thread::sleep_for(5ms);
    }
    return false;
  }
  TClientAgent agent_;
};

TEST_F(AgentTest, LoginStatesFollowEachSave) {
  EXPECT_EQ(agent_.IsSave(), "3");
  EXPECT_EQ(agent_.GetId(), "");
  EXPECT_EQ(agent_.GetPass(), "");

  std::string pass = "pw";
  agent_.SavePass("kim", pass);
  EXPECT_EQ(agent_.IsSave(), "1");
  EXPECT_EQ(agent_.GetId(), "kim");
  EXPECT_EQ(agent_.GetPass(), "pw");
  EXPECT_EQ(Read(kLoginKey, "onsave1"), "1");

  agent_.SaveId("lee");
  EXPECT_EQ(agent_.IsSave(), "2");
  EXPECT_EQ(Read(kLoginKey, "mypass"), "");
  EXPECT_EQ(Read(kLoginKey, "onsave"), "0");

  agent_.SaveNone();
  EXPECT_EQ(agent_.IsSave(), "3");
  EXPECT_EQ(agent_.GetId(), "lee");  // the id stays
  EXPECT_EQ(Read(kLoginKey, "onsave1"), "0");
}

TEST_F(AgentTest, TheVersionRuleDecidesWhetherThePasswordIsScrambled) {
  const std::string scrambled = TScrambler::ConvertPassword("secret", kDefaultPrimingKey);
  const struct {
    const char* version;  // null: no version key
    bool scrambles;
  } cases[] = {{nullptr, false}, {"0408A", false}, {"0408a", true}, {"", true}, {"0500", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.version ? c.version : "(no key)");
    {
      TRegistry reg;
      reg.DeleteKey(kVersionKey);
    }
    if (c.version) Write(kVersionKey, "version", c.version);
    std::string pass = "secret";
    agent_.SavePass("kim", pass);
    EXPECT_EQ(pass, c.scrambles ? scrambled : "secret");  // written back to the caller
    EXPECT_EQ(Read(kLoginKey, "mypass"), pass);
    EXPECT_EQ(agent_.GetPass(), "secret");
  }
  // The same by-reference variable handed over twice: the second call stores it plain.
  std::string pass = "secret";
  agent_.SavePass("kim", pass);
  agent_.SavePass("kim", pass);
  EXPECT_EQ(pass, "secret");
  EXPECT_EQ(Read(kLoginKey, "mypass"), "secret");
  // An empty password is stored empty, and reads back empty.
  std::string empty;
  agent_.SavePass("kim", empty);
  EXPECT_EQ(Read(kLoginKey, "mypass"), "");
  EXPECT_EQ(agent_.IsSave(), "1");
  EXPECT_EQ(agent_.GetPass(), "");
}

TEST_F(AgentTest, ThePrimingKeyIsASettingNoPageReaches) {
  Write(kVersionKey, "version", "1.0");
  // The built-in key: "secret" scrambles to "umD>Wf" (worked from the step rules).
  std::string pass = "secret";
  agent_.SavePass("kim", pass);
  EXPECT_EQ(pass, "umD>Wf");

  // The environment, then the controls' settings key beside \Software.
  ::setenv("BADUK_AGENT_PRIMING_KEY", "abcdefghijklmnopqrs", 1);
  pass = "secret";
  agent_.SavePass("kim", pass);
  EXPECT_EQ(pass, TScrambler::ConvertPassword("secret", "abcdefghijklmnopqrs"));
  ::setenv("BADUK_AGENT_PRIMING_KEY", "short", 1);
  EXPECT_THROW(agent_.GetPass(), std::runtime_error);
  ::unsetenv("BADUK_AGENT_PRIMING_KEY");
  Write("\\Baduk\\Settings", "AgentPrimingKey", "zyxwvutsrqponmlkjih");
  EXPECT_EQ(agent_.GetPass(), TScrambler::ConvertPassword(pass, "zyxwvutsrqponmlkjih"));

  // What a page writes below \Software\ is no setting.
  {
    TRegistry reg;
    reg.DeleteKey("\\Baduk");
  }
  for (const auto& [r1, r2] : {std::pair{"Baduk", "Settings"}, {"..", "Baduk\\Settings"}, {"", "Baduk\\Settings"}})
    agent_.SetRegSvr(r1, r2, "AgentPrimingKey", "short");
  pass = "secret";
  agent_.SavePass("kim", pass);
  EXPECT_EQ(pass, "umD>Wf");
  EXPECT_EQ(agent_.GetPass(), "secret");
}

TEST_F(AgentTest, AValueOfAnotherTypeIsTheRegistrysError) {
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey(kLoginKey, true));
  reg.WriteInteger("onsave", 1);
  try {
    agent_.IsSave();
    FAIL() << "no error";
  } catch (const ERegistryException& e) {
    EXPECT_STREQ(e.what(), "Invalid data type for 'onsave'");
  }
}

TEST_F(AgentTest, TheClientStartsFromItsFolderAndStopsByNameInAnyCase) {
  LockClient();
  const fs::path quil = drive_ / "Quil";
  EXPECT_EQ(agent_.IsQuil2000(), "2");
  agent_.ExeQuil2000();  // no key: nothing happens
  Write(kDirPathKey, "quilpath", "C:\\QUIL");  // the letter case of Windows paths is no matter
  EXPECT_EQ(agent_.IsQuil2000(), "1");
  Fake(quil, "quil2000.exe");

  agent_.GoFight();  // the login key is missing: nothing is written, the client starts
  EXPECT_EQ(Read(kLoginKey, "server"), "<no key>");
  EXPECT_EQ(StartedIn(quil), quil.string());
  EXPECT_EQ(Running("quil2000.exe"), 1);

  Write(kLoginKey, "myname", "kim");
  agent_.GoFight();
  EXPECT_EQ(Read(kLoginKey, "server"), "7");
  EXPECT_EQ(Running("quil2000.exe"), 2);
  ASSERT_TRUE(StopOwnPrograms());

  // The client's own process is named Quil20.exe; the agent stops it in any letter case.
  Fake(quil, "QUIL20.EXE");
  const auto r = Platform::StartProgram((quil / "QUIL20.EXE").string(), {}, quil.string());
  ASSERT_TRUE(r.Started());
  EXPECT_EQ(Running("QUIL20.EXE"), 1);
  agent_.KillQuil();
  EXPECT_EQ(RunningAfterStop("QUIL20.EXE"), 0);
}

TEST_F(AgentTest, PageNamedProgramsAreCheckedBeforeTheyStart) {
  const std::string prog = RunName("Prog");
  const fs::path folder = drive_ / "progs";
  Fake(folder, prog + ".exe");
  agent_.SetRegSvr("Vendor", "App", "dir", folder.string());
  EXPECT_EQ(Read("\\Software\\Vendor\\App", "dir"), folder.string());
  EXPECT_EQ(agent_.IsQuilInst("Vendor", "App", "dir", prog), 1);
  EXPECT_EQ(agent_.IsQuilInst("Vendor", "App", "dir", "Other"), 2);
  EXPECT_EQ(agent_.IsQuilInst("Vendor", "Missing", "dir", prog), 2);

  agent_.ExeQuilProg("Vendor", "Missing", "dir", prog);  // no key: nothing happens
  EXPECT_EQ(Running(prog + ".exe"), 0);
  agent_.ExeQuilProg("Vendor", "App", "dir", prog);
  ASSERT_TRUE(WaitFor(folder / "started.txt"));
  EXPECT_EQ(Running(prog + ".exe"), 1);
  std::string lower = prog + ".exe";
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  agent_.KillQuilProg(lower, "Vendor\\App", "dir");
  EXPECT_EQ(RunningAfterStop(prog + ".exe"), 0);

  const struct {
    std::string name;
    const char* error;
  } refused[] = {{"../" + prog, "not a plain program name"},
                 {"sub/" + prog, "not a plain program name"},
                 {"..\\" + prog, "not a plain program name"},
                 {"..", "not a plain program name"},
                 {"Pr\nog", "not a plain program name"},
                 {"Other", "No such file"}};
  for (const auto& c : refused) {
    SCOPED_TRACE(c.name);
    try {
      agent_.ExeQuilProg("Vendor", "App", "dir", c.name);
      ADD_FAILURE() << "started";
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
    }
    // What ExeQuilProg refuses is not installed, and asking raises nothing.
    EXPECT_EQ(agent_.IsQuilInst("Vendor", "App", "dir", c.name), 2);
  }

  // A folder that is no existing absolute folder starts nothing and says so.
  for (const char* bad : {"", "relative\\dir", "/no/such/folder"}) {
    agent_.SetRegSvr("Vendor", "Bad", "dir", bad);
    EXPECT_THROW(agent_.ExeQuilProg("Vendor", "Bad", "dir", prog), std::runtime_error) << bad;
    EXPECT_EQ(agent_.IsQuilInst("Vendor", "Bad", "dir", prog), 2) << bad;
  }
  // A plain file that is not executable is not started, though it is installed: a file is there.
  std::ofstream(folder / "Text.exe") << "not a program";
  EXPECT_THROW(agent_.ExeQuilProg("Vendor", "App", "dir", "Text"), std::runtime_error);
  EXPECT_EQ(agent_.IsQuilInst("Vendor", "App", "dir", "Text"), 1);
  EXPECT_TRUE(OwnProcesses().empty());
}

TEST_F(AgentTest, PageKeysStayBelowSoftware) {
  agent_.SetRegSvr("A", "B\\C", "v", "");  // both levels made, an empty text written
  EXPECT_EQ(Read("\\Software\\A\\B\\C", "v"), "");
  for (const auto& [r1, r2] : {std::pair{"", ""}, {"\\", ""}, {"", "\\\\"}})
    EXPECT_THROW(agent_.SetRegSvr(r1, r2, "v", "x"), std::runtime_error) << r1 << "|" << r2;
  EXPECT_EQ(Read("\\Software", "v"), "<no value>");
}

TEST_F(AgentTest, GiboMsgWithoutAViewerWindowDoesNothing) {
  const char* saved = std::getenv("DISPLAY");
  const std::string keep = saved ? saved : "";
  ::unsetenv("DISPLAY");
  EXPECT_NO_THROW(agent_.GiboMsg(12345));
  if (saved) ::setenv("DISPLAY", keep.c_str(), 1);
}

}  // namespace
}  // namespace relaykit
