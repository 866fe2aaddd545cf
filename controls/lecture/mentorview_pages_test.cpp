// The mentorview pages end to end: each page under pages/ runs in the real pagehost against
// the sample service started here, with mentorview registered in a registry of this run's
// own. A page fails by throwing (pagehost then exits 1 naming the check). The proxy pages run
// under the settings ProxyPageRuns gives them, each once per setting.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/com/ComServer.h"
#include "platform/com/ComTestSupport.h"
#include "platform/com/ErrorInfo.h"
#include "platform/com/Variant.h"
#include "platform/registry/Registry.h"
#include "platform/text/CodePage.h"
#include "platform/windows/WindowSystem.h"
#include "service/SampleServiceTestSupport.h"
#include "shell/ProxyTestSupport.h"
#include "host/PageTestSupport.h"

namespace {

namespace fs = std::filesystem;

// A lecture of count diagrams written by the lecture text's rules, each diagram known on the
// board by its one black stone: diagram n plays at column (n - 1) % 19 + 1, row
// (n - 1) / 19 + 1. Every title is eight black squares, which the list shows as solid bands
// in the colour of the line.
std::string ListLecture(int count) {
  std::string t = std::to_string(count) + "\r\n";
  for (int n = 1; n <= count; ++n) {
    t += Utf8ToCp949("■■■■■■■■") + "\r\n";
    t += " diagram " + std::to_string(n) + "#\r\n";  // the first byte of the block is not read
    t += "-\r\n)\r\n1\r\n";                       // the unread line, no setup, one move
    t += std::string("B[") + static_cast<char>('a' + (n - 1) % 19) + static_cast<char>('a' + (n - 1) / 19) + "]\r\n";
  }
  return t;
}

class PagesTest : public TSampleServiceTest<::testing::TestWithParam<std::string>> {
 protected:
  static void SetUpTestSuite() {
    TSampleServiceTest::SetUpTestSuite();
    service_->SetLecture("none.ctf", "0\r\n");
    service_->SetLecture("list12.ctf", ListLecture(12));
    service_->SetLecture("list105.ctf", ListLecture(105));
    runner_ = std::make_unique<TPageRunner>("controls/lecture/pages_run", std::vector<std::string>{MENTORVIEW});
  }
  static void TearDownTestSuite() {
    runner_.reset();
    TSampleServiceTest::TearDownTestSuite();
  }
  static inline std::unique_ptr<TPageRunner> runner_;
};

TEST_P(PagesTest, RunsClean) {
  ASSERT_EQ(runner_->Registered().Exit, 0) << runner_->Registered().Output;
  const std::string page = GetParam();
  for (const TProxyPageRun& run : ProxyPageRuns(page, service_->Port())) {
    SCOPED_TRACE(std::to_string(run.Enable) + " " + run.Server);
    RegCloseDatabase();
    ASSERT_TRUE(WriteProxySettings(run.Enable, run.Server));
    RegCloseDatabase();
    ::setenv("BADUK_SERVICE_URL", run.Proxied ? "http://lectures.invalid:81" : service_->BaseUrl().c_str(), 1);
    service_->ClearLog();
    const TRun r = runner_->Run(fs::path(BADUK_SOURCE_DIR) / "controls" / "lecture" / "pages" / (page + ".html"), page);
    EXPECT_EQ(r.Exit, 0) << r.Output;
    EXPECT_NE(r.Output.find(page + ": ok"), std::string::npos) << r.Output;
    const auto log = service_->Log();
    if (!run.Error.empty()) {
      EXPECT_NE(r.Output.find(run.Error), std::string::npos) << r.Output;
      EXPECT_TRUE(log.empty());
      continue;
    }
    ASSERT_FALSE(log.empty());
    for (const auto& rec : log) EXPECT_EQ(rec.Proxied, run.Proxied) << rec.Target;
  }
}

// The registered library as a page's script reaches it: by ProgID through the registry, the
// member by name, the call through Invoke, a failure as an exception with its text.
TEST_F(PagesTest, CreatedByProgIdAndCalledThroughInvoke) {
  ASSERT_EQ(runner_->Registered().Exit, 0) << runner_->Registered().Output;
  RegCloseDatabase();
  ::setenv("BADUK_SERVICE_URL", service_->BaseUrl().c_str(), 1);
  TWindowSystem sys(std::make_unique<TVirtualClock>(), MakeHeadlessDriver());
  CLSID clsid;
  ASSERT_EQ(CLSIDFromProgID("mentorview.XUserLecture", &clsid), S_OK);
  EXPECT_EQ(clsid, MakeGuid("66F710E0-00B1-43A9-B57E-981931768696"));
  ComPtr<IDispatch> control;
  ASSERT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch, control.PutVoid()), S_OK);
  EXPECT_EQ(DispIdOf(control.Get(), u"getFile"), 16);
  auto call = [&](const char* file) { return CallByName(control.Get(), u"getFile", {TVariant::Cp949(file), TVariant::Cp949("t")}); };
  EXPECT_EQ(call("small9.ctf").hr, S_OK);
  const TCallResult missing = call("missing.ctf");
  EXPECT_EQ(missing.hr, DISP_E_EXCEPTION);
  EXPECT_NE(missing.error.find("404"), std::string::npos);
  control.Reset();
}

INSTANTIATE_TEST_SUITE_P(Pages, PagesTest,
                         ::testing::ValuesIn(PageNames(fs::path(BADUK_SOURCE_DIR) / "controls" / "lecture" / "pages")),
                         TPageCaseName());

}  // namespace
