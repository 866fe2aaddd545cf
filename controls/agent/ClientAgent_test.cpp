#include "controls/agent/ClientAgent.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "controls/agent/Scrambler.h"
#include "platform/registry/Registry.h"
#include "platform/system/Process.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace relaykit {
namespace {

class AgentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("agent_test_" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "drive_c" / "Quil");
    ::setenv("BADUK_REGISTRY", (dir_ / "registry.db").c_str(), 1);
    ::setenv("BADUK_DRIVE_C", (dir_ / "drive_c").c_str(), 1);
    ::unsetenv("BADUK_AGENT_PRIMING_KEY");
    RegCloseDatabase();
    agent_.ReadyWait = 2000ms;
  }
  void TearDown() override {
    Platform::KillProcessesByName("Quil2000.exe");
    Platform::KillProcessesByName("Prog.exe");
    RegCloseDatabase();
    ::unsetenv("BADUK_REGISTRY");
    ::unsetenv("BADUK_DRIVE_C");
    fs::remove_all(dir_);
  }
  static void Write(const std::string& key, const std::string& name, const std::string& value) {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(key, true));
    reg.WriteString(name, value);
  }
  static std::string Read(const std::string& key, const std::string& name) {
    TRegistry reg;
    if (!reg.OpenKey(key, false)) return "<no key>";
    if (!reg.ValueExists(name)) return "<no value>";
    return reg.ReadString(name);
  }
  // A fake program that notes the folder it runs in and waits to be stopped.
  fs::path Fake(const fs::path& folder, const std::string& file) {
    const fs::path p = folder / file;
    std::ofstream(p) << "#!/bin/sh\npwd > started.txt\nwhile :; do sleep 1; done\n";
    ::chmod(p.c_str(), 0755);
    return p;
  }
  static bool WaitFor(const fs::path& p) {
    for (int i = 0; i < 400; ++i) {
      if (fs::exists(p) && fs::file_size(p) > 0) return true;
      std::this_thread::sleep_for(5ms);
    }
    return false;
  }
  static int Running(const std::string& name) {
    int n = 0;
    for (const auto& e : Platform::ListProcesses())
      if (e.ExeName == name) ++n;
    return n;
  }
  fs::path dir_;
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

TEST_F(AgentTest, ThePrimingKeyIsASetting) {
  Write(kVersionKey, "version", "1.0");
  ::setenv("BADUK_AGENT_PRIMING_KEY", "abcdefghijklmnopqrs", 1);
  std::string pass = "secret";
  agent_.SavePass("kim", pass);
  EXPECT_EQ(pass, TScrambler::ConvertPassword("secret", "abcdefghijklmnopqrs"));
  ::setenv("BADUK_AGENT_PRIMING_KEY", "short", 1);
  EXPECT_THROW(agent_.GetPass(), std::runtime_error);
  ::unsetenv("BADUK_AGENT_PRIMING_KEY");
  Write(kSettingsKey, "AgentPrimingKey", "zyxwvutsrqponmlkjih");
  EXPECT_EQ(agent_.GetPass(), TScrambler::ConvertPassword(pass, "zyxwvutsrqponmlkjih"));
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
  EXPECT_EQ(agent_.IsQuil2000(), "2");
  agent_.ExeQuil2000();  // no key: nothing happens
  Write(kDirPathKey, "quilpath", "C:\\QUIL");  // the letter case of Windows paths is no matter
  EXPECT_EQ(agent_.IsQuil2000(), "1");
  Fake(dir_ / "drive_c" / "Quil", "quil2000.exe");
  std::string client = (dir_ / "drive_c" / "Quil" / "quil2000.exe").string();

  agent_.GoFight();  // the login key is missing: nothing is written, the client starts
  EXPECT_EQ(Read(kLoginKey, "server"), "<no key>");
  ASSERT_TRUE(WaitFor(dir_ / "drive_c" / "Quil" / "started.txt"));
  std::string cwd;
  std::getline(std::ifstream(dir_ / "drive_c" / "Quil" / "started.txt"), cwd);
  EXPECT_EQ(fs::canonical(cwd), fs::canonical(dir_ / "drive_c" / "Quil"));
  EXPECT_EQ(Running("quil2000.exe"), 1);

  Write(kLoginKey, "myname", "kim");
  agent_.GoFight();
  EXPECT_EQ(Read(kLoginKey, "server"), "7");
  EXPECT_EQ(Running("quil2000.exe"), 2);

  // The client's own process is named Quil20.exe; the agent stops it in any letter case.
  fs::rename(client, dir_ / "drive_c" / "Quil" / "QUIL20.EXE");
  Platform::KillProcessesByName("quil2000.exe");
  Fake(dir_ / "drive_c" / "Quil", "QUIL20.EXE");
  const auto r = Platform::StartProgram((dir_ / "drive_c" / "Quil" / "QUIL20.EXE").string(), {},
                                        (dir_ / "drive_c" / "Quil").string());
  ASSERT_TRUE(r.Started());
  EXPECT_EQ(Running("QUIL20.EXE"), 1);
  agent_.KillQuil();
  for (int i = 0; i < 200 && Running("QUIL20.EXE"); ++i) std::this_thread::sleep_for(5ms);
  EXPECT_EQ(Running("QUIL20.EXE"), 0);
}

TEST_F(AgentTest, PageNamedProgramsAreCheckedBeforeTheyStart) {
  const fs::path folder = dir_ / "progs";
  fs::create_directories(folder);
  Fake(folder, "Prog.exe");
  agent_.SetRegSvr("Vendor", "App", "dir", folder.string());
  EXPECT_EQ(Read("\\Software\\Vendor\\App", "dir"), folder.string());
  EXPECT_EQ(agent_.IsQuilInst("Vendor", "App", "dir", "Prog"), 1);
  EXPECT_EQ(agent_.IsQuilInst("Vendor", "App", "dir", "Other"), 2);
  EXPECT_EQ(agent_.IsQuilInst("Vendor", "Missing", "dir", "Prog"), 2);

  agent_.ExeQuilProg("Vendor", "Missing", "dir", "Prog");  // no key: nothing happens
  agent_.ExeQuilProg("Vendor", "App", "dir", "Prog");
  ASSERT_TRUE(WaitFor(folder / "started.txt"));
  EXPECT_EQ(Running("Prog.exe"), 1);
  agent_.KillQuilProg("prog.exe", "Vendor\\App", "dir");
  for (int i = 0; i < 200 && Running("Prog.exe"); ++i) std::this_thread::sleep_for(5ms);
  EXPECT_EQ(Running("Prog.exe"), 0);

  const struct {
    const char* name;
    const char* error;
  } refused[] = {{"../Prog", "not a plain program name"},
                 {"sub/Prog", "not a plain program name"},
                 {"..\\Prog", "not a plain program name"},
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
  }
  EXPECT_THROW(agent_.IsQuilInst("Vendor", "App", "dir", "../Prog"), std::runtime_error);

  // A folder that is no existing absolute folder starts nothing and says so.
  for (const char* bad : {"", "relative\\dir", "/no/such/folder"}) {
    agent_.SetRegSvr("Vendor", "Bad", "dir", bad);
    EXPECT_THROW(agent_.ExeQuilProg("Vendor", "Bad", "dir", "Prog"), std::runtime_error) << bad;
  }
  // A plain file that is not executable is not started.
  std::ofstream(folder / "Text.exe") << "not a program";
  EXPECT_THROW(agent_.ExeQuilProg("Vendor", "App", "dir", "Text"), std::runtime_error);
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
