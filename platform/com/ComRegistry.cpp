/*
 * Wraps registry calls under HKEY_CLASSES_ROOT. Key opens or creates a key and closes it when it
 * leaves scope; it holds 0 on failure, so each caller just tests Get(). Read and Write hold the
 * shared logic for string values and take the query or set function as a parameter, so the code
 * page and UTF-8 variants differ only in that function. DeleteWrittenKey removes only the named
 * values, and then the key itself when nothing is left in it.
 */
#include "platform/com/ComRegistry.h"

#include "platform/registry/Registry.h"

namespace com_registry {

namespace {

class Key {
 public:
  Key(const std::string& path, REGSAM access, bool create) {
    LONG r = create ? RegCreateKeyEx(HKEY_CLASSES_ROOT, path.c_str(), access, &key_, nullptr)
                    : RegOpenKeyEx(HKEY_CLASSES_ROOT, path.c_str(), access, &key_);
    // A failed open or create leaves the handle at 0, which the destructor skips and callers test.
    if (r != ERROR_SUCCESS) key_ = 0;
  }
  ~Key() {
    if (key_) RegCloseKey(key_);
  }
  Key(const Key&) = delete;
  Key& operator=(const Key&) = delete;
  HKEY Get() const { return key_; }

 private:
  HKEY key_ = 0;
};

using QueryFunction = LONG (*)(HKEY, const char*, DWORD*, BYTE*, DWORD*);
using SetFunction = LONG (*)(HKEY, const char*, DWORD, const BYTE*, DWORD);

std::optional<std::string> Read(const std::string& key, const std::string& name, QueryFunction query) {
  Key k(key, KEY_READ, false);
  if (!k.Get()) return std::nullopt;
  DWORD type = 0, size = 0;
  // The first call passes no buffer and only asks for the type and the size in bytes.
  if (query(k.Get(), name.c_str(), &type, nullptr, &size) != ERROR_SUCCESS) return std::nullopt;
  // Non-string types, such as DWORD values, read as missing.
  if (type != REG_SZ && type != REG_EXPAND_SZ) return std::nullopt;
  std::string data(size, '\0');
  if (size > 0 &&
      query(k.Get(), name.c_str(), &type, reinterpret_cast<BYTE*>(data.data()), &size) != ERROR_SUCCESS)
    return std::nullopt;
  // The string is cut to the size the second call reports, and then trailing zeros are dropped.
  // For example, "abc" stored with its terminator comes back as 4 bytes and ends as "abc".
  data.resize(size);
  while (!data.empty() && data.back() == '\0') data.pop_back();
  return data;
}

bool Write(const std::string& key, const std::string& name, const std::string& value, SetFunction set) {
  Key k(key, KEY_ALL_ACCESS, true);
  if (!k.Get()) return false;
  // The size includes the terminating zero, for example 4 bytes for "abc".
  return set(k.Get(), name.c_str(), REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
             static_cast<DWORD>(value.size() + 1)) == ERROR_SUCCESS;
}

}  // namespace

std::optional<std::string> ReadString(const std::string& key, const std::string& name) {
  return Read(key, name, &RegQueryValueEx);
}

std::optional<std::string> ReadUtf8(const std::string& key, const std::string& name) {
  return Read(key, name, &RegQueryValueExUtf8);
}

bool KeyExists(const std::string& key) { return Key(key, KEY_READ, false).Get() != 0; }

std::vector<std::string> SubKeys(const std::string& key) {
  std::vector<std::string> out;
  Key k(key, KEY_READ, false);
  if (!k.Get()) return out;
  for (DWORD i = 0;; ++i) {
    char name[1024];
    DWORD size = sizeof name - 1;
    // The name is built from the returned size, so no terminator is relied on. Enumeration stops
    // at the first index that fails, including at the end of the list.
    if (RegEnumKeyEx(k.Get(), i, name, &size) != ERROR_SUCCESS) break;
    out.emplace_back(name, size);
  }
  return out;
}

bool CreateKey(const std::string& key) { return Key(key, KEY_ALL_ACCESS, true).Get() != 0; }

bool WriteString(const std::string& key, const std::string& name, const std::string& value) {
  return Write(key, name, value, &RegSetValueEx);
}

bool WriteUtf8(const std::string& key, const std::string& name, const std::string& utf8) {
  return Write(key, name, utf8, &RegSetValueExUtf8);
}

bool DeleteTree(const std::string& key) {
  // A missing key succeeds without a delete call. After a failed delete, the result is still true
  // if the key is gone anyway.
  if (!KeyExists(key)) return true;
  return RegDeleteTree(HKEY_CLASSES_ROOT, key.c_str()) == ERROR_SUCCESS || !KeyExists(key);
}

bool DeleteWrittenKey(const std::string& key, std::initializer_list<const char*> values) {
  bool leftOver = false;
  {
    Key k(key, KEY_ALL_ACCESS, false);
    if (!k.Get()) return !KeyExists(key);
    for (const char* name : values) {
      const LONG r = RegDeleteValue(k.Get(), name);
      // A value that is already missing is fine; any other refusal stops with false.
      if (r != ERROR_SUCCESS && r != ERROR_FILE_NOT_FOUND) return false;
    }
    // This buffer only has to show whether any value is left, so ERROR_MORE_DATA for a longer name
    // still counts as one left over.
    char name[8];
    DWORD size = sizeof name;
    const LONG r = RegEnumValue(k.Get(), 0, name, &size, nullptr, nullptr, nullptr);
    if (r != ERROR_SUCCESS && r != ERROR_MORE_DATA && r != ERROR_NO_MORE_ITEMS) return false;
    leftOver = r != ERROR_NO_MORE_ITEMS;
  }
  // The block above has already closed the handle before the key is deleted. A leftover value
  // keeps the key, and that still counts as done.
  if (leftOver) return true;
  const LONG r = RegDeleteKey(HKEY_CLASSES_ROOT, key.c_str());
  // Refused for a key with subkeys: those are someone else's, and the key stays for them.
  return r == ERROR_SUCCESS || r == ERROR_FILE_NOT_FOUND || r == ERROR_ACCESS_DENIED;
}

}  // namespace com_registry
