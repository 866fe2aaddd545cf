#pragma once
// The registry's storage, inside the platform library only: keys and values in SQLite, all
// names and texts UTF-8. Registry.cpp puts handles and code page 949 on top, RegistryText.cpp
// the text export and import.
//
// Tables:
//   keys(id, parent, name, folded)        one row a key; the roots are ids 1 and 2, parent 0
//   vals(key, name, folded, type, data)   data is TEXT for strings, INTEGER for REG_DWORD
// "folded" is the name with ASCII letters in lower case; it carries the uniqueness, so names
// compare without regard to case while "name" keeps the first spelling.
//
// Every call needs the lock (LockRegistry) held for its whole use of the database; Txn
// groups statements into one IMMEDIATE transaction, rolled back unless committed. A Txn made
// while another is open nests inside it as a savepoint, so a caller can make several calls
// one transaction (TRegTransaction).

#include <cstdint>
#include <mutex>
#include <optional>
#include <utility>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace regdb {

using KeyId = std::int64_t;
constexpr KeyId kClassesRoot = 1;
constexpr KeyId kCurrentUser = 2;

// A failure of the database itself (cannot open, busy past the time-out, disk full). busy:
// another process held the database at a moment where SQLite does not wait (while it sets
// the database up or recovers its log); trying again shortly succeeds.
class DbError : public std::runtime_error {
 public:
  DbError(const std::string& what, bool busy = false) : std::runtime_error(what), busy(busy) {}
  bool busy;
};

// What the database held at a moment, to tell whether something read earlier is still
// current: equal stamps mean no change in between, by this process or any other.
struct Stamp {
  std::int64_t othersVersion = -1;  // PRAGMA data_version: commits of other connections
  std::uint64_t ownChanges = 0;     // this connection's writes and rollbacks
  std::uint64_t instance = 0;       // which opening of the database
  bool operator==(const Stamp&) const = default;
};

struct Value {
  std::string name;
  std::uint32_t type = 0;
  std::string text;          // REG_SZ, REG_EXPAND_SZ
  std::uint32_t number = 0;  // REG_DWORD
};

std::string Fold(std::string_view name);
// Splits a key path at "\", dropping empty parts.
std::vector<std::string> SplitPath(std::string_view path);

std::unique_lock<std::recursive_mutex> LockRegistry();

class Db;
// Runs f(Db&) with the lock held and the database open, again while it fails busy, for up
// to the database's wait time. Everything f does must roll back when it throws.
template <class F>
auto WithDb(F&& f) -> decltype(f(std::declval<Db&>()));

class Db {
 public:
  // The process's database, opened on first use (the lock must be held). Throws DbError.
  static Db& Get();
  // Closes the process's database (the lock must be held).
  static void Close();
  ~Db();

  bool KeyExists(KeyId id);
  std::optional<KeyId> Child(KeyId parent, std::string_view name);
  // The key's stored name (empty for the roots).
  std::string Name(KeyId id);
  std::optional<KeyId> Find(KeyId base, const std::vector<std::string>& parts);
  // Creates what is missing of parts below base; *created tells whether the last one was new.
  KeyId Create(KeyId base, const std::vector<std::string>& parts, bool* created);
  bool HasSubkeys(KeyId id);
  // Deletes the key's subkeys and values, and the key itself unless keepSelf.
  void DeleteTree(KeyId id, bool keepSelf);
  std::vector<std::pair<KeyId, std::string>> Subkeys(KeyId id);  // ordered by folded name

  std::optional<Value> GetValue(KeyId key, std::string_view name);
  void SetValue(KeyId key, const Value& v);
  bool DeleteValue(KeyId key, std::string_view name);
  std::vector<Value> Values(KeyId key);  // in the order first written

  // The moment's stamp (one small query).
  Stamp CurrentStamp();
  // Whether this process changed nothing since the stamp (no query).
  bool UnchangedHere(const Stamp& s) const { return s.ownChanges == changes_ && s.instance == instance_; }
  // Whether a Txn is open on the database.
  bool InTransaction() const { return depth_ > 0; }

  // One IMMEDIATE transaction over the statements issued while it lives; inside another
  // one, a savepoint of it. Throws DbError when the enclosing transaction was already
  // undone by the database (after a failure SQLite does not survive), so nothing runs on
  // outside it.
  class Txn {
   public:
    explicit Txn(Db& db);
    ~Txn();
    void Commit();
    Txn(const Txn&) = delete;
    Txn& operator=(const Txn&) = delete;

   private:
    Db& db_;
    bool nested_ = false;
    bool done_ = false;
  };

 private:
  explicit Db(const std::string& path);
  sqlite3_stmt* Prepare(const char* sql);
  // Whether the query, its one parameter bound to id, finds a row.
  bool FindsRow(const char* sql, KeyId id);
  void Exec(const char* sql);
  [[noreturn]] void Fail(const char* what);
  void Changed() { ++changes_; }

  sqlite3* db_ = nullptr;
  std::vector<std::pair<const char*, sqlite3_stmt*>> stmts_;
  int depth_ = 0;  // open Txn objects
  std::uint64_t changes_ = 0;
  std::uint64_t instance_ = 0;
};

bool MayRetry(int attempt);  // false once the wait time is over
void PauseAfterBusy(int attempt);

template <class F>
auto WithDb(F&& f) -> decltype(f(std::declval<Db&>())) {
  for (int attempt = 0;; ++attempt) {
    try {
      auto lock = LockRegistry();
      return f(Db::Get());
    } catch (const DbError& e) {
      if (!e.busy || !MayRetry(attempt)) throw;
    }
    PauseAfterBusy(attempt);
  }
}

}  // namespace regdb
