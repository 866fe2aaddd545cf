#include "platform/registry/Registry.h"

#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <optional>

#include "platform/registry/RegistryDb.h"
#include "platform/text/CodePage.h"

using regdb::Db;
using regdb::KeyId;

namespace {

// A list read for enumeration by index, the database's stamp when it was read, and the
// index a walk in order asks for next.
template <class T>
struct EnumCache {
  std::optional<regdb::Stamp> stamp;
  std::vector<T> items;
  DWORD next = 0;
};

struct Handle {
  KeyId id;
  REGSAM access;
  EnumCache<std::string> subkeys;  // names in code page 949, in enumeration order
  EnumCache<regdb::Value> values;  // in enumeration order
};

// Open handles of this process, and the two roots; guarded by the registry lock.
std::map<HKEY, Handle> gHandles;
HKEY gNextHandle = 1;
Handle gClassesRoot{regdb::kClassesRoot, KEY_ALL_ACCESS, {}, {}};
Handle gCurrentUser{regdb::kCurrentUser, KEY_ALL_ACCESS, {}, {}};

constexpr std::size_t kMaxKeyName = 255;
constexpr std::size_t kMaxValueName = 16383;

Handle* Lookup(HKEY key) {
  if (key == HKEY_CLASSES_ROOT) return &gClassesRoot;
  if (key == HKEY_CURRENT_USER) return &gCurrentUser;
  auto it = gHandles.find(key);
  return it == gHandles.end() ? nullptr : &it->second;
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

// UTF-8 in and out, refused when it is not valid UTF-8.
bool CheckUtf8(std::string_view utf8, std::string& out) {
  out = Utf32ToUtf8(Utf8ToUtf32(utf8));
  return out == utf8;
}

// The value's name as the database holds it (UTF-8), from code page 949 or from UTF-8.
bool StoredName(const char* name, bool utf8, std::string& out) {
  std::string_view n = name ? name : "";
  if (n.size() > kMaxValueName) return false;
  return utf8 ? CheckUtf8(n, out) : ToUtf8(n, out);
}

HKEY NewHandle(KeyId id, REGSAM access) {
  HKEY h = gNextHandle++;
  gHandles[h] = Handle{id, access, {}, {}};
  return h;
}

// The value as the caller sees it: text with its zero (code page 949, or UTF-8 through the
// UTF-8 pair), or 4 bytes.
std::string Bytes(const regdb::Value& v, bool utf8) {
  if (v.type == REG_DWORD) {
    std::string b(4, '\0');
    for (int i = 0; i < 4; ++i) b[i] = static_cast<char>((v.number >> (8 * i)) & 0xFF);
    return b;
  }
  std::string b = utf8 ? v.text : Utf8ToCp949(v.text);
  b.push_back('\0');
  return b;
}

LONG CopyOut(const regdb::Value& v, DWORD* type, BYTE* data, DWORD* cbData, bool utf8 = false) {
  if (data && !cbData) return ERROR_INVALID_PARAMETER;
  if (type) *type = v.type;
  if (!cbData) return ERROR_SUCCESS;
  std::string b = Bytes(v, utf8);
  DWORD have = *cbData;
  *cbData = static_cast<DWORD>(b.size());
  if (!data) return ERROR_SUCCESS;
  if (have < b.size()) return ERROR_MORE_DATA;
  std::memcpy(data, b.data(), b.size());
  return ERROR_SUCCESS;
}

LONG CopyName(const std::string& n, char* name, DWORD* cchName) {
  if (!name || !cchName) return ERROR_INVALID_PARAMETER;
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
LONG Resolve(Db& db, HKEY key, Handle*& h) {
  h = Lookup(key);
  if (!h) return ERROR_INVALID_HANDLE;
  return db.KeyExists(h->id) ? ERROR_SUCCESS : ERROR_KEY_DELETED;
}

// Runs read(db, handle) on the key the handle names, when it still exists.
template <class F>
LONG OnKey(HKEY key, F&& read) {
  return Guarded([&](Db& db) {
    Handle* h = nullptr;
    if (LONG r = Resolve(db, key, h)) return r;
    return read(db, *h);
  });
}

// Runs change(db, handle) in one transaction on the key the handle names, when the handle
// was opened with the access needed; the change is kept only when it succeeds.
template <class F>
LONG ChangeKey(HKEY key, REGSAM needed, F&& change) {
  return Guarded([&](Db& db) {
    Handle* h = nullptr;
    Db::Txn txn(db);
    if (LONG r = Resolve(db, key, h)) return r;
    if (!(h->access & needed)) return ERROR_ACCESS_DENIED;
    const LONG r = change(db, *h);
    if (r == ERROR_SUCCESS) txn.Commit();
    return r;
  });
}

// The handle's list for enumeration by index. A walk in index order reads the list once
// and goes on with it as long as this process changes nothing: it sees the key as it was
// when the walk began, never a name twice or one skipped because another process changed
// the key meanwhile. Any other index (a new walk begins at 0) asks the database whether
// anything changed since, and reads the list again when so.
template <class T, class Read>
LONG Listed(Db& db, HKEY key, DWORD index, EnumCache<T> Handle::*which,
            const std::vector<T>*& items, Read read) {
  Handle* h = Lookup(key);
  if (!h) return ERROR_INVALID_HANDLE;
  EnumCache<T>& cache = h->*which;
  const bool walking = cache.stamp && index == cache.next && db.UnchangedHere(*cache.stamp);
  if (!walking) {
    const regdb::Stamp now = db.CurrentStamp();
    if (cache.stamp != now) {
      // The key existed when the list was read; unchanged since, it still does.
      if (!db.KeyExists(h->id)) return ERROR_KEY_DELETED;
      cache.stamp.reset();
      cache.items = read(h->id);
      cache.stamp = now;
    }
  }
  cache.next = index + 1;
  items = &cache.items;
  return ERROR_SUCCESS;
}

}  // namespace

bool RegKeyWithin(std::string_view key, std::string_view ancestor) {
  const auto k = regdb::SplitPath(key), a = regdb::SplitPath(ancestor);
  if (k.size() < a.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (regdb::Fold(k[i]) != regdb::Fold(a[i])) return false;
  return true;
}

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
  for (Handle* root : {&gClassesRoot, &gCurrentUser}) {
    root->subkeys = {};
    root->values = {};
  }
  Db::Close();
}

LONG RegOpenKeyEx(HKEY key, const char* subKey, REGSAM access, HKEY* result) {
  if (!result) return ERROR_INVALID_PARAMETER;
  *result = 0;
  std::vector<std::string> parts;
  if (!KeyParts(subKey, parts)) return ERROR_INVALID_PARAMETER;
  return OnKey(key, [&](Db& db, const Handle& h) {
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
    Handle* h = nullptr;
    Db::Txn txn(db);
    if (LONG r = Resolve(db, key, h)) return r;
    bool created = false;
    KeyId id = h->id;
    if (!parts.empty()) {
      if (auto found = db.Find(h->id, parts)) {
        id = *found;
      } else {
        if (!(h->access & KEY_CREATE_SUB_KEY)) return ERROR_ACCESS_DENIED;
        id = db.Create(h->id, parts, &created);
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

namespace {

LONG QueryValue(HKEY key, const char* name, DWORD* type, BYTE* data, DWORD* cbData, bool utf8) {
  std::string n;
  if (!StoredName(name, utf8, n)) return ERROR_INVALID_PARAMETER;
  return OnKey(key, [&](Db& db, const Handle& h) {
    auto v = db.GetValue(h.id, n);
    if (!v) return ERROR_FILE_NOT_FOUND;
    return CopyOut(*v, type, data, cbData, utf8);
  });
}

LONG SetValue(HKEY key, const char* name, DWORD type, const BYTE* data, DWORD cbData, bool utf8) {
  regdb::Value v;
  if (!StoredName(name, utf8, v.name)) return ERROR_INVALID_PARAMETER;
  v.type = type;
  if (type == REG_SZ || type == REG_EXPAND_SZ) {
    if (cbData && !data) return ERROR_INVALID_PARAMETER;
    std::string_view raw(reinterpret_cast<const char*>(data), data ? cbData : 0);
    raw = raw.substr(0, raw.find('\0'));
    if (!(utf8 ? CheckUtf8(raw, v.text) : ToUtf8(raw, v.text))) return ERROR_INVALID_PARAMETER;
  } else if (type == REG_DWORD) {
    if (!data || cbData != 4) return ERROR_INVALID_PARAMETER;
    v.number = DWORD{data[0]} | DWORD{data[1]} << 8 | DWORD{data[2]} << 16 |
               DWORD{data[3]} << 24;
  } else {
    return ERROR_INVALID_PARAMETER;
  }
  return ChangeKey(key, KEY_SET_VALUE, [&](Db& db, const Handle& h) {
    db.SetValue(h.id, v);
    return ERROR_SUCCESS;
  });
}

}  // namespace

LONG RegQueryValueEx(HKEY key, const char* name, DWORD* type, BYTE* data, DWORD* cbData) {
  return QueryValue(key, name, type, data, cbData, false);
}
LONG RegQueryValueExUtf8(HKEY key, const char* name, DWORD* type, BYTE* data, DWORD* cbData) {
  return QueryValue(key, name, type, data, cbData, true);
}
LONG RegSetValueEx(HKEY key, const char* name, DWORD type, const BYTE* data, DWORD cbData) {
  return SetValue(key, name, type, data, cbData, false);
}
LONG RegSetValueExUtf8(HKEY key, const char* name, DWORD type, const BYTE* data, DWORD cbData) {
  return SetValue(key, name, type, data, cbData, true);
}

LONG RegDeleteValue(HKEY key, const char* name) {
  std::string n;
  if (!StoredName(name, false, n)) return ERROR_INVALID_PARAMETER;
  return ChangeKey(key, KEY_SET_VALUE, [&](Db& db, const Handle& h) {
    return db.DeleteValue(h.id, n) ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
  });
}

namespace {

LONG DeleteKey(HKEY key, const char* subKey, bool tree) {
  std::vector<std::string> parts;
  if (!KeyParts(subKey, parts)) return ERROR_INVALID_PARAMETER;
  return ChangeKey(key, KEY_CREATE_SUB_KEY, [&](Db& db, const Handle& h) {
    auto id = db.Find(h.id, parts);
    if (!id) return ERROR_FILE_NOT_FOUND;
    bool keepSelf = tree && parts.empty();
    if (!keepSelf && (*id == regdb::kClassesRoot || *id == regdb::kCurrentUser))
      return ERROR_ACCESS_DENIED;
    if (!tree && db.HasSubkeys(*id)) return ERROR_ACCESS_DENIED;
    db.DeleteTree(*id, keepSelf);
    return ERROR_SUCCESS;
  });
}

}  // namespace

LONG RegDeleteKey(HKEY key, const char* subKey) { return DeleteKey(key, subKey, false); }
LONG RegDeleteTree(HKEY key, const char* subKey) { return DeleteKey(key, subKey, true); }

LONG RegEnumKeyEx(HKEY key, DWORD index, char* name, DWORD* cchName) {
  return Guarded([&](Db& db) {
    const std::vector<std::string>* names = nullptr;
    LONG r = Listed(db, key, index, &Handle::subkeys, names, [&](KeyId id) {
      std::vector<std::string> out;
      for (auto& [child, n] : db.Subkeys(id)) out.push_back(Utf8ToCp949(n));
      return out;
    });
    if (r != ERROR_SUCCESS) return r;
    if (index >= names->size()) return ERROR_NO_MORE_ITEMS;
    return CopyName((*names)[index], name, cchName);
  });
}

LONG RegEnumValue(HKEY key, DWORD index, char* name, DWORD* cchName, DWORD* type, BYTE* data,
                  DWORD* cbData) {
  return Guarded([&](Db& db) {
    const std::vector<regdb::Value>* values = nullptr;
    LONG r = Listed(db, key, index, &Handle::values, values, [&](KeyId id) { return db.Values(id); });
    if (r != ERROR_SUCCESS) return r;
    if (index >= values->size()) return ERROR_NO_MORE_ITEMS;
    const regdb::Value& v = (*values)[index];
    if (LONG c = CopyName(Utf8ToCp949(v.name), name, cchName)) return c;
    return CopyOut(v, type, data, cbData);
  });
}

// ---- TRegTransaction ----

struct TRegTransaction::State {
  std::unique_lock<std::recursive_mutex> lock;
  std::unique_ptr<Db::Txn> txn;
  LONG result = ERROR_SUCCESS;  // of the first Commit
};

TRegTransaction::TRegTransaction() : state_(std::make_unique<State>()) {
  for (int attempt = 0;; ++attempt) {
    try {
      state_->lock = regdb::LockRegistry();
      state_->txn = std::make_unique<Db::Txn>(Db::Get());
      return;
    } catch (const regdb::DbError& e) {
      state_->lock = {};
      if (!e.busy || !regdb::MayRetry(attempt)) throw ERegistryException(e.what());
    }
    regdb::PauseAfterBusy(attempt);
  }
}

TRegTransaction::~TRegTransaction() {
  state_->txn.reset();  // rolls back unless committed
}

LONG TRegTransaction::Commit() {
  if (!state_->txn) return state_->result;
  try {
    state_->txn->Commit();
  } catch (const regdb::DbError&) {
    state_->result = ERROR_BADDB;
  }
  state_->txn.reset();
  return state_->result;
}
