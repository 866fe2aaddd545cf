// The rank test's form in-process, headless on the virtual clock, against the sample service
// on loopback: layout, the start, problems of each kind, the boxes, the countdown, the end,
// and the mends of the answer flow.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/BoardFormTestSupport.h"
#include "controls/ranktest/XSpeedTestView2Impl1.h"
#include "controls/ranktest/testdata/RankRuns.h"
#include "controls/ranktest/testdata/SampleBank.h"
#include "platform/com/Variant.h"

namespace {

class SpeedTestFormTest : public TBoardFormTest<TXSpeedTestView2> {
 protected:
  // Two forms side by side on the page.
  SpeedTestFormTest() : TBoardFormTest({1600, 600, 790, 564, 800}) {}

  // The service, or one of its fault switches ("500", "zero", ...).
  static void UseService(const std::string& fault) {
    const std::string url = service_->BaseUrl() + (fault.empty() ? "" : "/rankfault/" + fault);
    ::setenv("BADUK_SERVICE_URL", url.c_str(), 1);
  }

  // GetProblem as the page calls it, then the level and the start button.
  void Begin(int level = 0, const char* id = "alice", const char* rating = "23500") {
    form_->GetProblem(TVariant::Cp949(id), TVariant::Cp949(rating));
    form_->LevelRadio(level)->SetChecked(true);
    form_->OkBtnClick(form_->OkBtn);
    sys_->ProcessMessages();
  }

  // Answers the problem shown right (or wrong) by the service's rule; the box that follows
  // is answered from the script.
  void Answer(bool right) {
    const TProblem* p = form_->Problem();
    ASSERT_NE(p, nullptr);
    const TServed s = Served(p->No);
    if (s.Kind == 0) {
      const int n = right ? s.Correct : s.Correct % 4 + 1;
      boxes_.Push(IDYES);
      boxes_.Push(IDOK);
      form_->ChoiceRadio(n)->SetChecked(true);
    } else {
      for (std::size_t k = 0; k < s.Moves.size(); ++k) {
        const auto [x, y] = s.Moves[k];
        // A wrong answer starts one row lower.
        form_->BoardClick(form_->BoardView(), mbLeft, {}, x, right || k > 0 ? y : y + 1);
      }
      boxes_.Push(IDOK);
      form_->AnswerBtnClick(form_->AnswerBtn);
    }
    sys_->ProcessMessages();
  }

  std::vector<int> Requested() const { return RequestedProblems(service_->Log()); }
  std::vector<std::string> Reports() const { return ResultReports(service_->Log()); }
  std::vector<std::string> Texts() const {
    std::vector<std::string> out;
    for (const auto& b : boxes_.Boxes()) out.push_back(b.Text);
    return out;
  }
  // The bar's coloured length and its colour, read from the pixels of its middle row.
  struct TBar {
    int Length = 0;
    TColor Color = clNone;
  };
  TBar Bar() {
    TBitmap b = Shot();
    const TPoint o = form_->TimePBar->ClientToScreen({0, 0});
    const TPoint f = form_->ClientToScreen({0, 0});
    const int x0 = o.X - f.X, y = o.Y - f.Y + 6;
    TBar bar;
    for (int x = x0; x < x0 + 132; ++x) {
      const TColor c = PixelToColor(b.ScanLine(y)[x]);
      if (c == RGB(0xC4, 0xFF, 0xFF)) break;  // the panel colour beyond the bar
      bar.Color = c;
      ++bar.Length;
    }
    return bar;
  }
};

// ---------------------------------------------------------------------------------------
// The form as created

TEST_F(SpeedTestFormTest, CreatedWithBoardAndLevelButtons) {
  TXSpeedTestView2& f = *form_;
  EXPECT_EQ(f.RightP->Width(), 248);
  EXPECT_EQ(f.RightP->Left(), 542);
  EXPECT_EQ(f.BoardView()->BoardPixels(), 475);
  EXPECT_EQ(f.BoardView()->CellSize(), 25);
  EXPECT_EQ(f.MainGoPB->Left(), 19);
  EXPECT_EQ(f.MainGoPB->Top(), 6);
  EXPECT_EQ(f.BoardView()->BlackStone().Width(), 25);
  EXPECT_TRUE(f.FirstP->Visible());
  EXPECT_FALSE(f.TimePBar->Visible());
  EXPECT_FALSE(f.Timer->Enabled());
  EXPECT_EQ(f.FMode, TXSpeedTestView2::TTestMode::Waiting);
  const char* captions[12] = {"3급", "2급", "1급", "1단", "2단", "3단", "4단", "5단", "6단", "7단", "7★", "모름"};
  for (int i = 0; i < 12; ++i) {
    SCOPED_TRACE(i);
    TRadioButton* r = f.LevelRadio(i);
    EXPECT_EQ(r->Caption(), K(captions[i]));
    EXPECT_EQ(r->Left(), i % 2 == 0 ? 66 : 130);
    EXPECT_EQ(r->Top(), 168 + 24 * (i / 2));
    EXPECT_EQ(r->Tag, i);
    EXPECT_EQ(r->Parent(), f.FirstP);
    EXPECT_FALSE(r->Checked());
  }
  // The pictures came from the library: the start panel's picture is not blank.
  EXPECT_EQ(f.Image1->Picture()->Width(), 220);
  EXPECT_EQ(f.AnswerBtn->PictureUp()->Width(), 70);
  EXPECT_EQ(f.SeqBtn[0]->PictureUp()->Width(), 43);
}

// The start panel's caption, the first line drawn below the start picture's board, sits on
// the panel's plain colour: every pixel within four of its box is that colour (the board's
// edge included), and it reads dark on it.
TEST_F(SpeedTestFormTest, StartCaptionSitsOnThePlainPanel) {
  const TBitmap shot = Shot();
  const TColor plain = static_cast<TColor>(15066597);  // the panel's colour, $E5E5E5
  const TPoint panel = form_->FirstP->ClientToScreen({0, 0}), origin = form_->ClientToScreen({0, 0});
  const int x0 = panel.X - origin.X, y0 = panel.Y - origin.Y, w = form_->FirstP->Width();
  auto at = [&](int x, int y) { return PixelToColor(shot.ScanLine(y0 + y)[x0 + x]); };
  auto plainRow = [&](int y) {
    for (int x = 0; x < w; ++x)
      if (at(x, y) != plain) return false;
    return true;
  };
  // The picture runs from the panel's top; the caption is the next run of rows that are not
  // plain, above the level label.
  const int label = form_->Label1->Top();
  int y = 0;
  while (y < label && !plainRow(y)) ++y;
  ASSERT_GT(y, 0) << "no picture at the top";
  while (y < label && plainRow(y)) ++y;
  const int top = y;
  while (y < label && !plainRow(y)) ++y;
  const int bottom = y - 1;
  ASSERT_LT(top, label) << "no caption below the picture";
  EXPECT_GE(bottom - top + 1, 8);  // a line of text,
  EXPECT_LE(bottom - top + 1, 20);  // not a picture
  int left = w, right = -1, darkest = 255 * 3;
  for (int yy = top; yy <= bottom; ++yy)
    for (int x = 0; x < w; ++x) {
      const TColor c = at(x, yy);
      if (c == plain) continue;
      left = std::min(left, x);
      right = std::max(right, x);
      darkest = std::min(darkest, GetRValue(c) + GetGValue(c) + GetBValue(c));
    }
  // The ring of four pixels around the caption's box.
  int offPlain = 0;
  for (int yy = top - 4; yy <= bottom + 4; ++yy)
    for (int x = left - 4; x <= right + 4; ++x) {
      const bool inBox = yy >= top && yy <= bottom && x >= left && x <= right;
      if (!inBox && (x < 0 || x >= w || yy < 0 || at(x, yy) != plain)) ++offPlain;
    }
  EXPECT_EQ(offPlain, 0) << "caption box " << left << "," << top << " - " << right << "," << bottom;
  EXPECT_LT(darkest, 3 * 229 / 2) << "the caption hardly stands out from the panel";
}

TEST_F(SpeedTestFormTest, GetProblemKeepsTextAndSendsNothing) {
  VARIANT n;
  VariantInit(&n);
  n.vt = VT_I4;
  n.lVal = 25000;
  form_->GetProblem(TVariant::Cp949("kim"), n);
  EXPECT_EQ(form_->FUserId, "kim");
  EXPECT_EQ(form_->FUserRating, "25000");
  EXPECT_TRUE(service_->Log().empty());
}

// ---------------------------------------------------------------------------------------
// The start

TEST_F(SpeedTestFormTest, StartRefusals) {
  form_->GetProblem(TVariant::Cp949("alice"), TVariant::Cp949("23500"));
  boxes_.Push(IDOK);
  form_->OkBtnClick(form_->OkBtn);
  form_->LevelRadio(9)->SetChecked(true);  // 7단: beyond the bank's first problems
  boxes_.Push(IDOK);
  form_->OkBtnClick(form_->OkBtn);
  EXPECT_EQ(Texts(), (std::vector<std::string>{K("추정기력을 선택하세요."), K("테스트 기력이 아닙니다.")}));
  EXPECT_TRUE(service_->Log().empty());
  EXPECT_EQ(form_->FMode, TXSpeedTestView2::TTestMode::Waiting);
  EXPECT_TRUE(form_->FirstP->Visible());
  // A rating that is no number is the conversion error.
  form_->GetProblem(TVariant::Cp949("alice"), TVariant::Cp949("lots"));
  form_->LevelRadio(0)->SetChecked(true);
  EXPECT_THROW(form_->OkBtnClick(form_->OkBtn), EConvertError);
}

TEST_F(SpeedTestFormTest, ThirdKyuAsksProblem61AndShowsItsChoices) {
  Begin(0);
  EXPECT_EQ(Requested(), std::vector<int>{61});
  TXSpeedTestView2& f = *form_;
  EXPECT_EQ(f.FEstimate, "23500");
  EXPECT_EQ(f.FMode, TXSpeedTestView2::TTestMode::Testing);
  EXPECT_FALSE(f.FirstP->Visible());
  EXPECT_EQ(f.QNumL->Caption(), "No:61");
  EXPECT_EQ(f.QTitleM->Lines().Text(), K("흑이 둘 곳으로 가장 좋은 곳은 어디입니까?") + "\r\n");
  EXPECT_EQ(f.QPatternL1->Caption(), K("수읽기"));  // 61 mod 3
  EXPECT_EQ(f.QPatternL2->Caption(), K("사활"));    // 61 mod 8
  EXPECT_EQ(f.QSelectR3->Caption(), K("3. A의 천원"));
  for (int n = 1; n <= 4; ++n) {
    EXPECT_TRUE(f.ChoiceRadio(n)->Visible());
    EXPECT_FALSE(f.ChoiceRadio(n)->Checked());
  }
  EXPECT_FALSE(f.AnswerBtn->Visible());
  EXPECT_TRUE(f.TimePBar->Visible());
  EXPECT_EQ(f.TimePBar->MaxValue(), 60);
  // Setup stones and the letter: black at dd, letter A on the centre.
  EXPECT_EQ(f.BoardView()->PointColor(4, 4), 1);
  EXPECT_EQ(f.BoardView()->PointColor(4, 16), 2);
  EXPECT_EQ(f.BoardView()->PointMark(10, 10), 65 + 535);
  // A choice problem takes no board input.
  f.BoardClick(f.BoardView(), mbLeft, {}, 10, 12);
  EXPECT_EQ(f.Board()->GetMoveCount(), 0);
}

TEST_F(SpeedTestFormTest, UnknownLevelUsesTheRating) {
  Begin(11, "alice", "29000");
  EXPECT_EQ(form_->FEstimate, "29000");
  EXPECT_EQ(Requested(), std::vector<int>{117});
}

// ---------------------------------------------------------------------------------------
// Answers and their boxes

TEST_F(SpeedTestFormTest, ChoiceConfirmationNoKeepsTheProblemYesGoesOn) {
  Begin(0);
  boxes_.Push(IDNO);
  form_->QSelectR3->SetChecked(true);
  EXPECT_EQ(Requested(), std::vector<int>{61});
  EXPECT_TRUE(form_->ProblemOpen());
  sys_->RunFor(5000);
  EXPECT_EQ(form_->TimePBar->Progress(), 55);  // the countdown went on
  boxes_.Push(IDYES);
  boxes_.Push(IDOK);
  form_->QSelectR2->SetChecked(true);  // another choice asks again: wrong
  const int second = RankRun("all_wrong").Asked.at(1);  // after a wrong first answer
  EXPECT_EQ(Requested(), (std::vector<int>{61, second}));
  EXPECT_EQ(Texts(), (std::vector<std::string>{K("3번을 정답으로 선택 하시겠습니까?"), K("2번을 정답으로 선택 하시겠습니까?"),
                                               K("다음문제로 넘어갑니다.")}));
  EXPECT_EQ(boxes_.Boxes()[0].Buttons.size(), 2u);
  EXPECT_EQ(form_->QNumL->Caption(), "No:" + std::to_string(second));
  EXPECT_EQ(form_->Engine().GetAnsweredCount(), 2);  // the engine counts each problem it picks
}

TEST_F(SpeedTestFormTest, SequenceEntryCountCheckAndTakeBackRedrawsTheLetter) {
  // The sample bank's sequence problems put a letter on the first answer point.
  Begin(0);
  Answer(true);
  const TProblem* p = form_->Problem();
  ASSERT_NE(p, nullptr);
  if (Served(p->No).Kind == 0) Answer(true);
  p = form_->Problem();
  ASSERT_EQ(Served(p->No).Kind, 1) << p->No;
  TXSpeedTestView2& f = *form_;
  EXPECT_TRUE(f.JuL1->Visible());
  EXPECT_TRUE(f.AnswerBtn->Visible());
  EXPECT_FALSE(f.QSelectR1->Visible());
  const auto moves = Served(p->No).Moves;
  const auto [x, y] = moves[0];
  EXPECT_EQ(f.BoardView()->PointMark(x, y), 97 + 553);
  TBitmap before = Shot();
  const int sounds = Sounds();
  ClickPoint(x, y);
  EXPECT_EQ(f.FInputCount, 1);
  EXPECT_EQ(f.BoardView()->PointColor(x, y), 1);  // Black first
  EXPECT_EQ(Sounds(), sounds + 1);
  ClickPoint(x, y, ibRight);
  EXPECT_EQ(f.FInputCount, 0);
  EXPECT_EQ(Sounds(), sounds + 1);  // taking back is silent
  EXPECT_EQ(f.BoardView()->PointColor(x, y), 0);
  EXPECT_EQ(f.BoardView()->PointMark(x, y), 97 + 553);
  TBitmap after = Shot();
  const TPoint o = f.MainGoPB->ClientToScreen({0, 0});
  const TPoint fo = f.ClientToScreen({0, 0});
  const int cell = f.BoardView()->CellSize();
  const int px = o.X - fo.X + (x - 1) * cell, py = o.Y - fo.Y + (y - 1) * cell;
  int differ = 0;
  for (int yy = py; yy < py + cell; ++yy)
    for (int xx = px; xx < px + cell; ++xx) differ += before.ScanLine(yy)[xx] != after.ScanLine(yy)[xx];
  EXPECT_EQ(differ, 0);
  // A right click with nothing entered leaves the count at 0.
  ClickPoint(x, y, ibRight);
  EXPECT_EQ(f.FInputCount, 0);
  // Too few moves: the count box (when the answer has more than one move).
  ClickPoint(x, y);
  const std::size_t seen = boxes_.Boxes().size();
  if (moves.size() > 1) {
    boxes_.Push(IDOK);
    f.AnswerBtnClick(f.AnswerBtn);
    ASSERT_EQ(boxes_.Boxes().size(), seen + 1);
    EXPECT_EQ(boxes_.Boxes().back().Text, std::to_string(moves.size()) + K("개의 수순을 입력해야 됩니다."));
    EXPECT_TRUE(f.ProblemOpen());
  }
}

TEST_F(SpeedTestFormTest, CountdownBarAt0_30_50_60Seconds) {
  Begin(0);
  ASSERT_EQ(form_->TimePBar->MaxValue(), 60);
  TBar b = Bar();
  EXPECT_EQ(b.Length, 132);
  EXPECT_EQ(b.Color, RGB(0x26, 0x87, 0xFD));
  sys_->RunFor(30000);
  b = Bar();
  EXPECT_EQ(form_->TimePBar->Progress(), 30);
  EXPECT_EQ(b.Length, 66);
  EXPECT_EQ(b.Color, RGB(0x26, 0x87, 0xFD));
  sys_->RunFor(20000);
  b = Bar();
  EXPECT_EQ(b.Length, 21);  // the panel draws whole percents: 16 % of 132
  EXPECT_EQ(b.Color, RGB(255, 0, 0));
  // At 60 s the problem goes as wrong; the box opens with the bar run out.
  TBar atBox;
  boxes_.OnOpen = [&](const TMessageBoxRecord&) { atBox = Bar(); };
  boxes_.Push(IDOK);
  sys_->RunFor(10000);
  EXPECT_EQ(Texts(), std::vector<std::string>{K("시간초과, 다음문제로 넘어갑니다.")});
  EXPECT_EQ(atBox.Length, 0);
  EXPECT_EQ(form_->Engine().GetAnsweredCount(), 2);
  // The next problem starts its countdown anew, blue and full.
  b = Bar();
  EXPECT_EQ(b.Length, 132);
  EXPECT_EQ(b.Color, RGB(0x26, 0x87, 0xFD));
}

// ---------------------------------------------------------------------------------------
// The end

TEST_F(SpeedTestFormTest, AllRightEndsWithOneReportAndTheRankBox) {
  Begin(0);
  // The bank's sequence answers list White first: entered moves alternate from Black, and
  // only the points are compared.
  int sequences = 0;
  for (int i = 0; i < 40 && form_->FMode == TXSpeedTestView2::TTestMode::Testing; ++i) {
    sequences += Served(form_->Problem()->No).Kind == 1;
    Answer(true);
  }
  EXPECT_GT(sequences, 0);
  ASSERT_EQ(form_->FMode, TXSpeedTestView2::TTestMode::Finished);
  EXPECT_EQ(Requested(), RankRun("all_right").Asked);
  ASSERT_EQ(Reports().size(), 1u);
  EXPECT_NE(Reports()[0].find("q_result=alice|23500|23500|50000|30|"), std::string::npos) << Reports()[0];
  EXPECT_EQ(Texts().back(), K("문제은행 진단결과, 7★의 기력으로 판정됩니다."));
  // Ten more minutes: no tick, box or request.
  const auto boxes = boxes_.Boxes().size();
  const auto log = service_->Log().size();
  sys_->RunFor(600000);
  EXPECT_EQ(boxes_.Boxes().size(), boxes);
  EXPECT_EQ(service_->Log().size(), log);
  EXPECT_FALSE(form_->Timer->Enabled());
  // Input does nothing now.
  form_->AnswerBtnClick(form_->AnswerBtn);
  EXPECT_EQ(boxes_.Boxes().size(), boxes);
}

TEST_F(SpeedTestFormTest, FailedReportStillShowsTheRank) {
  Begin(0, "fail-report");
  int failures = 0;
  for (int i = 0; i < 40 && form_->FMode == TXSpeedTestView2::TTestMode::Testing; ++i) {
    boxes_.Push(IDOK);
    try {
      form_->SubmitAnswer(0, false);
    } catch (const std::exception&) {
      ++failures;  // only the report of the last answer fails
      EXPECT_EQ(form_->FMode, TXSpeedTestView2::TTestMode::Finished);
    }
  }
  ASSERT_EQ(form_->FMode, TXSpeedTestView2::TTestMode::Finished);
  EXPECT_EQ(failures, 1);
  EXPECT_EQ(Texts().back(), K("문제은행 진단결과, 25급의 기력으로 판정됩니다."));
  EXPECT_EQ(Requested(), RankRun("all_wrong").Asked);
  ASSERT_EQ(Reports().size(), 1u);
  EXPECT_NE(Reports()[0].find("q_result=fail-report|23500|23500|0|30|"), std::string::npos) << Reports()[0];
}

// ---------------------------------------------------------------------------------------
// Mends

// One answer per problem: a time-out while the confirmation box is open takes the problem;
// the Yes that follows is dropped.
TEST_F(SpeedTestFormTest, TimeOutDuringConfirmationDropsTheLateAnswer) {
  Begin(0);
  boxes_.Push(IDYES, 61000);  // the confirmation, answered after the time ran out
  boxes_.Push(IDOK);          // the time-out box, opened while the confirmation waits
  form_->QSelectR3->SetChecked(true);
  sys_->ProcessMessages();
  EXPECT_EQ(Texts(), (std::vector<std::string>{K("3번을 정답으로 선택 하시겠습니까?"), K("시간초과, 다음문제로 넘어갑니다.")}));
  EXPECT_EQ(form_->Engine().GetAnsweredCount(), 2);  // the first problem and the one after it
  EXPECT_EQ(Requested().size(), 2u);
  EXPECT_TRUE(form_->ProblemOpen());
}

// Input is closed while a submission waits: a second click of the answer button during the
// request changes nothing.
TEST_F(SpeedTestFormTest, InputClosedWhileASubmissionWaits) {
  Begin(0);
  Answer(true);
  if (Served(form_->Problem()->No).Kind == 0) Answer(true);
  const TServed s = Served(form_->Problem()->No);
  ASSERT_EQ(s.Kind, 1);
  for (const auto& [x, y] : s.Moves) form_->BoardClick(form_->BoardView(), mbLeft, {}, x, y);
  UseService("slow");
  // A second press already queued: it arrives while the first one's request waits.
  const TPoint at = form_->AnswerBtn->ClientToScreen({10, 10});
  sys_->InjectMouseMove(at.X, at.Y);
  sys_->InjectMouseDown(at.X, at.Y, ibLeft);
  sys_->InjectMouseUp(at.X, at.Y, ibLeft);
  boxes_.Push(IDOK);
  const int answered = form_->Engine().GetAnsweredCount();
  const std::size_t requests = Requested().size();
  form_->AnswerBtnClick(form_->AnswerBtn);
  sys_->ProcessMessages();
  EXPECT_EQ(form_->Engine().GetAnsweredCount(), answered + 1);
  EXPECT_EQ(Requested().size(), requests + 1);
  EXPECT_EQ(Texts().back(), K("다음문제로 넘어갑니다."));
}

// A failed request or an unreadable reply leaves the engine and the problem as they were;
// the player answers again.
TEST_F(SpeedTestFormTest, FailedAnswerRequestRestoresAndRetries) {
  const char* faults[] = {"500", "garbled", "badtime", "hugetime"};
  for (const char* fault : faults) {
    SCOPED_TRACE(fault);
    UseService("");
    form_ = MakeForm();
    service_->ClearLog();
    Begin(0);
    ASSERT_EQ(form_->QNumL->Caption(), "No:61");
    const int answered = form_->Engine().GetAnsweredCount();
    UseService(fault);
    EXPECT_ANY_THROW(form_->SubmitAnswer(1, false));
    EXPECT_EQ(form_->Engine().GetAnsweredCount(), answered);
    EXPECT_TRUE(form_->ProblemOpen());
    EXPECT_TRUE(form_->Timer->Enabled());
    EXPECT_EQ(form_->QNumL->Caption(), "No:61");
    EXPECT_EQ(form_->BoardView()->PointColor(4, 4), 1);  // the board was not cleared
    UseService("");
    boxes_.Push(IDOK);
    form_->SubmitAnswer(1, false);
    // The retry asks the same problem, the one that follows a right first answer.
    const int second = RankRun("all_right").Asked.at(1);
    const auto asked = Requested();
    ASSERT_EQ(asked.size(), 3u);
    EXPECT_EQ(asked[1], second);
    EXPECT_EQ(asked[2], second);
    EXPECT_EQ(form_->Engine().GetAnsweredCount(), answered + 1);
  }
}

// A time code is any decimal that is a time: the allowance is code + 1 minutes, an hour and
// more included; only what cannot be a time is refused, and the test does not start.
TEST_F(SpeedTestFormTest, TimeCodesOfAnHourAndMoreAreTimes) {
  const struct {
    const char* code;
    int seconds;  // 0: refused
  } cases[] = {
      {"0", 60},     {"59", 3600},    {"60", 3660}, {"100", 6060},        {"9999", 600000},
      {"-1", 0},     {"10000", 0},    {"35791394", 0}, {"2147483647", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    // One problem served for every number, with this time code.
    const std::string dir = std::string("timecode") + c.code;
    service_->SetLecture(dir + "/lecture/speed_sl_testQ.asp",
                         std::string("61\r\n0\r\nquestion\r\n") + c.code +
                             "\r\n0\r\n0\r\n)\r\none\r\ntwo\r\nthree\r\nfour\r\n3\r\n[comment]\r\n0\r\n");
    ::setenv("BADUK_SERVICE_URL", (service_->BaseUrl() + "/userlt/" + dir).c_str(), 1);
    form_ = MakeForm();
    const bool refused = !Returns([&] { Begin(0); });
    EXPECT_EQ(refused, c.seconds == 0);
    if (refused) {
      EXPECT_EQ(form_->FMode, TXSpeedTestView2::TTestMode::Waiting);
      EXPECT_TRUE(form_->FirstP->Visible());
      EXPECT_FALSE(form_->Timer->Enabled());
      continue;
    }
    ASSERT_EQ(form_->FMode, TXSpeedTestView2::TTestMode::Testing);
    EXPECT_FALSE(form_->FirstP->Visible());
    EXPECT_EQ(form_->FTimeLimit, c.seconds);
    EXPECT_EQ(form_->TimePBar->MaxValue(), c.seconds);
    sys_->RunFor(1000);
    EXPECT_EQ(form_->TimePBar->Progress(), c.seconds - 1);
    // The next problem comes with the same allowance.
    boxes_.Push(IDYES);
    boxes_.Push(IDOK);
    form_->QSelectR3->SetChecked(true);
    EXPECT_EQ(form_->Engine().GetAnsweredCount(), 2);
    EXPECT_EQ(form_->TimePBar->Progress(), c.seconds);
  }
}

TEST_F(SpeedTestFormTest, FailedStartStaysWaiting) {
  for (const char* fault : {"500", "garbled", "badtime"}) {
    SCOPED_TRACE(fault);
    UseService(fault);
    form_->GetProblem(TVariant::Cp949("alice"), TVariant::Cp949("23500"));
    form_->LevelRadio(0)->SetChecked(true);
    EXPECT_ANY_THROW(form_->OkBtnClick(form_->OkBtn));
    EXPECT_EQ(form_->FMode, TXSpeedTestView2::TTestMode::Waiting);
    EXPECT_TRUE(form_->FirstP->Visible());
    EXPECT_FALSE(form_->Timer->Enabled());
  }
  UseService("");
  form_->OkBtnClick(form_->OkBtn);
  EXPECT_EQ(form_->FMode, TXSpeedTestView2::TTestMode::Testing);
  EXPECT_EQ(form_->QNumL->Caption(), "No:61");
}

// A short reply to the first request: its box with the testing-mode text, then the start
// panel hidden with no problem on the board; the test counts as begun, so the start button
// starts nothing more.
TEST_F(SpeedTestFormTest, ShortReplyToTheFirstRequestHidesTheStartPanel) {
  const struct {
    const char* fault;
    const char* text;
  } cases[] = {{"zero", "잘못된 문제 번호가 선택되었습니다. 다시 시작하세요."},
               {"none", "풀문제가 선택되지 않았습니다. 다시 시작하세요."}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fault);
    UseService("");
    form_ = MakeForm();
    service_->ClearLog();
    const std::size_t seen = boxes_.Boxes().size();
    UseService(c.fault);
    boxes_.Push(IDOK);
    Begin(0);
    const auto all = Texts();
    EXPECT_EQ(std::vector<std::string>(all.begin() + static_cast<long>(seen), all.end()),
              std::vector<std::string>{K(c.text)});
    EXPECT_EQ(form_->FMode, TXSpeedTestView2::TTestMode::Testing);
    EXPECT_FALSE(form_->FirstP->Visible());
    EXPECT_EQ(form_->Problem(), nullptr);
    EXPECT_FALSE(form_->ProblemOpen());
    EXPECT_EQ(form_->BoardView()->PointColor(4, 4), 0);
    EXPECT_FALSE(form_->Timer->Enabled());
    UseService("");
    form_->OkBtnClick(form_->OkBtn);
    EXPECT_EQ(form_->Problem(), nullptr);
    EXPECT_EQ(boxes_.Boxes().size(), seen + 1);
  }
}

// A short reply to a later request: its box after the one that announced the next problem,
// then the answer given back as after a failed request: the problem on the screen open again
// with its countdown going on, the start panel hidden; answered again, the test goes on.
TEST_F(SpeedTestFormTest, ShortRepliesToALaterRequestGiveTheAnswerBack) {
  struct Case {
    const char* fault;
    const char* text;
    bool timedOut;
  };
  const Case cases[] = {{"zero", "잘못된 문제 번호가 선택되었습니다. 다시 시작하세요.", false},
                        {"none", "풀문제가 선택되지 않았습니다. 다시 시작하세요.", false},
                        {"zero", "잘못된 문제 번호가 선택되었습니다. 다시 시작하세요.", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.fault) + (c.timedOut ? " after a time-out" : ""));
    UseService("");
    form_ = MakeForm();
    service_->ClearLog();
    const std::size_t seen = boxes_.Boxes().size();
    Begin(0);
    ASSERT_EQ(form_->FMode, TXSpeedTestView2::TTestMode::Testing);
    ASSERT_EQ(form_->QNumL->Caption(), "No:61");
    sys_->RunFor(5000);
    const int left = form_->TimePBar->Progress();
    UseService(c.fault);
    boxes_.Push(IDOK);
    boxes_.Push(IDOK);
    if (c.timedOut) {
      sys_->RunFor(static_cast<TMillis>(left) * 1000);
    } else {
      form_->SubmitAnswer(1, false);
    }
    const auto all = Texts();
    const char* announced = c.timedOut ? "시간초과, 다음문제로 넘어갑니다." : "다음문제로 넘어갑니다.";
    EXPECT_EQ(std::vector<std::string>(all.begin() + static_cast<long>(seen), all.end()),
              (std::vector<std::string>{K(announced), K(c.text)}));
    EXPECT_EQ(form_->FMode, TXSpeedTestView2::TTestMode::Testing);
    EXPECT_FALSE(form_->FirstP->Visible());
    EXPECT_EQ(form_->Engine().GetAnsweredCount(), 1);
    EXPECT_TRUE(form_->ProblemOpen());
    EXPECT_EQ(form_->QNumL->Caption(), "No:61");
    EXPECT_EQ(form_->BoardView()->PointColor(4, 4), 1);
    if (c.timedOut) {
      // The time is up: it stays up, and the answer still counts as a time-out.
      EXPECT_FALSE(form_->Timer->Enabled());
      EXPECT_EQ(form_->TimePBar->Progress(), 0);
    } else {
      EXPECT_TRUE(form_->Timer->Enabled());
      EXPECT_EQ(form_->TimePBar->Progress(), left);
      sys_->RunFor(2000);
      EXPECT_EQ(form_->TimePBar->Progress(), left - 2);
    }
    UseService("");
    boxes_.Push(IDOK);
    form_->SubmitAnswer(1, false);
    EXPECT_EQ(Texts().back(), K(announced));
    EXPECT_EQ(form_->Engine().GetAnsweredCount(), 2);
    const int second = RankRun(c.timedOut ? "all_wrong" : "all_right").Asked.at(1);
    EXPECT_EQ(form_->QNumL->Caption(), "No:" + std::to_string(second));
    EXPECT_FALSE(form_->FirstP->Visible());
  }
}

// Kind 2 takes board input; no more than 50 moves are entered.
TEST_F(SpeedTestFormTest, OtherKindsTakeInputUpToFiftyMoves) {
  UseService("kind2");
  Begin(0);
  ASSERT_EQ(form_->Problem()->Kind, 2);
  EXPECT_TRUE(form_->AnswerBtn->Visible());
  int placed = 0;
  for (int y = 1; y <= 19 && placed < 60; y += 2)
    for (int x = 1; x <= 19 && placed < 60; ++x) {
      if (form_->Board()->GetColorAt(x, y) != 0) continue;
      form_->BoardClick(form_->BoardView(), mbLeft, {}, x, y);
      ++placed;
    }
  EXPECT_EQ(form_->FInputCount, 50);
  EXPECT_EQ(form_->Board()->GetMoveCount(), 50);
}

// GetProblem during a test abandons it: no countdown in mode 0, nothing more happens; the
// problem stays on the screen and the start panel does not come back.
TEST_F(SpeedTestFormTest, GetProblemDuringATestAbandonsIt) {
  Begin(0);
  form_->GetProblem(TVariant::Cp949("bob"), TVariant::Cp949("25000"));
  EXPECT_EQ(form_->FMode, TXSpeedTestView2::TTestMode::Waiting);
  EXPECT_FALSE(form_->Timer->Enabled());
  EXPECT_FALSE(form_->FirstP->Visible());
  EXPECT_EQ(form_->QNumL->Caption(), "No:61");
  EXPECT_EQ(form_->BoardView()->PointColor(4, 4), 1);
  form_->QSelectR3->SetChecked(true);  // no confirmation outside a test
  sys_->RunFor(600000);
  EXPECT_TRUE(boxes_.Boxes().empty());
  EXPECT_EQ(Requested().size(), 1u);
}

// GetProblem while the next problem's confirmation box is open: the Yes is dropped.
TEST_F(SpeedTestFormTest, GetProblemDuringTheConfirmationDropsTheAnswer) {
  Begin(0);
  boxes_.OnOpen = [&](const TMessageBoxRecord&) {
    boxes_.OnOpen = nullptr;
    form_->GetProblem(TVariant::Cp949("bob"), TVariant::Cp949("25000"));
  };
  boxes_.Push(IDYES);
  form_->QSelectR3->SetChecked(true);
  EXPECT_EQ(form_->Engine().GetAnsweredCount(), 1);  // the first problem only
  EXPECT_EQ(Requested().size(), 1u);
}

// Each form has its own board pictures: freeing one leaves the other drawing.
TEST_F(SpeedTestFormTest, PicturesPerFormAndReleaseDuringABox) {
  other_ = MakeForm();
  form_.reset();
  form_ = std::move(other_);
  Begin(0);
  EXPECT_EQ(form_->BoardView()->PointColor(4, 4), 1);
  TBitmap shot = Shot();
  EXPECT_GT(shot.Width(), 0);
  // Released while the "next problem" box waits: the handler does not come back to it.
  boxes_.OnOpen = [&](const TMessageBoxRecord&) {
    boxes_.OnOpen = nullptr;
    form_.reset();
  };
  boxes_.Push(IDOK);
  TXSpeedTestView2* f = form_.get();
  f->SubmitAnswer(1, false);
  EXPECT_EQ(form_, nullptr);
  EXPECT_EQ(Requested().size(), 2u);
}

}  // namespace
