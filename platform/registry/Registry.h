#pragma once
// The registry: HKEY_CLASSES_ROOT and HKEY_CURRENT_USER of the current user, kept in one
// SQLite database shared by every process of that user.
//
// Where the database lives: $BADUK_REGISTRY when set and not empty, else
// $XDG_DATA_HOME/baduk/registry.db, else ~/.local/share/baduk/registry.db. The folder is
// created on first use. RegCloseDatabase closes it; the next call opens the one the
// environment names then (tests switch databases that way).
//
// Conventions, as the system expects of its registry:
//  - Key paths are relative to the key handed in, levels separated by "\"; leading,
//    trailing and doubled separators are ignored. Key and value names compare without regard
//    to ASCII letter case and keep the spelling they were first written with. The default
//    value of a key has the empty name (a null name means the same).
//  - Names and string data are the system's strings: code page 949 bytes. The database holds
//    them as UTF-8, so a string that is not valid code page 949 is refused
//    (ERROR_INVALID_PARAMETER) rather than stored damaged. Text from outside the system
//    that the code page need not hold, such as a file's name, goes in and out whole through
//    the UTF-8 pair RegSetValueExUtf8 and RegQueryValueExUtf8; read through the code page,
//    a character it lacks reads as '?'.
//  - Value types: REG_SZ, REG_EXPAND_SZ (both returned with their terminating zero) and
//    REG_DWORD (4 bytes, little-endian). Other types are refused.
//  - Every change is one transaction: a process killed at any moment leaves each key and value
//    either wholly written or not at all. Several processes may use the database at once.
//    TRegTransaction makes several changes one transaction.
//  - Enumeration by index reads the key's list once and keeps it with the handle, so walking
//    every index costs about one read of the list. A walk in index order sees the key as it
//    was when the walk began unless this process changes the registry meanwhile (then the
//    next index is answered from the changed key); a new walk, or any index out of order,
//    sees every change, by any process.
//  - The functions are safe to call from several threads.
//
// TRegistry is the object-style reader and writer on top; it reports failures by
// ERegistryException with the system's texts ("Invalid data type for 'NAME'", "Failed to get
// data for 'NAME'", "Failed to set data for 'NAME'").

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

using LONG = std::int32_t;
using DWORD = std::uint32_t;
using BYTE = std::uint8_t;
using REGSAM = std::uint32_t;
using HKEY = std::uintptr_t;  // 0 names no key

constexpr HKEY HKEY_CLASSES_ROOT = 0x80000000u;
constexpr HKEY HKEY_CURRENT_USER = 0x80000001u;

// Results of the Reg* functions.
constexpr LONG ERROR_SUCCESS = 0;
constexpr LONG ERROR_FILE_NOT_FOUND = 2;     // no such key or value
constexpr LONG ERROR_ACCESS_DENIED = 5;      // write through a read-only handle; key with subkeys
constexpr LONG ERROR_INVALID_HANDLE = 6;     // unknown or closed handle
constexpr LONG ERROR_INVALID_PARAMETER = 87; // bad type, size, name or text
constexpr LONG ERROR_MORE_DATA = 234;        // buffer too small; the size needed is returned
constexpr LONG ERROR_NO_MORE_ITEMS = 259;    // enumeration index past the end
constexpr LONG ERROR_BADDB = 1009;           // the database cannot be opened or read
constexpr LONG ERROR_KEY_DELETED = 1018;     // the handle's key was deleted meanwhile

// Value types.
constexpr DWORD REG_NONE = 0;
constexpr DWORD REG_SZ = 1;
constexpr DWORD REG_EXPAND_SZ = 2;
constexpr DWORD REG_BINARY = 3;  // named for callers' checks; never stored
constexpr DWORD REG_DWORD = 4;

// Access asked for when opening. Write access is needed to set or delete values and to
// create or delete subkeys through the handle.
constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
constexpr REGSAM KEY_SET_VALUE = 0x0002;
constexpr REGSAM KEY_CREATE_SUB_KEY = 0x0004;
constexpr REGSAM KEY_ENUMERATE_SUB_KEYS = 0x0008;
constexpr REGSAM KEY_READ = 0x20019;
constexpr REGSAM KEY_WRITE = 0x20006;
constexpr REGSAM KEY_ALL_ACCESS = 0xF003F;

// What RegCreateKeyEx found.
constexpr DWORD REG_CREATED_NEW_KEY = 1;
constexpr DWORD REG_OPENED_EXISTING_KEY = 2;

// Opens an existing key. subKey null or empty opens key itself again (a new handle).
LONG RegOpenKeyEx(HKEY key, const char* subKey, REGSAM access, HKEY* result);
// Opens the key, creating it and every missing parent in one transaction. disposition may
// be null.
LONG RegCreateKeyEx(HKEY key, const char* subKey, REGSAM access, HKEY* result,
                    DWORD* disposition);
// Closes a handle; the predefined roots need no closing (closing them does nothing).
LONG RegCloseKey(HKEY key);

// Reads a value. type and data may be null; cbData is in/out: the buffer's size, then the
// data's size. A buffer too small gives ERROR_MORE_DATA with the size needed.
LONG RegQueryValueEx(HKEY key, const char* name, DWORD* type, BYTE* data, DWORD* cbData);
// Writes a value. For strings, cbData counts the bytes up to and including the terminating
// zero; the data end at the first zero. For REG_DWORD, cbData is 4.
LONG RegSetValueEx(HKEY key, const char* name, DWORD type, const BYTE* data, DWORD cbData);
// The same two with the value's name and string data in UTF-8 instead of the code page
// (REG_DWORD as above). Text that is not valid UTF-8 is refused (ERROR_INVALID_PARAMETER).
LONG RegQueryValueExUtf8(HKEY key, const char* name, DWORD* type, BYTE* data, DWORD* cbData);
LONG RegSetValueExUtf8(HKEY key, const char* name, DWORD type, const BYTE* data, DWORD cbData);
LONG RegDeleteValue(HKEY key, const char* name);
// Deletes a key that has no subkeys (ERROR_ACCESS_DENIED otherwise), with its values.
LONG RegDeleteKey(HKEY key, const char* subKey);
// Deletes a key with all its subkeys and values, in one transaction. subKey null or empty
// deletes the contents of key but keeps key itself.
LONG RegDeleteTree(HKEY key, const char* subKey);

// Subkeys in order of their names (ignoring case); values in the order they were first
// written. cchName is in/out in bytes: the buffer's size, then the name's length without
// its terminating zero; a buffer too small gives ERROR_MORE_DATA with the size needed
// (zero included). An index past the end gives ERROR_NO_MORE_ITEMS.
LONG RegEnumKeyEx(HKEY key, DWORD index, char* name, DWORD* cchName);
LONG RegEnumValue(HKEY key, DWORD index, char* name, DWORD* cchName, DWORD* type, BYTE* data,
                  DWORD* cbData);

// True when the key path (code page 949, under one root) names ancestor or a key below it,
// as the registry resolves both: levels split at "\", empty levels dropped, names compared
// without regard to ASCII case ("/" and ".." are parts of names).
bool RegKeyWithin(std::string_view key, std::string_view ancestor);

// The database file this process uses (or would use) by the rule above.
std::string RegDatabasePath();
// Closes the database and every open handle of this process (the database stays open
// while a TRegTransaction is in progress).
void RegCloseDatabase();

// Makes every registry change this thread makes while it lives one transaction: no other
// thread or process sees any of them before Commit, and all of them are undone when it goes
// without Commit (a step failed, an exception was raised). Other threads' registry calls
// wait for it; other processes wait for it as for any change. Live it on one thread only.
// The constructor raises ERegistryException when the database cannot be opened.
class TRegTransaction {
 public:
  TRegTransaction();
  ~TRegTransaction();
  TRegTransaction(const TRegTransaction&) = delete;
  TRegTransaction& operator=(const TRegTransaction&) = delete;
  // ERROR_SUCCESS, or ERROR_BADDB when the database could not keep the changes (then none
  // of them is kept). A second Commit returns what the first did.
  LONG Commit();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// Text export and import in the registry-editor layout:
//   Windows Registry Editor Version 5.00
//   [HKEY_CURRENT_USER\Software\Key]
//   @="default value"
//   "Name"="text with \" and \\ escaped"
//   "Count"=dword:0000001e
//   "Path"=hex(2):25,00,41,00,00,00        (UTF-16LE with its terminating zero)
// The text is UTF-8, and so is keyPath (not code page 949: it comes from files and command
// lines). [-KEY] deletes a key, "Name"=- a value. keyPath starts with the root's name
// ("HKEY_CURRENT_USER\Software\Key", or HKCU/HKCR); the export holds that key and all below
// it. An import is one transaction: all of it is written or nothing.
// Both throw ERegistryException: an export of a missing key, an import that does not parse
// (nothing is written then; the message gives the line).
std::string RegExportText(const std::string& keyPath);
void RegImportText(std::string_view text);

class ERegistryException : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

enum class TRegDataType { rdUnknown, rdString, rdExpandString, rdInteger, rdBinary };

// One open key at a time below a root. Paths beginning with "\" are absolute below the
// root; others are relative to the open key (or to the root when none is open). Opening a
// key closes the previous one only when the new one opened. Without an open key, values are
// read and written on the root itself.
class TRegistry {
 public:
  TRegistry();  // root HKEY_CURRENT_USER, full access
  explicit TRegistry(REGSAM access);
  ~TRegistry();
  TRegistry(const TRegistry&) = delete;
  TRegistry& operator=(const TRegistry&) = delete;

  HKEY RootKey() const { return root_; }
  void SetRootKey(HKEY root);  // closes the open key
  HKEY CurrentKey() const { return current_; }
  // The open key's path below the root, without a leading "\"; empty when none is open.
  const std::string& CurrentPath() const { return currentPath_; }

  bool OpenKey(const std::string& key, bool canCreate);
  bool OpenKeyReadOnly(const std::string& key);
  void CloseKey();
  bool KeyExists(const std::string& key);
  bool DeleteKey(const std::string& key);  // with all its subkeys

  bool ValueExists(const std::string& name);
  TRegDataType GetDataType(const std::string& name);
  bool DeleteValue(const std::string& name);
  std::vector<std::string> GetKeyNames();
  std::vector<std::string> GetValueNames();

  // A missing value reads as the empty text; a value that is not a string raises
  // "Invalid data type for 'NAME'".
  std::string ReadString(const std::string& name);
  // A missing value raises "Failed to get data for 'NAME'"; a value that is not a 32-bit
  // integer raises "Invalid data type for 'NAME'".
  std::int32_t ReadInteger(const std::string& name);
  bool ReadBool(const std::string& name);  // non-zero is true
  // Failures raise "Failed to set data for 'NAME'".
  void WriteString(const std::string& name, const std::string& value);
  void WriteExpandString(const std::string& name, const std::string& value);
  void WriteInteger(const std::string& name, std::int32_t value);
  void WriteBool(const std::string& name, bool value);  // 1 or 0

 private:
  HKEY BaseFor(const std::string& key, std::string& rel) const;
  HKEY ValueKey() const { return current_ ? current_ : root_; }
  bool Open(const std::string& key, REGSAM access, bool canCreate);
  void WriteText(const std::string& name, const std::string& value, DWORD type);

  HKEY root_ = HKEY_CURRENT_USER;
  HKEY current_ = 0;
  std::string currentPath_;
  REGSAM access_ = KEY_ALL_ACCESS;
};
