// The daily problem's form in-process, headless on the virtual clock with a recording sound
// sink, against the sample service on loopback: the form as created, loading, judging with
// its pauses and sounds, verdicts, hints, the buttons and their faces, stepping, and the
// mends of the download and the play.
//
// The day's problem (service/DailyRoutes.cpp), black to play:
//   1  B(5,6) captures (5,5), W passes, B(2,2)   correct
//   2  B(5,6), W passes, B(3,2)                  near-correct
//   3  B(2,2), W(3,2), B(2,4)                    wrong
//   4  B(2,2), W(5,6), B(3,2)                    wrong (the reply after B(2,2))
//   5  B(4,4), W(3,2)                            wrong, ends on the reply
// Setup: a marked black stone at (9,9), a marked white one at (10,9), the letter A at (11,11).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "board/BoardFormTestSupport.h"
#include "controls/dailyproblem/XTodayDeadLifeImpl1.h"
#include "platform/com/Variant.h"
#include "platform/forms/MessageDialog.h"
#include "platform/forms/Timer.h"
#include "platform/resources/Resources.h"
#include "shell/ServiceSettings.h"

namespace {

const char* kComment1 = "흰 한 점을 따낸 뒤 2의 2로 두 눈을 만들어 삽니다.";
const char* kComment2 = "살기는 하지만 2의 2가 더 확실합니다.";
const char* kComment4 = "흰이 먼저 이어 흑이 잡힙니다.";
const char* kComment5 = "흰이 급소를 차지해 흑이 죽습니다.";

class TodayDeadLifeTest : public TBoardFormTest<TXTodayDeadLife> {
 protected:
  // The size a page gives the control: the form's client area at design time.
  TodayDeadLifeTest() : TBoardFormTest({1200, 420, 548, 368}) {}

  void TearDown() override {
    // No message box, ever.
    EXPECT_TRUE(boxes_.Boxes().empty());
    TBoardFormTest::TearDown();
  }

  static std::string Url(const std::string& name) { return service_->BaseUrl() + "/daily/" + name; }
  void Load(const std::string& name, TXTodayDeadLife* f = nullptr) {
    (f ? f : form_.get())->getFile(TVariant::Cp949(Url(name)));
    sys_->ProcessMessages();
  }

  // The day's problem loaded and an attempt played to its end: the capture at (5, 6), then
  // (2, 2) for the correct line or (3, 2) for the near-correct one. Call it inside
  // ASSERT_NO_FATAL_FAILURE: a test goes no further when the attempt did not end.
  void EndAttemptAt(int X, int Y) {
    Load("today.txt");
    ClickPoint(5, 6);
    ClickPoint(X, Y);
    ASSERT_EQ(form_->FState, 2);
  }

  void Press(TImageButton* b) {
    // Apart from the click before, so two presses are never a double click.
    sys_->RunFor(600);
    ClickAt(*b, b->Width() / 2, b->Height() / 2);
  }

  // The sounds played so far by name ("toc", "hint", "out"), with their times.
  struct THeard {
    std::string Name;
    TMillis At;
  };
  std::vector<THeard> Heard() const {
    std::vector<THeard> out;
    for (const auto& e : sound_->Events()) {
      if (e.Type != TSoundEvent::Play) continue;
      // Played from memory without waiting: a new sound cuts the one before.
      EXPECT_FALSE(e.Sync);
      EXPECT_FALSE(e.Loop);
      std::string name = "?";
      for (const char* n : {"toc", "hint", "out"}) {
        const auto bytes = LoadResourceBytes(HInstance(), n, "WAVE");
        if (std::vector<std::uint8_t>(bytes.begin(), bytes.end()) == e.Bytes) name = n;
      }
      out.push_back({name, e.At});
    }
    return out;
  }
  std::string HeardNames() const {
    std::string s;
    for (const auto& h : Heard()) s += (s.empty() ? "" : " ") + h.Name;
    return s;
  }

  // Every move and take-back of the board with the clock's time, from now on: when a pause
  // holds something back, this shows when it came.
  struct TMoveAt {
    int Count;  // moves on the board after it
    bool Forward;
    TMillis At;
    bool operator==(const TMoveAt&) const = default;
  };
  void WatchMoves() {
    form_->Board()->OnMove = [this](ZudGoBase::TGoBoard* b, const ZudGoBase::TMoveInfo&, bool forward) {
      moves_.push_back({b->GetMoveCount(), forward, sys_->Now()});
    };
  }
  std::vector<TMoveAt> moves_;

  std::uint8_t Model(int X, int Y) const { return form_->Board()->GetColorAt(X, Y); }
  std::uint8_t View(int X, int Y) const { return form_->BoardView()->PointColor(X, Y); }
  int Mark(int X, int Y) const { return form_->BoardView()->PointMark(X, Y); }
  std::string Result() const { return form_->AnsCM->Text(); }

  static bool SamePicture(TPicture* a, TPicture* b) {
    if (a->Width() != b->Width() || a->Height() != b->Height() || a->Empty()) return false;
    for (int y = 0; y < a->Height(); ++y)
      for (int x = 0; x < a->Width(); ++x)
        if (a->Bitmap()->ScanLine(y)[x] != b->Bitmap()->ScanLine(y)[x]) return false;
    return true;
  }
  static bool ShowsUp(TImageButton* b) { return SamePicture(b->Picture(), b->PictureUp()); }
  static bool ShowsDisabled(TImageButton* b) { return SamePicture(b->Picture(), b->PictureDisable()); }
};

// ---------------------------------------------------------------------------------------
// The form as created

TEST_F(TodayDeadLifeTest, CreatedAsTheFormResourceSays) {
  TXTodayDeadLife& f = *form_;
  ExpectPlaces({
      {f.RightP, 355, 0, 193, 368},  {f.QCMMImg, 3, 93, 81, 24},   {f.QCMM, 2, 120, 186, 65},
      {f.Image2, 3, 188, 81, 24},    {f.AnsCM, 2, 215, 186, 82},   {f.SeqBtn2, 3, 306, 46, 22},
      {f.SeqBtn3, 50, 306, 46, 22},  {f.SeqBtn4, 97, 306, 46, 22}, {f.SeqBtn5, 144, 306, 46, 22},
      {f.ReTestBtn, 3, 331, 46, 26}, {f.HintBtn, 50, 331, 46, 26}, {f.AnswerBtn, 97, 331, 46, 26},
      {f.TestBtn, 144, 331, 46, 26}, {f.Panel2, 0, 0, 355, 368},   {f.Panel3, 0, 0, 355, 10},
      {f.Panel5, 0, 10, 7, 348},     {f.BottomP, 0, 358, 355, 10}, {f.PanP, 7, 10, 348, 348},
      {f.MainGoPB, 5, 5, 338, 338}});
  EXPECT_EQ(f.RightP->Color(), RGB(229, 229, 229));
  EXPECT_EQ(f.QPatternL->Font()->Color(), RGB(0, 128, 255));
  EXPECT_EQ(f.QLevelL->Font()->Color(), RGB(102, 102, 102));
  EXPECT_EQ(f.AnsCM->Color(), RGB(229, 229, 229));
  // The 13-line board: 338 pixels, cells of 26, the 26-pixel stones.
  EXPECT_EQ(f.BoardView()->BoardPixels(), 338);
  EXPECT_EQ(f.BoardView()->CellSize(), 26);
  EXPECT_EQ(f.BoardView()->BlackStone().Width(), 26);
  EXPECT_EQ(f.BoardView()->WhiteMask().Width(), 26);
  // Nothing of a problem shows; the buttons as the resource has them.
  for (TControl* c : {static_cast<TControl*>(f.QNumL), static_cast<TControl*>(f.QLevelL),
                      static_cast<TControl*>(f.QPatternL), static_cast<TControl*>(f.QCMM)})
    EXPECT_FALSE(c->Visible()) << c->Name();
  for (TImageButton* b : {f.ReTestBtn, f.HintBtn, f.AnswerBtn}) EXPECT_TRUE(b->Enabled()) << b->Name();
  for (TImageButton* b : {f.SeqBtn2, f.SeqBtn3, f.SeqBtn4, f.SeqBtn5, f.TestBtn}) {
    EXPECT_FALSE(b->Enabled()) << b->Name();
    EXPECT_TRUE(ShowsDisabled(b)) << b->Name();
  }
  EXPECT_EQ(f.FState, 0);
  EXPECT_EQ(f.FSoundOn, 1);
  // The pictures are JPEG images of the sizes the form gives.
  EXPECT_EQ(f.QCMMImg->Picture()->Kind(), TPictureKind::Jpeg);
  EXPECT_EQ(f.Image2->Picture()->Width(), 81);
  EXPECT_EQ(f.HintBtn->PictureOver()->Height(), 26);
  EXPECT_EQ(f.SeqBtn2->PictureDown()->Width(), 46);
  // The four looks differ from each other.
  EXPECT_FALSE(SamePicture(f.HintBtn->PictureUp(), f.HintBtn->PictureOver()));
  EXPECT_FALSE(SamePicture(f.HintBtn->PictureUp(), f.HintBtn->PictureDown()));
  EXPECT_FALSE(SamePicture(f.HintBtn->PictureUp(), f.HintBtn->PictureDisable()));
}

TEST_F(TodayDeadLifeTest, BoardFollowsThePanel) {
  struct Case {
    int panelW, panelH, pixels, cell;
    bool stonesLoaded;
  };
  // 200 x 300: cells of 15 and the 26-pixel stones loaded again; 120 x 120: cells of 8, no
  // stone pictures.
  const Case cases[] = {{200, 300, 195, 15, true}, {120, 120, 104, 8, false}, {348, 348, 338, 26, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.panelW);
    auto f = MakeForm();
    f->BoardView()->BlackStone().SetSize(0, 0);
    f->SetClientSize(193 + 7 + c.panelW, 20 + c.panelH);
    sys_->ProcessMessages();
    ASSERT_EQ(f->PanP->Width(), c.panelW);
    ASSERT_EQ(f->PanP->Height(), c.panelH);
    EXPECT_EQ(f->BoardView()->BoardPixels(), c.pixels);
    EXPECT_EQ(f->BoardView()->CellSize(), c.cell);
    if (c.pixels != 338) {
      EXPECT_EQ(f->BoardView()->BlackStone().Width(), c.stonesLoaded ? 26 : 0);
    }
    EXPECT_EQ(f->MainGoPB->Left(), (c.panelW - c.pixels) / 2);
    EXPECT_EQ(f->MainGoPB->Top(), (c.panelH - c.pixels) / 2);
  }
}

// ---------------------------------------------------------------------------------------
// Loading and showing

TEST_F(TodayDeadLifeTest, LoadShowsTheProblemWithPlainStones) {
  Load("today.txt");
  TXTodayDeadLife& f = *form_;
  EXPECT_EQ(f.FState, 1);
  EXPECT_EQ(f.QLevelL->Caption(), K("중급(10급~5급)"));
  EXPECT_EQ(f.QPatternL->Caption(), K("흑선활"));
  EXPECT_EQ(f.QNumL->Caption(), "No:1212");
  EXPECT_FALSE(f.QNumL->Visible());
  EXPECT_TRUE(f.QLevelL->Visible());
  EXPECT_TRUE(f.QCMM->Visible());
  EXPECT_EQ(f.QCMM->Text(), K("흑이 먼저 두어 귀의 흑을 살리십시오.\r\n[힌트] 따냄을 생각하십시오.\r\n"));
  EXPECT_EQ(View(5, 5), 2);
  EXPECT_EQ(View(5, 4), 1);
  // Marked stones and letters wait for an ended attempt.
  EXPECT_EQ(View(9, 9), 0);
  EXPECT_EQ(View(10, 9), 0);
  EXPECT_EQ(Mark(11, 11), 0);
  EXPECT_EQ(Result(), "");
  EXPECT_EQ(f.Board()->GetMoveCount(), 0);
  EXPECT_EQ(f.Board()->GetTurn(), 1);
  // The request went to the address as given.
  const auto log = service_->Log();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].Path, "/daily/today.txt");
  EXPECT_FALSE(log[0].Proxied);
}

TEST_F(TodayDeadLifeTest, SecondLoadReplacesTheProblem) {
  ASSERT_NO_FATAL_FAILURE(EndAttemptAt(2, 2));
  Load("second.txt");
  EXPECT_EQ(form_->FState, 1);
  EXPECT_EQ(Result(), "");
  EXPECT_EQ(form_->QLevelL->Caption(), K("유단자(1단~4단)"));
  EXPECT_EQ(form_->QPatternL->Caption(), K("흑선백사"));
  EXPECT_EQ(View(5, 6), 0);
  EXPECT_EQ(View(7, 8), 2);
  EXPECT_FALSE(form_->TestBtn->Enabled());
  EXPECT_TRUE(form_->HintBtn->Enabled());
  EXPECT_EQ(form_->FSelectedBranch, 0);
}

// ---------------------------------------------------------------------------------------
// Judging

TEST_F(TodayDeadLifeTest, WrongPointIsShownAnnouncedAndTakenBack) {
  Load("today.txt");
  WatchMoves();
  const TMillis before = sys_->Now();
  ClickPoint(10, 3);
  const auto heard = Heard();
  ASSERT_EQ(HeardNames(), "toc out");
  // The stone was placed (its sound) with the wrong-point sound, stood for exactly half a
  // second and was taken back.
  EXPECT_EQ(heard[0].At, before);
  EXPECT_EQ(heard[1].At, before);
  EXPECT_EQ(moves_, (std::vector<TMoveAt>{{1, true, before}, {0, false, before + 500}}));
  EXPECT_EQ(sys_->Now(), before + 500);
  EXPECT_EQ(Result(), K("틀린착점입니다.\r\n"));
  EXPECT_EQ(Model(10, 3), 0);
  EXPECT_EQ(View(10, 3), 0);
  EXPECT_EQ(form_->FDepth, 0);
  EXPECT_EQ(form_->FState, 1);
  // The next try starts from the same branches.
  ClickPoint(5, 6);
  EXPECT_EQ(form_->FDepth, 2);
  EXPECT_EQ(Model(5, 6), 1);
}

TEST_F(TodayDeadLifeTest, ReplyComesAfterASecondAndAPassIsPlayedAsAPass) {
  Load("today.txt");
  WatchMoves();
  const TMillis before = sys_->Now();
  ClickPoint(5, 6);
  // The capture: (5,5) went with the user's stone; the reply is a pass exactly a second later.
  EXPECT_EQ(Model(5, 5), 0);
  EXPECT_EQ(View(5, 5), 0);
  EXPECT_EQ(HeardNames(), "toc");
  EXPECT_EQ(moves_, (std::vector<TMoveAt>{{1, true, before}, {2, true, before + 1000}}));
  EXPECT_EQ(sys_->Now(), before + 1000);
  EXPECT_EQ(form_->Board()->GetMoveCount(), 2);
  EXPECT_EQ(form_->Board()->GetTurn(), 1);
  EXPECT_EQ(form_->FDepth, 2);
  EXPECT_EQ(form_->FState, 1);
}

TEST_F(TodayDeadLifeTest, TwoLinesSharingAMoveGetTheHigherBranchsReply) {
  Load("today.txt");
  const TMillis before = sys_->Now();
  ClickPoint(2, 2);
  const auto heard = Heard();
  ASSERT_EQ(HeardNames(), "toc toc");
  EXPECT_EQ(heard[1].At - heard[0].At, 1000);
  EXPECT_EQ(heard[0].At, before);
  // Branch 4's reply, not branch 3's.
  EXPECT_EQ(Model(5, 6), 2);
  EXPECT_EQ(Model(3, 2), 0);
  // Only branch 4 goes on.
  EXPECT_EQ(form_->FAlive[3], 0);
  EXPECT_EQ(form_->FAlive[4], 1);
}

TEST_F(TodayDeadLifeTest, EveryVerdict) {
  struct Case {
    std::vector<std::pair<int, int>> moves;
    const char* word;
    const char* comment;
    int state, branch;
  };
  const Case cases[] = {
      {{{5, 6}, {2, 2}}, "정답", kComment1, 2, 1},
      {{{5, 6}, {3, 2}}, "유사정답", kComment2, 2, 2},
      {{{2, 2}, {3, 2}}, "오답", kComment4, 3, 4},
      {{{4, 4}}, "오답", kComment5, 3, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word + std::to_string(c.branch));
    form_ = MakeForm();
    Load("today.txt");
    for (auto [x, y] : c.moves) ClickPoint(x, y);
    EXPECT_EQ(Result(), K(c.word) + "\r\n" + K(c.comment) + "\r\n");
    EXPECT_EQ(form_->FState, c.state);
    EXPECT_EQ(form_->FSelectedBranch, c.branch);
    // The stepping and replay buttons come on, the hint goes off.
    for (TImageButton* b : {form_->SeqBtn2, form_->SeqBtn3, form_->SeqBtn4, form_->SeqBtn5, form_->TestBtn}) {
      EXPECT_TRUE(b->Enabled()) << b->Name();
      EXPECT_TRUE(ShowsUp(b)) << b->Name();
    }
    EXPECT_FALSE(form_->HintBtn->Enabled());
    EXPECT_TRUE(ShowsDisabled(form_->HintBtn));
    // Move numbers show on the board.
    EXPECT_GT(form_->Board()->GetMoveCount(), 0);
  }
}

TEST_F(TodayDeadLifeTest, AReplyThatEndsTheLineComesAfterASecond) {
  Load("today.txt");
  WatchMoves();
  const TMillis before = sys_->Now();
  ClickPoint(4, 4);
  EXPECT_EQ(moves_, (std::vector<TMoveAt>{{1, true, before}, {2, true, before + 1000}}));
  EXPECT_EQ(sys_->Now(), before + 1000);
  EXPECT_EQ(Model(3, 2), 2);
  EXPECT_EQ(form_->FState, 3);
}

TEST_F(TodayDeadLifeTest, ClicksThatDoNothingWhileSolving) {
  Load("today.txt");
  ClickPoint(5, 4);               // occupied
  ClickPoint(8, 8, ibRight);      // not the left button
  EXPECT_EQ(HeardNames(), "");
  EXPECT_EQ(form_->FDepth, 0);
  EXPECT_EQ(form_->Board()->GetMoveCount(), 0);
}

TEST_F(TodayDeadLifeTest, AfterTheAttemptClicksPlayAndRightClicksTakeBackSilently) {
  Load("today.txt");
  ClickPoint(4, 4);
  ASSERT_EQ(form_->FState, 3);
  const auto n = Heard().size();
  ClickPoint(8, 8);
  EXPECT_EQ(Model(8, 8), 1);
  EXPECT_EQ(Heard().size(), n + 1);
  ClickPoint(1, 1, ibRight);
  EXPECT_EQ(Model(8, 8), 0);
  EXPECT_EQ(Heard().size(), n + 1);
  EXPECT_EQ(form_->FState, 3);
}

// ---------------------------------------------------------------------------------------
// Hints

TEST_F(TodayDeadLifeTest, HintMarksEveryNextMoveOnceAndTheMoveWipesThem) {
  Load("today.txt");
  Press(form_->HintBtn);
  EXPECT_EQ(HeardNames(), "hint");
  // Branches 3 and 4 share (2,2): one mark there, not two that cancel.
  for (auto [x, y] : {std::pair{5, 6}, {2, 2}, {4, 4}}) EXPECT_EQ(Mark(x, y), 690) << x << "," << y;
  Press(form_->HintBtn);  // once a move
  EXPECT_EQ(HeardNames(), "hint");
  ClickPoint(5, 6);
  EXPECT_EQ(Mark(2, 2), 0);
  EXPECT_EQ(Mark(4, 4), 0);
  EXPECT_EQ(View(5, 6), 1);
  // Before the next move the hint is there again, for the lines still alive.
  Press(form_->HintBtn);
  EXPECT_EQ(HeardNames(), "hint toc hint");
  EXPECT_EQ(Mark(2, 2), 690);
  EXPECT_EQ(Mark(3, 2), 690);
  EXPECT_EQ(Mark(4, 4), 0);
}

// The hint sound is the ADPCM wave (format tag 2, mono, 22050 a second) and it is heard:
// the sound layer decodes it to 16-bit samples, as many as its fact chunk counts.
TEST_F(TodayDeadLifeTest, TheHintSoundIsAdpcmAndIsHeard) {
  const auto res = LoadResourceBytes(HInstance(), "hint", "WAVE");
  const std::vector<std::uint8_t> hint(res.begin(), res.end());
  auto u16 = [&](std::size_t at) { return hint.at(at) | hint.at(at + 1) << 8; };
  auto u32 = [&](std::size_t at) { return static_cast<std::uint32_t>(u16(at) | u16(at + 2) << 16); };
  ASSERT_EQ(std::string(hint.begin() + 70, hint.begin() + 74), "fact");
  EXPECT_EQ(u16(20), 2);  // ADPCM
  EXPECT_EQ(u16(22), 1);
  EXPECT_EQ(u32(24), 22050u);
  Load("today.txt");
  Press(form_->HintBtn);
  ASSERT_EQ(HeardNames(), "hint");
  const auto events = sound_->Events();
  const auto played = std::find_if(events.begin(), events.end(), [](const TSoundEvent& e) { return e.Type == TSoundEvent::Play; });
  ASSERT_NE(played, events.end());
  EXPECT_EQ(played->SampleBits, 16);
  EXPECT_EQ(played->Samples.size(), 2u * u32(78));
}

TEST_F(TodayDeadLifeTest, AfterAReplyOnlyItsLinesLiveOnForJudgingAndHints) {
  Load("today.txt");
  ClickPoint(2, 2);  // W(5,6), branch 4's reply
  Press(form_->HintBtn);
  EXPECT_EQ(Mark(3, 2), 690);
  EXPECT_EQ(Mark(2, 4), 0) << "branch 3 had another reply";
  // Branch 3's third move is a wrong point now.
  ClickPoint(2, 4);
  EXPECT_EQ(Result(), K("틀린착점입니다.\r\n"));
  EXPECT_EQ(form_->FState, 1);
  EXPECT_EQ(Model(2, 4), 0);
}

TEST_F(TodayDeadLifeTest, WipingHintMarksLeavesStones) {
  // A branch whose first move is on a setup stone: its hint mark sits on the stone.
  Load("nocorrect.txt");
  Press(form_->HintBtn);
  EXPECT_EQ(Mark(3, 3), 690);
  ClickPoint(4, 4);
  EXPECT_EQ(View(3, 3), 1);
  EXPECT_EQ(Mark(3, 3), 0);
}

// ---------------------------------------------------------------------------------------
// The buttons

TEST_F(TodayDeadLifeTest, AnswerPlaysTheCorrectLineWithItsPassAndSides) {
  Load("today.txt");
  ClickPoint(10, 3);  // a wrong point first: the answer still starts from the problem
  Press(form_->AnswerBtn);
  EXPECT_EQ(Model(5, 6), 1);
  EXPECT_EQ(Model(5, 5), 0);
  EXPECT_EQ(Model(2, 2), 1) << "played by black after the pass";
  EXPECT_EQ(View(2, 2), 1);
  EXPECT_EQ(Result(), K(kComment1) + "\r\n");
  EXPECT_EQ(form_->FState, 2);
  EXPECT_EQ(form_->FSelectedBranch, 1);
  EXPECT_TRUE(form_->TestBtn->Enabled());
  // Drawn in the state the control was in: solving, so the marked stones are not there.
  EXPECT_EQ(View(9, 9), 0);
}

TEST_F(TodayDeadLifeTest, RetryAndReplayWithAndWithoutMarks) {
  ASSERT_NO_FATAL_FAILURE(EndAttemptAt(3, 2));
  // Replay after the attempt: the whole setup and the branch's moves.
  Press(form_->TestBtn);
  EXPECT_EQ(View(9, 9), 1);
  EXPECT_EQ(Mark(9, 9), 690);
  EXPECT_EQ(View(10, 9), 2);
  EXPECT_NE(Mark(11, 11), 0);
  EXPECT_EQ(Model(3, 2), 1);
  EXPECT_EQ(Model(5, 5), 0);
  EXPECT_EQ(form_->FState, 2);
  // Retry from the ended attempt: the problem with its marks, solving again.
  Press(form_->ReTestBtn);
  EXPECT_EQ(form_->FState, 1);
  EXPECT_EQ(Result(), "");
  EXPECT_EQ(View(9, 9), 1);
  EXPECT_EQ(Model(3, 2), 0);
  EXPECT_EQ(View(5, 5), 2);
  EXPECT_FALSE(form_->TestBtn->Enabled());
  EXPECT_TRUE(ShowsDisabled(form_->SeqBtn2));
  EXPECT_TRUE(form_->HintBtn->Enabled());
  // Retry while solving: plain stones only.
  Press(form_->ReTestBtn);
  EXPECT_EQ(View(9, 9), 0);
  EXPECT_EQ(Mark(11, 11), 0);
  // And the problem can be solved again.
  ClickPoint(5, 6);
  ClickPoint(2, 2);
  EXPECT_EQ(Result(), K("정답") + "\r\n" + K(kComment1) + "\r\n");
}

TEST_F(TodayDeadLifeTest, SteppingBackRestoresCapturedStones) {
  ASSERT_NO_FATAL_FAILURE(EndAttemptAt(2, 2));
  Press(form_->SeqBtn3);
  EXPECT_EQ(Model(2, 2), 0);
  Press(form_->SeqBtn2);
  EXPECT_EQ(form_->Board()->GetMoveCount(), 0);
  EXPECT_EQ(Model(5, 5), 2);
  EXPECT_EQ(View(5, 5), 2);
  EXPECT_EQ(View(5, 6), 0);
  Press(form_->SeqBtn4);
  EXPECT_EQ(View(5, 5), 0);
  EXPECT_EQ(View(5, 6), 1);
  Press(form_->SeqBtn5);
  EXPECT_EQ(Model(2, 2), 1);
  EXPECT_EQ(form_->Board()->GetMoveCount(), 3);
}

// ---------------------------------------------------------------------------------------
// The mends

TEST_F(TodayDeadLifeTest, BeforeTheFirstLoadTheButtonsDoNothing) {
  Press(form_->HintBtn);
  Press(form_->ReTestBtn);
  Press(form_->AnswerBtn);
  ClickPoint(5, 6);
  EXPECT_EQ(HeardNames(), "");
  EXPECT_EQ(form_->FState, 0);
  EXPECT_EQ(form_->Board()->GetMoveCount(), 0);
  EXPECT_EQ(Result(), "");
  EXPECT_FALSE(form_->TestBtn->Enabled());
}

TEST_F(TodayDeadLifeTest, ReplayWithNoBranchShowsTheProblemOnly) {
  Load("nocorrect.txt");
  Press(form_->AnswerBtn);
  EXPECT_EQ(form_->FSelectedBranch, 0);
  EXPECT_EQ(form_->Board()->GetMoveCount(), 0);
  ASSERT_TRUE(form_->TestBtn->Enabled());
  Press(form_->TestBtn);
  EXPECT_EQ(form_->Board()->GetMoveCount(), 0);
  EXPECT_EQ(View(3, 3), 1);
}

TEST_F(TodayDeadLifeTest, FailedLoadsKeepTheProblemBoardAndState) {
  ASSERT_NO_FATAL_FAILURE(EndAttemptAt(3, 2));
  const std::string result = Result();
  struct Case {
    std::string url;
    bool reachesService;
  };
  const std::string base = service_->BaseUrl();
  const Case cases[] = {
      {Url("missing.txt"), true},          // 404
      {Url("broken.txt"), true},           // broken in a branch
      {Url("notdaily.txt"), true},         // not a problem text
      {Url("redirect-file.txt"), true},    // redirected to file:
      {"file:///etc/hostname", false},
      {"ftp://127.0.0.1/daily/today.txt", false},
      {base + "/daily/to day.txt", false},  // a blank
      {base + "/daily/to\x01" "day.txt", false},
      {base + "/daily/today.txt\r\n", false},
      {"", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    service_->ClearLog();
    EXPECT_ANY_THROW(form_->getFile(TVariant::Cp949(c.url)));
    sys_->ProcessMessages();
    EXPECT_EQ(service_->Log().empty(), !c.reachesService);
    EXPECT_EQ(form_->FState, 2);
    EXPECT_EQ(Result(), result);
    EXPECT_EQ(form_->Daily.FProblems.at(0).No, 1212);
    EXPECT_EQ(Model(3, 2), 1);
    EXPECT_EQ(View(5, 6), 1);
    EXPECT_TRUE(form_->TestBtn->Enabled());
  }
  // A redirect within http is followed.
  Load("redirect-ok.txt");
  EXPECT_EQ(form_->Daily.FProblems.at(0).No, 1213);
}

TEST_F(TodayDeadLifeTest, ALaterLoadEndsOneThatWaits) {
  Load("today.txt");
  TTimer timer(nullptr);
  timer.SetInterval(100);
  bool fired = false;
  timer.OnTimer = [&](TObject*) {
    timer.SetEnabled(false);
    fired = true;
    form_->getFile(TVariant::Cp949(Url("second.txt")));
  };
  timer.SetEnabled(true);
  EXPECT_ANY_THROW(form_->getFile(TVariant::Cp949(Url("slow.txt?pause=1500"))));
  ASSERT_TRUE(fired);
  // The later load is what shows; nothing of the slow one came in.
  EXPECT_EQ(form_->Daily.FProblems.at(0).No, 1213);
  EXPECT_EQ(View(7, 8), 2);
  EXPECT_EQ(View(5, 4), 0);
  EXPECT_EQ(form_->FState, 1);
}

TEST_F(TodayDeadLifeTest, ReleaseWhileALoadWaits) {
  TTimer timer(nullptr);
  timer.SetInterval(100);
  timer.OnTimer = [&](TObject*) {
    timer.SetEnabled(false);
    form_.reset();
  };
  timer.SetEnabled(true);
  TXTodayDeadLife* f = form_.get();
  EXPECT_ANY_THROW(f->getFile(TVariant::Cp949(Url("slow.txt?pause=1500"))));
  EXPECT_EQ(form_, nullptr);
  sys_->ProcessMessages();
}

TEST_F(TodayDeadLifeTest, ARequestTimesOut) {
  Load("today.txt");
  form_->giboHTTP->Limits.TotalTimeoutMs = 200;
  try {
    form_->getFile(TVariant::Cp949(Url("slow.txt?pause=1500")));
    ADD_FAILURE() << "no time-out";
  } catch (const THttpError& e) {
    EXPECT_EQ(e.Kind(), THttpError::TimedOut);
  }
  EXPECT_EQ(form_->Daily.FProblems.at(0).No, 1212);
  EXPECT_EQ(form_->FState, 1);
}

TEST_F(TodayDeadLifeTest, TwoFormsEachKeepTheirPictures) {
  other_ = MakeForm(560);
  Load("today.txt");
  Load("second.txt", other_.get());
  form_.reset();
  sys_->ProcessMessages();
  ClickPoint(6, 8, ibLeft, other_.get());
  EXPECT_EQ(other_->Board()->GetColorAt(6, 8), 1);
  EXPECT_EQ(other_->FState, 2);
  // The board still paints with its own pictures: the stone is dark beside its number.
  TBitmap shot;
  sys_->ComposeWindow(other_->Handle(), shot);
  const int cell = other_->BoardView()->CellSize();
  const int x = 7 + 5 + 5 * cell + cell / 2 + 7, y = 10 + 5 + 7 * cell + cell / 2 + 7;
  const TColor c = PixelToColor(shot.ScanLine(y)[x]);
  EXPECT_LT(GetRValue(c) + GetGValue(c) + GetBValue(c), 200);
}

}  // namespace
