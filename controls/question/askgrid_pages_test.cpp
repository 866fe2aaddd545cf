// The askgrid pages end to end: each page under pages/ runs in the real pagehost with askgrid
// registered in a registry of this run's own, the desktop client's registry key and exchange
// file, a game record folder and drive C prepared here. A page fails by throwing (pagehost then
// exits 1 naming the check); the files the page left are checked after it.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "host/PageTestSupport.h"
#include "platform/registry/Registry.h"

namespace {

namespace fs = std::filesystem;

fs::path Source(const char* rel) { return fs::path(BADUK_SOURCE_DIR) / "controls" / "question" / rel; }

class PagesTest : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    // The agent is there for the pages that store the client's folders themselves.
    runner_ = std::make_unique<TPageRunner>("controls/question/pages_run", std::vector<std::string>{ASKGRID, RELAYKIT});
    ASSERT_EQ(runner_->Registered().Exit, 0) << runner_->Registered().Output;
    dir_ = runner_->Dir();
    fs::create_directories(dir_ / "drive_c" / "Quil2000");
    fs::create_directories(dir_ / "drive_c" / "gibo");
    fs::copy_file(Source("testdata/client_h2.ngf"), dir_ / "drive_c" / "Quil2000" / "qna.NGF");
    fs::copy_file(Source("testdata/record_h3.ngf"), dir_ / "drive_c" / "gibo" / "game.ngf");
    fs::copy_file(Source("testdata/record_offboard.ngf"), dir_ / "drive_c" / "gibo" / "offboard.ngf");
    // The same files in folders with Korean names, for a page that names those folders.
    fs::create_directories(dir_ / "drive_c" / "퀼 폴더");
    fs::create_directories(dir_ / "drive_c" / "기보 모음");
    fs::copy_file(Source("testdata/client_h2.ngf"), dir_ / "drive_c" / "퀼 폴더" / "qna.NGF");
    fs::copy_file(Source("testdata/record_h3.ngf"), dir_ / "drive_c" / "기보 모음" / "대국 기록.ngf");
    ::setenv("BADUK_DRIVE_C", (dir_ / "drive_c").c_str(), 1);
    RegCloseDatabase();
    {
      TRegistry reg;
      ASSERT_TRUE(reg.OpenKey("\\Software\\Quil2000\\DirPath Info", true));
      reg.WriteString("quilpath", "C:\\Quil2000");
      reg.WriteString("gibodir", "C:\\gibo");
      reg.CloseKey();
    }
    RegCloseDatabase();
  }
  void TearDown() override {
    runner_.reset();
    ::unsetenv("BADUK_DRIVE_C");
  }
  std::unique_ptr<TPageRunner> runner_;
  fs::path dir_;
};

TEST_P(PagesTest, RunsClean) {
  const std::string page = GetParam();
  const TRun r = runner_->Run(Source("pages") / (page + ".html"), "png");
  EXPECT_EQ(r.Exit, 0) << r.Output;
  EXPECT_NE(r.Output.find("ok"), std::string::npos) << r.Output;
  if (page == "question") {
    EXPECT_FALSE(fs::exists(dir_ / "drive_c" / "Quil2000" / "qna.NGF")) << "the exchange file was read and removed";
    std::ifstream in(dir_ / "drive_c" / "velmar.sgf", std::ios::binary);
    const std::string sgf((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(sgf, "(\r\n;B[pd];W[dp];B[qq];B[cc];W[oo];B[bp]\r\n)\r\n");
    EXPECT_TRUE(fs::exists(dir_ / "png" / "question.png"));
  }
  if (page == "koreanfolders") {
    EXPECT_FALSE(fs::exists(dir_ / "drive_c" / "퀼 폴더" / "qna.NGF")) << "the exchange file was read and removed";
  }
}

// Where no sound device opens the stones are silent, and the page run says nothing of it:
// its whole output is the page's own "ok". ALSA is told to open a device that does not
// exist, so the run finds no device on any machine.
TEST_P(PagesTest, SaysNothingOfASoundDeviceThatDoesNotOpen) {
  ::setenv("SDL_AUDIODRIVER", "alsa", 1);
  ::setenv("AUDIODEV", "no-such-pcm", 1);
  const TRun r = runner_->Run(Source("pages") / (GetParam() + ".html"), "png");
  ::setenv("SDL_AUDIODRIVER", "dummy", 1);
  ::unsetenv("AUDIODEV");
  EXPECT_EQ(r.Exit, 0) << r.Output;
  EXPECT_EQ(r.Output, "ok\n");
}

INSTANTIATE_TEST_SUITE_P(Pages, PagesTest, ::testing::ValuesIn(PageNames(Source("pages"))), TPageCaseName());

}  // namespace
