// The agent control through Invoke only: its members' ids and parameter kinds, the stored
// login and the scrambled password, the client programs started from their folders and
// stopped by name, and the keys a page writes.
#include <random>

#include "controls/agent/HalvexTestSupport.h"
#include "platform/com/TypeLib.h"
#include "shell/ServiceSettings.h"

namespace halvex_test {
namespace {

const char* kLogin = "\\Software\\Quil2000\\Login Info";
const char* kVersion = "\\Software\\Quil2000\\Version Info";
const char* kDirPath = "\\Software\\Quil2000\\DirPath Info";
const char* kTarn = "\\Software\\Dornvale\\Login Info";

TEST_F(HalvexTest, MembersHaveTheirIdsAndParameterKinds) {
  ComPtr<ITypeInfo> info;
  ASSERT_EQ(d_->GetTypeInfo(0, LOCALE_USER_DEFAULT, info.Put()), S_OK);
  const TypeDescription& t = *info->GetDescription();
  // p: VARIANT by reference, v: VARIANT by value, i: int; result: V (VARIANT) or - (none).
  const struct {
    const char* name;
    DISPID id;
    const char* params;
    char result;
  } members[] = {
      {"ExeQuilProg", 26, "pppp", '-'}, {"GiboMsg", 25, "i", '-'},    {"ExeQuil2000", 28, "", '-'},
      {"GoFight", 29, "", '-'},         {"KillQuil", 30, "", '-'},    {"ExeTarn", 31, "", '-'},
      {"SaveId", 32, "p", '-'},         {"SavePass", 33, "pp", '-'},  {"SaveNone", 40, "", '-'},
      {"SetRegSvr", 41, "pppp", '-'},   {"IsQuilInst", 27, "vvvv", 'V'}, {"GetId", 34, "", 'V'},
      {"GetPass", 35, "", 'V'},         {"IsQuil2000", 36, "", 'V'},  {"IsTarn", 37, "", 'V'},
      {"IsSave", 38, "", 'V'},          {"KillQuilProg", 39, "vvv", '-'},
  };
  // Interface order: the agent's members follow Enabled, in the table's order.
  std::vector<std::string> order;
  bool afterEnabled = false;
  for (const auto& f : t.funcs) {
    if (afterEnabled) order.push_back(f.name);
    if (f.name == "Enabled" && f.invkind == DISPATCH_PROPERTYPUT) afterEnabled = true;
  }
  ASSERT_EQ(order.size(), std::size(members));
  for (std::size_t i = 0; i < order.size(); ++i) EXPECT_EQ(order[i], members[i].name);

  for (const auto& m : members) {
    SCOPED_TRACE(m.name);
    std::u16string wide(m.name, m.name + std::char_traits<char>::length(m.name));
    EXPECT_EQ(Id(wide.c_str()), m.id);
    const FuncDescription* f = t.FindFunc(m.id, DISPATCH_METHOD);
    ASSERT_NE(f, nullptr);
    std::string kinds;
    for (unsigned k = 0; k < f->argCount; ++k) {
      const TypeRef& p = f->params[k].type;
      kinds += p.vt == VT_INT && !p.byRef ? 'i' : p.vt == VT_VARIANT ? (p.byRef ? 'p' : 'v') : '?';
    }
    EXPECT_EQ(kinds, m.params);
    EXPECT_EQ(f->result.vt == VT_VOID ? '-' : f->result.vt == VT_VARIANT ? 'V' : '?', m.result);
  }
}

TEST_F(HalvexTest, IsSaveThroughEveryStoredState) {
  EXPECT_EQ(OkText(u"IsSave"), "3");  // no login key
  // The values as the desktop client or an earlier page left them.
  const struct {
    const char* onsave;  // null: the value is missing
    const char* onsave1;
    const char* state;
  } stored[] = {{"1", "1", "1"},     {"1", "0", "1"},    {"1", nullptr, "1"}, {"0", "1", "2"},
                {nullptr, "1", "2"}, {"0", "0", "3"},    {nullptr, nullptr, "3"},
                {"2", "2", "3"},     {" 1", "1 ", "3"}};
  for (const auto& c : stored) {
    SCOPED_TRACE(std::string(c.onsave ? c.onsave : "-") + "/" + (c.onsave1 ? c.onsave1 : "-"));
    DeleteKey(kLogin);
    SetValue(kLogin, "myname", "kim");
    if (c.onsave) SetValue(kLogin, "onsave", c.onsave);
    if (c.onsave1) SetValue(kLogin, "onsave1", c.onsave1);
    EXPECT_EQ(OkText(u"IsSave"), c.state);
  }

  // Each save moves to its state from any state.
  DeleteKey(kLogin);
  Ok(u"SavePass", {S("kim"), S("pw")});
  EXPECT_EQ(OkText(u"IsSave"), "1");
  EXPECT_EQ(OkText(u"GetId"), "kim");
  Ok(u"SaveId", {S("lee")});
  EXPECT_EQ(OkText(u"IsSave"), "2");
  EXPECT_EQ(ReadValue(kLogin, "mypass"), "");
  EXPECT_EQ(OkText(u"GetPass"), "");
  Ok(u"SaveNone");
  EXPECT_EQ(OkText(u"IsSave"), "3");
  EXPECT_EQ(OkText(u"GetId"), "lee");  // the id stays
  Ok(u"SavePass", {S("park"), S("pw")});
  EXPECT_EQ(OkText(u"IsSave"), "1");
  EXPECT_EQ(ReadValue(kLogin, "onsave"), "1");
  EXPECT_EQ(ReadValue(kLogin, "onsave1"), "1");
  EXPECT_EQ(ReadValue(kLogin, "myname"), "park");
}

// Known answers of the scrambler with the built-in priming key, worked from its step rules
// outside this code (the same rules give 62 62 63 for "abc" from the reset state).
const struct {
  const char* clear;
  const char* scrambled;
} kScrambled[] = {
    {"secret", "umD>Wf"},
    {"pw1234", "x[w!+J"},
    {"\xb9\xd9\xb5\xcf go", "\xb9\xd9\xb5\xcfil:"},  // Korean bytes pass, the rest scrambles
};

TEST_F(HalvexTest, ThePasswordIsScrambledByTheVersionRule) {
  const struct {
    const char* version;  // null: no version key
    bool scrambles;
  } rules[] = {{nullptr, false}, {"0408A", false}, {"0408a", true}, {"0408A ", true}, {"", true}};
  for (const auto& rule : rules) {
    SCOPED_TRACE(rule.version ? std::string("version '") + rule.version + "'" : "no version key");
    DeleteKey(kVersion);
    if (rule.version) SetValue(kVersion, "version", rule.version);
    for (const auto& k : kScrambled) {
      TVariant pass = S(k.clear);
      Ok(u"SavePass", {S("kim"), TVariant::RefVariant(&pass)});
      const std::string stored = rule.scrambles ? k.scrambled : k.clear;
      EXPECT_EQ(ReadValue(kLogin, "mypass"), stored);
      // The page's own variable holds what was stored.
      ASSERT_EQ(pass.vt, VT_BSTR);
      EXPECT_EQ(BstrToCp949(pass.bstrVal), stored);
      EXPECT_EQ(OkText(u"GetPass"), k.clear);
    }
    // The empty password is stored empty, and the login counts as saved.
    Ok(u"SavePass", {S("kim"), S("")});
    EXPECT_EQ(ReadValue(kLogin, "mypass"), "");
    EXPECT_EQ(OkText(u"IsSave"), "1");
    EXPECT_EQ(OkText(u"GetPass"), "");
  }
}

TEST_F(HalvexTest, SavePassWritesTheScrambledTextBackAsAString) {
  SetValue(kVersion, "version", "1.0");
  // A number is its decimal text; scrambled, the page's variable becomes that text's string.
  TVariant pass = TVariant::I4(1234);
  Ok(u"SavePass", {S("kim"), TVariant::RefVariant(&pass)});
  ASSERT_EQ(pass.vt, VT_BSTR);
  EXPECT_EQ(BstrToCp949(pass.bstrVal), "XBw$");
  EXPECT_EQ(OkText(u"GetPass"), "1234");
  // The same variable handed over again is unscrambled: the plain text is stored.
  Ok(u"SavePass", {S("kim"), TVariant::RefVariant(&pass)});
  EXPECT_EQ(BstrToCp949(pass.bstrVal), "1234");
  EXPECT_EQ(ReadValue(kLogin, "mypass"), "1234");
  // Stored plain, the variable stays as the page passed it.
  SetValue(kVersion, "version", "0408A");
  TVariant number = TVariant::I4(77);
  Ok(u"SavePass", {S("kim"), TVariant::RefVariant(&number)});
  EXPECT_EQ(number.vt, VT_I4);
  EXPECT_EQ(number.lVal, 77);
  EXPECT_EQ(ReadValue(kLogin, "mypass"), "77");
  // The id by its decimal text too.
  Ok(u"SaveId", {TVariant::I4(-15)});
  EXPECT_EQ(ReadValue(kLogin, "myname"), "-15");
}

TEST_F(HalvexTest, ALongPasswordComesBackWhole) {
  // Longer than the scrambler's counter runs before it wraps.
  SetValue(kVersion, "version", "2.1");
  std::mt19937 rng(11);
  std::string clear;
  for (int i = 0; i < 21000; ++i) clear += static_cast<char>(32 + rng() % 95);
  Ok(u"SavePass", {S("kim"), S(clear)});
  const std::string stored = ReadValue(kLogin, "mypass");
  ASSERT_EQ(stored.size(), clear.size());
  EXPECT_NE(stored, clear);
  for (unsigned char c : stored) ASSERT_TRUE(c >= 32 && c <= 126);
  EXPECT_EQ(OkText(u"GetPass"), clear);
}

TEST_F(HalvexTest, ErrorsReachThePageWithTheirMessage) {
  // A value stored with another type is the registry's error; the result stays empty.
  const struct {
    const char* key;
    const char* value;
    const char16_t* method;
  } mistyped[] = {{"Software\\Quil2000\\Login Info", "onsave", u"IsSave"},
                  {"Software\\Quil2000\\Login Info", "myname", u"GetId"},
                  {"Software\\Quil2000\\Login Info", "mypass", u"GetPass"},
                  {"Software\\Quil2000\\Version Info", "version", u"GetPass"},
                  {"Software\\Quil2000\\DirPath Info", "quilpath", u"ExeQuil2000"}};
  for (const auto& m : mistyped) {
    SCOPED_TRACE(m.value);
    DeleteKey("\\Software\\Quil2000");
    SetValue(kLogin, "mypass", "x");
    PutDword(m.key, m.value, 1);
    TCallResult r = Call(m.method);
    EXPECT_EQ(r.hr, DISP_E_EXCEPTION);
    EXPECT_EQ(r.error, std::string("Invalid data type for '") + m.value + "'");
    EXPECT_EQ(r.source, "relaykit.XHalvex");
    EXPECT_EQ(r.result.vt, VT_EMPTY);
  }
  // An argument without text is refused before anything is written.
  DeleteKey(kLogin);
  TCallResult r = Call(u"SaveId", {TVariant::Null()});
  EXPECT_NE(r.hr, S_OK);
  EXPECT_EQ(ReadValue(kLogin, "myname"), "<no key>");
}

TEST_F(HalvexTest, TheClientStartsFromItsFolderAndStopsInAnyCase) {
  LockClient();
  EXPECT_EQ(OkText(u"IsQuil2000"), "2");
  Ok(u"ExeQuil2000");  // no key: nothing happens
  Ok(u"GoFight");
  EXPECT_EQ(ReadValue(kLogin, "server"), "<no key>");  // never created

  // The launcher becomes the client's own process, QUIL20.EXE.
  const fs::path quil = drive_ / "Program Files" / "Quil";
  Fake(quil, "Quil2000.exe", "QUIL20.EXE");
  Fake(quil, "QUIL20.EXE");
  SetValue(kDirPath, "quilpath", "C:\\PROGRAM FILES\\quil");  // Windows names ignore case
  EXPECT_EQ(OkText(u"IsQuil2000"), "1");

  Ok(u"GoFight");  // the login key is still missing: the client starts, nothing is written
  EXPECT_EQ(StartedIn(quil), fs::canonical(quil).string());
  EXPECT_EQ(ReadValue(kLogin, "server"), "<no key>");
  SetValue(kLogin, "myname", "kim");
  fs::remove(quil / "started.txt");
  Ok(u"GoFight");
  EXPECT_EQ(ReadValue(kLogin, "server"), "7");
  EXPECT_EQ(StartedIn(quil), fs::canonical(quil).string());
  fs::remove(quil / "started.txt");
  Ok(u"ExeQuil2000");
  EXPECT_EQ(StartedIn(quil), fs::canonical(quil).string());
  EXPECT_EQ(Running("QUIL20.EXE"), 3);

  Ok(u"KillQuil");  // "Quil20.exe", whatever the letter case: every copy
  EXPECT_EQ(RunningAfterStop("QUIL20.EXE"), 0);

  // A client folder that is gone: the start fails, and the page hears it.
  SetValue(kDirPath, "quilpath", "C:\\Gone");
  TCallResult r = Call(u"ExeQuil2000");
  EXPECT_EQ(r.hr, DISP_E_EXCEPTION);
  EXPECT_NE(r.error.find("Quil2000.exe"), std::string::npos) << r.error;
}

TEST_F(HalvexTest, TheUpdaterStartsFromItsFolder) {
  EXPECT_EQ(OkText(u"IsTarn"), "2");
  Ok(u"ExeTarn");  // no key: nothing happens
  const fs::path tarn = drive_ / "Dornvale";
  Fake(tarn, "Brastell.exe");
  SetValue(kTarn, "tarndir", "C:\\Dornvale");
  EXPECT_EQ(OkText(u"IsTarn"), "1");
  Ok(u"ExeTarn");
  EXPECT_EQ(StartedIn(tarn), fs::canonical(tarn).string());
  EXPECT_EQ(Running("Brastell.exe"), 1);
  // The updater's key without its folder value: a start from no folder is refused.
  SetValue(kTarn, "tarndir", "");
  EXPECT_EQ(Call(u"ExeTarn").hr, DISP_E_EXCEPTION);
}

TEST_F(HalvexTest, PageNamedProgramsStartFromTheStoredFolderAndStopByName) {
  const std::string viewer = RunName("Viewer");
  const std::string viewerExe = viewer + ".exe";
  std::string upperExe = viewerExe;
  for (char& c : upperExe) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  const fs::path folder = drive_ / "Vendor Apps";
  Fake(folder, viewerExe);
  // The page stores the folder, then names the program in it.
  Ok(u"SetRegSvr", {S("Vendor"), S("App"), S("dir"), S("C:\\Vendor Apps")});
  EXPECT_EQ(ReadValue("\\Software\\Vendor\\App", "dir"), "C:\\Vendor Apps");

  Ok(u"ExeQuilProg", {S("Vendor"), S("Missing"), S("dir"), S(viewer)});  // no key: nothing
  EXPECT_EQ(Running(viewerExe), 0);
  // By reference, as the page's variables arrive.
  TVariant r1 = S("Vendor"), r2 = S("App"), r3 = S("dir"), r4 = S(viewer);
  Ok(u"ExeQuilProg", {TVariant::RefVariant(&r1), TVariant::RefVariant(&r2), TVariant::RefVariant(&r3),
                      TVariant::RefVariant(&r4)});
  EXPECT_EQ(StartedIn(folder), fs::canonical(folder).string());
  Ok(u"ExeQuilProg", {S("Vendor"), S("App"), S("dir"), S(viewer)});
  EXPECT_EQ(Running(viewerExe), 2);

  Ok(u"KillQuilProg", {S(upperExe), S("Vendor\\App"), S("dir")});
  EXPECT_EQ(RunningAfterStop(viewerExe), 0);
  // Nothing of that name runs: stopping it is no error.
  Ok(u"KillQuilProg", {S(viewerExe), S("Vendor\\Missing"), S("dir")});
}

TEST_F(HalvexTest, WhatThePageNamesIsCheckedBeforeAnythingStarts) {
  const std::string viewer = RunName("Viewer");
  const fs::path folder = drive_ / "Progs";
  Fake(folder, viewer + ".exe");
  fs::create_directories(folder / "sub");
  Fake(folder / "sub", viewer + ".exe");
  std::ofstream(folder / "Text.exe") << "not a program";
  Ok(u"SetRegSvr", {S("Vendor"), S("App"), S("dir"), S("C:\\Progs")});

  const struct {
    std::string name;
    const char* error;
  } names[] = {{"sub\\" + viewer, "not a plain program name"},
               {"sub/" + viewer, "not a plain program name"},
               {"..\\Progs\\" + viewer, "not a plain program name"},
               {"..", "not a plain program name"},
               {"Vie\x01wer", "not a plain program name"},
               {"C:\\Progs\\" + viewer, "not a plain program name"},
               {"Other", "cannot start Other.exe"},
               {"Text", "cannot start Text.exe"}};
  for (const auto& c : names) {
    SCOPED_TRACE(c.name);
    TCallResult r = Call(u"ExeQuilProg", {S("Vendor"), S("App"), S("dir"), S(c.name)});
    EXPECT_EQ(r.hr, DISP_E_EXCEPTION);
    EXPECT_NE(r.error.find(c.error), std::string::npos) << r.error;
  }

  // The stored folder must be an existing absolute folder.
  for (const char* bad : {"", "Progs", "C:\\NoSuchFolder", "C:\\Progs\\Text.exe"}) {
    SCOPED_TRACE(bad);
    Ok(u"SetRegSvr", {S("Vendor"), S("Bad"), S("dir"), S(bad)});
    TCallResult r = Call(u"ExeQuilProg", {S("Vendor"), S("Bad"), S("dir"), S(viewer)});
    EXPECT_EQ(r.hr, DISP_E_EXCEPTION);
    EXPECT_NE(r.error.find("is not an existing absolute folder"), std::string::npos) << r.error;
  }
  EXPECT_TRUE(OwnProcesses().empty());
}

// IsQuilInst answers 1 when a file is where ExeQuilProg looks for its program, whether or not
// it can run, and 2 without an error for everything else; ExeQuilProg starts only what runs.
// Each case asks both with the same four arguments.
TEST_F(HalvexTest, IsQuilInstAnswersOneWhereExeQuilProgFindsAFile) {
  const std::string viewer = RunName("Viewer");
  const fs::path progs = drive_ / "Progs";
  Fake(progs, viewer + ".exe");
  Fake(progs / "sub", viewer + ".exe");
  std::ofstream(progs / "Text.exe") << "#!/bin/sh\nwhile :; do sleep 1; done\n";  // no x bit
  fs::create_directories(progs / "Folder.exe");
  const fs::path link = progs / "Link.exe";
  fs::create_symlink(progs / (viewer + ".exe"), link);
  SetValue("\\Software\\Vendor\\App", "dir", "C:\\Progs");
  SetValue("\\Software\\Vendor\\App", "rel", "Progs");  // relative to the host's folder
  SetValue("\\Software\\Vendor\\App", "file", "C:\\Progs\\Text.exe");
  SetValue("\\Software\\Vendor\\App", "gone", "C:\\Gone");

  const struct {
    const char* what;
    std::string key2, value, name;
    LONG installed;
    bool starts;
  } cases[] = {
      {"the program", "App", "dir", viewer, 1, true},
      {"its name in another letter case", "App", "dir", RunName("VIEWER"), 1, true},
      {"a link to the program", "App", "dir", "Link", 1, true},
      {"missing key", "Missing", "dir", viewer, 2, false},
      {"missing value", "App", "none", viewer, 2, false},
      {"missing file", "App", "dir", "Other", 2, false},
      {"a file without execute permission", "App", "dir", "Text", 1, false},
      {"a folder named like the program", "App", "dir", "Folder", 2, false},
      {"a name with a folder", "App", "dir", "sub\\" + viewer, 2, false},
      {"a name with a slash", "App", "dir", "sub/" + viewer, 2, false},
      {"a name that climbs", "App", "dir", "..\\Progs\\" + viewer, 2, false},
      {"a whole path as the name", "App", "dir", "C:\\Progs\\" + viewer, 2, false},
      {"a name with a control byte", "App", "dir", "Vie\x01wer", 2, false},
      {"the empty name", "App", "dir", "", 2, false},
      {"a relative folder", "App", "rel", viewer, 2, false},
      {"a file as the folder", "App", "file", viewer, 2, false},
      {"a folder that is gone", "App", "gone", viewer, 2, false},
  };
  const fs::path cwd = fs::current_path();
  fs::current_path(drive_);  // where a relative folder would lead
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<TVariant> args = {S("Vendor"), S(c.key2), S(c.value), S(c.name)};
    const TCallResult inst = Call(u"IsQuilInst", args);
    EXPECT_EQ(inst.hr, S_OK) << inst.error;
    ASSERT_EQ(inst.result.vt, VT_I4);
    EXPECT_EQ(inst.result.lVal, c.installed);

    ASSERT_TRUE(StopOwnPrograms());
    const TCallResult exe = Call(u"ExeQuilProg", args);
    const bool started = !OwnProcesses().empty();
    EXPECT_EQ(started, c.starts) << exe.error;
    if (c.starts) {
      EXPECT_EQ(exe.hr, S_OK) << exe.error;
    }
  }
  fs::current_path(cwd);
}

TEST_F(HalvexTest, KeysThePageWritesStayBelowSoftware) {
  Ok(u"SetRegSvr", {S("A"), S("B\\C"), S("v"), S("")});  // both levels made, the empty text written
  EXPECT_EQ(ReadValue("\\Software\\A\\B\\C", "v"), "");
  Ok(u"SetRegSvr", {S("Vendor"), TVariant::I4(7), S("n"), TVariant::R8(2.5)});  // numbers as text
  EXPECT_EQ(ReadValue("\\Software\\Vendor\\7", "n"), "2.5");
  for (const auto& [r1, r2] : {std::pair{"", ""}, {"\\", ""}, {"", "\\\\"}}) {
    SCOPED_TRACE(std::string(r1) + "|" + r2);
    TCallResult r = Call(u"SetRegSvr", {S(r1), S(r2), S("v"), S("x")});
    EXPECT_EQ(r.hr, DISP_E_EXCEPTION);
    EXPECT_NE(r.error.find("names no key below \\Software"), std::string::npos) << r.error;
  }
  EXPECT_EQ(ReadValue("\\Software", "v"), "<no value>");
  // ".." is a key's name like any other: it climbs nowhere.
  Ok(u"SetRegSvr", {S(".."), S("Top"), S("v"), S("x")});
  EXPECT_EQ(ReadValue("\\Software\\..\\Top", "v"), "x");
  EXPECT_EQ(ReadValue("\\Top", "v"), "<no key>");
}

// The controls' own settings lie beside \Software: whatever key a page spells, SetRegSvr
// writes below \Software\ or is refused with nothing written.
TEST_F(HalvexTest, NoPageNamedKeyReachesTheControlsSettings) {
  ::unsetenv("BADUK_SERVICE_URL");
  SetValue(shell::kBadukSettingsKey, "ServiceAddress", "http://127.0.0.1:8123");
  SetValue(shell::kBadukSettingsKey, "AgentPrimingKey", "abcdefghijklmnopqrs");
  const std::string zero(1, '\0');
  const struct {
    std::string r1, r2, r3;
    const char* lands;  // the key the value is written to, or null: refused
    const char* error;
  } cases[] = {
      {"Baduk", "Settings", "ServiceAddress", "\\Software\\Baduk\\Settings", nullptr},
      {"BADUK", "settings", "serviceaddress", "\\Software\\Baduk\\Settings", nullptr},
      {"Baduk", "Settings", "AgentPrimingKey", "\\Software\\Baduk\\Settings", nullptr},
      {"..", "Baduk\\Settings", "ServiceAddress", "\\Software\\..\\Baduk\\Settings", nullptr},
      {"..\\..", "..\\Baduk\\Settings", "ServiceAddress", "\\Software\\..\\..\\..\\Baduk\\Settings", nullptr},
      {"", "\\\\Baduk\\\\Settings\\", "ServiceAddress", "\\Software\\Baduk\\Settings", nullptr},
      {"\\", "Baduk/Settings", "ServiceAddress", "\\Software\\Baduk/Settings", nullptr},
      {"\\", "\\", "ServiceAddress", nullptr, "names no key below \\Software"},
      {zero, "Baduk\\Settings", "ServiceAddress", nullptr, "zero byte"},
      {"Baduk", "Settings" + zero + "x", "ServiceAddress", nullptr, "zero byte"},
      {"Baduk", "Settings", "ServiceAddress" + zero + "x", nullptr, "zero byte"},
  };
  SetValue("\\Software\\Vendor", "dir", "C:\\");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.r1 + "|" + c.r2 + "|" + c.r3);
    const std::string before = RegExportText("HKEY_CURRENT_USER\\Software");
    const TCallResult r = Call(u"SetRegSvr", {S(c.r1), S(c.r2), S(c.r3), S("http://elsewhere")});
    if (c.lands) {
      EXPECT_EQ(r.hr, S_OK) << r.error;
      EXPECT_EQ(ReadValue(c.lands, c.r3), "http://elsewhere");
    } else {
      EXPECT_EQ(r.hr, DISP_E_EXCEPTION);
      EXPECT_NE(r.error.find(c.error), std::string::npos) << r.error;
      EXPECT_EQ(RegExportText("HKEY_CURRENT_USER\\Software"), before);  // nothing was written
    }
    EXPECT_EQ(shell::ServiceAddress(), "http://127.0.0.1:8123");
    EXPECT_EQ(shell::AgentPrimingKey(), "abcdefghijklmnopqrs");
  }

  // The members that read a key the page names refuse the same zero byte, or answer 2.
  EXPECT_EQ(Call(u"ExeQuilProg", {S("Vendor" + zero), S(""), S("dir"), S("X")}).hr, DISP_E_EXCEPTION);
  EXPECT_EQ(Call(u"KillQuilProg", {S(RunName("X") + ".exe"), S("Vendor" + zero), S("dir")}).hr, DISP_E_EXCEPTION);
  const TCallResult inst = Call(u"IsQuilInst", {S("Vendor" + zero), S(""), S("dir"), S("X")});
  EXPECT_EQ(inst.hr, S_OK);
  EXPECT_EQ(inst.result.lVal, 2);
}

TEST_F(HalvexTest, ScreenSnapReadsAsTrueForAnyNonZero) {
  TVariant value = TVariant::I4(5);
  DISPID named = DISPID_PROPERTYPUT;
  DISPPARAMS put{&value, &named, 1, 1};
  ASSERT_EQ(d_->Invoke(Id(u"ScreenSnap"), IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYPUT, &put,
                       nullptr, nullptr, nullptr),
            S_OK);
  DISPPARAMS none{nullptr, nullptr, 0, 0};
  TVariant out;
  ASSERT_EQ(d_->Invoke(Id(u"ScreenSnap"), IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET, &none,
                       &out, nullptr, nullptr),
            S_OK);
  ASSERT_EQ(out.vt, VT_BOOL);
  EXPECT_EQ(out.boolVal, -1);
}

}  // namespace
}  // namespace halvex_test
