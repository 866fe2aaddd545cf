// A writer killed with SIGKILL at random moments: every value it saw committed is there and
// whole, and no key stands half-made.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <random>
#include <set>
#include <sstream>

#include "platform/registry/RegistryTestSupport.h"

namespace {

// Each key gets this many values, v0 to v3, and the checks read back the same count.
constexpr int kValuesPerKey = 4;

// Every round writes under its own r<round> key, so one round's checks never see another round's
// writes.
std::string KeyPath(int round, int i) {
  return "Stress\\r" + std::to_string(round) + "\\k" + std::to_string(i);
}

// Long enough to span several database pages, and different for every value.
std::string Pattern(int round, int i, int j) {
  // The prefix makes each (round, i, j) differ; letters then pad the string to 6000 bytes.
  std::string s = "r" + std::to_string(round) + "i" + std::to_string(i) + "j" + std::to_string(j);
  // Padding continues until the string holds 6000 characters.
  for (int k = 0; s.size() < 6000; ++k) s.push_back(static_cast<char>('a' + (i + j + k) % 26));
  return s;
}

// One line to the parent per finished call; a short write ends the child with code 4.
void Report(int fd, const std::string& line) {
  std::string l = line + "\n";
  // _exit, not exit, so the forked child runs no exit-time cleanup copied from the parent.
  if (write(fd, l.data(), l.size()) != static_cast<ssize_t>(l.size())) _exit(4);
}

// The child: keys four levels deep in one call each, then their values; each reported only
// after the call returned.
[[noreturn]] void Writer(int round, int fd) {
  // The bound is far past what a round reaches before the kill; a writer that ends by itself fails
  // the round below.
  for (int i = 0; i < 100000; ++i) {
    HKEY h = 0;
    std::string path = KeyPath(round, i) + "\\a\\b\\c";
    // One call creates all four levels of the key; any failure ends the child with code 3.
    if (RegCreateKeyEx(HKEY_CURRENT_USER, path.c_str(), KEY_ALL_ACCESS, &h, nullptr) !=
        ERROR_SUCCESS)
      _exit(3);
    Report(fd, "K " + std::to_string(i));
    for (int j = 0; j < kValuesPerKey; ++j) {
      std::string v = Pattern(round, i, j);
      std::string name = "v" + std::to_string(j);
      // The size counts the terminating zero.
      if (RegSetValueEx(h, name.c_str(), REG_SZ, reinterpret_cast<const BYTE*>(v.c_str()),
                        static_cast<DWORD>(v.size() + 1)) != ERROR_SUCCESS)
        _exit(3);
      Report(fd, "V " + std::to_string(i) + " " + std::to_string(j));
    }
    RegCloseKey(h);
  }
  _exit(0);
}

// Reads value v<j> of key; *result comes from ValueExists, because ReadString answers a missing
// string with an empty text.
std::string ReadValue(const std::string& key, int j, LONG* result) {
  TRegistry reg(KEY_READ);
  if (!reg.OpenKeyReadOnly("\\" + key)) {
    *result = ERROR_FILE_NOT_FOUND;
    return {};
  }
  *result = reg.ValueExists("v" + std::to_string(j)) ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
  return reg.ReadString("v" + std::to_string(j));
}

TEST_F(RegistryTest, KilledWriterLeavesEveryCommittedValueWhole) {
  // A fixed seed, so killAfter and pauseUs follow the same sequence in every run.
  std::mt19937 rng(20261212);
  const int rounds = 30;
  int killedMidRun = 0;
  for (int round = 0; round < rounds; ++round) {
    RegCloseDatabase();  // the child opens its own connection
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      close(fds[0]);
      Writer(round, fds[1]);
    }
    close(fds[1]);
    // The kill comes after 1 to 120 reported lines, then a pause of 0 to 3000 microseconds, so it
    // lands at varied points in the calls that follow.
    const int killAfter = std::uniform_int_distribution<int>(1, 120)(rng);
    const int pauseUs = std::uniform_int_distribution<int>(0, 3000)(rng);
    std::set<int> keys;
    std::set<std::pair<int, int>> values;
    std::string pending;
    int lines = 0;
    bool killed = false;
    char buf[4096];
    ssize_t n;
    // Reading goes on after the kill until EOF, which comes once the dead child's end of the pipe
    // is closed, so every line it wrote is still recorded.
    while ((n = read(fds[0], buf, sizeof buf)) > 0) {
      pending.append(buf, static_cast<std::size_t>(n));
      std::size_t eol;
      // Only whole lines are parsed; a partial line waits in pending for the next read.
      while ((eol = pending.find('\n')) != std::string::npos) {
        std::istringstream in(pending.substr(0, eol));
        pending.erase(0, eol + 1);
        char kind;
        int i, j = 0;
        in >> kind >> i;
        // "K i" records a created key and "V i j" a written value.
        if (kind == 'K') keys.insert(i);
        if (kind == 'V' && in >> j) values.insert({i, j});
        ++lines;
      }
      // The pause and kill happen once per round, at the first read that brings the line count to
      // killAfter.
      if (!killed && lines >= killAfter) {
        usleep(static_cast<useconds_t>(pauseUs));
        kill(pid, SIGKILL);
        killed = true;
      }
    }
    close(fds[0]);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // A child that exited by itself means the kill came too late to test anything.
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
        << "round " << round << ": the writer ended by itself, status " << status;
    ++killedMidRun;

    // Every reported key and value is there, whole.
    for (int i : keys) {
      TRegistry reg(KEY_READ);
      EXPECT_TRUE(reg.KeyExists("\\" + KeyPath(round, i) + "\\a\\b\\c")) << round << "/" << i;
    }
    for (auto [i, j] : values) {
      LONG r;
      std::string v = ReadValue(KeyPath(round, i) + "\\a\\b\\c", j, &r);
      EXPECT_EQ(r, ERROR_SUCCESS) << round << "/" << i << "/" << j;
      EXPECT_TRUE(v == Pattern(round, i, j)) << round << "/" << i << "/" << j;
    }
    // Whatever else made it in is whole too: no key without its full chain, no torn value.
    TRegistry reg(KEY_READ);
    // The first line is always K 0 and killAfter is at least 1, so this round's key always exists.
    ASSERT_TRUE(reg.OpenKeyReadOnly("\\Stress\\r" + std::to_string(round)));
    for (const auto& name : reg.GetKeyNames()) {
      // Subkey names are k<i>; substr(1) drops the k.
      int i = std::stoi(name.substr(1));
      std::string chain = KeyPath(round, i) + "\\a\\b\\c";
      // A subkey created in one call must have its whole a\b\c chain.
      EXPECT_TRUE(reg.KeyExists("\\" + chain)) << "half-made key " << name;
      for (int j = 0; j < kValuesPerKey; ++j) {
        LONG r;
        std::string v = ReadValue(chain, j, &r);
        // A value the child had not reached may be missing, but any value present must be whole.
        if (r == ERROR_SUCCESS) {
          EXPECT_TRUE(v == Pattern(round, i, j)) << name << " v" << j;
        }
      }
    }
  }
  EXPECT_EQ(killedMidRun, rounds);

  // And the file itself is sound.
  RegCloseDatabase();
  sqlite3* db = nullptr;
  // A read-only connection of its own, opened after the registry closed its connection.
  ASSERT_EQ(sqlite3_open_v2(dbPath_.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  sqlite3_stmt* s = nullptr;
  // integrity_check answers a single row "ok" when the file is sound.
  ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &s, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_step(s), SQLITE_ROW);
  EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)), "ok");
  sqlite3_finalize(s);
  sqlite3_close(db);
}

TEST_F(RegistryTest, SeveralProcessesWriteAtOnce) {
  // Four writers start together on a database none has created yet.
  RegCloseDatabase();
  // Four writers, each writing 150 values to its own key and a counter to the common key.
  constexpr int kWriters = 4, kValues = 150;
  pid_t pids[kWriters];
  for (int w = 0; w < kWriters; ++w) {
    // Every child is forked before any wait, so the writers run at the same time.
    pids[w] = fork();
    ASSERT_GE(pids[w], 0);
    if (pids[w] == 0) {
      TRegistry reg;
      for (int i = 0; i < kValues; ++i) {
        // Every writer also creates and writes the one shared key.
        if (!reg.OpenKey("\\Shared\\w" + std::to_string(w), true)) _exit(3);
        try {
          reg.WriteInteger("n" + std::to_string(i), w * 1000 + i);
          if (!reg.OpenKey("\\Shared\\common", true)) _exit(3);
          reg.WriteInteger("last" + std::to_string(w), i);
        } catch (...) {
          _exit(4);
        }
      }
      _exit(0);
    }
  }
  for (pid_t pid : pids) {
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
  }
  TRegistry reg(KEY_READ);
  for (int w = 0; w < kWriters; ++w) {
    ASSERT_TRUE(reg.OpenKeyReadOnly("\\Shared\\w" + std::to_string(w)));
    // Exactly kValues names: no write was lost when the writers contended.
    EXPECT_EQ(reg.GetValueNames().size(), static_cast<std::size_t>(kValues));
    EXPECT_EQ(reg.ReadInteger("n" + std::to_string(kValues - 1)), w * 1000 + kValues - 1);
  }
  ASSERT_TRUE(reg.OpenKeyReadOnly("\\Shared\\common"));
  for (int w = 0; w < kWriters; ++w)
    EXPECT_EQ(reg.ReadInteger("last" + std::to_string(w)), kValues - 1);
  ASSERT_TRUE(reg.OpenKeyReadOnly("\\Shared"));
  // Four writer keys plus the common key.
  EXPECT_EQ(reg.GetKeyNames().size(), static_cast<std::size_t>(kWriters + 1));
}

}  // namespace
