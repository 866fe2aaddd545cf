// What pagehost takes for a page, through the real program: only a regular file within the
// size limit is read; a folder, a device, a named pipe or a larger file is refused with a
// message saying what it is and exit 1, before anything is read from it (a device or a pipe
// would be read without end, or wait for a writer: the --timeout ends such a run with 3).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "host/PageTestSupport.h"

namespace {

namespace fs = std::filesystem;

class PageFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::path(BADUK_BINARY_DIR) / "host" / "page_files";
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "folder.html");
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

TEST_F(PageFilesTest, OnlyARegularFileWithinTheLimitIsRead) {
  const fs::path pipe = dir_ / "pipe.html";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  // 50 MB that take no room on the disk.
  const fs::path large = dir_ / "large.html";
  std::ofstream(large) << "<html>";
  fs::resize_file(large, 50u << 20);
  // Exactly at the limit is still a page: its first line is an unterminated comment, which
  // only a page read whole reports.
  const fs::path limit = dir_ / "limit.html";
  std::ofstream(limit) << "<!--";
  fs::resize_file(limit, 16u << 20);

  struct Case {
    std::string page;
    std::string printed;
  } cases[] = {
      {(dir_ / "folder.html").string(), (dir_ / "folder.html").string() + " is a folder, not a file"},
      {"/dev/zero", "/dev/zero is not a regular file"},
      {pipe.string(), pipe.string() + " is not a regular file"},
      {large.string(), large.string() + " is larger than 16777216 bytes"},
      {(dir_ / "missing.html").string(), "no file " + (dir_ / "missing.html").string()},
      {limit.string(), limit.string() + ":1: unterminated comment"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.page);
    const TRun r = RunPagehost("--timeout 20 " + Quote(c.page));
    EXPECT_EQ(r.Exit, 1);
    EXPECT_EQ(r.Output, "pagehost: " + c.printed + "\n");
  }
}

}  // namespace
