// TRegistry: the object-style reader and writer over the Reg* functions.

#include "platform/registry/Registry.h"

namespace {

// Builds the message as the text, a space and the quoted name, so Raise("Invalid data type for",
// "Size") throws "Invalid data type for 'Size'"; being noreturn lets ReadString end on a call to
// it.
[[noreturn]] void Raise(const char* what, const std::string& name) {
  throw ERegistryException(std::string(what) + " '" + name + "'");
}

// Every name an enumeration gives, from index 0 until it stops; a name longer than the
// buffer is asked for again at the size the enumeration reported.
template <class Enumerate>
std::vector<std::string> EnumNames(Enumerate enumerate) {
  std::vector<std::string> names;
  std::string buf(256, '\0');
  for (DWORD i = 0;; ++i) {
    DWORD n = static_cast<DWORD>(buf.size());
    LONG r = enumerate(i, buf.data(), &n);
    if (r == ERROR_MORE_DATA) {
      buf.resize(n);
      // Undoing the increment makes the next pass ask for the same index again; at index 0 the
      // unsigned DWORD wraps and the ++ brings it back to 0.
      --i;
      continue;
    }
    // Any other result, including the end of the list, stops the loop and returns the names
    // gathered so far.
    if (r != ERROR_SUCCESS) break;
    // n is the length the call wrote back, so the name is cut from the buffer by count rather than
    // at a terminator.
    names.emplace_back(buf.data(), n);
  }
  return names;
}

}  // namespace

TRegistry::TRegistry() = default;

TRegistry::TRegistry(REGSAM access) : access_(access) {}

// Closes the open key, if any; the root key is never closed here.
TRegistry::~TRegistry() { CloseKey(); }

void TRegistry::SetRootKey(HKEY root) {
  // Closing first means a later relative path can never resolve against a key opened under the old
  // root.
  CloseKey();
  root_ = root;
}

void TRegistry::CloseKey() {
  // Zero stands for "no key open"; the path is cleared with it so the two stay in step.
  if (current_) RegCloseKey(current_);
  current_ = 0;
  currentPath_.clear();
}

// A leading backslash makes the path absolute from the root: "\\Software\\X" gives base root_ and
// rel "Software\\X". Otherwise the path is relative to the open key, or to the root when none is
// open.
HKEY TRegistry::BaseFor(const std::string& key, std::string& rel) const {
  if (!key.empty() && key[0] == '\\') {
    rel = key.substr(1);
    return root_;
  }
  rel = key;
  return current_ ? current_ : root_;
}

bool TRegistry::Open(const std::string& key, REGSAM access, bool canCreate) {
  std::string rel;
  HKEY base = BaseFor(key, rel);
  HKEY opened = 0;
  LONG r = canCreate ? RegCreateKeyEx(base, rel.c_str(), access, &opened, nullptr)
                     : RegOpenKeyEx(base, rel.c_str(), access, &opened);
  // On failure the current key and its path stay as they were.
  if (r != ERROR_SUCCESS) return false;
  // The path is that of the key asked for, joined as given, minus the separators at its ends.
  std::size_t b = rel.find_first_not_of('\\'), e = rel.find_last_not_of('\\');
  std::string path = b == std::string::npos ? std::string() : rel.substr(b, e - b + 1);
  // Only a path taken relative to the open key extends its path: with currentPath_
  // "Software\\Baduk" and key "Sub\\", the new path is "Software\\Baduk\\Sub".
  if (base == current_ && current_ && !currentPath_.empty())
    path = path.empty() ? currentPath_ : currentPath_ + "\\" + path;
  // The old handle is closed only now because it may be the base the new key was opened through.
  if (current_) RegCloseKey(current_);
  current_ = opened;
  currentPath_ = path;
  return true;
}

bool TRegistry::OpenKey(const std::string& key, bool canCreate) {
  return Open(key, access_, canCreate);
}

// Always asks for KEY_READ and never creates, whatever access the object was built with.
bool TRegistry::OpenKeyReadOnly(const std::string& key) { return Open(key, KEY_READ, false); }

bool TRegistry::KeyExists(const std::string& key) {
  std::string rel;
  HKEY base = BaseFor(key, rel);
  HKEY h = 0;
  // Uses a handle of its own and closes it again, so the open key and its path are left alone.
  if (RegOpenKeyEx(base, rel.c_str(), KEY_READ, &h) != ERROR_SUCCESS) return false;
  RegCloseKey(h);
  return true;
}

bool TRegistry::DeleteKey(const std::string& key) {
  std::string rel;
  HKEY base = BaseFor(key, rel);
  // A path without a name would empty the base key itself; nobody asks for that.
  if (rel.find_first_not_of('\\') == std::string::npos) return false;
  // Removes the key together with all of its subkeys and values.
  return RegDeleteTree(base, rel.c_str()) == ERROR_SUCCESS;
}

bool TRegistry::ValueExists(const std::string& name) {
  return RegQueryValueEx(ValueKey(), name.c_str(), nullptr, nullptr, nullptr) == ERROR_SUCCESS;
}

TRegDataType TRegistry::GetDataType(const std::string& name) {
  DWORD type = REG_NONE;
  // A missing value and a value of any type other than these four both give rdUnknown.
  if (RegQueryValueEx(ValueKey(), name.c_str(), &type, nullptr, nullptr) != ERROR_SUCCESS)
    return TRegDataType::rdUnknown;
  switch (type) {
    case REG_SZ: return TRegDataType::rdString;
    case REG_EXPAND_SZ: return TRegDataType::rdExpandString;
    case REG_DWORD: return TRegDataType::rdInteger;
    case REG_BINARY: return TRegDataType::rdBinary;
    default: return TRegDataType::rdUnknown;
  }
}

bool TRegistry::DeleteValue(const std::string& name) {
  return RegDeleteValue(ValueKey(), name.c_str()) == ERROR_SUCCESS;
}

std::vector<std::string> TRegistry::GetKeyNames() {
  return EnumNames([this](DWORD i, char* name, DWORD* size) {
    return RegEnumKeyEx(ValueKey(), i, name, size);
  });
}

std::vector<std::string> TRegistry::GetValueNames() {
  return EnumNames([this](DWORD i, char* name, DWORD* size) {
    return RegEnumValue(ValueKey(), i, name, size, nullptr, nullptr, nullptr);
  });
}

std::string TRegistry::ReadString(const std::string& name) {
  // Another process may change the value between the size and the read: try again then.
  for (int attempt = 0; attempt < 4; ++attempt) {
    DWORD type = REG_NONE, size = 0;
    LONG r = RegQueryValueEx(ValueKey(), name.c_str(), &type, nullptr, &size);
    // A missing value reads as an empty string, the same as a stored empty one.
    if (r == ERROR_FILE_NOT_FOUND) return {};
    if (r != ERROR_SUCCESS) Raise("Failed to get data for", name);
    if (type != REG_SZ && type != REG_EXPAND_SZ) Raise("Invalid data type for", name);
    std::string buf(size, '\0');
    r = RegQueryValueEx(ValueKey(), name.c_str(), &type, reinterpret_cast<BYTE*>(buf.data()),
                        &size);
    if (r == ERROR_MORE_DATA) continue;
    if (r == ERROR_FILE_NOT_FOUND) return {};
    if (r != ERROR_SUCCESS) Raise("Failed to get data for", name);
    // Checked again because the value may have been rewritten with another type between the two
    // queries.
    if (type != REG_SZ && type != REG_EXPAND_SZ) Raise("Invalid data type for", name);
    buf.resize(size);
    // The size counts the stored terminator: "abc" comes back as 4 bytes and is returned as "abc".
    if (!buf.empty() && buf.back() == '\0') buf.pop_back();
    return buf;
  }
  // Reached only after four reads in a row reported the value grown past its buffer.
  Raise("Failed to get data for", name);
}

// Unlike ReadString, a missing value raises here.
std::int32_t TRegistry::ReadInteger(const std::string& name) {
  DWORD type = REG_NONE, size = 0;
  if (RegQueryValueEx(ValueKey(), name.c_str(), &type, nullptr, &size) != ERROR_SUCCESS)
    Raise("Failed to get data for", name);
  if (type != REG_DWORD) Raise("Invalid data type for", name);
  BYTE b[4] = {};
  size = sizeof b;
  if (RegQueryValueEx(ValueKey(), name.c_str(), &type, b, &size) != ERROR_SUCCESS)
    Raise("Failed to get data for", name);
  // Anything but exactly four bytes is refused, even when the type says REG_DWORD.
  if (type != REG_DWORD || size != 4) Raise("Invalid data type for", name);
  // Bytes are joined low byte first: {0x01,0,0,0} gives 1 and {0xFF,0xFF,0xFF,0xFF} gives -1 after
  // the cast.
  return static_cast<std::int32_t>(DWORD{b[0]} | DWORD{b[1]} << 8 | DWORD{b[2]} << 16 |
                                   DWORD{b[3]} << 24);
}

// Any non-zero number, such as 2, reads as true; a missing value raises through ReadInteger.
bool TRegistry::ReadBool(const std::string& name) { return ReadInteger(name) != 0; }

void TRegistry::WriteText(const std::string& name, const std::string& value, DWORD type) {
  // A zero inside the text would cut it short: refuse rather than store a part.
  if (value.find('\0') != std::string::npos) Raise("Failed to set data for", name);
  // The size includes the terminator, so "abc" is stored as 4 bytes, which ReadString strips
  // again.
  if (RegSetValueEx(ValueKey(), name.c_str(), type, reinterpret_cast<const BYTE*>(value.c_str()),
                    static_cast<DWORD>(value.size() + 1)) != ERROR_SUCCESS)
    Raise("Failed to set data for", name);
}

void TRegistry::WriteString(const std::string& name, const std::string& value) {
  WriteText(name, value, REG_SZ);
}

void TRegistry::WriteExpandString(const std::string& name, const std::string& value) {
  WriteText(name, value, REG_EXPAND_SZ);
}

void TRegistry::WriteInteger(const std::string& name, std::int32_t value) {
  // Split low byte first, mirroring ReadInteger: -1 is stored as FF FF FF FF.
  auto u = static_cast<DWORD>(value);
  BYTE b[4] = {static_cast<BYTE>(u), static_cast<BYTE>(u >> 8), static_cast<BYTE>(u >> 16),
               static_cast<BYTE>(u >> 24)};
  if (RegSetValueEx(ValueKey(), name.c_str(), REG_DWORD, b, 4) != ERROR_SUCCESS)
    Raise("Failed to set data for", name);
}

void TRegistry::WriteBool(const std::string& name, bool value) {
  WriteInteger(name, value ? 1 : 0);
}
