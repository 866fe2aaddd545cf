#include "platform/system/Paths.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "platform/text/CodePage.h"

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

// Names arrive as code page 949 text and are UTF-8 on disk. The byte strings are the code
// page's own (from its published table): 퀼 C4FE, 폴 C6FA, 더 B4F5, 가 B0A1, 갂 8141, 갵 8161.
const std::string kQuilFolder = "\xc4\xfe \xc6\xfa\xb4\xf5";  // "퀼 폴더"

TEST_F(PathsTest, CodePageNamesFindTheirUtf8Files) {
  const fs::path korean = root_ / "c" / "퀼 폴더";
  fs::create_directories(korean);
  std::ofstream(korean / "Quil20.exe") << "x";
  const std::string c = (root_ / "c").string();
  const struct {
    std::string in;
    std::string out;
  } cases[] = {
      {"C:\\" + kQuilFolder + "\\quil20.EXE", c + "/퀼 폴더/Quil20.exe"},
      {"c:/" + kQuilFolder + "/", c + "/퀼 폴더"},
      // A new name is made in UTF-8.
      {"C:\\" + kQuilFolder + "\\\xb0\xa1.sgf", c + "/퀼 폴더/가.sgf"},
      {c + "/" + kQuilFolder + "\\Quil20.exe", c + "/퀼 폴더/Quil20.exe"},
  };
  for (const auto& t : cases) EXPECT_EQ(Platform::MapWindowsPath(t.in), t.out) << t.out;
  // A relative path is looked up from the folder given.
  EXPECT_EQ(Platform::MapWindowsPath(kQuilFolder + "\\QUIL20.exe", c), c + "/퀼 폴더/Quil20.exe");
}

// Every name shown for a file finds it again: one the code page spells, one it cannot (shown
// with '?'), and one not held in UTF-8 at all (code page bytes on disk, shown as they are).
TEST_F(PathsTest, TheTextOfAPathLeadsBackToIt) {
  const fs::path folder = root_ / "d" / "기보";
  fs::create_directories(folder);
  const struct {
    std::string onDisk;
    std::string shown;
  } cases[] = {
      {"대국.ngf", "\xb4\xeb\xb1\xb9.ngf"},
      {"snow\u2603.ngf", "snow?.ngf"},
      {"\xb0\xa1.ngf", "\xb0\xa1.ngf"},
      {"Plain.NGF", "Plain.NGF"},
  };
  for (const auto& t : cases) {
    std::ofstream(folder / t.onDisk) << "x";
    const std::string path = (folder / t.onDisk).string();
    EXPECT_EQ(Platform::FileNameText(t.onDisk), t.shown);
    const std::string text = Platform::FileSystemPathText(path);
    EXPECT_EQ(text, (root_ / "d").string() + "/\xb1\xe2\xba\xb8/" + t.shown);  // the root is ASCII
    EXPECT_EQ(Platform::MapWindowsPath(text), path) << t.onDisk;
    EXPECT_EQ(Platform::MapWindowsPath("D:\\\xb1\xe2\xba\xb8\\" + t.shown), path) << t.onDisk;
  }
}

TEST(Paths, SameFileNameReadsBothSidesAsCharacters) {
  const struct {
    std::string fileSystem, text;
    bool same;
  } cases[] = {
      {"Quil20.exe", "QUIL20.EXE", true},
      {"퀼.exe", "\xc4\xfe.EXE", true},
      {"퀼.exe", "\xc4\xfe.exe.bak", false},
      // Two syllables whose second bytes differ only as ASCII letters would: not the same.
      {"갂", "\x81\x61", false},
      {"갂", "\x81\x41", true},
      {"snow\u2603.ngf", "SNOW?.ngf", true},
      {"\xb0\xa1.ngf", "\xb0\xa1.NGF", true},
      {"\xb0\xa1.ngf", "\xb0\xa2.ngf", false},
  };
  for (const auto& c : cases) EXPECT_EQ(Platform::SameFileName(c.fileSystem, c.text), c.same) << c.fileSystem;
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
