// The flat registry functions and TRegistry on a private database.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>

#include "platform/registry/RegistryTestSupport.h"
#include "platform/text/CodePage.h"

namespace {

// Reads a value through the flat functions: its type and bytes, or the error.
struct Read {
  // ERROR_SUCCESS or the error of the failing call.
  LONG result;
  DWORD type;
  // The value's bytes, with the terminating zero for strings.
  std::string bytes;
};

// Two calls: the first with no buffer only asks the size, the second fills a buffer of that size,
// and the string is trimmed to the size actually returned.
Read Query(HKEY key, const char* name) {
  Read r{ERROR_SUCCESS, REG_NONE, {}};
  DWORD size = 0;
  r.result = RegQueryValueEx(key, name, &r.type, nullptr, &size);
  // On a first-call error, type and bytes stay REG_NONE and empty.
  if (r.result != ERROR_SUCCESS) return r;
  r.bytes.assign(size, '\0');
  r.result = RegQueryValueEx(key, name, &r.type, reinterpret_cast<BYTE*>(r.bytes.data()), &size);
  r.bytes.resize(size);
  return r;
}

// Uses EXPECT rather than ASSERT so the test goes on; a failed open returns handle 0.
HKEY Open(const char* path, REGSAM access = KEY_ALL_ACCESS) {
  HKEY h = 0;
  EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, path, access, &h), ERROR_SUCCESS) << path;
  return h;
}

TEST(RegistryPath, ChosenFromTheEnvironment) {
  // BADUK_REGISTRY wins when set and not empty, an empty value counts as unset, then
  // XDG_DATA_HOME/baduk is used, then HOME/.local/share/baduk.
  struct Case {
    const char* registry;
    const char* xdg;
    const char* home;
    const char* expected;
  } cases[] = {
      {"/x/r.db", "/data", "/home/u", "/x/r.db"},
      {"", "/data", "/home/u", "/data/baduk/registry.db"},
      {nullptr, "/data", "/home/u", "/data/baduk/registry.db"},
      {nullptr, "", "/home/u", "/home/u/.local/share/baduk/registry.db"},
      {nullptr, nullptr, "/home/u", "/home/u/.local/share/baduk/registry.db"},
  };
  // A null value unsets the variable instead of setting it empty.
  auto set = [](const char* name, const char* v) {
    if (v)
      setenv(name, v, 1);
    else
      unsetenv(name);
  };
  // The three variables are saved so they can be put back after the cases.
  std::string saved[3];
  const char* names[3] = {"BADUK_REGISTRY", "XDG_DATA_HOME", "HOME"};
  bool had[3];
  for (int i = 0; i < 3; ++i) {
    const char* v = getenv(names[i]);
    had[i] = v != nullptr;
    if (v) saved[i] = v;
  }
  for (const auto& c : cases) {
    set("BADUK_REGISTRY", c.registry);
    set("XDG_DATA_HOME", c.xdg);
    set("HOME", c.home);
    EXPECT_EQ(RegDatabasePath(), c.expected) << (c.registry ? c.registry : "(unset)");
  }
  // Restores each variable to its saved value, or unsets it if it was not set.
  for (int i = 0; i < 3; ++i) set(names[i], had[i] ? saved[i].c_str() : nullptr);
}

// Whether a path lies in a key's tree, read as the registry reads both paths.
TEST(RegistryPath, KeyWithinAnother) {
  // Leading, trailing and doubled backslashes and letter case make no difference; '/' does not
  // separate keys, ".." is not resolved, a match needs whole names ("AB" is not within "A"), and
  // everything lies within the empty path.
  const struct {
    const char* key;
    const char* ancestor;
    bool within;
  } cases[] = {
      {"\\Software\\A", "Software\\A", true},      {"Software\\\\a\\B\\", "\\SOFTWARE\\A", true},
      {"Software\\A", "Software\\A\\B", false},   {"Software\\AB", "Software\\A", false},
      {"Software/A", "Software", false},          {"Software\\..\\A", "Software\\A", false},
      {"Software\\A", "", true},
  };
  for (const auto& c : cases) EXPECT_EQ(RegKeyWithin(c.key, c.ancestor), c.within) << c.key << " in " << c.ancestor;
}

TEST_F(RegistryTest, CreateMakesMissingParentsOpenDoesNot) {
  HKEY h = 0;
  DWORD disp = 0;
  // A missing key gives ERROR_FILE_NOT_FOUND and leaves the handle 0.
  EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\A\\B", KEY_READ, &h),
            ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(h, 0u);
  // Create makes Software, A and B at once and reports a new key.
  ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "Software\\A\\B", KEY_ALL_ACCESS, &h, &disp),
            ERROR_SUCCESS);
  EXPECT_EQ(disp, REG_CREATED_NEW_KEY);
  RegCloseKey(h);
  // Leading and trailing backslashes name the same key, so this opens it.
  ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "\\Software\\A\\B\\", KEY_ALL_ACCESS, &h, &disp),
            ERROR_SUCCESS);
  EXPECT_EQ(disp, REG_OPENED_EXISTING_KEY);
  RegCloseKey(h);

  // Each case is an open of a root and path with the result it must give.
  struct Case {
    HKEY root;
    const char* path;
    LONG expected;
  } cases[] = {
      {HKEY_CURRENT_USER, "Software", ERROR_SUCCESS},
      {HKEY_CURRENT_USER, "Software\\A", ERROR_SUCCESS},
      {HKEY_CURRENT_USER, "SOFTWARE\\a\\b", ERROR_SUCCESS},
      {HKEY_CURRENT_USER, "Software\\\\A\\\\B", ERROR_SUCCESS},
      {HKEY_CURRENT_USER, "Software\\B", ERROR_FILE_NOT_FOUND},
      {HKEY_CLASSES_ROOT, "Software", ERROR_FILE_NOT_FOUND},  // the roots are apart
      {0x1234, "Software", ERROR_INVALID_HANDLE},
  };
  for (const auto& c : cases) {
    HKEY k = 0;
    EXPECT_EQ(RegOpenKeyEx(c.root, c.path, KEY_READ, &k), c.expected) << c.path;
    // Only a handle that was opened is closed.
    if (k) RegCloseKey(k);
  }
}

TEST_F(RegistryTest, NamesIgnoreCaseAndKeepTheirFirstSpelling) {
  Put("Software\\MixedCase", "ProxyServer", REG_SZ, "host:8080");
  // The same key and value in other letters: this overwrites them instead of adding new ones.
  Put("SOFTWARE\\mixedcase", "PROXYSERVER", REG_SZ, "other:3128");
  HKEY h = Open("software\\MIXEDCASE");
  Read r = Query(h, "proxyserver");
  EXPECT_EQ(r.result, ERROR_SUCCESS);
  // 11 bytes: the 10 characters and the terminating zero.
  EXPECT_EQ(r.bytes, std::string("other:3128", 11));  // the later write wins, zero included
  char name[64];
  DWORD n = sizeof name;
  // Enumeration gives the spelling of the first write, and shows there is just one value.
  ASSERT_EQ(RegEnumValue(h, 0, name, &n, nullptr, nullptr, nullptr), ERROR_SUCCESS);
  EXPECT_EQ(std::string(name, n), "ProxyServer");
  n = sizeof name;
  EXPECT_EQ(RegEnumValue(h, 1, name, &n, nullptr, nullptr, nullptr), ERROR_NO_MORE_ITEMS);
  RegCloseKey(h);
  // The empty path opens the root itself.
  h = Open("");
  n = sizeof name;
  ASSERT_EQ(RegEnumKeyEx(h, 0, name, &n), ERROR_SUCCESS);
  EXPECT_STREQ(name, "Software");
  RegCloseKey(h);
  h = Open("Software");
  n = sizeof name;
  ASSERT_EQ(RegEnumKeyEx(h, 0, name, &n), ERROR_SUCCESS);
  EXPECT_STREQ(name, "MixedCase");
  RegCloseKey(h);
}

TEST_F(RegistryTest, ValueTypesAndSizes) {
  Put("K", "s", REG_SZ, "abc");
  Put("K", "e", REG_EXPAND_SZ, "%HOME%\\x");
  Put("K", "", REG_SZ, "default");
  // The DWORD is stored little-endian: 0x0102031E reads back as 1E 03 02 01.
  PutDword("K", "d", 0x0102031E);
  HKEY h = Open("K");
  struct Case {
    const char* name;
    DWORD type;
    std::string bytes;
  } cases[] = {
      {"s", REG_SZ, std::string("abc\0", 4)},
      {"e", REG_EXPAND_SZ, std::string("%HOME%\\x\0", 9)},
      {"d", REG_DWORD, std::string("\x1E\x03\x02\x01", 4)},
      {"", REG_SZ, std::string("default\0", 8)},
      {nullptr, REG_SZ, std::string("default\0", 8)},  // null names the default value too
  };
  for (const auto& c : cases) {
    Read r = Query(h, c.name);
    EXPECT_EQ(r.result, ERROR_SUCCESS) << (c.name ? c.name : "(null)");
    EXPECT_EQ(r.type, c.type) << (c.name ? c.name : "(null)");
    EXPECT_EQ(r.bytes, c.bytes) << (c.name ? c.name : "(null)");
  }
  // A buffer one byte short: nothing copied, the size needed returned.
  char buf[4] = {'x', 'x', 'x', 'x'};
  // "abc" needs 4 bytes with its zero, and 3 are offered.
  DWORD size = 3;
  EXPECT_EQ(RegQueryValueEx(h, "s", nullptr, reinterpret_cast<BYTE*>(buf), &size),
            ERROR_MORE_DATA);
  EXPECT_EQ(size, 4u);
  EXPECT_EQ(buf[0], 'x');
  EXPECT_EQ(Query(h, "missing").result, ERROR_FILE_NOT_FOUND);
  // Data past the first zero is not part of a string.
  const char twoParts[] = "one\0two";
  ASSERT_EQ(RegSetValueEx(h, "cut", REG_SZ, reinterpret_cast<const BYTE*>(twoParts), 8),
            ERROR_SUCCESS);
  // Only "one" and its zero are kept.
  EXPECT_EQ(Query(h, "cut").bytes, std::string("one\0", 4));
  RegCloseKey(h);
}

TEST_F(RegistryTest, BadWritesAreRefusedAndChangeNothing) {
  Put("K", "v", REG_SZ, "kept");
  HKEY h = Open("K");
  HKEY ro = Open("K", KEY_READ);
  const BYTE three[3] = {1, 2, 3};
  const BYTE dword[4] = {1, 0, 0, 0};
  const char badCp949[] = "a\x80z";  // not a code page 949 text
  struct Case {
    const char* what;
    HKEY key;
    const char* name;
    DWORD type;
    const BYTE* data;
    DWORD size;
    LONG expected;
  } cases[] = {
      {"binary type", h, "v", REG_BINARY, three, 3, ERROR_INVALID_PARAMETER},
      {"unknown type", h, "v", 77, three, 3, ERROR_INVALID_PARAMETER},
      {"dword of 3 bytes", h, "v", REG_DWORD, three, 3, ERROR_INVALID_PARAMETER},
      {"dword without data", h, "v", REG_DWORD, nullptr, 4, ERROR_INVALID_PARAMETER},
      {"string bytes not cp949", h, "v", REG_SZ, reinterpret_cast<const BYTE*>(badCp949), 4,
       ERROR_INVALID_PARAMETER},
      {"name not cp949", h, badCp949, REG_DWORD, dword, 4, ERROR_INVALID_PARAMETER},
      {"read-only handle", ro, "v", REG_DWORD, dword, 4, ERROR_ACCESS_DENIED},
      {"closed handle", 999999, "v", REG_DWORD, dword, 4, ERROR_INVALID_HANDLE},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RegSetValueEx(c.key, c.name, c.type, c.data, c.size), c.expected) << c.what;
    // After every refusal v must still hold "kept" as REG_SZ.
    Read r = Query(h, "v");
    EXPECT_EQ(r.type, REG_SZ) << c.what;
    EXPECT_EQ(r.bytes, std::string("kept\0", 5)) << c.what;
  }
  EXPECT_EQ(RegDeleteValue(ro, "v"), ERROR_ACCESS_DENIED);
  HKEY sub = 0;
  EXPECT_EQ(RegCreateKeyEx(ro, "New", KEY_ALL_ACCESS, &sub, nullptr), ERROR_ACCESS_DENIED);
  // A 256-character key name is refused.
  std::string longName(256, 'n');
  EXPECT_EQ(RegCreateKeyEx(h, longName.c_str(), KEY_ALL_ACCESS, &sub, nullptr),
            ERROR_INVALID_PARAMETER);
  EXPECT_EQ(RegDeleteValue(h, "missing"), ERROR_FILE_NOT_FOUND);
  // Value names match without regard to case, so "V" deletes v.
  EXPECT_EQ(RegDeleteValue(h, "V"), ERROR_SUCCESS);
  EXPECT_EQ(Query(h, "v").result, ERROR_FILE_NOT_FOUND);
  RegCloseKey(ro);
  RegCloseKey(h);
  // A handle already closed is refused on a second close.
  EXPECT_EQ(RegCloseKey(h), ERROR_INVALID_HANDLE);
}

TEST_F(RegistryTest, DeleteKeyAndTree) {
  Put("Top\\Mid\\Leaf", "x", REG_SZ, "1");
  Put("Top\\Mid", "y", REG_SZ, "2");
  Put("Top\\Other", "z", REG_SZ, "3");
  HKEY leaf = Open("Top\\Mid\\Leaf");
  // RegDeleteKey refuses a key with subkeys; RegDeleteTree, matching without regard to case,
  // removes it with everything below.
  EXPECT_EQ(RegDeleteKey(HKEY_CURRENT_USER, "Top\\Mid"), ERROR_ACCESS_DENIED);  // has subkeys
  EXPECT_EQ(RegDeleteTree(HKEY_CURRENT_USER, "top\\mid"), ERROR_SUCCESS);
  // The open handle's key is gone; every use says so.
  EXPECT_EQ(Query(leaf, "x").result, ERROR_KEY_DELETED);
  // The write is still refused after the key is gone.
  char c = '1';
  EXPECT_EQ(RegSetValueEx(leaf, "x", REG_SZ, reinterpret_cast<const BYTE*>(&c), 1),
            ERROR_KEY_DELETED);
  RegCloseKey(leaf);
  HKEY h = 0;
  EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Top\\Mid\\Leaf", KEY_READ, &h), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Top\\Mid", KEY_READ, &h), ERROR_FILE_NOT_FOUND);
  // Created again, the key is empty: its old values went with it.
  Put("Top\\Mid", "new", REG_SZ, "n");
  h = Open("Top\\Mid");
  EXPECT_EQ(Query(h, "y").result, ERROR_FILE_NOT_FOUND);
  RegCloseKey(h);
  h = Open("Top\\Other");
  // A sibling outside the deleted tree keeps its value.
  EXPECT_EQ(Query(h, "z").bytes, std::string("3\0", 2));
  RegCloseKey(h);
  EXPECT_EQ(RegDeleteKey(HKEY_CURRENT_USER, "Top\\Other"), ERROR_SUCCESS);
  // A second delete finds nothing to remove.
  EXPECT_EQ(RegDeleteKey(HKEY_CURRENT_USER, "Top\\Other"), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegDeleteTree(HKEY_CURRENT_USER, nullptr), ERROR_SUCCESS);  // empties the root
  EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Top", KEY_READ, &h), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegDeleteKey(HKEY_CURRENT_USER, ""), ERROR_ACCESS_DENIED);  // the root stays
}

TEST_F(RegistryTest, EnumerationOrder) {
  // Created in the order b, C, a; subkeys come back sorted without regard to case, while values
  // keep the order they were first written.
  for (const char* k : {"b", "C", "a"}) {
    HKEY h = 0;
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, (std::string("E\\") + k).c_str(), KEY_ALL_ACCESS,
                             &h, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(h);
  }
  for (const char* v : {"zeta", "Alpha", "mid"}) Put("E", v, REG_SZ, v);
  HKEY h = Open("E");
  std::vector<std::string> keys, values;
  // Big enough for every name here, 5 characters plus the zero at most.
  char name[8];
  DWORD n;
  // The comma operator resets n before each call, since each call overwrites it with the name's
  // length.
  for (DWORD i = 0; n = sizeof name, RegEnumKeyEx(h, i, name, &n) == ERROR_SUCCESS; ++i)
    keys.emplace_back(name, n);
  for (DWORD i = 0; n = sizeof name,
                    RegEnumValue(h, i, name, &n, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
       ++i)
    values.emplace_back(name, n);
  EXPECT_EQ(keys, (std::vector<std::string>{"a", "b", "C"}));
  EXPECT_EQ(values, (std::vector<std::string>{"zeta", "Alpha", "mid"}));
  // A name that does not fit: the room needed, zero included.
  n = 3;
  EXPECT_EQ(RegEnumValue(h, 0, name, &n, nullptr, nullptr, nullptr), ERROR_MORE_DATA);
  // "zeta" needs 5 bytes.
  EXPECT_EQ(n, 5u);
  RegCloseKey(h);
}

// Key, value name and data are all code page 949 text.
TEST_F(RegistryTest, ValuesSurviveClosingAndReopeningTheDatabase) {
  const std::string korean = Utf8ToCp949("인터넷 설정");
  const std::string data = Utf8ToCp949("설정 값");
  Put(("Software\\" + korean).c_str(), korean.c_str(), REG_SZ, data);
  // Closing the database makes the next open read everything back from the file.
  RegCloseDatabase();
  // A lowercase "software" still finds the key.
  HKEY h = Open(("software\\" + korean).c_str());
  Read r = Query(h, korean.c_str());
  EXPECT_EQ(r.bytes, data + std::string(1, '\0'));
  RegCloseKey(h);
}

// ---- TRegistry ----

TEST_F(RegistryTest, RegistryErrorTexts) {
  Put("Software\\T", "str", REG_SZ, "text");
  Put("Software\\T", "exp", REG_EXPAND_SZ, "%X%");
  PutDword("Software\\T", "num", 30);
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey("\\Software\\T", false));
  // Each call must throw ERegistryException with exactly this text: one for a wrong type, one for
  // a missing value, one for a refused write.
  struct Case {
    const char* what;
    std::function<void()> call;
    const char* message;
  } cases[] = {
      {"string of a dword", [&] { reg.ReadString("num"); }, "Invalid data type for 'num'"},
      {"integer of a string", [&] { reg.ReadInteger("str"); }, "Invalid data type for 'str'"},
      {"integer of an expand string", [&] { reg.ReadInteger("exp"); },
       "Invalid data type for 'exp'"},
      {"bool of a string", [&] { reg.ReadBool("str"); }, "Invalid data type for 'str'"},
      {"missing integer", [&] { reg.ReadInteger("none"); }, "Failed to get data for 'none'"},
      {"missing bool", [&] { reg.ReadBool("none"); }, "Failed to get data for 'none'"},
      {"string not cp949", [&] { reg.WriteString("bad", "a\x80"); },
       "Failed to set data for 'bad'"},
      {"string with a zero", [&] { reg.WriteString("z", std::string("a\0b", 3)); },
       "Failed to set data for 'z'"},
  };
  for (const auto& c : cases) {
    try {
      c.call();
      ADD_FAILURE() << c.what << ": no exception";
    } catch (const ERegistryException& e) {
      EXPECT_STREQ(e.what(), c.message) << c.what;
    }
  }
  // The refused write left no value behind.
  EXPECT_FALSE(reg.ValueExists("bad"));
  EXPECT_EQ(reg.ReadString("none"), "");  // a missing string is the empty text
  EXPECT_EQ(reg.ReadString("exp"), "%X%");
  // The earlier failures changed nothing that can be read.
  EXPECT_EQ(reg.ReadInteger("num"), 30);
  // A read-only key refuses every write with the write text.
  TRegistry ro;
  ASSERT_TRUE(ro.OpenKeyReadOnly("\\Software\\T"));
  EXPECT_EQ(ro.ReadString("str"), "text");
  try {
    ro.WriteInteger("num", 1);
    ADD_FAILURE() << "write through a read-only key";
  } catch (const ERegistryException& e) {
    EXPECT_STREQ(e.what(), "Failed to set data for 'num'");
  }
  // The refused write left the value as it was.
  EXPECT_EQ(reg.ReadInteger("num"), 30);
}

TEST_F(RegistryTest, RegistryWritesAndReadsEachType) {
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey("\\Software\\W", true));
  reg.WriteString("s", "plain");
  reg.WriteExpandString("e", "%PATH%");
  // -2 is stored as the 4 bytes FE FF FF FF.
  reg.WriteInteger("i", -2);
  // A bool is stored as a DWORD of 1 or 0.
  reg.WriteBool("t", true);
  reg.WriteBool("f", false);
  EXPECT_EQ(reg.ReadString("s"), "plain");
  EXPECT_EQ(reg.ReadString("e"), "%PATH%");
  EXPECT_EQ(reg.ReadInteger("i"), -2);
  EXPECT_TRUE(reg.ReadBool("t"));
  EXPECT_FALSE(reg.ReadBool("f"));
  EXPECT_EQ(reg.GetDataType("s"), TRegDataType::rdString);
  EXPECT_EQ(reg.GetDataType("e"), TRegDataType::rdExpandString);
  EXPECT_EQ(reg.GetDataType("i"), TRegDataType::rdInteger);
  EXPECT_EQ(reg.GetDataType("none"), TRegDataType::rdUnknown);
  // Value names come back in the order they were written.
  EXPECT_EQ(reg.GetValueNames(), (std::vector<std::string>{"s", "e", "i", "t", "f"}));
  // Stored as the flat functions see them.
  HKEY h = Open("Software\\W");
  EXPECT_EQ(Query(h, "i").bytes, std::string("\xFE\xFF\xFF\xFF", 4));
  EXPECT_EQ(Query(h, "t").bytes, std::string("\x01\0\0\0", 4));
  EXPECT_EQ(Query(h, "e").type, REG_EXPAND_SZ);
  RegCloseKey(h);
  // DeleteValue matches without regard to case and answers true; a second delete finds nothing and
  // answers false.
  EXPECT_TRUE(reg.DeleteValue("S"));
  EXPECT_FALSE(reg.DeleteValue("s"));
  EXPECT_FALSE(reg.ValueExists("s"));
}

TEST_F(RegistryTest, RegistryOpenRules) {
  TRegistry reg;
  EXPECT_EQ(reg.RootKey(), HKEY_CURRENT_USER);
  // A failed open with create false leaves no current key.
  EXPECT_FALSE(reg.OpenKey("\\Software\\Quil\\Login Info", false));
  EXPECT_EQ(reg.CurrentKey(), 0u);
  // Create makes both missing levels.
  ASSERT_TRUE(reg.OpenKey("\\Software\\Quil\\Login Info", true));
  EXPECT_EQ(reg.CurrentPath(), "Software\\Quil\\Login Info");
  reg.WriteString("myname", "kim");
  // A failed open leaves the previous key current.
  EXPECT_FALSE(reg.OpenKey("\\Software\\Missing", false));
  EXPECT_EQ(reg.CurrentPath(), "Software\\Quil\\Login Info");
  EXPECT_EQ(reg.ReadString("myname"), "kim");
  // A relative path goes below the open key.
  ASSERT_TRUE(reg.OpenKey("Sub", true));
  EXPECT_EQ(reg.CurrentPath(), "Software\\Quil\\Login Info\\Sub");
  // CurrentPath keeps the spelling passed to OpenKey, not the stored one.
  ASSERT_TRUE(reg.OpenKey("\\software\\quil", false));
  EXPECT_EQ(reg.CurrentPath(), "software\\quil");
  EXPECT_TRUE(reg.KeyExists("Login Info\\SUB"));
  EXPECT_TRUE(reg.KeyExists("\\Software"));
  EXPECT_FALSE(reg.KeyExists("Nothing"));
  EXPECT_EQ(reg.GetKeyNames(), (std::vector<std::string>{"Login Info"}));
  EXPECT_FALSE(reg.DeleteKey(""));  // never the open key's contents by an empty name
  EXPECT_TRUE(reg.KeyExists("Login Info"));
  EXPECT_TRUE(reg.DeleteKey("Login Info"));  // with its subkey and values
  EXPECT_FALSE(reg.KeyExists("\\Software\\Quil\\Login Info\\Sub"));
  EXPECT_FALSE(reg.DeleteKey("Login Info"));
  reg.CloseKey();
  EXPECT_EQ(reg.CurrentPath(), "");
  // The other root is another tree.
  reg.SetRootKey(HKEY_CLASSES_ROOT);
  EXPECT_FALSE(reg.KeyExists("\\Software"));
  // The braces have no special meaning in a key name.
  ASSERT_TRUE(reg.OpenKey("CLSID\\{ABC}", true));
  reg.WriteString("", "A Control");
  TRegistry other;
  other.SetRootKey(HKEY_CLASSES_ROOT);
  // Another TRegistry on the same root finds the key without regard to case.
  ASSERT_TRUE(other.OpenKeyReadOnly("clsid\\{abc}"));
  EXPECT_EQ(other.ReadString(""), "A Control");
}

}  // namespace

namespace {

TEST_F(RegistryTest, UnusableDatabaseFailsEveryCallCleanly) {
  UseDatabase("/proc/no-such-dir/registry.db");  // cannot be created
  HKEY h = 0;
  // Open and create both report ERROR_BADDB when the file cannot be made.
  EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software", KEY_READ, &h), ERROR_BADDB);
  EXPECT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "Software", KEY_ALL_ACCESS, &h, nullptr),
            ERROR_BADDB);
  EXPECT_EQ(h, 0u);
  TRegistry reg;
  // TRegistry fails the same way, and its writes and reads throw the usual texts.
  EXPECT_FALSE(reg.OpenKey("\\Software", true));
  EXPECT_FALSE(reg.ValueExists("x"));
  try {
    reg.WriteString("x", "1");
    ADD_FAILURE() << "write without a database";
  } catch (const ERegistryException& e) {
    EXPECT_STREQ(e.what(), "Failed to set data for 'x'");
  }
  try {
    reg.ReadString("x");
    ADD_FAILURE() << "read without a database";
  } catch (const ERegistryException& e) {
    EXPECT_STREQ(e.what(), "Failed to get data for 'x'");
  }
  EXPECT_THROW(RegExportText("HKCU"), ERegistryException);
}

}  // namespace

// ---- enumeration while the registry changes, text from outside, transactions ----

namespace {

// Runs baduk_reg in a process of its own on this test's database (the environment names it).
void OtherProcess(const std::string& args) {
  // The tool's path is single-quoted for the shell and its output dropped; the call must exit 0.
  const std::string command = std::string("'") + BADUK_REG_PATH + "' " + args + " >/dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

// Another process imports registry-editor text.
void ImportElsewhere(const std::string& dir, const std::string& body) {
  // Writes the header and body to a file, which the tool then imports.
  const std::string file = dir + "/other.reg";
  FILE* f = std::fopen(file.c_str(), "w");
  ASSERT_NE(f, nullptr);
  const std::string text = "Windows Registry Editor Version 5.00\n\n" + body;
  ASSERT_EQ(std::fwrite(text.data(), 1, text.size(), f), text.size());
  std::fclose(f);
  OtherProcess("import '" + file + "'");
}

// Every subkey name of the handle, index after index from 0.
std::vector<std::string> SubkeyWalk(HKEY h) {
  // Walks until ERROR_NO_MORE_ITEMS; any other result is reported and ends the walk, so a broken
  // walk stops instead of looping.
  std::vector<std::string> out;
  for (DWORD i = 0;; ++i) {
    char name[64];
    DWORD n = sizeof name;
    LONG r = RegEnumKeyEx(h, i, name, &n);
    if (r == ERROR_NO_MORE_ITEMS) break;
    EXPECT_EQ(r, ERROR_SUCCESS) << "index " << i;
    if (r != ERROR_SUCCESS) break;
    out.emplace_back(name, n);
  }
  return out;
}

// Every value of the handle as NAME=DATA, index after index from 0.
std::vector<std::string> ValueWalk(HKEY h) {
  std::vector<std::string> out;
  for (DWORD i = 0;; ++i) {
    char name[64];
    BYTE data[64];
    DWORD n = sizeof name, size = sizeof data, type = 0;
    LONG r = RegEnumValue(h, i, name, &n, &type, data, &size);
    if (r == ERROR_NO_MORE_ITEMS) break;
    EXPECT_EQ(r, ERROR_SUCCESS) << "index " << i;
    if (r != ERROR_SUCCESS) break;
    // size counts the terminating zero, so the last byte is dropped, and a size of 0 gives empty
    // data.
    out.push_back(std::string(name, n) + "=" +
                  std::string(reinterpret_cast<char*>(data), size > 0 ? size - 1 : 0));
  }
  return out;
}

std::string SubkeyAt(HKEY h, DWORD index, LONG* result = nullptr) {
  char name[64];
  DWORD n = sizeof name;
  LONG r = RegEnumKeyEx(h, index, name, &n);
  if (result) *result = r;
  // An error comes back as "<code>", so a mismatch shows the code.
  return r == ERROR_SUCCESS ? std::string(name, n) : std::string("<") + std::to_string(r) + ">";
}

void MakeKey(const char* path) {
  HKEY h = 0;
  ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, path, KEY_ALL_ACCESS, &h, nullptr), ERROR_SUCCESS);
  RegCloseKey(h);
}

TEST_F(RegistryTest, EnumerationSeesEveryChangeInOrder) {
  // The handle below is opened after these keys exist.
  for (const char* k : {"W\\b", "W\\D", "W\\a"}) MakeKey(k);
  Put("W", "zeta", REG_SZ, "1");
  Put("W", "Alpha", REG_SZ, "2");
  HKEY h = Open("W", KEY_READ);
  ASSERT_EQ(SubkeyWalk(h), (std::vector<std::string>{"a", "b", "D"}));
  ASSERT_EQ(ValueWalk(h), (std::vector<std::string>{"zeta=1", "Alpha=2"}));
  const std::string dir = dir_;

  // Each change is made after a whole walk of the same handle, then the handle is walked
  // again: subkeys by name without regard to case, values in the order first written.
  struct Step {
    const char* what;
    std::function<void()> change;
    std::vector<std::string> subkeys, values;
  } steps[] = {
      {"subkey made through another handle", [] { MakeKey("W\\c"); },
       {"a", "b", "c", "D"}, {"zeta=1", "Alpha=2"}},
      {"subkey deleted", [] { ASSERT_EQ(RegDeleteKey(HKEY_CURRENT_USER, "W\\b"), ERROR_SUCCESS); },
       {"a", "c", "D"}, {"zeta=1", "Alpha=2"}},
      {"the same name in other letters is the same key", [] { MakeKey("w\\A"); },
       {"a", "c", "D"}, {"zeta=1", "Alpha=2"}},
      {"value's data changed", [] { Put("W", "ZETA", REG_SZ, "9"); },
       {"a", "c", "D"}, {"zeta=9", "Alpha=2"}},
      {"value deleted and written again goes last",
       [] {
         // Deleting zeta and writing it again moves it to the end of the value order.
         HKEY w = Open("W");
         ASSERT_EQ(RegDeleteValue(w, "zeta"), ERROR_SUCCESS);
         RegCloseKey(w);
         Put("W", "zeta", REG_SZ, "3");
       },
       {"a", "c", "D"}, {"Alpha=2", "zeta=3"}},
      {"another process adds a subkey and a value",
       [&] { ImportElsewhere(dir, "[HKEY_CURRENT_USER\\W\\B2]\n\n[HKEY_CURRENT_USER\\W]\n\"mid\"=\"4\"\n"); },
       {"a", "B2", "c", "D"}, {"Alpha=2", "zeta=3", "mid=4"}},
      {"another process deletes a subkey and a value",
       [&] { ImportElsewhere(dir, "[-HKEY_CURRENT_USER\\W\\c]\n\n[HKEY_CURRENT_USER\\W]\n\"Alpha\"=-\n"); },
       {"a", "B2", "D"}, {"zeta=3", "mid=4"}},
      {"a transaction undone",
       [&] {
         // txn is destroyed without Commit, and the expected lists show everything in it undone.
         TRegTransaction txn;
         MakeKey("W\\e");
         Put("W", "x", REG_SZ, "5");
         // Inside, this thread sees what it changed.
         EXPECT_EQ(SubkeyWalk(h), (std::vector<std::string>{"a", "B2", "D", "e"}));
         EXPECT_EQ(ValueWalk(h), (std::vector<std::string>{"zeta=3", "mid=4", "x=5"}));
       },
       {"a", "B2", "D"}, {"zeta=3", "mid=4"}},
      {"a transaction committed",
       [&] {
         // Commit keeps the same changes.
         TRegTransaction txn;
         MakeKey("W\\e");
         Put("W", "x", REG_SZ, "5");
         ASSERT_EQ(txn.Commit(), ERROR_SUCCESS);
       },
       {"a", "B2", "D", "e"}, {"zeta=3", "mid=4", "x=5"}},
  };
  for (const Step& s : steps) {
    s.change();
    EXPECT_EQ(SubkeyWalk(h), s.subkeys) << s.what;
    EXPECT_EQ(ValueWalk(h), s.values) << s.what;
  }
  RegCloseKey(h);
}

TEST_F(RegistryTest, AWalkInOrderKeepsItsListUnlessThisProcessChangesIt) {
  for (const char* k : {"M\\k1", "M\\k2", "M\\k3", "M\\k4", "M\\k5", "M\\k6"}) MakeKey(k);
  HKEY h = Open("M", KEY_READ);
  // This walk goes in index order over the same handle.
  EXPECT_EQ(SubkeyAt(h, 0), "k1");
  EXPECT_EQ(SubkeyAt(h, 1), "k2");
  EXPECT_EQ(SubkeyAt(h, 2), "k3");
  // This process changes the key: the next index answers from the key as it is now.
  ASSERT_EQ(RegDeleteKey(HKEY_CURRENT_USER, "M\\k1"), ERROR_SUCCESS);
  // After this process deletes k1, index 3 counts on the list as it is now, k2 to k6, which gives
  // k5.
  EXPECT_EQ(SubkeyAt(h, 3), "k5");
  EXPECT_EQ(SubkeyWalk(h), (std::vector<std::string>{"k2", "k3", "k4", "k5", "k6"}));

  // Another process changes it halfway: the walk goes on over the list it began with, so
  // no name comes twice; the next walk sees the change.
  EXPECT_EQ(SubkeyAt(h, 0), "k2");
  EXPECT_EQ(SubkeyAt(h, 1), "k3");
  // a0 sorts first; had the walk switched to the new list, index 2 would give k3 a second time.
  ImportElsewhere(dir_, "[HKEY_CURRENT_USER\\M\\a0]\n");
  EXPECT_EQ(SubkeyAt(h, 2), "k4");
  EXPECT_EQ(SubkeyAt(h, 3), "k5");
  EXPECT_EQ(SubkeyAt(h, 4), "k6");
  LONG r = ERROR_SUCCESS;
  SubkeyAt(h, 5, &r);
  EXPECT_EQ(r, ERROR_NO_MORE_ITEMS);
  // A new walk from index 0 sees a0.
  EXPECT_EQ(SubkeyWalk(h), (std::vector<std::string>{"a0", "k2", "k3", "k4", "k5", "k6"}));
  // An index asked again (as after ERROR_MORE_DATA) looks at the database again.
  ImportElsewhere(dir_, "[-HKEY_CURRENT_USER\\M\\a0]\n");
  // Both calls read the database again, and with a0 deleted index 0 is k2.
  EXPECT_EQ(SubkeyAt(h, 0), "k2");
  EXPECT_EQ(SubkeyAt(h, 0), "k2");

  // The key itself deleted by another process: a new walk says so.
  ImportElsewhere(dir_, "[-HKEY_CURRENT_USER\\M]\n");
  // A walk beginning at index 0 reports the deleted key.
  SubkeyAt(h, 0, &r);
  EXPECT_EQ(r, ERROR_KEY_DELETED);
  RegCloseKey(h);
}

// Text that comes from outside the system and need not fit the code page.
TEST_F(RegistryTest, Utf8ValuesKeepEveryLetter) {
  HKEY h = 0;
  ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "U", KEY_ALL_ACCESS, &h, nullptr), ERROR_SUCCESS);
  // The sizes count the terminating zero.
  auto setUtf8 = [&](const char* name, const std::string& text) {
    return RegSetValueExUtf8(h, name, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                             static_cast<DWORD>(text.size() + 1));
  };
  auto setCp949 = [&](const char* name, const std::string& text) {
    return RegSetValueEx(h, name, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                         static_cast<DWORD>(text.size() + 1));
  };
  // Returns the text without its zero, or "<code>" on error.
  auto getUtf8 = [&](const char* name) {
    char buf[64];
    DWORD size = sizeof buf, type = 0;
    LONG r = RegQueryValueExUtf8(h, name, &type, reinterpret_cast<BYTE*>(buf), &size);
    return r == ERROR_SUCCESS ? std::string(buf, size - 1) : "<" + std::to_string(r) + ">";
  };
  // Code page 949 bytes of 한글 (from the code page's table): C7 D1 B1 DB.
  const std::string hangulCp949 = "\xC7\xD1\xB1\xDB";
  // Each case writes through one door and reads back through both; a letter the code page lacks
  // reads as '?' through the code page.
  struct Case {
    const char* what;
    bool viaUtf8;
    std::string written;
    LONG result;
    std::string readUtf8, readCp949;
  } cases[] = {
      {"a letter the code page lacks, through UTF-8", true, "/libs/caf\xC3\xA9/a.so", ERROR_SUCCESS,
       "/libs/caf\xC3\xA9/a.so", "/libs/caf?/a.so"},
      {"Korean through UTF-8", true, "/\xED\x95\x9C\xEA\xB8\x80", ERROR_SUCCESS,
       "/\xED\x95\x9C\xEA\xB8\x80", "/" + hangulCp949},
      {"Korean through the code page", false, "/" + hangulCp949, ERROR_SUCCESS,
       "/\xED\x95\x9C\xEA\xB8\x80", "/" + hangulCp949},
      {"bytes that are not UTF-8", true, "caf\xC3(", ERROR_INVALID_PARAMETER, "", ""},
  };
  // Each case starts from "before", so a refused write shows the old value in both reads.
  for (const Case& c : cases) {
    ASSERT_EQ(setUtf8("v", "before"), ERROR_SUCCESS);
    EXPECT_EQ(c.viaUtf8 ? setUtf8("v", c.written) : setCp949("v", c.written), c.result) << c.what;
    const bool stored = c.result == ERROR_SUCCESS;
    EXPECT_EQ(getUtf8("v"), stored ? c.readUtf8 : "before") << c.what;
    EXPECT_EQ(Query(h, "v").bytes, (stored ? c.readCp949 : "before") + std::string(1, '\0')) << c.what;
  }
  // The export shows the text whole.
  ASSERT_EQ(setUtf8("file", "/libs/caf\xC3\xA9/a.so"), ERROR_SUCCESS);
  // The export writes the letter as UTF-8 text.
  EXPECT_NE(RegExportText("HKCU\\U").find("\"file\"=\"/libs/caf\xC3\xA9/a.so\"\n"), std::string::npos);
  // Names through the UTF-8 door, and numbers, as through the code page.
  const BYTE seven[4] = {7, 0, 0, 0};
  // The UTF-8 name is matched without regard to case, as code page names are.
  ASSERT_EQ(RegSetValueExUtf8(h, "n\xC3\xA9", REG_DWORD, seven, 4), ERROR_SUCCESS);
  DWORD number = 0, size = 4, type = 0;
  ASSERT_EQ(RegQueryValueExUtf8(h, "N\xC3\xA9", &type, reinterpret_cast<BYTE*>(&number), &size),
            ERROR_SUCCESS);
  EXPECT_EQ(type, REG_DWORD);
  EXPECT_EQ(number, 7u);
  RegCloseKey(h);
}

// How many keys of the name another connection to the database sees.
int KeysSeenElsewhere(const std::string& dbPath, const char* folded) {
  // A separate read-only connection, which sees only what another connection has committed; -1
  // means the open or the query failed.
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(dbPath.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    sqlite3_close(db);
    return -1;
  }
  sqlite3_stmt* s = nullptr;
  int count = -1;
  if (sqlite3_prepare_v2(db, "SELECT count(*) FROM keys WHERE folded = ?", -1, &s, nullptr) == SQLITE_OK) {
    sqlite3_bind_text(s, 1, folded, -1, SQLITE_TRANSIENT);
    if (sqlite3_step(s) == SQLITE_ROW) count = sqlite3_column_int(s, 0);
  }
  sqlite3_finalize(s);
  sqlite3_close(db);
  return count;
}

TEST_F(RegistryTest, ATransactionIsWholeOrNothing) {
  Put("T", "kept", REG_SZ, "old");
  Put("T", "gone", REG_SZ, "g");
  Put("T\\Sub", "v", REG_SZ, "1");
  // The whole root's export, compared after the undone transaction.
  const std::string before = RegExportText("HKCU");
  // The same changes, undone and then kept.
  auto change = [&] {
    Put("T", "kept", REG_SZ, "new");
    Put("T\\Fresh\\Deep", "d", REG_SZ, "2");
    // Open is called inside the transaction, like the other calls in change.
    HKEY t = Open("T");
    EXPECT_EQ(RegDeleteValue(t, "gone"), ERROR_SUCCESS);
    // A call refused halfway (the key has subkeys) ends nothing but itself.
    EXPECT_EQ(RegDeleteKey(HKEY_CURRENT_USER, "T"), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegDeleteTree(t, "Sub"), ERROR_SUCCESS);
    RegCloseKey(t);
    // Another connection must not see the new key before Commit.
    EXPECT_EQ(KeysSeenElsewhere(dbPath_, "fresh"), 0) << "seen before Commit";
  };
  {
    // Leaving this block without Commit must undo every change, the RegDeleteTree included.
    TRegTransaction txn;
    change();
  }
  EXPECT_EQ(RegExportText("HKCU"), before);
  {
    TRegTransaction txn;
    change();
    EXPECT_EQ(txn.Commit(), ERROR_SUCCESS);
    // A second Commit also returns ERROR_SUCCESS.
    EXPECT_EQ(txn.Commit(), ERROR_SUCCESS);
  }
  EXPECT_EQ(KeysSeenElsewhere(dbPath_, "fresh"), 1);
  // The export lists keys without values too, each as a section on its own, beginning with the
  // root.
  EXPECT_EQ(RegExportText("HKCU"),
            "Windows Registry Editor Version 5.00\n\n"
            "[HKEY_CURRENT_USER]\n\n"
            "[HKEY_CURRENT_USER\\T]\n\"kept\"=\"new\"\n\n"
            "[HKEY_CURRENT_USER\\T\\Fresh]\n\n"
            "[HKEY_CURRENT_USER\\T\\Fresh\\Deep]\n\"d\"=\"2\"\n");
}

}  // namespace
