// The dawnpuzzle pages end to end: the library is registered into a registry of this run's
// own with the real pagehost, the sample service is started here, and each page under pages/
// runs headless on the virtual clock through the page host with a recording sound sink, the
// word SERVICE in the page standing for the service's address. A page fails by throwing; the
// sounds it made are checked here. The proxy pages run under the settings ProxyPageRuns
// gives them, each once per setting.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "host/PageHost.h"
#include "host/PageTestSupport.h"
#include "platform/com/ComServer.h"
#include "platform/com/ComTestSupport.h"
#include "platform/com/ErrorInfo.h"
#include "platform/com/Variant.h"
#include "platform/registry/Registry.h"
#include "platform/sound/Sound.h"
#include "platform/windows/WindowSystem.h"
#include "service/SampleServiceTestSupport.h"
#include "shell/ProxyTestSupport.h"

namespace {

namespace fs = std::filesystem;

const GUID kClsid = MakeGuid("8E4D5D95-953D-44B8-A49F-7FF6805CA8F2");
const GUID kEvents = MakeGuid("3F324D96-2A95-43CC-9286-CBDFD1CD3E0C");

// The sounds a page should make, by name, in order; each cuts the one before.
const std::map<std::string, std::string> kSounds = {
    {"solve", "hint toc toc"},
    {"wrong", "toc out toc toc toc"},
    {"near", "toc toc toc"},
    {"answer", "toc toc toc toc toc toc"},  // the answer, the replay, three steps forward
    {"faults", "toc toc"},
    {"proxy", ""},
    {"proxyerror", ""},
    {"events", "toc"},
    {"two", "hint toc"},
};

class PagesTest : public TSampleServiceTest<::testing::TestWithParam<std::string>> {
 protected:
  static void SetUpTestSuite() {
    TSampleServiceTest::SetUpTestSuite();
    runner_ = std::make_unique<TPageRunner>("controls/dailyproblem/pages_run", std::vector<std::string>{DAWNPUZZLE});
    runner_->CopyScriptFiles(fs::path(BADUK_SOURCE_DIR) / "controls" / "dailyproblem" / "pages");
  }
  static void TearDownTestSuite() {
    runner_.reset();
    TSampleServiceTest::TearDownTestSuite();
  }

  static void SetProxy(int enable, const std::string& server) {
    RegCloseDatabase();
    ASSERT_TRUE(WriteProxySettings(enable, server));
    RegCloseDatabase();
  }

  // The names of the sounds played, and their times.
  static std::vector<std::pair<std::string, TMillis>> Heard(const TRecordingSink& sink) {
    std::map<std::string, std::string> waves;
    for (const char* n : {"toc", "hint", "out"}) waves[n] = ReadWholeFile(fs::path(ASSET_DIR) / (std::string(n) + ".wav"));
    std::vector<std::pair<std::string, TMillis>> out;
    for (const auto& e : sink.Events()) {
      if (e.Type != TSoundEvent::Play) continue;
      std::string name = "?";
      for (const auto& [n, bytes] : waves)
        if (std::string(e.Bytes.begin(), e.Bytes.end()) == bytes) name = n;
      out.emplace_back(name, e.At);
    }
    return out;
  }

  // One run of a page under the proxy settings given.
  void RunClean(const std::string& page, const TProxyPageRun& run);

  static inline std::unique_ptr<TPageRunner> runner_;
};

TEST_P(PagesTest, RunsClean) {
  ASSERT_EQ(runner_->Registered().Exit, 0) << runner_->Registered().Output;
  const std::string page = GetParam();
  for (const TProxyPageRun& run : ProxyPageRuns(page, service_->Port())) {
    SCOPED_TRACE(std::to_string(run.Enable) + " " + run.Server);
    RunClean(page, run);
  }
}

void PagesTest::RunClean(const std::string& page, const TProxyPageRun& run) {
  SetProxy(run.Enable, run.Server);
  // The page with the service's address in place of SERVICE, or under a proxy one that only
  // the proxy reaches.
  std::string html = ReadWholeFile(fs::path(BADUK_SOURCE_DIR) / "controls" / "dailyproblem" / "pages" / (page + ".html"));
  const std::string address = run.Proxied ? "http://daily.invalid:81" : service_->BaseUrl();
  for (std::size_t at; (at = html.find("SERVICE/")) != std::string::npos;) html.replace(at, 7, address);
  const fs::path file = runner_->Dir() / (page + ".html");
  std::ofstream(file, std::ios::binary) << html;

  service_->ClearLog();
  auto owned = std::make_unique<TRecordingSink>();
  TRecordingSink* sink = owned.get();
  TSoundPlayer::Instance().SetSink(std::move(owned));
  std::ostringstream out, err;
  TPageHostOptions options;
  options.PngDir = (runner_->Dir() / page).string();
  fs::create_directories(options.PngDir);
  options.Out = &out;
  const int exit = RunPageFile(file.string(), options, err);
  const auto heard = Heard(*sink);
  TSoundPlayer::Instance().SetSink(nullptr);

  EXPECT_EQ(exit, 0) << err.str() << out.str();
  EXPECT_NE(out.str().find(page + ": ok"), std::string::npos) << out.str() << err.str();
  std::string names;
  for (const auto& h : heard) names += (names.empty() ? "" : " ") + h.first;
  ASSERT_TRUE(kSounds.count(page)) << "no sounds listed for " << page;
  EXPECT_EQ(names, kSounds.at(page));
  // A wrong point's stone stands half a second; a prepared reply comes a second after the
  // move. The pages click on at once, so the next stone's sound tells when a pause ended.
  if (page == "wrong" && heard.size() == 5) {
    EXPECT_EQ(heard[1].second, heard[0].second);
    EXPECT_EQ(heard[2].second - heard[1].second, 500);
    EXPECT_EQ(heard[3].second - heard[2].second, 1000);
  }
  // The pass reply to the capture is silent: the second move follows it at once.
  if (page == "solve" && heard.size() == 3) {
    EXPECT_EQ(heard[2].second - heard[1].second, 1000);
  }

  const auto log = service_->Log();
  if (!run.Error.empty()) {
    EXPECT_NE(out.str().find(run.Error), std::string::npos) << out.str();
    EXPECT_TRUE(log.empty());
    return;
  }
  ASSERT_FALSE(log.empty());
  for (const auto& rec : log) {
    EXPECT_EQ(rec.Proxied, run.Proxied) << rec.Target;
    // Refused addresses never reach the service.
    EXPECT_EQ(rec.Path.find(' '), std::string::npos) << rec.Target;
  }
  if (page == "faults") {
    std::vector<std::string> paths;
    for (const auto& rec : log) paths.push_back(rec.Path);
    const std::vector<std::string> expected = {"/daily/today.txt",   "/daily/missing.txt",
                                               "/daily/broken.txt",  "/daily/notdaily.txt",
                                               "/daily/redirect-file.txt", "/daily/second.txt"};
    EXPECT_EQ(paths, expected);
  }
}

// The registered library as a page's script reaches it: by ProgID and by CLSID through the
// registry, the member by name with its DISPID, a failure as an exception with its text; a
// connected page hears OnDestroy on release and never OnCreate.
TEST_F(PagesTest, CreatedByProgIdAndClsidAndCalledThroughInvoke) {
  ASSERT_EQ(runner_->Registered().Exit, 0) << runner_->Registered().Output;
  SetProxy(0, "127.0.0.1:1");
  TWindowSystem sys(std::make_unique<TVirtualClock>(), MakeHeadlessDriver());
  CLSID clsid;
  ASSERT_EQ(CLSIDFromProgID("dawnpuzzle.XTodayDeadLife", &clsid), S_OK);
  EXPECT_EQ(clsid, kClsid);
  for (const CLSID& id : {clsid, kClsid}) {
    ComPtr<IDispatch> control;
    ASSERT_EQ(CoCreateInstance(id, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch, control.PutVoid()), S_OK);
    EXPECT_EQ(DispIdOf(control.Get(), u"getFile"), 15);
    auto call = [&](const std::string& address) { return CallByName(control.Get(), u"getFile", {TVariant::Cp949(address)}); };
    EXPECT_EQ(call(service_->BaseUrl() + "/daily/today.txt").hr, S_OK);
    const TCallResult missing = call(service_->BaseUrl() + "/daily/missing.txt");
    EXPECT_EQ(missing.hr, DISP_E_EXCEPTION);
    EXPECT_NE(missing.error.find("404"), std::string::npos);
    EXPECT_EQ(call("file:///etc/hostname").hr, DISP_E_EXCEPTION);

    // The page connects, then lets the control go.
    ComPtr<TEventSink> sink(new TEventSink(kEvents));
    ASSERT_NE(ConnectEvents(control.Get(), kEvents, sink.Get()), 0u);
    control.Reset();
    EXPECT_EQ(sink->heard, std::vector<DISPID>{6}) << "OnDestroy only";
  }
}

INSTANTIATE_TEST_SUITE_P(Pages, PagesTest,
                         ::testing::ValuesIn(PageNames(fs::path(BADUK_SOURCE_DIR) / "controls" / "dailyproblem" / "pages")),
                         TPageCaseName());

}  // namespace
