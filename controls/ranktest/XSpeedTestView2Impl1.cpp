#include "controls/ranktest/XSpeedTestView2Impl1.h"

#include <algorithm>
#include <stdexcept>

#include "texts/SetupOnView.h"
#include "platform/com/Variant.h"
#include "platform/forms/FormReader.h"
#include "platform/forms/MessageDialog.h"
#include "platform/resources/Resources.h"
#include "platform/text/CodePage.h"
#include "platform/text/Convert.h"
#include "shell/ServiceSettings.h"
#include "texts/SetupCodes.h"

using namespace ZudGoBase;

namespace {

constexpr TColor kBarColor = static_cast<TColor>(0xFD8726);
constexpr TColor kBarRed = static_cast<TColor>(255);
// Any time code that is a time is taken: the allowance is code + 1 minutes, an hour and more
// included. Above 9999 (a week) it is no time of a test, and long before the seconds of the
// countdown would overflow.
constexpr int kMaxTimeCode = 9999;

struct TTexts {
  std::string InfoCaption = "Information";
  std::string ConfirmCaption = "Confirm";
  std::string ChooseLevel = Utf8ToCp949("추정기력을 선택하세요.");
  std::string NotCovered = Utf8ToCp949("테스트 기력이 아닙니다.");
  std::string ConfirmTail = Utf8ToCp949("번을 정답으로 선택 하시겠습니까?");
  std::string MovesTail = Utf8ToCp949("개의 수순을 입력해야 됩니다.");
  std::string Next = Utf8ToCp949("다음문제로 넘어갑니다.");
  std::string TimeOut = Utf8ToCp949("시간초과, 다음문제로 넘어갑니다.");
  std::string ResultHead = Utf8ToCp949("문제은행 진단결과, ");
  std::string ResultTail = Utf8ToCp949("의 기력으로 판정됩니다.");
  std::string AllDiagrams = Utf8ToCp949("문제및정답도");
  std::string DiagramTail = Utf8ToCp949("도");
  std::array<std::string, 3> Categories = {Utf8ToCp949("지식"), Utf8ToCp949("수읽기"), Utf8ToCp949("가치판단")};
  std::array<std::string, 8> Themes = {Utf8ToCp949("포석"), Utf8ToCp949("정석"),     Utf8ToCp949("행마"),
                                       Utf8ToCp949("중반전술"), Utf8ToCp949("맥"), Utf8ToCp949("사활"),
                                       Utf8ToCp949("끝내기"), Utf8ToCp949("형세판단")};
  std::array<std::string, 12> Levels = {Utf8ToCp949("3급"), Utf8ToCp949("2급"), Utf8ToCp949("1급"),
                                        Utf8ToCp949("1단"), Utf8ToCp949("2단"), Utf8ToCp949("3단"),
                                        Utf8ToCp949("4단"), Utf8ToCp949("5단"), Utf8ToCp949("6단"),
                                        Utf8ToCp949("7단"), Utf8ToCp949("7★"), Utf8ToCp949("모름")};
};
const TTexts& Texts() {
  static const TTexts t;
  return t;
}

// The text of a variant as the platform converts it; empty and null give "".
std::string VariantText(const VARIANT& v) { return VariantToText(v, "GetProblem: the argument").value_or(""); }

}  // namespace

TXSpeedTestView2::TXSpeedTestView2(TComponent* AOwner) : TBoardForm(AOwner) {
  TFormBindings b;
  b.Field("RightP", RightP);
  b.Field("TitleImg2", TitleImg2);
  b.Field("QNumL", QNumL);
  b.Field("Bevel1", Bevel1);
  b.Field("Bevel2", Bevel2);
  b.Field("Bevel3", Bevel3);
  b.Field("Bevel4", Bevel4);
  b.Field("QTitleM", QTitleM);
  b.Field("PattenImg1", PattenImg1);
  b.Field("PattenImg2", PattenImg2);
  b.Field("QPatternL1", QPatternL1);
  b.Field("QPatternL2", QPatternL2);
  b.Field("LeftTimeImg", LeftTimeImg);
  b.Field("TimePBar", TimePBar);
  b.Field("QSelectR1", QSelectR1);
  b.Field("QSelectR2", QSelectR2);
  b.Field("QSelectR3", QSelectR3);
  b.Field("QSelectR4", QSelectR4);
  b.Field("JuL1", JuL1);
  b.Field("Jul2", Jul2);
  b.Field("AnswerBtn", AnswerBtn);
  b.Field("LogoImg", LogoImg);
  b.Field("ConferImg", ConferImg);
  b.Field("AnswerCM", AnswerCM);
  b.Field("ConferCB", ConferCB);
  b.Field("FirstP", FirstP);
  b.Field("Image1", Image1);
  b.Field("Label1", Label1);
  b.Field("OkBtn", OkBtn);
  b.Field("Panel2", Panel2);
  b.Field("Panel3", Panel3);
  b.Field("TitleImg1", TitleImg1);
  b.Field("Panel5", Panel5);
  b.Field("SeqBtn1", SeqBtn[0]);
  b.Field("SeqBtn2", SeqBtn[1]);
  b.Field("SeqBtn3", SeqBtn[2]);
  b.Field("SeqBtn4", SeqBtn[3]);
  b.Field("SeqBtn5", SeqBtn[4]);
  b.Field("SeqBtn6", SeqBtn[5]);
  b.Field("TestBtn", TestBtn);
  b.Field("PanP", PanP);
  b.Field("giboHTTP", giboHTTP);
  b.Field("Timer", Timer);
  b.Handler("PanPResize", this, &TXSpeedTestView2::PanPResize);
  b.Handler("OkBtnClick", this, &TXSpeedTestView2::OkBtnClick);
  b.Handler("QSelectR1Click", this, &TXSpeedTestView2::QSelectR1Click);
  b.Handler("AnswerBtnClick", this, &TXSpeedTestView2::AnswerBtnClick);
  b.Handler("TimerTimer", this, &TXSpeedTestView2::TimerTimer);
  b.Handler("SeqBtn1MouseDown", this, &TXSpeedTestView2::SeqBtn1MouseDown);
  b.Handler("TestBtnMouseDown", this, &TXSpeedTestView2::TestBtnMouseDown);
  b.Handler("ConferCBChange", this, &TXSpeedTestView2::ConferCBChange);
  // The classes: the memo, the effect controls and the HTTP component.
  static const TClassRegistry classes =
      MakeFormClasses({RegisterPlusMemo, RegisterImageButton, RegisterStCtrls, RegisterNMHTTP});
  ReadBoardForm("TXSPEEDTESTVIEW2", b, classes);
}

TXSpeedTestView2::~TXSpeedTestView2() {
  // OnDestroy (and with it the clean-up) runs while this class is still whole.
  DoDestroy();
}

TMemberTable TXSpeedTestView2::OwnMembers() {
  return {ShellMember<TXSpeedTestView2>(15, DISPATCH_METHOD, [](TXSpeedTestView2& f, TDispatchCall& c) {
    f.GetProblem(c.Variant(0), c.Variant(1));
  })};
}

// =======================================================================================
// Creation and clean-up

void TXSpeedTestView2::ActiveFormCreate(TObject*) {
  FSoundOn = 1;
  CreateBoard(GoPBUnit::TBoardKind::Tempotrial, 19);

  for (int i = 0; i < 12; ++i) {
    auto* r = new TRadioButton(this);
    r->SetChecked(false);
    r->Font()->SetCharset(HANGEUL_CHARSET);
    r->Font()->SetSize(9);
    r->SetBounds(i % 2 == 0 ? 66 : 130, 168 + 24 * (i / 2), 50, 17);
    r->Tag = i;
    r->SetCaption(Texts().Levels[static_cast<std::size_t>(i)]);
    r->SetParent(FirstP);
    r->Show();
    FLevelRadios[static_cast<std::size_t>(i)] = r;
  }
  PanPResize(this);
}

void TXSpeedTestView2::FreeOwnObjects() {
  // A request still waiting ends with an error once control is back in it; the test is over.
  ++FTestSerial;
  ++FProblemSerial;
  FProblemOpen = false;
  if (giboHTTP) giboHTTP->Cancel();
  if (Timer) Timer->SetEnabled(false);
  FreeBoard();
  for (TRadioButton*& r : FLevelRadios) {
    delete r;
    r = nullptr;
  }
}

// =======================================================================================
// Layout

void TXSpeedTestView2::PanPResize(TObject*) {
  if (!FBoardView) return;
  // The panel is laid out at 533 by 507 whatever room the form gives it, so the board is
  // always 475 pixels with the size 25 stones.
  const int W = 533, H = 507, m = FBoardView->CoordMargin();
  const int cell = std::min((W - 5 - m) / 19, (H - 5 - m) / 19);
  const int pixels = 19 * cell;
  CentreBoard(W, H, pixels);
  SizeBoard(pixels, 19, "25");
}

// =======================================================================================
// GetProblem and the start

void TXSpeedTestView2::GetProblem(const VARIANT& usr_id, const VARIANT& usr_rp) {
  std::string id = VariantText(usr_id);
  std::string rp = VariantText(usr_rp);
  FUserId = std::move(id);
  FUserRating = std::move(rp);
  // A running test (or one waiting for its first problem) is abandoned: no countdown runs
  // on in mode 0, and no reply still on its way is shown. The start panel stays as it is.
  if (FMode == TTestMode::Testing || FBusy) AbandonTest();
  FMode = TTestMode::Waiting;
}

void TXSpeedTestView2::Info(const std::string& Text) {
  MessageBox(Handle(), Text, Texts().InfoCaption, MB_OK | MB_ICONINFORMATION);
}

void TXSpeedTestView2::OkBtnClick(TObject*) {
  if (FBusy || FMode == TTestMode::Testing) return;
  int level = -1;
  for (int i = 0; i < 12; ++i)
    if (FLevelRadios[static_cast<std::size_t>(i)]->Checked()) {
      level = i;
      break;
    }
  if (level < 0) {
    OkBtn->Invalidate();
    Info(Texts().ChooseLevel);
    return;
  }
  const std::string estimate = level == 11 ? FUserRating : std::to_string(23500 + 1000 * level);
  const int32_t rating = StrToInt(FUserRating);
  const int32_t estimateValue = StrToInt(estimate);
  // The engine is a plain value: the new test is made on a copy and kept only once its
  // first problem is shown.
  TTestEngine engine = FEngine;
  engine.StartTest(rating, estimateValue);
  const int32_t first = engine.NextItem();
  if (first <= 0) {
    Info(Texts().NotCovered);
    return;
  }
  const std::uint32_t serial = ++FTestSerial;
  const std::string userId = FUserId, userRating = FUserRating;
  TAliveGuard alive(this);
  FBusy = true;
  TUndoWhileAlive done(alive, [&] {
    if (serial == FTestSerial) FBusy = false;
  });
  TProblemFields fields;
  const TReplyKind kind = FetchProblem(first, fields);
  if (!alive) throw std::runtime_error("the control was released while the problem was fetched");
  if (serial != FTestSerial) return;  // abandoned meanwhile
  if (kind != TReplyKind::Problem) {
    // No first problem: the test has begun all the same, and the start panel goes once the
    // box is closed, with nothing on the board. A control runs one test.
    FBusy = false;
    FEngine = engine;
    FEstimate = estimate;
    FTestUserId = userId;
    FTestUserRating = userRating;
    FMode = TTestMode::Testing;
    Info(ShortReplyMessage(kind, true));
    if (!alive) return;
    FirstP->Hide();
    return;
  }
  FEngine = engine;
  FEstimate = estimate;
  FTestUserId = userId;
  FTestUserRating = userRating;
  FMode = TTestMode::Testing;
  FBusy = false;
  LoadProblem(std::move(fields));
  FirstP->Hide();
}

// =======================================================================================
// Requests and loading

TReplyKind TXSpeedTestView2::FetchProblem(int32_t No, TProblemFields& Into) {
  const std::string url = shell::ServiceAddress() + ProblemRequest(No);
  shell::CheckWebAddress(url);
  giboHTTP->Proxy.clear();
  giboHTTP->ProxyPort = 0;
  TAliveGuard alive(this);
  giboHTTP->Get(url);
  if (!alive) throw std::runtime_error("the control was released while the problem was fetched");
  Into = TProblemFields{};
  Into.FReply = giboHTTP->Body;
  const TReplyKind kind = ParseProblemReply(Into);
  if (kind == TReplyKind::Problem) {
    const int32_t t = Into.FProblems.at(0).TimeCode;
    if (t < 0 || t > kMaxTimeCode)
      throw ETextFormatError("problem " + std::to_string(No) + ": the time code " + std::to_string(t) +
                             " is not a time of this test");
  }
  return kind;
}

void TXSpeedTestView2::LoadProblem(TProblemFields&& Fields) {
  FFields = std::move(Fields);
  ClearBoard();
  const TProblem& p = FFields.FProblems.at(static_cast<std::size_t>(FFields.FCurrentProblem));
  ConferCB->Items()->Clear();
  ConferCB->Items()->Add(Texts().AllDiagrams);
  ConferCB->SetItemIndex(0);
  for (int j = 2; j <= p.DiagramCount; ++j) ConferCB->Items()->Add(std::to_string(j - 1) + Texts().DiagramTail);
  FTimeLimit = (p.TimeCode + 1) * 60;
  ShowProblem(FFields.FCurrentProblem);
}

void TXSpeedTestView2::ClearBoard() { ResetBoard(19); }

const TProblem* TXSpeedTestView2::Problem() const {
  const auto i = static_cast<std::size_t>(FFields.FCurrentProblem);
  return i < FFields.FProblems.size() ? &FFields.FProblems[i] : nullptr;
}

TRadioButton* TXSpeedTestView2::ChoiceRadio(int n) const {
  switch (n) {
    case 1: return QSelectR1;
    case 2: return QSelectR2;
    case 3: return QSelectR3;
    case 4: return QSelectR4;
    default: throw std::out_of_range("no choice " + std::to_string(n));
  }
}

void TXSpeedTestView2::ShowProblem(int P) {
  const TProblem& p = FFields.FProblems.at(static_cast<std::size_t>(P));
  QNumL->SetCaption("No:" + std::to_string(p.No));
  QTitleM->Lines().Clear();
  QTitleM->Lines().Add(p.Question);
  if (p.Category >= 0 && p.Category <= 2) QPatternL1->SetCaption(Texts().Categories[static_cast<std::size_t>(p.Category)]);
  if (p.Theme >= 0 && p.Theme <= 7) QPatternL2->SetCaption(Texts().Themes[static_cast<std::size_t>(p.Theme)]);
  if (p.Kind != 0) {
    JuL1->Show();
    AnswerBtn->Show();
    Jul2->Hide();
    for (int n = 1; n <= 4; ++n) ChoiceRadio(n)->Hide();
  } else {
    for (int n = 1; n <= 4; ++n) {
      TRadioButton* r = ChoiceRadio(n);
      // Unchecked before anything else: a selection made by code must not count as a pick.
      r->SetChecked(false);
      r->SetCaption(std::to_string(n) + ". " + p.Choice[static_cast<std::size_t>(n - 1)]);
      r->Font()->SetStyle(0);
      r->Font()->SetColor(clBlack);
      r->Show();
    }
    JuL1->Hide();
    Jul2->Hide();
    AnswerBtn->Hide();
  }
  TSetupOnView view(*FBoardView);
  ShowSetupGrid(*FBoard, view, p.Board, 19);

  TimePBar->SetMaxValue(FTimeLimit);
  TimePBar->SetProgress(FTimeLimit);
  TimePBar->SetBarColor(kBarColor);
  ShowTimeBar(true);
  ShowReviewControls(false);
  FInputCount = 0;
  HideMoveNumbers();
  ShowMoveNumbers();
  FTimedOut = false;
  FProblemOpen = true;
  ++FProblemSerial;
  Timer->SetEnabled(false);  // a full second for the first tick
  Timer->SetEnabled(true);
}

void TXSpeedTestView2::ShowTimeBar(bool Show) {
  LeftTimeImg->SetVisible(Show);
  TimePBar->SetVisible(Show);
  LogoImg->SetVisible(Show);
}

void TXSpeedTestView2::ShowReviewControls(bool Show) {
  for (TImageButton* b : SeqBtn) b->SetVisible(Show);
  TestBtn->SetVisible(Show);
  AnswerCM->SetVisible(Show);
  ConferImg->SetVisible(Show);
  ConferCB->SetVisible(Show);
}

// =======================================================================================
// Board events

void TXSpeedTestView2::BoardPointChanged(TGoBoard* Sender, int32_t X, int32_t Y, int32_t Number, uint8_t Color) {
  TBoardForm::BoardPointChanged(Sender, X, Y, Number, Color);
  ShowPoint(Y, X, Color != 0);
}

void TXSpeedTestView2::ShowPoint(int Row, int Column, bool WithStones) {
  const TProblem* p = Problem();
  if (!p) return;
  TSetupOnView view(*FBoardView);
  ShowSetupPoint(*FBoard, view, Column, Row, p->Board.At(Column, Row),
                 WithStones ? TSetupRows::All : TSetupRows::MarksOnly);
}

// =======================================================================================
// Answers

void TXSpeedTestView2::QSelectR1Click(TObject* Sender) {
  if (FMode == TTestMode::Finished) return;
  const TProblem* p = Problem();
  if (FMode != TTestMode::Testing) {
    // Outside a test a choice cannot be changed: the right one is shown selected again.
    if (p && p->Kind == 0 && p->CorrectChoice >= 1 && p->CorrectChoice <= 4 && FMode == TTestMode::Waiting && !FProblemOpen &&
        FFields.FProblemCount > 0 && ChoiceRadio(p->CorrectChoice)->Visible())
      ChoiceRadio(p->CorrectChoice)->SetChecked(true);
    return;
  }
  if (!FProblemOpen || FBusy || !p || p->Kind != 0) return;
  auto* c = dynamic_cast<TComponent*>(Sender);
  if (!c || c->Tag < 1 || c->Tag > 4) return;
  const int n = c->Tag;
  const std::uint32_t problem = FProblemSerial;
  const bool correct = n == p->CorrectChoice;
  TAliveGuard alive(this);
  const int answer =
      MessageBox(Handle(), std::to_string(n) + Texts().ConfirmTail, Texts().ConfirmCaption, MB_YESNO | MB_ICONQUESTION);
  if (!alive) return;
  // The problem closed while the box was open (its time ran out, the test was left): the
  // late answer is dropped.
  if (answer != IDYES || problem != FProblemSerial || !FProblemOpen || FMode != TTestMode::Testing) return;
  SubmitAnswer(correct ? 1 : 0, false);
}

void TXSpeedTestView2::BoardClick(TObject*, TMouseButton Button, TShiftState, int Col, int Row) {
  const TProblem* p = Problem();
  if (FMode != TTestMode::Testing || !FProblemOpen || FBusy || !p || p->Kind == 0) return;
  if (Button == mbLeft) {
    if (FInputCount >= kMaxProblemMoves) return;  // the answer holds 50 moves at most
    if (!FBoard->IsLegalAt(Col, Row)) return;
    FSoundOn = 1;
    FInputMoves[static_cast<std::size_t>(FInputCount)] = {static_cast<std::uint8_t>(Col), static_cast<std::uint8_t>(Row)};
    ++FInputCount;
    FBoard->PlayMove(Col, Row);
    return;
  }
  FSoundOn = 0;
  FBoard->Undo();
  if (FInputCount > 0) --FInputCount;
}

void TXSpeedTestView2::AnswerBtnClick(TObject*) {
  if (FMode == TTestMode::Finished) return;
  const TProblem* p = Problem();
  if (FMode != TTestMode::Testing || !FProblemOpen || FBusy || !p || p->Kind == 0) return;
  const TProblemDiagram& d = p->Diagram.at(0);
  const int n = d.MoveCount;
  if (FInputCount != n) {
    Info(std::to_string(n) + Texts().MovesTail);
    return;
  }
  int correct = 1;
  for (int k = 0; k < n; ++k) {
    const TMovePoint& m = d.Moves.at(static_cast<std::size_t>(k));
    const auto& in = FInputMoves[static_cast<std::size_t>(k)];
    if (in[0] != m.X || in[1] != m.Y) {
      correct = 0;
      break;
    }
  }
  SubmitAnswer(correct, false);
}

void TXSpeedTestView2::TimerTimer(TObject*) {
  if (FMode != TTestMode::Testing || !FProblemOpen) {
    Timer->SetEnabled(false);
    return;
  }
  TimePBar->SetProgress(TimePBar->Progress() - 1);
  const int left = TimePBar->Progress();
  if (left == 10) TimePBar->SetBarColor(kBarRed);
  if (left <= 0) {
    Timer->SetEnabled(false);
    FTimedOut = true;
    SubmitAnswer(0, true);
  }
}

void TXSpeedTestView2::CloseProblem() {
  FProblemOpen = false;
  ++FProblemSerial;
  Timer->SetEnabled(false);
}

void TXSpeedTestView2::AbandonTest() {
  CloseProblem();
  ++FTestSerial;
  FBusy = false;
  if (FMode == TTestMode::Testing) FMode = TTestMode::Waiting;
}

void TXSpeedTestView2::SubmitAnswer(int Correct, bool TimedOut) {
  if (FMode != TTestMode::Testing || !FProblemOpen || FBusy) return;
  // An answer given after a time-out whose request failed still counts as a time-out.
  if (FTimedOut) {
    Correct = 0;
    TimedOut = true;
  }
  CloseProblem();
  const TTestEngine saved = FEngine;
  const std::uint32_t serial = FTestSerial;
  TAliveGuard alive(this);
  FBusy = true;
  // A failure gives the answer back: the engine as it was, the problem open again.
  TUndoWhileAlive restore(alive, [&] {
    if (serial != FTestSerial) return;
    FBusy = false;
    FEngine = saved;
    // No choice stays selected: the same choice, clicked again, asks again.
    for (int c = 1; c <= 4; ++c) ChoiceRadio(c)->SetChecked(false);
    FProblemOpen = true;
    ++FProblemSerial;
    if (!FTimedOut) Timer->SetEnabled(true);
  });
  const int32_t more = FEngine.RecordResponse(Correct);
  const int32_t next = more == 1 ? FEngine.NextItem() : 0;
  if (more != 1 || next <= 0) {
    restore.Dismiss();
    FBusy = false;
    FinishTest();
    return;
  }
  TProblemFields fields;
  const TReplyKind kind = FetchProblem(next, fields);
  if (serial != FTestSerial) {
    restore.Dismiss();
    return;
  }
  if (kind != TReplyKind::Problem) {
    // No problem came: like a failed request, except that the boxes tell it. The answer is
    // given back on the way out, once both boxes are closed.
    Info(TimedOut ? Texts().TimeOut : Texts().Next);
    if (!alive || serial != FTestSerial) return;
    Info(ShortReplyMessage(kind, true));
    return;
  }
  restore.Dismiss();
  FBusy = false;
  Info(TimedOut ? Texts().TimeOut : Texts().Next);
  if (!alive || serial != FTestSerial) return;
  LoadProblem(std::move(fields));
}

void TXSpeedTestView2::FinishTest() {
  FMode = TTestMode::Finished;
  CloseProblem();
  ++FTestSerial;
  TTestResult result;
  FEngine.TestResult(result);
  const std::string rank = TTestEngine::RankText(result.Rating);
  const std::string url =
      shell::ServiceAddress() + ResultRequest(FTestUserId, FTestUserRating, FEstimate, result);
  TAliveGuard alive(this);
  std::exception_ptr failed;
  try {
    shell::CheckWebAddress(url);
    giboHTTP->Proxy.clear();
    giboHTTP->ProxyPort = 0;
    giboHTTP->Get(url);
  } catch (...) {
    failed = std::current_exception();
  }
  if (!alive) return;
  Info(Texts().ResultHead + rank + Texts().ResultTail);
  // The player has the rank; the failed report is told after it.
  if (failed && alive) std::rethrow_exception(failed);
}

// =======================================================================================
// The review group: the test never shows a problem's answer and reference diagrams, so
// these buttons stay hidden and do nothing.

void TXSpeedTestView2::SeqBtn1MouseDown(TObject*, TMouseButton, TShiftState, int, int) {}
void TXSpeedTestView2::TestBtnMouseDown(TObject*, TMouseButton, TShiftState, int, int) {}
void TXSpeedTestView2::ConferCBChange(TObject*) {}
