// The rank test end to end: the library registered into a registry of this run's own, pages
// run in the real pagehost (headless, virtual clock) against the sample service started here.
// Each page is written by the test from a worked run (rank_runs.txt: the problems in order
// and the report, worked out apart from the engine), and the sample service's documented
// bank gives each problem's kind and answer, so the page clicks what a player would. The
// page checks pixels itself and fails by throwing; the test reads the boxes (--log-events)
// and the service's request log.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <httplib.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

// The engine only leads a page to a sequence problem; nothing is expected of it.
#include "controls/ranktest/TestEngine.h"
#include "controls/ranktest/testdata/RankRuns.h"
#include "controls/ranktest/testdata/SampleBank.h"
#include "host/PageTestSupport.h"
#include "platform/com/ComServer.h"
#include "platform/com/ComTestSupport.h"
#include "platform/com/ErrorInfo.h"
#include "platform/com/Variant.h"
#include "platform/registry/Registry.h"
#include "platform/windows/WindowSystem.h"
#include "service/Routes.h"
#include "service/SampleServiceTestSupport.h"

namespace {

namespace fs = std::filesystem;

// Page geometry: the control at (8, 8); the right column at 542 in it.
constexpr int kLeft = 8, kTop = 8, kRight = kLeft + 542;
int PointX(int x) { return kLeft + 7 + 19 + (x - 1) * 25 + 12; }
int PointY(int y) { return kTop + 23 + 6 + (y - 1) * 25 + 12; }

enum class TPlan { AllRight, AllWrong };

struct TPage {
  std::string Html;
  std::vector<int> Problems;  // in the order the worked run names them
};

// The level button that gives a run's estimate: 23500 + 1000 i is button i; "모름" (11)
// takes the user's rating.
int LevelFor(const TRankRun& run) {
  const int i = (run.Estimate - 23500) / 1000;
  if (run.Estimate == 23500 + 1000 * i && i >= 0 && i <= 10) return i;
  if (run.Estimate == run.Start) return 11;
  throw std::invalid_argument("no level button gives the estimate of run " + run.Name);
}

std::string PageHtml(const std::string& script) {
  return "<html><head><title>tempotrial</title></head><body>\n"
         "<object id=\"rt\" classid=\"clsid:BADC1187-C854-4D23-90A1-C8DC701F62E9\" width=\"790\" "
         "height=\"564\"></object>\n<script>\n" +
         script + "</script>\n</body></html>\n";
}

const char* const kPageHelpers =
    "function check(ok, what) { if (!ok) throw new Error('check failed: ' + what); }\n"
    "function rgb(p) { return [(p >> 16) & 255, (p >> 8) & 255, p & 255]; }\n"
    "function dark(p) { var c = rgb(p); return c[0] + c[1] + c[2] < 200; }\n"
    "function red(p) { var c = rgb(p); return c[0] > 200 && c[1] < 60 && c[2] < 60; }\n"
    "function blue(p) { var c = rgb(p); return c[2] > 200 && c[0] < 80; }\n";

// The four choice buttons' tops on the right column.
constexpr int kChoiceTops[4] = {286, 305, 325, 347};
// The middle of choice n's caption, and of the dot of its (right-hand) circle.
int ChoiceX() { return kRight + 17 + 200; }
int ChoiceDotX() { return kRight + 17 + 223 - 13 + 6; }
int ChoiceY(int n) { return kTop + kChoiceTops[n - 1] + 8; }

// The page for a worked run: GetProblem with the run's start rating, the level button of its
// estimate, then each problem answered as the run says: right answers by the right choice or
// sequence, wrong ones by another choice or a sequence that starts one row higher, "t" by
// letting the time run out.
TPage MakePage(const TRankRun& run, const std::string& user) {
  TPage page;
  const int level = LevelFor(run);
  std::ostringstream js;
  js << kPageHelpers
     << "var barX = " << kRight + 104 + 3 << ", barY = " << kTop + 257 + 6 << ";\n"
        "rt.GetProblem('" << user << "', " << run.Start << ");\n"
        "check(!blue(host.pixel(barX, barY)), 'no countdown before the start');\n"
        "host.click(" << kRight + (level % 2 == 0 ? 66 : 130) + 6 << ", " << kTop + 38 + 168 + 24 * (level / 2) + 8
     << ");\n"
        "host.click(" << kRight + 87 + 35 << ", " << kTop + 38 + 330 + 11 << ");\n"
        "check(blue(host.pixel(barX, barY)), 'the countdown runs');\n";
  for (std::size_t step = 0; step < run.Asked.size(); ++step) {
    const int no = run.Asked[step];
    const char answer = run.Answers[step];
    page.Problems.push_back(no);
    const TServed s = Served(no);
    js << "// problem " << no << ": " << answer << "\n";
    if (answer == 't') {
      // Let the time run out: red for the last ten seconds, then the time-out box.
      js << "host.wait(" << (s.Seconds - 5) * 1000 << ");\n"
         << "check(red(host.pixel(barX, barY)), 'red at the end of problem " << no << "');\n"
         << "host.answerBox(1);\nhost.wait(5000);\n";
    } else if (s.Kind == 0) {
      const int n = answer == '1' ? s.Correct : s.Correct % 4 + 1;
      js << "host.answerBox(6);\nhost.answerBox(1);\n"
         << "host.click(" << ChoiceX() << ", " << ChoiceY(n) << ");\n";
    } else {
      for (std::size_t k = 0; k < s.Moves.size(); ++k) {
        const int x = s.Moves[k].first, y = s.Moves[k].second - (answer == '1' || k > 0 ? 0 : 1);
        js << "host.click(" << PointX(x) << ", " << PointY(y) << ");\n";
        if (k == 0) js << "check(dark(host.pixel(" << PointX(x) + 5 << ", " << PointY(y) + 5 << ")), 'black stone at "
                       << x << "," << y << "');\n";
      }
      js << "host.answerBox(1);\n"
         << "host.click(" << kRight + 90 + 35 << ", " << kTop + 333 + 11 << ");\n";
    }
  }
  // Ten more minutes change nothing on the page.
  js << "host.log('finished');\n"
        "var still = host.pixel(barX + 60, barY);\n"
        "host.wait(600000);\n"
        "check(host.pixel(barX + 60, barY) === still, 'the bar stood still');\n"
        "host.savePng('end');\n"
        "host.log('" << run.Name << ": ok');\n";
  page.Html = PageHtml(js.str());
  return page;
}

// All right, or all wrong with every third problem left to run out of time.
TPage MakePage(TPlan plan, const std::string& user) {
  return MakePage(RankRun(plan == TPlan::AllRight ? "all_right" : "all_wrong_with_timeouts"), user);
}

// The one result report and the boxes of a whole run: a time-out box for each problem that
// ran out of time and was not the last, and the rank box at the end.
void ExpectWorkedEnd(const TRankRun& run, const std::string& user, const std::vector<std::string>& reports,
                     const std::vector<std::string>& boxes) {
  ASSERT_EQ(reports.size(), 1u);
  const std::vector<std::string> f =
      sample::ResultReportFields(reports[0].substr(reports[0].find("q_result=") + 9));
  ASSERT_EQ(f.size(), 7u) << reports[0];
  EXPECT_EQ(f[0], user);
  EXPECT_EQ(f[1], std::to_string(run.Start));
  EXPECT_EQ(f[2], std::to_string(run.Estimate));
  EXPECT_EQ(f[3], std::to_string(run.Rating));
  EXPECT_EQ(f[4], std::to_string(run.Count));
  // The figures go out with 15 significant digits.
  const double se = run.SE.back(), delta = run.Delta.back();
  EXPECT_NEAR(std::stod(f[5]), se, 1e-12 * std::max(1.0, std::fabs(se))) << f[5];
  EXPECT_NEAR(std::stod(f[6]), delta, 1e-12 * std::max(1.0, std::fabs(delta))) << f[6];
  ASSERT_FALSE(boxes.empty());
  EXPECT_EQ(boxes.back(), "문제은행 진단결과, " + run.Rank + "의 기력으로 판정됩니다.");
  const auto timeOuts = std::count(boxes.begin(), boxes.end(), std::string("시간초과, 다음문제로 넘어갑니다."));
  EXPECT_EQ(timeOuts, std::count(run.Answers.begin(), run.Answers.end() - 1, 't'));
}

class RankTestPages : public TSampleServiceTest<> {
 protected:
  static void SetUpTestSuite() {
    TSampleServiceTest::SetUpTestSuite();
    ::setenv("BADUK_SERVICE_URL", service_->BaseUrl().c_str(), 1);
    runner_ = std::make_unique<TPageRunner>("controls/ranktest/pages_run", std::vector<std::string>{TEMPOTRIAL});
  }
  static void TearDownTestSuite() {
    runner_.reset();
    TSampleServiceTest::TearDownTestSuite();
  }

  // Runs a page; the boxes' texts in order, from the event log.
  TRun RunPage(const std::string& name, const std::string& html, std::vector<std::string>& boxes) {
    service_->ClearLog();
    TRun r = runner_->RunText(name, html, 120, "--log-events");
    std::istringstream lines(r.Output);
    std::string line;
    while (std::getline(lines, line))
      if (line.rfind("messagebox ", 0) == 0) boxes.push_back(line.substr(line.find(": ") + 2));
    return r;
  }

  std::vector<int> Requested() const { return RequestedProblems(service_->Log()); }
  std::vector<std::string> Reports() const { return ResultReports(service_->Log()); }

  // The page of a worked run played to its end (run as name): the page's own checks passed,
  // the problems came in the worked order, the report and the boxes carry the worked result,
  // and nothing came after the rank box, however long the page waited. The boxes come back
  // for the test's own checks.
  void PlayWorkedRun(const TRankRun& run, const std::string& user, const TPage& page, const std::string& name,
                     std::vector<std::string>& boxes) {
    const TRun r = RunPage(name, page.Html, boxes);
    ASSERT_EQ(r.Exit, 0) << r.Output;
    EXPECT_NE(r.Output.find(run.Name + ": ok"), std::string::npos) << r.Output;
    EXPECT_EQ(Requested(), run.Asked);
    ExpectWorkedEnd(run, user, Reports(), boxes);
    const std::string tail = r.Output.substr(r.Output.find("finished"));
    EXPECT_EQ(tail.find("messagebox"), std::string::npos) << tail;
  }

  // The figures a test states for its whole run: the one report starts with reportStart and
  // the last box is the rank box.
  void ExpectReportAndRank(const std::string& reportStart, const std::string& rankBox,
                           const std::vector<std::string>& boxes) {
    const auto reports = Reports();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_NE(reports[0].find(reportStart), std::string::npos) << reports[0];
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back(), rankBox);
  }

  static inline std::unique_ptr<TPageRunner> runner_;
};

TEST_F(RankTestPages, AllRightIsSevenStar) {
  ASSERT_EQ(runner_->Registered().Exit, 0) << runner_->Registered().Output;
  const TPage page = MakePage(TPlan::AllRight, "alice");
  // The plan must hold both kinds of answer.
  bool choice = false, sequence = false;
  for (int no : page.Problems) (Served(no).Kind == 0 ? choice : sequence) = true;
  ASSERT_TRUE(choice && sequence);
  std::vector<std::string> boxes;
  ASSERT_NO_FATAL_FAILURE(PlayWorkedRun(RankRun("all_right"), "alice", page, "right", boxes));
  ExpectReportAndRank("q_result=alice|23500|23500|50000|30|", "문제은행 진단결과, 7★의 기력으로 판정됩니다.", boxes);
}

TEST_F(RankTestPages, AllWrongIsTwentyFiveKyuWithTimeOuts) {
  ASSERT_EQ(runner_->Registered().Exit, 0) << runner_->Registered().Output;
  const TPage page = MakePage(TPlan::AllWrong, "bob");
  std::vector<std::string> boxes;
  ASSERT_NO_FATAL_FAILURE(PlayWorkedRun(RankRun("all_wrong_with_timeouts"), "bob", page, "wrong", boxes));
  ASSERT_NO_FATAL_FAILURE(
      ExpectReportAndRank("q_result=bob|23500|23500|0|30|", "문제은행 진단결과, 25급의 기력으로 판정됩니다.", boxes));
  int timeOuts = 0;
  for (const auto& b : boxes) timeOuts += b == "시간초과, 다음문제로 넘어갑니다.";
  EXPECT_GT(timeOuts, 0);
}

// Every other worked run played on a page: the problems come in the worked order (five
// wrong answers and two right ones no longer end the test at the ninth with "7★"; early
// stops end it where the worked run ends), and the report and the boxes carry the worked
// result.
TEST_F(RankTestPages, WorkedRunsPlayedOnAPage) {
  ASSERT_EQ(runner_->Registered().Exit, 0) << runner_->Registered().Output;
  for (const TRankRun& run : RankRuns()) {
    if (run.Name == "all_right" || run.Name == "all_wrong_with_timeouts") continue;  // the tests above
    SCOPED_TRACE(run.Name);
    const TPage page = MakePage(run, "dora");
    std::vector<std::string> boxes;
    // A run whose page failed goes no further; the next run is played all the same.
    PlayWorkedRun(run, "dora", page, "run_" + run.Name, boxes);
  }
}

// A relay in front of the sample service that answers the problem requests it is told to
// (counted from 1) with status 500, or with the reply given for them, and passes everything
// else on.
class TFailingRelay {
 public:
  TFailingRelay(int servicePort, std::set<int> failing, std::map<int, std::string> replies = {})
      : failing_(std::move(failing)), replies_(std::move(replies)) {
    server_.Get(".*", [this, servicePort](const httplib::Request& req, httplib::Response& res) {
      if (req.path.find("speed_sl_testQ") != std::string::npos) {
        std::lock_guard<std::mutex> lock(mutex_);
        problems_.push_back(std::stoi(req.get_param_value("q_num")));
        const int n = static_cast<int>(problems_.size());
        if (failing_.count(n)) {
          res.status = 500;
          res.set_content("<html><body>500</body></html>", "text/html");
          return;
        }
        if (const auto r = replies_.find(n); r != replies_.end()) {
          res.set_content(r->second, "text/plain");
          return;
        }
      }
      httplib::Client client("127.0.0.1", servicePort);
      client.set_url_encode(false);
      const auto reply = client.Get(req.target.c_str());
      if (!reply) {
        res.status = 502;
        return;
      }
      res.status = reply->status;
      res.set_content(reply->body, reply->get_header_value("Content-Type").c_str());
    });
    // Bound and listening from here: requests wait for the loop below.
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
  }
  ~TFailingRelay() {
    server_.stop();
    thread_.join();
  }
  std::string BaseUrl() const { return "http://127.0.0.1:" + std::to_string(port_); }
  // The problem numbers asked, failed ones included.
  std::vector<int> Problems() {
    std::lock_guard<std::mutex> lock(mutex_);
    return problems_;
  }

 private:
  std::set<int> failing_;
  std::map<int, std::string> replies_;
  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
  std::mutex mutex_;
  std::vector<int> problems_;
};

// The request after a confirmed choice fails: the error box, then the problem is open again
// with no choice selected, and clicking the same choice asks again and goes on.
TEST_F(RankTestPages, FailedAnswerReopensWithNoChoiceSelected) {
  ASSERT_EQ(runner_->Registered().Exit, 0) << runner_->Registered().Output;
  TFailingRelay relay(service_->Port(), {2});
  ::setenv("BADUK_SERVICE_URL", relay.BaseUrl().c_str(), 1);
  std::ostringstream js;
  // Problem 61 is the first for "3급"; its choice 3 is right.
  js << kPageHelpers
     << "rt.GetProblem('carol', 23500);\n"
        "host.click(" << kRight + 66 + 6 << ", " << kTop + 38 + 168 + 8 << ");\n"
        "host.click(" << kRight + 87 + 35 << ", " << kTop + 38 + 330 + 11 << ");\n"
        "check(!dark(host.pixel(" << ChoiceDotX() << ", " << ChoiceY(3) << ")), 'choice 3 not selected at first');\n"
        "host.answerBox(6);\nhost.answerBox(1);\n"
        "host.click(" << ChoiceX() << ", " << ChoiceY(3) << ");\n"
        "host.log('failed');\n"
        "for (var n = 1; n <= 4; ++n)\n"
        "  check(!dark(host.pixel(" << ChoiceDotX() << ", [0, " << ChoiceY(1) << ", " << ChoiceY(2) << ", "
     << ChoiceY(3) << ", " << ChoiceY(4) << "][n])), 'choice ' + n + ' selected after the failure');\n"
        "host.answerBox(6);\nhost.answerBox(1);\n"
        "host.click(" << ChoiceX() << ", " << ChoiceY(3) << ");\n"
        "host.log('retried: ok');\n";
  std::vector<std::string> boxes;
  const TRun r = RunPage("failed_answer", PageHtml(js.str()), boxes);
  ::setenv("BADUK_SERVICE_URL", service_->BaseUrl().c_str(), 1);
  ASSERT_EQ(r.Exit, 0) << r.Output;
  EXPECT_NE(r.Output.find("retried: ok"), std::string::npos) << r.Output;
  // The second problem after a right first answer, asked twice: failed, then served.
  const int second = RankRun("all_right").Asked.at(1);
  EXPECT_EQ(relay.Problems(), (std::vector<int>{61, second, second}));
  EXPECT_EQ(Requested(), (std::vector<int>{61, second}));
  ASSERT_EQ(boxes.size(), 4u) << r.Output;
  EXPECT_EQ(boxes[0], "3번을 정답으로 선택 하시겠습니까?");
  EXPECT_NE(boxes[1].find("500"), std::string::npos) << boxes[1];
  EXPECT_EQ(boxes[2], "3번을 정답으로 선택 하시겠습니까?");
  EXPECT_EQ(boxes[3], "다음문제로 넘어갑니다.");
}

// What the page sees of the start panel and of problem 61 (setup stone at 4, 4; choices on
// the right column), and the steps to start a "3급" test as carol.
const char* const kPanelChecks =
    "function panelShown() {\n"
    "  for (var x = PX; x < PX + 60; ++x) for (var y = PY; y < PY + 4; ++y) if (dark(host.pixel(x, y))) return true;\n"
    "  return false;\n"
    "}\n"
    "function problem61Shown(what) {\n"
    "  check(dark(host.pixel(SX, SY)), what + ': the setup stone of problem 61');\n"
    "  check(!panelShown(), what + ': no start panel');\n"
    "}\n";
std::string StartThirdKyu() {
  std::ostringstream js;
  js << kPageHelpers << kPanelChecks
     << "var PX = " << kRight + 81 << ", PY = " << kTop + 38 + 136 + 2 << ";\n"
     << "var SX = " << PointX(4) + 5 << ", SY = " << PointY(4) + 5 << ";\n"
     << "var barX = " << kRight + 104 + 3 << ", barY = " << kTop + 257 + 6 << ";\n"
     << "rt.GetProblem('carol', 23500);\n"
        "check(panelShown(), 'the start panel at first');\n"
        "host.click(" << kRight + 66 + 6 << ", " << kTop + 38 + 168 + 8 << ");\n"
        "host.click(" << kRight + 87 + 35 << ", " << kTop + 38 + 330 + 11 << ");\n"
        "problem61Shown('started');\n";
  return js.str();
}

// The two short replies and the boxes they bring in testing mode.
const struct {
  const char* reply;
  const char* box;
} kShortReplies[] = {{"00", "잘못된 문제 번호가 선택되었습니다. 다시 시작하세요."},
                     {"##", "풀문제가 선택되지 않았습니다. 다시 시작하세요."}};

// A short reply to the request after the first answer: its box comes after the "next
// problem" box, problem 61 stays on the screen with no start panel, and its countdown goes
// on: answered at 20 seconds, its time runs out 40 seconds later with the time-out box, and
// the problem that follows a wrong first answer is asked.
TEST_F(RankTestPages, ShortReplyToALaterRequestLeavesTheProblemRunning) {
  ASSERT_EQ(runner_->Registered().Exit, 0) << runner_->Registered().Output;
  for (const auto& c : kShortReplies) {
    SCOPED_TRACE(c.reply);
    TFailingRelay relay(service_->Port(), {}, {{2, c.reply}});
    ::setenv("BADUK_SERVICE_URL", relay.BaseUrl().c_str(), 1);
    std::ostringstream js;
    // Problem 61 gives 60 seconds; its choice 3 is right.
    js << StartThirdKyu()
       << "host.wait(20000);\n"
          "host.answerBox(6);\nhost.answerBox(1);\nhost.answerBox(1);\n"
          "host.click(" << ChoiceX() << ", " << ChoiceY(3) << ");\n"
          "host.savePng('after');\n"
          "problem61Shown('after the short reply');\n"
          "check(blue(host.pixel(barX, barY)), 'the countdown still shown');\n"
          "host.wait(38000);\n"
          "host.log('two seconds left');\n"
          "host.answerBox(1);\n"
          "host.wait(3000);\n"
          "host.log('short: ok');\n";
    std::vector<std::string> boxes;
    const TRun r = RunPage(std::string("short_") + (c.reply[0] == '0' ? "zero" : "none"), PageHtml(js.str()), boxes);
    ::setenv("BADUK_SERVICE_URL", service_->BaseUrl().c_str(), 1);
    ASSERT_EQ(r.Exit, 0) << r.Output;
    EXPECT_NE(r.Output.find("short: ok"), std::string::npos) << r.Output;
    // The problem after a right first answer, answered short; then the one after a wrong one.
    EXPECT_EQ(relay.Problems(), (std::vector<int>{61, RankRun("all_right").Asked.at(1), RankRun("all_wrong").Asked.at(1)}));
    EXPECT_EQ(boxes, (std::vector<std::string>{"3번을 정답으로 선택 하시겠습니까?", "다음문제로 넘어갑니다.", c.box,
                                               "시간초과, 다음문제로 넘어갑니다."}));
    // The time ran out after the mark, not before.
    const std::size_t mark = r.Output.find("two seconds left");
    ASSERT_NE(mark, std::string::npos) << r.Output;
    EXPECT_NE(r.Output.find("시간초과", mark), std::string::npos) << r.Output;
    EXPECT_EQ(r.Output.substr(0, mark).find("시간초과"), std::string::npos) << r.Output;
    EXPECT_TRUE(Reports().empty());
  }
}

// A short reply to the first request: its box, then the start panel is gone and the board
// stays empty; a click where the start button was asks nothing more.
TEST_F(RankTestPages, ShortReplyToTheFirstRequestLeavesNoStartPanel) {
  ASSERT_EQ(runner_->Registered().Exit, 0) << runner_->Registered().Output;
  for (const auto& c : kShortReplies) {
    SCOPED_TRACE(c.reply);
    TFailingRelay relay(service_->Port(), {}, {{1, c.reply}});
    ::setenv("BADUK_SERVICE_URL", relay.BaseUrl().c_str(), 1);
    std::ostringstream js;
    js << kPageHelpers << kPanelChecks
       << "var PX = " << kRight + 81 << ", PY = " << kTop + 38 + 136 + 2 << ";\n"
       << "var SX = " << PointX(4) + 5 << ", SY = " << PointY(4) + 5 << ";\n"
       << "rt.GetProblem('carol', 23500);\n"
          "host.click(" << kRight + 66 + 6 << ", " << kTop + 38 + 168 + 8 << ");\n"
          "host.answerBox(1);\n"
          "host.click(" << kRight + 87 + 35 << ", " << kTop + 38 + 330 + 11 << ");\n"
          "check(!panelShown(), 'no start panel after the short reply');\n"
          "check(!dark(host.pixel(SX, SY)), 'nothing on the board');\n"
          "host.click(" << kRight + 87 + 35 << ", " << kTop + 38 + 330 + 11 << ");\n"
          "host.log('first short: ok');\n";
    std::vector<std::string> boxes;
    const TRun r = RunPage(std::string("first_short_") + (c.reply[0] == '0' ? "zero" : "none"), PageHtml(js.str()), boxes);
    ::setenv("BADUK_SERVICE_URL", service_->BaseUrl().c_str(), 1);
    ASSERT_EQ(r.Exit, 0) << r.Output;
    EXPECT_NE(r.Output.find("first short: ok"), std::string::npos) << r.Output;
    EXPECT_EQ(relay.Problems(), std::vector<int>{61});
    EXPECT_EQ(boxes, std::vector<std::string>{c.box});
  }
}

// GetProblem from the page during a test: the problem stays on the screen, the start panel
// does not come back, and a click where the start button was starts nothing.
TEST_F(RankTestPages, GetProblemDuringATestBringsNoStartPanelBack) {
  ASSERT_EQ(runner_->Registered().Exit, 0) << runner_->Registered().Output;
  std::ostringstream js;
  js << StartThirdKyu()
     << "rt.GetProblem('carol', 23500);\n"
        "problem61Shown('after GetProblem');\n"
        "host.click(" << kRight + 66 + 6 << ", " << kTop + 38 + 168 + 8 << ");\n"
        "host.click(" << kRight + 87 + 35 << ", " << kTop + 38 + 330 + 11 << ");\n"
        "host.wait(600000);\n"
        "problem61Shown('ten minutes on');\n"
        "host.log('getproblem: ok');\n";
  std::vector<std::string> boxes;
  const TRun r = RunPage("getproblem_during", PageHtml(js.str()), boxes);
  ASSERT_EQ(r.Exit, 0) << r.Output;
  EXPECT_NE(r.Output.find("getproblem: ok"), std::string::npos) << r.Output;
  EXPECT_EQ(Requested(), std::vector<int>{61});
  EXPECT_TRUE(boxes.empty()) << r.Output;
}

// By ProgID through the registry, GetProblem by name with DISPID 15, called through Invoke.
TEST_F(RankTestPages, CreatedByProgIdAndGetProblemThroughInvoke) {
  ASSERT_EQ(runner_->Registered().Exit, 0) << runner_->Registered().Output;
  RegCloseDatabase();
  TWindowSystem sys(std::make_unique<TVirtualClock>(), MakeHeadlessDriver());
  CLSID clsid;
  ASSERT_EQ(CLSIDFromProgID("tempotrial.XSpeedTestView2", &clsid), S_OK);
  EXPECT_EQ(clsid, MakeGuid("BADC1187-C854-4D23-90A1-C8DC701F62E9"));
  ComPtr<IDispatch> control;
  ASSERT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch, control.PutVoid()), S_OK);
  EXPECT_EQ(DispIdOf(control.Get(), u"GetProblem"), 15);
  service_->ClearLog();
  EXPECT_EQ(CallByName(control.Get(), u"GetProblem", {TVariant::Cp949("alice"), TVariant::Cp949("23500")}).hr, S_OK);
  EXPECT_TRUE(service_->Log().empty());  // GetProblem asks nothing of the service
  control.Reset();
}

// A press on a picture button right after a box it opened counts like any other, however
// quickly it follows (a scripted answer takes no time): six presses of the start button with
// no level chosen open six boxes, and six presses of the answer button on a sequence problem
// with no move laid open six boxes too.
TEST_F(RankTestPages, EveryPressAfterABoxThePictureButtonOpenedCounts) {
  ASSERT_EQ(runner_->Registered().Exit, 0) << runner_->Registered().Output;
  const int startX = kRight + 87 + 35, startY = kTop + 38 + 330 + 11;
  const int answerX = kRight + 90 + 35, answerY = kTop + 333 + 11;
  std::ostringstream js;
  js << "rt.GetProblem('carol', 23500);\n";
  for (int i = 0; i < 6; ++i) js << "host.answerBox(1);\nhost.click(" << startX << ", " << startY << ");\n";
  // "3급" and the start; then the choice problems answered right until a sequence problem.
  js << "host.click(" << kRight + 66 + 6 << ", " << kTop + 38 + 168 + 8 << ");\n"
     << "host.click(" << startX << ", " << startY << ");\n";
  TTestEngine e;
  e.StartTest(23500, 23500);
  int no = e.NextItem();
  std::vector<int> chosen;  // the right choice of each choice problem on the way
  while (no > 0 && Served(no).Kind == 0) {
    js << "host.answerBox(6);\nhost.answerBox(1);\n"
       << "host.click(" << ChoiceX() << ", " << ChoiceY(Served(no).Correct) << ");\n";
    chosen.push_back(Served(no).Correct);
    if (e.RecordResponse(1) != 1) break;
    no = e.NextItem();
  }
  ASSERT_GT(no, 0);
  ASSERT_EQ(Served(no).Kind, 1);
  for (int i = 0; i < 6; ++i) js << "host.answerBox(1);\nhost.click(" << answerX << ", " << answerY << ");\n";
  js << "host.log('presses: ok');\n";
  std::vector<std::string> boxes;
  const TRun r = RunPage("presses", PageHtml(js.str()), boxes);
  ASSERT_EQ(r.Exit, 0) << r.Output;
  EXPECT_NE(r.Output.find("presses: ok"), std::string::npos) << r.Output;
  std::vector<std::string> want(6, "추정기력을 선택하세요.");
  for (int n : chosen) {
    want.push_back(std::to_string(n) + "번을 정답으로 선택 하시겠습니까?");
    want.push_back("다음문제로 넘어갑니다.");
  }
  const std::string moves = std::to_string(Served(no).Moves.size()) + "개의 수순을 입력해야 됩니다.";
  for (int i = 0; i < 6; ++i) want.push_back(moves);
  EXPECT_EQ(boxes, want);
}

}  // namespace
