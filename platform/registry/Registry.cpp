#include "platform/registry/Registry.h"

#include <cstdlib>
#include <cstring>
#include <map>

#include "platform/registry/RegistryDb.h"
#include "platform/text/CodePage.h"

using regdb::Db;
using regdb::KeyId;

namespace {

struct Handle {
  KeyId id;
  REGSAM access;
};

// Open handles of this process; guarded by the registry lock.
std::map<HKEY, Handle> gHandles;
HKEY gNextHandle = 1;

constexpr std::size_t kMaxKeyName = 255;
constexpr std::size_t kMaxValueName = 16383;

std::optional<Handle> Lookup(HKEY key) {
  if (key == HKEY_CLASSES_ROOT) return Handle{regdb::kClassesRoot, KEY_ALL_ACCESS};
  if (key == HKEY_CURRENT_USER) return Handle{regdb::kCurrentUser, KEY_ALL_ACCESS};
  auto it = gHandles.find(key);
  if (it == gHandles.end()) return std::nullopt;
  return it->second;
}

// Code page 949 in, UTF-8 out; false for bytes that are not code page 949, which the
// database would otherwise keep damaged.
bool ToUtf8(std::string_view cp949, std::string& out) {
  out = Cp949ToUtf8(cp949);
  return Utf8ToCp949(out) == cp949;
}

bool KeyParts(const char* subKey, std::vector<std::string>& parts) {
  std::string utf8;
  if (!ToUtf8(subKey ? subKey : "", utf8)) return false;
  parts = regdb::SplitPath(utf8);
  for (const auto& p : parts)
    if (Utf8ToCp949(p).size() > kMaxKeyName) return false;
  return true;
}

bool ValueName(const char* name, std::string& utf8) {
  std::string_view n = name ? name : "";
  return n.size() <= kMaxValueName && ToUtf8(n, utf8);
}

HKEY NewHandle(KeyId id, REGSAM access) {
  HKEY h = gNextHandle++;
  gHandles[h] = Handle{id, access};
  return h;
}

// The value as the caller sees it: code page 949 text with its zero, or 4 bytes.
std::string Bytes(const regdb::Value& v) {
  if (v.type == REG_DWORD) {
    std::string b(4, '\0');
    for (int i = 0; i < 4; ++i) b[i] = static_cast<char>((v.number >> (8 * i)) & 0xFF);
    return b;
  }
  std::string b = Utf8ToCp949(v.text);
  b.push_back('\0');
  return b;
}

LONG CopyOut(const regdb::Value& v, DWORD* type, BYTE* data, DWORD* cbData) {
  if (data && !cbData) return ERROR_INVALID_PARAMETER;
  if (type) *type = v.type;
  if (!cbData) return ERROR_SUCCESS;
  std::string b = Bytes(v);
  DWORD have = *cbData;
  *cbData = static_cast<DWORD>(b.size());
  if (!data) return ERROR_SUCCESS;
  if (have < b.size()) return ERROR_MORE_DATA;
  std::memcpy(data, b.data(), b.size());
  return ERROR_SUCCESS;
}

LONG CopyName(const std::string& utf8, char* name, DWORD* cchName) {
  if (!name || !cchName) return ERROR_INVALID_PARAMETER;
  std::string n = Utf8ToCp949(utf8);
  if (*cchName < n.size() + 1) {
    *cchName = static_cast<DWORD>(n.size() + 1);
    return ERROR_MORE_DATA;
  }
  std::memcpy(name, n.c_str(), n.size() + 1);
  *cchName = static_cast<DWORD>(n.size());
  return ERROR_SUCCESS;
}

// Runs f with the lock held and the database open; database failures become ERROR_BADDB.
template <class F>
LONG Guarded(F&& f) {
  try {
    return regdb::WithDb(f);
  } catch (const regdb::DbError&) {
    return ERROR_BADDB;
  } catch (const std::bad_alloc&) {
    return ERROR_BADDB;
  }
}

// The handle's key, checked against the database: ERROR_KEY_DELETED when it went away.
LONG Resolve(Db& db, HKEY key, Handle& h) {
  auto found = Lookup(key);
  if (!found) return ERROR_INVALID_HANDLE;
  h = *found;
  return db.KeyExists(h.id) ? ERROR_SUCCESS : ERROR_KEY_DELETED;
}

}  // namespace

std::string RegDatabasePath() {
  const char* env = std::getenv("BADUK_REGISTRY");
  if (env && *env) return env;
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg && *xdg) return std::string(xdg) + "/baduk/registry.db";
  const char* home = std::getenv("HOME");
  return std::string(home && *home ? home : ".") + "/.local/share/baduk/registry.db";
}

void RegCloseDatabase() {
  auto lock = regdb::LockRegistry();
  gHandles.clear();
  Db::Close();
}

LONG RegOpenKeyEx(HKEY key, const char* subKey, REGSAM access, HKEY* result) {
  if (!result) return ERROR_INVALID_PARAMETER;
  *result = 0;
  std::vector<std::string> parts;
  if (!KeyParts(subKey, parts)) return ERROR_INVALID_PARAMETER;
  return Guarded([&](Db& db) {
    Handle h;
    if (LONG r = Resolve(db, key, h)) return r;
    auto id = db.Find(h.id, parts);
    if (!id) return ERROR_FILE_NOT_FOUND;
    *result = NewHandle(*id, access);
    return ERROR_SUCCESS;
  });
}

LONG RegCreateKeyEx(HKEY key, const char* subKey, REGSAM access, HKEY* result,
                    DWORD* disposition) {
  if (!result) return ERROR_INVALID_PARAMETER;
  *result = 0;
  std::vector<std::string> parts;
  if (!KeyParts(subKey, parts)) return ERROR_INVALID_PARAMETER;
  return Guarded([&](Db& db) {
    Handle h;
    Db::Txn txn(db);
    if (LONG r = Resolve(db, key, h)) return r;
    bool created = false;
    KeyId id = h.id;
    if (!parts.empty()) {
      if (auto found = db.Find(h.id, parts)) {
        id = *found;
      } else {
        if (!(h.access & KEY_CREATE_SUB_KEY)) return ERROR_ACCESS_DENIED;
        id = db.Create(h.id, parts, &created);
      }
    }
    txn.Commit();
    if (disposition) *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    *result = NewHandle(id, access);
    return ERROR_SUCCESS;
  });
}

LONG RegCloseKey(HKEY key) {
  if (key == HKEY_CLASSES_ROOT || key == HKEY_CURRENT_USER) return ERROR_SUCCESS;
  auto lock = regdb::LockRegistry();
  return gHandles.erase(key) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

LONG RegQueryValueEx(HKEY key, const char* name, DWORD* type, BYTE* data, DWORD* cbData) {
  std::string n;
  if (!ValueName(name, n)) return ERROR_INVALID_PARAMETER;
  return Guarded([&](Db& db) {
    Handle h;
    if (LONG r = Resolve(db, key, h)) return r;
    auto v = db.GetValue(h.id, n);
    if (!v) return ERROR_FILE_NOT_FOUND;
    return CopyOut(*v, type, data, cbData);
  });
}

LONG RegSetValueEx(HKEY key, const char* name, DWORD type, const BYTE* data, DWORD cbData) {
  regdb::Value v;
  if (!ValueName(name, v.name)) return ERROR_INVALID_PARAMETER;
  v.type = type;
  if (type == REG_SZ || type == REG_EXPAND_SZ) {
    if (cbData && !data) return ERROR_INVALID_PARAMETER;
    std::string_view raw(reinterpret_cast<const char*>(data), data ? cbData : 0);
    raw = raw.substr(0, raw.find('\0'));
    if (!ToUtf8(raw, v.text)) return ERROR_INVALID_PARAMETER;
  } else if (type == REG_DWORD) {
    if (!data || cbData != 4) return ERROR_INVALID_PARAMETER;
    v.number = DWORD{data[0]} | DWORD{data[1]} << 8 | DWORD{data[2]} << 16 |
               DWORD{data[3]} << 24;
  } else {
    return ERROR_INVALID_PARAMETER;
  }
  return Guarded([&](Db& db) {
    Handle h;
    Db::Txn txn(db);
    if (LONG r = Resolve(db, key, h)) return r;
    if (!(h.access & KEY_SET_VALUE)) return ERROR_ACCESS_DENIED;
    db.SetValue(h.id, v);
    txn.Commit();
    return ERROR_SUCCESS;
  });
}

LONG RegDeleteValue(HKEY key, const char* name) {
  std::string n;
  if (!ValueName(name, n)) return ERROR_INVALID_PARAMETER;
  return Guarded([&](Db& db) {
    Handle h;
    Db::Txn txn(db);
    if (LONG r = Resolve(db, key, h)) return r;
    if (!(h.access & KEY_SET_VALUE)) return ERROR_ACCESS_DENIED;
    if (!db.DeleteValue(h.id, n)) return ERROR_FILE_NOT_FOUND;
    txn.Commit();
    return ERROR_SUCCESS;
  });
}

namespace {

LONG DeleteKey(HKEY key, const char* subKey, bool tree) {
  std::vector<std::string> parts;
  if (!KeyParts(subKey, parts)) return ERROR_INVALID_PARAMETER;
  return Guarded([&](Db& db) {
    Handle h;
    Db::Txn txn(db);
    if (LONG r = Resolve(db, key, h)) return r;
    if (!(h.access & KEY_CREATE_SUB_KEY)) return ERROR_ACCESS_DENIED;
    auto id = db.Find(h.id, parts);
    if (!id) return ERROR_FILE_NOT_FOUND;
    bool keepSelf = tree && parts.empty();
    if (!keepSelf && (*id == regdb::kClassesRoot || *id == regdb::kCurrentUser))
      return ERROR_ACCESS_DENIED;
    if (!tree && db.HasSubkeys(*id)) return ERROR_ACCESS_DENIED;
    db.DeleteTree(*id, keepSelf);
    txn.Commit();
    return ERROR_SUCCESS;
  });
}

}  // namespace

LONG RegDeleteKey(HKEY key, const char* subKey) { return DeleteKey(key, subKey, false); }
LONG RegDeleteTree(HKEY key, const char* subKey) { return DeleteKey(key, subKey, true); }

LONG RegEnumKeyEx(HKEY key, DWORD index, char* name, DWORD* cchName) {
  return Guarded([&](Db& db) {
    Handle h;
    if (LONG r = Resolve(db, key, h)) return r;
    auto n = db.SubkeyAt(h.id, index);
    if (!n) return ERROR_NO_MORE_ITEMS;
    return CopyName(*n, name, cchName);
  });
}

LONG RegEnumValue(HKEY key, DWORD index, char* name, DWORD* cchName, DWORD* type, BYTE* data,
                  DWORD* cbData) {
  return Guarded([&](Db& db) {
    Handle h;
    if (LONG r = Resolve(db, key, h)) return r;
    auto v = db.ValueAt(h.id, index);
    if (!v) return ERROR_NO_MORE_ITEMS;
    if (LONG r = CopyName(v->name, name, cchName)) return r;
    return CopyOut(*v, type, data, cbData);
  });
}
