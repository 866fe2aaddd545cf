/*
 * Keeps registry keys and values in SQLite through one process-wide Db that Get opens on first use
 * and Close destroys, with a recursive mutex around every use. Each query goes through Prepare,
 * which keeps one prepared statement per SQL text address for the life of the connection. Each
 * query is run through a Stmt wrapper, which resets and unbinds that statement when the wrapper
 * goes out of scope, so the cached statement can be used again. Txn opens BEGIN IMMEDIATE at depth
 * 0 and a savepoint deeper, counted in depth_. Every write and rollback bumps changes_, which
 * together with data_version and the opening count forms a Stamp. Busy failures are flagged on
 * DbError so WithDb can retry.
 */
#include "platform/registry/RegistryDb.h"

#include <sqlite3.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>

#include "platform/registry/Registry.h"
#include "platform/text/AsciiCase.h"

namespace regdb {
namespace {

// Recursive, so a thread already holding the lock, as in a nested WithDb call, can take it again.
std::recursive_mutex gMutex;
// Used both as SQLite's own busy time-out and as the retry budget of MayRetry.
constexpr int kBusyWaitMs = 10000;
constexpr int kBusyPauseMs = 5;

bool IsBusy(int code) {
  // Masks to the primary code, so extended codes such as SQLITE_BUSY_RECOVERY also count as busy.
  code &= 0xFF;
  return code == SQLITE_BUSY || code == SQLITE_LOCKED;
}
std::unique_ptr<Db> gDb;
// Gives each opening a distinct instance_, so a Stamp taken before Close never equals one taken
// after reopening.
std::uint64_t gOpenings = 0;

// A cached statement in use: bound on the way in, reset on the way out.
class Stmt {
 public:
  Stmt(sqlite3_stmt* s) : s_(s) {}
  // Resetting and clearing here lets the next Stmt over the same cached statement start from a
  // clean state.
  ~Stmt() {
    sqlite3_reset(s_);
    sqlite3_clear_bindings(s_);
  }
  Stmt& Bind(int i, std::int64_t v) {
    sqlite3_bind_int64(s_, i, v);
    return *this;
  }
  Stmt& Bind(int i, std::string_view v) {
    // SQLITE_TRANSIENT makes SQLite copy the text, which is needed because callers pass
    // temporaries such as Fold(name) that die before Step runs.
    sqlite3_bind_text(s_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
    return *this;
  }
  // True while a row is there; a failure is reported as SQLITE_ERROR-like codes.
  int Step() { return sqlite3_step(s_); }
  std::int64_t Int(int col) { return sqlite3_column_int64(s_, col); }
  std::string Text(int col) {
    auto p = reinterpret_cast<const char*>(sqlite3_column_text(s_, col));
    // The length is read after the text pointer so that it matches the UTF-8 form. A NULL column
    // gives an empty string.
    return p ? std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(s_, col)))
             : std::string();
  }
  sqlite3_stmt* get() { return s_; }

 private:
  sqlite3_stmt* s_;
};

// REG_DWORD data is stored as INTEGER and every other type as TEXT, so the column is read
// according to the type.
Value ReadValue(Stmt& s) {  // columns: name, type, data
  Value v;
  v.name = s.Text(0);
  v.type = static_cast<std::uint32_t>(s.Int(1));
  if (v.type == REG_DWORD)
    v.number = static_cast<std::uint32_t>(s.Int(2));
  else
    v.text = s.Text(2);
  return v;
}

}  // namespace

std::string Fold(std::string_view name) { return AsciiLowerText(name); }

// Runs of backslashes and leading or trailing backslashes give no parts. For example, "\A\\B\"
// gives ["A","B"], and an empty path gives no parts.
std::vector<std::string> SplitPath(std::string_view path) {
  std::vector<std::string> parts;
  std::size_t i = 0;
  while (i <= path.size()) {
    std::size_t j = path.find('\\', i);
    if (j == std::string_view::npos) j = path.size();
    if (j > i) parts.emplace_back(path.substr(i, j - i));
    i = j + 1;
  }
  return parts;
}

// The pause is 5 ms against a 10000 ms budget, so attempts 0 to 1999 may retry and attempt 2000
// gives up.
bool MayRetry(int attempt) { return attempt * kBusyPauseMs < kBusyWaitMs; }

void PauseAfterBusy(int) { std::this_thread::sleep_for(std::chrono::milliseconds(kBusyPauseMs)); }

std::unique_lock<std::recursive_mutex> LockRegistry() {
  return std::unique_lock<std::recursive_mutex>(gMutex);
}

// If the constructor throws, gDb stays empty and the next call tries to open the database again.
Db& Db::Get() {
  if (!gDb) gDb.reset(new Db(RegDatabasePath()));
  return *gDb;
}

void Db::Close() {
  // A transaction in progress keeps its database; the caller that opened it closes it.
  if (gDb && gDb->InTransaction()) return;
  gDb.reset();
}

// Errors from create_directories go to ec instead of throwing. A folder that cannot be made shows
// up as the open failing below.
Db::Db(const std::string& path) : instance_(++gOpenings) {
  std::error_code ec;
  auto dir = std::filesystem::path(path).parent_path();
  if (!dir.empty()) std::filesystem::create_directories(dir, ec);
  if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
      SQLITE_OK) {
    // The handle is null only when SQLite could not allocate one. Otherwise it exists even after a
    // failed open and must still be closed.
    std::string msg = "cannot open the registry database " + path + ": " +
                      (db_ ? sqlite3_errmsg(db_) : "out of memory");
    sqlite3_close(db_);
    db_ = nullptr;
    throw DbError(msg);
  }
  // A throwing constructor never runs ~Db, so the catch below releases the handle. By then t's
  // destructor has already rolled back.
  try {
    // Other processes may hold the database for a moment; wait for them rather than fail.
    sqlite3_busy_timeout(db_, kBusyWaitMs);
    // WAL keeps readers and one writer apart; NORMAL synchronisation keeps every committed
    // transaction across a killed process (only a machine crash may lose the last ones).
    Exec("PRAGMA journal_mode=WAL");
    Exec("PRAGMA synchronous=NORMAL");
    // depth_ is still 0 here, so this is a BEGIN IMMEDIATE. It makes table creation and root
    // seeding one atomic step.
    Txn t(*this);
    Exec(
        "CREATE TABLE IF NOT EXISTS keys(id INTEGER PRIMARY KEY, parent INTEGER NOT NULL,"
        " name TEXT NOT NULL, folded TEXT NOT NULL, UNIQUE(parent, folded))");
    Exec(
        "CREATE TABLE IF NOT EXISTS vals(key INTEGER NOT NULL, name TEXT NOT NULL,"
        " folded TEXT NOT NULL, type INTEGER NOT NULL, data, UNIQUE(key, folded))");
    // The fixed ids match kClassesRoot and kCurrentUser. OR IGNORE leaves an existing database
    // unchanged, and parent 0 belongs to no key.
    Exec(
        "INSERT OR IGNORE INTO keys(id, parent, name, folded) VALUES"
        " (1, 0, 'HKEY_CLASSES_ROOT', 'hkey_classes_root'),"
        " (2, 0, 'HKEY_CURRENT_USER', 'hkey_current_user')");
    t.Commit();
  } catch (...) {
    for (auto& [sql, s] : stmts_) sqlite3_finalize(s);
    sqlite3_close(db_);
    throw;
  }
}

Db::~Db() {
  for (auto& [sql, s] : stmts_) sqlite3_finalize(s);
  sqlite3_close(db_);
}

// Reads the connection's extended code so busy variants set the retry flag.
void Db::Fail(const char* what) {
  throw DbError(std::string("registry database: ") + what + ": " + sqlite3_errmsg(db_),
                IsBusy(sqlite3_extended_errcode(db_)));
}

// Uses the code returned by sqlite3_exec itself. The error text SQLite allocated is freed before
// throwing.
void Db::Exec(const char* sql) {
  char* err = nullptr;
  int r = sqlite3_exec(db_, sql, nullptr, nullptr, &err);
  if (r != SQLITE_OK) {
    std::string msg = std::string("registry database: ") + (err ? err : "failed");
    sqlite3_free(err);
    throw DbError(msg, IsBusy(r));
  }
}

// Statements are matched by pointer and finalized only in ~Db, so sql must outlive the Db, as
// string literals and statics do.
sqlite3_stmt* Db::Prepare(const char* sql) {
  for (auto& [text, s] : stmts_)
    if (text == sql) return s;
  sqlite3_stmt* s = nullptr;
  if (sqlite3_prepare_v2(db_, sql, -1, &s, nullptr) != SQLITE_OK) {
    sqlite3_finalize(s);
    Fail("prepare");
  }
  stmts_.emplace_back(sql, s);
  return s;
}

Db::Txn::Txn(Db& db) : db_(db), nested_(db.depth_ > 0) {
  if (nested_) {
    // Autocommit while depth_ > 0 means SQLite already undid the outer transaction. A SAVEPOINT
    // would then start a new transaction outside it.
    if (sqlite3_get_autocommit(db_.db_))
      throw DbError("registry database: the transaction was rolled back after an error");
    // All savepoints share one name. ROLLBACK TO and RELEASE act on the most recent one, which
    // matches the nesting order of Txn objects.
    db_.Exec("SAVEPOINT nested");
  } else {
    // IMMEDIATE takes the write lock at the start, so contention appears here and not on a later
    // write partway through.
    db_.Exec("BEGIN IMMEDIATE");
  }
  // Incremented only after the begin succeeds. A throwing constructor runs no destructor, so
  // depth_ stays balanced.
  ++db_.depth_;
}

Db::Txn::~Txn() {
  --db_.depth_;
  if (done_) return;
  if (nested_) {
    // ROLLBACK TO undoes the work but leaves the savepoint open, and RELEASE then drops it. Errors
    // are not checked here.
    sqlite3_exec(db_.db_, "ROLLBACK TO nested; RELEASE nested", nullptr, nullptr, nullptr);
  } else {
    sqlite3_exec(db_.db_, "ROLLBACK", nullptr, nullptr, nullptr);
  }
  db_.Changed();  // what was read meanwhile may be gone
}

void Db::Txn::Commit() {
  // If this throws, done_ stays false and the destructor rolls back.
  db_.Exec(nested_ ? "RELEASE nested" : "COMMIT");
  done_ = true;
}

Stamp Db::CurrentStamp() {
  Stmt s(Prepare("PRAGMA data_version"));
  if (s.Step() != SQLITE_ROW) Fail("read the data version");
  // data_version changes only on other connections' commits, so changes_ covers this connection's
  // own writes and rollbacks.
  return Stamp{s.Int(0), changes_, instance_};
}

bool Db::FindsRow(const char* sql, KeyId id) {
  Stmt s(Prepare(sql));
  s.Bind(1, id);
  int r = s.Step();
  if (r != SQLITE_ROW && r != SQLITE_DONE) Fail("read key");
  return r == SQLITE_ROW;
}

bool Db::KeyExists(KeyId id) { return FindsRow("SELECT 1 FROM keys WHERE id = ?", id); }

std::optional<KeyId> Db::Child(KeyId parent, std::string_view name) {
  Stmt s(Prepare("SELECT id FROM keys WHERE parent = ? AND folded = ?"));
  s.Bind(1, parent).Bind(2, Fold(name));
  int r = s.Step();
  if (r == SQLITE_ROW) return s.Int(0);
  if (r != SQLITE_DONE) Fail("read key");
  return std::nullopt;
}

std::string Db::Name(KeyId id) {
  if (id == kClassesRoot || id == kCurrentUser) return {};
  Stmt s(Prepare("SELECT name FROM keys WHERE id = ?"));
  s.Bind(1, id);
  int r = s.Step();
  if (r == SQLITE_ROW) return s.Text(0);
  if (r != SQLITE_DONE) Fail("read key");
  return {};
}

std::optional<KeyId> Db::Find(KeyId base, const std::vector<std::string>& parts) {
  // Checked first because an empty parts list would otherwise return base without ever touching
  // the table.
  if (!KeyExists(base)) return std::nullopt;
  KeyId id = base;
  for (const auto& p : parts) {
    auto c = Child(id, p);
    if (!c) return std::nullopt;
    id = *c;
  }
  return id;
}

KeyId Db::Create(KeyId base, const std::vector<std::string>& parts, bool* created) {
  KeyId id = base;
  bool made = false;
  for (const auto& p : parts) {
    if (auto c = Child(id, p)) {
      id = *c;
      // Reset on each existing part, so *created reports only the last part. For existing A and
      // parts [A,B], B is inserted and created is true. For empty parts it is false.
      made = false;
      continue;
    }
    Stmt s(Prepare("INSERT INTO keys(parent, name, folded) VALUES (?, ?, ?)"));
    s.Bind(1, id).Bind(2, p).Bind(3, Fold(p));
    // Counted before the step, so even a failed insert makes older stamps unequal.
    Changed();
    if (s.Step() != SQLITE_DONE) Fail("create key");
    // The new key's id becomes the parent for the next part.
    id = sqlite3_last_insert_rowid(db_);
    made = true;
  }
  if (created) *created = made;
  return id;
}

bool Db::HasSubkeys(KeyId id) { return FindsRow("SELECT 1 FROM keys WHERE parent = ? LIMIT 1", id); }

void Db::DeleteTree(KeyId id, bool keepSelf) {
  // The subtree in one recursive query, so depth is no limit.
  static const char* kVals =
      "DELETE FROM vals WHERE key IN (WITH RECURSIVE t(id) AS (SELECT ?1 UNION ALL"
      " SELECT k.id FROM keys k JOIN t ON k.parent = t.id) SELECT id FROM t"
      " WHERE ?2 = 0 OR id <> ?1)";
  static const char* kKeys =
      "DELETE FROM keys WHERE id IN (WITH RECURSIVE t(id) AS (SELECT ?1 UNION ALL"
      " SELECT k.id FROM keys k JOIN t ON k.parent = t.id) SELECT id FROM t"
      " WHERE ?2 = 0 OR id <> ?1)";
  Changed();
  // Values go first because their query walks the keys table to find the subtree. Deleting keys
  // first would leave their values behind.
  for (const char* sql : {kVals, kKeys}) {
    Stmt s(Prepare(sql));
    s.Bind(1, id).Bind(2, keepSelf ? 1 : 0);
    if (s.Step() != SQLITE_DONE) Fail("delete key");
  }
}

std::vector<std::pair<KeyId, std::string>> Db::Subkeys(KeyId id) {
  Stmt s(Prepare("SELECT id, name FROM keys WHERE parent = ? ORDER BY folded"));
  s.Bind(1, id);
  std::vector<std::pair<KeyId, std::string>> out;
  int r;
  while ((r = s.Step()) == SQLITE_ROW) out.emplace_back(s.Int(0), s.Text(1));
  if (r != SQLITE_DONE) Fail("read keys");
  return out;
}

std::optional<Value> Db::GetValue(KeyId key, std::string_view name) {
  Stmt s(Prepare("SELECT name, type, data FROM vals WHERE key = ? AND folded = ?"));
  s.Bind(1, key).Bind(2, Fold(name));
  int r = s.Step();
  if (r == SQLITE_ROW) return ReadValue(s);
  if (r != SQLITE_DONE) Fail("read value");
  return std::nullopt;
}

void Db::SetValue(KeyId key, const Value& v) {
  // An existing value keeps its spelling and its place in the enumeration.
  Stmt s(Prepare(
      "INSERT INTO vals(key, name, folded, type, data) VALUES (?, ?, ?, ?, ?)"
      " ON CONFLICT(key, folded) DO UPDATE SET type = excluded.type, data = excluded.data"));
  // The upsert keeps the first spelling and the rowid. Setting "SIZE" over "Size" changes only
  // type and data.
  s.Bind(1, key).Bind(2, v.name).Bind(3, Fold(v.name)).Bind(4, std::int64_t{v.type});
  if (v.type == REG_DWORD)
    s.Bind(5, std::int64_t{v.number});
  else
    s.Bind(5, v.text);
  Changed();
  if (s.Step() != SQLITE_DONE) Fail("write value");
}

bool Db::DeleteValue(KeyId key, std::string_view name) {
  Stmt s(Prepare("DELETE FROM vals WHERE key = ? AND folded = ?"));
  s.Bind(1, key).Bind(2, Fold(name));
  Changed();
  if (s.Step() != SQLITE_DONE) Fail("delete value");
  // Counts the rows changed by this DELETE, so the result is true only when the value existed.
  return sqlite3_changes(db_) > 0;
}

std::vector<Value> Db::Values(KeyId key) {
  // rowid order is insertion order because SetValue's upsert keeps the original row.
  Stmt s(Prepare("SELECT name, type, data FROM vals WHERE key = ? ORDER BY rowid"));
  s.Bind(1, key);
  std::vector<Value> out;
  int r;
  while ((r = s.Step()) == SQLITE_ROW) out.push_back(ReadValue(s));
  if (r != SQLITE_DONE) Fail("read values");
  return out;
}

}  // namespace regdb
