#pragma once
// TXTodayDeadLife: the form of the dawnpuzzle control. The 13-line board on the left shows
// the day's life-and-death problem; the user plays the side to move and each move is judged
// against the problem's answer branches: a move that follows a branch gets the branch's
// prepared reply after a second, one that follows none is shown, announced and taken back
// after half a second, and a branch that ends gives the verdict and its commentary. The
// right column holds the level, kind, commentary, the result box and eight picture buttons
// (retry, hint, answer, replay and four steps). getFile downloads a problem text.
//
// Choices of this form:
//  - the board, edge and trial-edge pictures belong to each form;
//  - a load is whole or nothing: the address is checked, the text downloaded and read in
//    full before anything shown changes; a later load or a release while one waits ends it;
//  - before the first load the buttons do nothing; nothing ever reaches a problem, branch
//    or move that was not read;
//  - a pass in a branch is played as a pass and the side is set from the entry, in the
//    prepared replies and the answer as in the replay;
//  - after a prepared reply only the branches that have that reply stay alive;
//  - hint marks are drawn once a point and wiped without touching a stone;
//  - the last-move marker and the numbers take the stone colour from the board model.

#include <array>
#include <cstdint>
#include <string>

#include "board/BoardForm.h"
#include "controls/dailyproblem/DailyText.h"
#include "platform/net/NMHTTP.h"
#include "effects/ImageButton.h"
#include "platform/forms/Image.h"
#include "platform/forms/Label.h"
#include "platform/forms/Memo.h"
#include "shell/StandardMembers.h"

class TXTodayDeadLife : public TBoardForm {
 public:
  explicit TXTodayDeadLife(TComponent* AOwner);
  ~TXTodayDeadLife() override;

  // The control's own members of IXTodayDeadLife, after the standard ones.
  static TMemberTable OwnMembers();

  // ---- IXTodayDeadLife ----
  // The whole http or https address of a problem text. Raises on every failure with the
  // problem, board and state on show left as they were.
  void getFile(const VARIANT& fileName);

  // ---- the form's components (set by the form resource) ----
  TPanel* RightP = nullptr;
  TLabel* QNumL = nullptr;
  TLabel* QLevelL = nullptr;
  TLabel* QPatternL = nullptr;
  TImage* QCMMImg = nullptr;
  TPlusMemoU* QCMM = nullptr;
  TImage* Image2 = nullptr;
  TPlusMemoU* AnsCM = nullptr;
  TImageButton* SeqBtn2 = nullptr;
  TImageButton* SeqBtn3 = nullptr;
  TImageButton* SeqBtn4 = nullptr;
  TImageButton* SeqBtn5 = nullptr;
  TImageButton* ReTestBtn = nullptr;
  TImageButton* HintBtn = nullptr;
  TImageButton* AnswerBtn = nullptr;
  TImageButton* TestBtn = nullptr;
  TPanel* Panel2 = nullptr;
  TPanel* Panel3 = nullptr;
  TPanel* Panel5 = nullptr;
  TPanel* PanP = nullptr;
  TNMHTTP* giboHTTP = nullptr;

  // ---- handlers ----
  void ActiveFormCreate(TObject* Sender) override;
  void PanPResize(TObject* Sender);
  void HintBtnClick(TObject* Sender);
  void ReTestBtnClick(TObject* Sender);
  void AnswerBtnMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
  void TestBtnMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
  void SeqBtn1MouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
  void BoardClick(TObject* Sender, TMouseButton Button, TShiftState Shift, int Col, int Row) override;

  // ---- own operations ----
  void ShowProblem(int Index);
  void SetQuestionVisible(bool Visible);
  void SetAnswerButtons(bool Enabled);
  void ClearBoard();
  void CheckAnswer(int X, int Y);
  void ShowHint();

  // ---- state, read by tests and the benchmark ----
  TDailyFields Daily;
  std::uint8_t FState = 0;
  std::int32_t FDepth = 0;
  std::array<std::int32_t, kMaxBranches + 1> FAlive{};  // 1-based
  std::uint8_t FHintShown = 0;
  std::int32_t FSelectedBranch = 0;

 protected:
  void FreeOwnObjects() override;

 private:
  void PlayWave(const char* name);
  // The problem shown, or null before the first load.
  const TTodayProblem* Problem() const;
  // Branches in use (never more than the record holds).
  int BranchCount() const;
  // Move k (1-based) of branch j, or null when the branch has no such move.
  const TMovePoint* BranchMove(int j, int k) const;
  // A branch entry played as the replay plays it: a pass as a pass, the side from the entry.
  void PlayEntry(const TMovePoint& m);
  void EndAttempt(int j);
  void ResetAttempt();

  // Counts the loads begun: a load finds out on its return whether a later one began.
  std::uint64_t FLoadSerial = 0;
};
