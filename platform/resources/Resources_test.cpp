#include "platform/resources/Resources.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern "C" HINSTANCE resources_testlib_instance();
extern "C" {
[[gnu::visibility("hidden")]] extern const ResourceModule test_other_table;
}

namespace {

std::string Text(std::span<const std::uint8_t> bytes) {
  return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

std::string FileText(const std::string& name) {
  std::ifstream in(std::string(BADUK_SOURCE_DIR) +
                       "/platform/resources/testdata/" + name,
                   std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(Resources, ProgramHasItsOwnTable) {
  ASSERT_NE(HInstance(), nullptr);
  EXPECT_STREQ(HInstance()->Library, "testprog");
}

TEST(Resources, LookupIgnoresCaseOfTypeAndName) {
  struct Case {
    const char* name;
    const char* type;
    const char* file;
  } cases[] = {
      {"toc", "WAVE", "prog_toc.bin"},      {"TOC", "wave", "prog_toc.bin"},
      {"tOc", "Wave", "prog_toc.bin"},      {"bs21", RT_BITMAP, "prog_bs21.bin"},
      {"BS21", "bitmap", "prog_bs21.bin"},  {"#1", "typelib", "prog_typelib.bin"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + c.type);
    HRSRC r = FindResource(HInstance(), c.name, c.type);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(Text(ResourceBytes(r)), FileText(c.file));
    EXPECT_EQ(Text(LoadResourceBytes(HInstance(), c.name, c.type)), FileText(c.file));
  }
}

TEST(Resources, EveryByteValueSurvivesEmbedding) {
  auto bytes = LoadResourceBytes(HInstance(), "bs21", RT_BITMAP);
  ASSERT_EQ(bytes.size(), 768u);
  for (std::size_t i = 0; i < bytes.size(); ++i) ASSERT_EQ(bytes[i], i % 256) << i;
}

TEST(Resources, NumericIdIsTheHashName) {
  HRSRC r = FindResource(HInstance(), 1, "TYPELIB");
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r, FindResource(HInstance(), "#1", "TYPELIB"));
  EXPECT_EQ(FindResource(HInstance(), 2, "TYPELIB"), nullptr);
  EXPECT_EQ(Text(LoadResourceBytes(HInstance(), 1, "typelib")), FileText("prog_typelib.bin"));
}

TEST(Resources, EmptyResourceIsFoundWithNoBytes) {
  HRSRC r = FindResource(HInstance(), "EMPTY", RT_RCDATA);
  ASSERT_NE(r, nullptr);
  EXPECT_NE(r->Data, nullptr);
  EXPECT_EQ(r->Size, 0u);
}

TEST(Resources, MissingResourceOrWrongType) {
  struct Case {
    HMODULE module;
    const char* name;
    const char* type;
  } cases[] = {
      {HInstance(), "tic", "WAVE"},   {HInstance(), "toc", "BITMAP"},
      {HInstance(), "toc ", "WAVE"},  {HInstance(), "to", "WAVE"},
      {HInstance(), "", "WAVE"},      {HInstance(), "toc", ""},
      {nullptr, "toc", "WAVE"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("'") + c.name + "' '" + c.type + "'");
    EXPECT_EQ(FindResource(c.module, c.name, c.type), nullptr);
    EXPECT_THROW(LoadResourceBytes(c.module, c.name, c.type), EResNotFound);
  }
  EXPECT_TRUE(ResourceBytes(nullptr).empty());
}

TEST(Resources, NotFoundErrorNamesTheResource) {
  try {
    LoadResourceBytes(HInstance(), "bs45", RT_BITMAP);
    FAIL() << "no error raised";
  } catch (const EResNotFound& e) {
    EXPECT_STREQ(e.what(), "Resource BS45 not found");
  }
}

TEST(Resources, TablesOfTwoLibrariesStayApart) {
  HINSTANCE lib = resources_testlib_instance();
  ASSERT_NE(lib, nullptr);
  ASSERT_NE(lib, HInstance());
  EXPECT_STREQ(lib->Library, "testlib");
  EXPECT_EQ(Text(LoadResourceBytes(lib, "TOC", "WAVE")), "library toc");
  EXPECT_EQ(Text(LoadResourceBytes(HInstance(), "TOC", "WAVE")), FileText("prog_toc.bin"));
  // Each finds only what it embedded itself.
  EXPECT_NE(FindResource(lib, "baseb", RT_BITMAP), nullptr);
  EXPECT_EQ(FindResource(HInstance(), "baseb", RT_BITMAP), nullptr);
  EXPECT_EQ(FindResource(lib, "bs21", RT_BITMAP), nullptr);
  // A second table in the same program is another module again.
  EXPECT_STREQ(test_other_table.Library, "other");
  EXPECT_EQ(Text(LoadResourceBytes(&test_other_table, "toc", "WAVE")), "other toc");
  EXPECT_EQ(FindResource(&test_other_table, "bs21", RT_BITMAP), nullptr);
}

// The build step itself refuses lists that would give an ambiguous or broken table.
class Rescomp : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("rescomp_test_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
            "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
    std::ofstream(dir_ / "a.bin") << "a";
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  int Run(const std::string& manifest, const std::string& symbol = "tbl") {
    std::ofstream(dir_ / "list") << manifest;
    std::string tool =
        std::string(BADUK_BINARY_DIR) + "/platform/resources/baduk_rescomp";
    std::string cmd = "'" + tool + "' '" + (dir_ / "list").string() + "' '" +
                      (dir_ / "out.cpp").string() + "' lib " + symbol + " 2>/dev/null";
    return std::system(cmd.c_str());
  }

  std::filesystem::path dir_;
};

TEST_F(Rescomp, RejectsBadLists) {
  std::string a = (dir_ / "a.bin").string();
  struct Case {
    const char* why;
    std::string manifest;
  } cases[] = {
      {"same name in another case", "WAVE\ttoc\t" + a + "\nwave\tTOC\t" + a + "\n"},
      {"missing file", "WAVE\ttoc\t" + (dir_ / "none.bin").string() + "\n"},
      {"name with a quote", "WAVE\tto\"c\t" + a + "\n"},
      {"empty name", "WAVE\t\t" + a + "\n"},
      {"no file column", "WAVE\ttoc\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_NE(Run(c.manifest), 0);
  }
  EXPECT_NE(Run("WAVE\ttoc\t" + a + "\n", "1bad"), 0);
}

TEST_F(Rescomp, AcceptsSameNameUnderTwoTypes) {
  std::string a = (dir_ / "a.bin").string();
  EXPECT_EQ(Run("WAVE\ttoc\t" + a + "\nBITMAP\ttoc\t" + a + "\n"), 0);
  EXPECT_TRUE(std::filesystem::exists(dir_ / "out.cpp"));
}

}  // namespace
