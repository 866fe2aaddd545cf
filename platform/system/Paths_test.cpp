#include "platform/system/Paths.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

class PathsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("paths_test_" + std::to_string(::getpid()));
    fs::create_directories(root_ / "c" / "Program Files" / "Quil2000");
    fs::create_directories(root_ / "d");
    std::ofstream(root_ / "c" / "Program Files" / "Quil2000" / "quil20.exe") << "x";
    ::setenv("BADUK_DRIVE_C", (root_ / "c").c_str(), 1);
    ::setenv("BADUK_DRIVE_D", (root_ / "d").c_str(), 1);
  }
  void TearDown() override {
    ::unsetenv("BADUK_DRIVE_C");
    ::unsetenv("BADUK_DRIVE_D");
    fs::remove_all(root_);
  }
  fs::path root_;
};

TEST_F(PathsTest, WindowsPathsMapUnderTheDriveRoots) {
  const std::string c = (root_ / "c").string();
  const std::string d = (root_ / "d").string();
  const struct {
    const char* in;
    std::string out;
  } cases[] = {
      {"C:\\velmar.sgf", c + "/velmar.sgf"},
      {"c:\\", c},
      {"C:", c},
      // Existing names are found whatever their letter case; new names keep theirs.
      {"C:\\PROGRAM FILES\\quil2000\\Quil20.EXE", c + "/Program Files/Quil2000/quil20.exe"},
      {"C:\\Program Files\\Quil2000\\New.exe", c + "/Program Files/Quil2000/New.exe"},
      {"c:/program files//./quil2000/", c + "/Program Files/Quil2000"},
      {"\\velmar.sgf", c + "/velmar.sgf"},
      {"D:\\a\\..\\b", d + "/a/../b"},
      {"/nonexistent/user/quil", "/nonexistent/user/quil"},
      {"/nonexistent/quil\\Quil20.exe", "/nonexistent/quil/Quil20.exe"},
      {"rel\\name.ngf", "rel/name.ngf"},
  };
  for (const auto& t : cases) EXPECT_EQ(Platform::MapWindowsPath(t.in), t.out) << t.in;
}

TEST_F(PathsTest, DriveRootsFollowTheEnvironmentThenTheDataFolder) {
  EXPECT_EQ(*Platform::DriveRoot('c'), (root_ / "c").string());
  ::setenv("XDG_DATA_HOME", "/data", 1);
  EXPECT_EQ(*Platform::DriveRoot('E'), "/data/baduk/drive_e");
  ::unsetenv("XDG_DATA_HOME");
  EXPECT_FALSE(Platform::DriveRoot('1').has_value());
}

TEST(Paths, PlainFileNames) {
  const struct {
    const char* name;
    bool plain;
  } cases[] = {{"Quil2000.exe", true}, {"a b.exe", true}, {"\xb0\xa1.exe", true},
               {"", false},            {".", false},      {"..", false},
               {"../x.exe", false},    {"a/b", false},    {"a\\b", false},
               {"a\nb", false},        {"a\x7f", false},  {"..x", true}};
  for (const auto& c : cases) EXPECT_EQ(Platform::IsPlainFileName(c.name), c.plain) << c.name;
}

}  // namespace
