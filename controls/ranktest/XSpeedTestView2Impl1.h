#pragma once
// TXSpeedTestView2: the form of the tempotrial control, the rank test. The page hands over
// the user's id and rating with GetProblem; the player picks an estimated strength and
// starts; each problem is fetched from the service, shown with its countdown and answered by
// a choice, by a move sequence on the board or by running out of time; the engine picks the
// next problem or ends the test with the diagnosed rank, which is reported to the service.
//
// Rules of this form beyond what its members say:
//  - each form has its own engine and its own board pictures;
//  - a problem takes one answer: taking it stops the countdown and closes the problem, and
//    input is closed while a request is in flight; an answer confirmed after the problem
//    closed (a time-out during the box) is dropped;
//  - a reply is read whole before anything shown changes; a failed request or an
//    unreadable reply gives the engine back as it was before the answer and reopens the
//    problem with no choice selected, so the player can answer again; a failed first
//    request leaves the start panel, so the player can start again;
//  - a short reply ("00", "##") to the first request: its box, then the start panel goes
//    with nothing on the board;
//  - a short reply ("00", "##") to a later request is taken like a failed one: its box
//    follows the box that announced the next problem, then the answer is given back and the
//    problem shown is open again with its countdown going on;
//  - a time code below 0 or above 9999 (no time of a test; the seconds stay far from
//    overflow) is refused as unreadable;
//  - at most 50 moves are entered; every kind but 0 takes board input;
//  - the rank box shows even when the result report fails (the failure follows it);
//  - GetProblem during a test abandons it (countdown off, the problem stays on the screen);
//    the report carries the id and rating the test started with;
//  - the start panel, once hidden, never shows again: a control runs one test;
//  - an engine without a next problem ends the test with its result;
//  - every wait (request, box) checks afterwards that the form still exists and that the
//    test it served is still the running one.

#include <array>
#include <cstdint>
#include <string>

#include "board/BoardForm.h"
#include "platform/net/NMHTTP.h"
#include "controls/ranktest/ProblemReply.h"
#include "controls/ranktest/TestEngine.h"
#include "effects/ImageButton.h"
#include "effects/StCtrls.h"
#include "platform/forms/Bevel.h"
#include "platform/forms/ComboBox.h"
#include "platform/forms/Image.h"
#include "platform/forms/Label.h"
#include "platform/forms/Memo.h"
#include "platform/forms/RadioButton.h"
#include "platform/forms/Timer.h"
#include "shell/StandardMembers.h"

class TXSpeedTestView2 : public TBoardForm {
 public:
  explicit TXSpeedTestView2(TComponent* AOwner);
  ~TXSpeedTestView2() override;

  // The control's own members of IXSpeedTestView2, after the standard ones.
  static TMemberTable OwnMembers();

  // ---- IXSpeedTestView2 ----
  void GetProblem(const VARIANT& usr_id, const VARIANT& usr_rp);

  // ---- the form's components (set by the form resource) ----
  TPanel* RightP = nullptr;
  TImage* TitleImg2 = nullptr;
  TLabel* QNumL = nullptr;
  TBevel* Bevel1 = nullptr;
  TBevel* Bevel2 = nullptr;
  TBevel* Bevel3 = nullptr;
  TBevel* Bevel4 = nullptr;
  TPlusMemoU* QTitleM = nullptr;
  TImage* PattenImg1 = nullptr;
  TImage* PattenImg2 = nullptr;
  TLabel* QPatternL1 = nullptr;
  TLabel* QPatternL2 = nullptr;
  TImage* LeftTimeImg = nullptr;
  TepStatusProgressPanel* TimePBar = nullptr;
  TRadioButton* QSelectR1 = nullptr;
  TRadioButton* QSelectR2 = nullptr;
  TRadioButton* QSelectR3 = nullptr;
  TRadioButton* QSelectR4 = nullptr;
  TLabel* JuL1 = nullptr;
  TLabel* Jul2 = nullptr;
  TImageButton* AnswerBtn = nullptr;
  TImage* LogoImg = nullptr;
  TImage* ConferImg = nullptr;
  TPlusMemoU* AnswerCM = nullptr;
  TComboBox* ConferCB = nullptr;
  TPanel* FirstP = nullptr;
  TImage* Image1 = nullptr;
  TLabel* Label1 = nullptr;
  TImageButton* OkBtn = nullptr;
  TPanel* Panel2 = nullptr;
  TPanel* Panel3 = nullptr;
  TImage* TitleImg1 = nullptr;
  TPanel* Panel5 = nullptr;
  std::array<TImageButton*, 6> SeqBtn{};
  TImageButton* TestBtn = nullptr;
  TPanel* PanP = nullptr;
  TNMHTTP* giboHTTP = nullptr;
  TTimer* Timer = nullptr;

  // ---- handlers ----
  void ActiveFormCreate(TObject* Sender) override;
  void PanPResize(TObject* Sender);
  void OkBtnClick(TObject* Sender);
  void QSelectR1Click(TObject* Sender);
  void BoardClick(TObject* Sender, TMouseButton Button, TShiftState Shift, int Col, int Row) override;
  void AnswerBtnClick(TObject* Sender);
  void TimerTimer(TObject* Sender);
  void SeqBtn1MouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
  void TestBtnMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
  void ConferCBChange(TObject* Sender);

  // ---- own operations ----
  void SubmitAnswer(int Correct, bool TimedOut);
  void ClearBoard();
  void ShowProblem(int P);

  // ---- state, read by tests and the benchmark ----
  const TTestEngine& Engine() const { return FEngine; }
  TRadioButton* LevelRadio(int i) const { return FLevelRadios.at(static_cast<std::size_t>(i)); }
  TRadioButton* ChoiceRadio(int n) const;
  const TProblem* Problem() const;
  bool ProblemOpen() const { return FProblemOpen; }
  bool Busy() const { return FBusy; }

  // Waiting for the start (after creation and after GetProblem), testing, finished.
  enum class TTestMode : std::uint8_t { Waiting = 0, Testing = 1, Finished = 3 };

  TProblemFields FFields;  // FReply, FProblems, FProblemCount, FCurrentProblem
  TTestMode FMode = TTestMode::Waiting;
  std::int32_t FTimeLimit = 0;
  std::string FUserId;
  std::string FUserRating;
  std::string FEstimate;
  std::array<std::array<std::uint8_t, 2>, kMaxProblemMoves> FInputMoves{};
  std::int32_t FInputCount = 0;

 protected:
  void FreeOwnObjects() override;

 private:
  // A changed point also gets its setup mark back.
  void BoardPointChanged(ZudGoBase::TGoBoard* Sender, std::int32_t X, std::int32_t Y, std::int32_t Number,
                         std::uint8_t Color) override;
  void ShowPoint(int Row, int Column, bool WithStones);
  void ShowTimeBar(bool Show);
  void ShowReviewControls(bool Show);
  // The reply of one problem request, read but not yet shown; raises on a failed GET or an
  // unreadable reply.
  TReplyKind FetchProblem(std::int32_t No, TProblemFields& Into);
  // Takes a read problem over and shows it with its countdown.
  void LoadProblem(TProblemFields&& Fields);
  void CloseProblem();
  // Ends a running test without a result: countdown off, the problem left on the screen.
  void AbandonTest();
  void FinishTest();
  void Info(const std::string& Text);

  std::array<TRadioButton*, 12> FLevelRadios{};
  TTestEngine FEngine;
  bool FProblemOpen = false;   // the problem shown still takes its one answer
  bool FTimedOut = false;      // its time ran out (an answer after a failed time-out counts wrong)
  bool FBusy = false;          // a start or a submission waits for the service
  std::uint32_t FTestSerial = 0;     // changes whenever a test starts or ends
  std::uint32_t FProblemSerial = 0;  // changes whenever a problem is shown or closed
  std::string FTestUserId, FTestUserRating;  // as the running test started
};
