#pragma once
// TMainForm: the form of the mentorview control. The board on the left shows one reference
// diagram of the loaded lecture; on the right the lecture title, the diagram's title and
// commentary and the list of diagrams. The arrows and board clicks step through the
// diagram's moves, the bottom buttons run auto play, toggle move numbers and switch to trial
// placing; getFile downloads and loads a lecture.
//
// Choices of this form:
//  - the board, edge and trial-edge pictures belong to each form, so two controls in one
//    process never draw with pictures another has freed;
//  - the commentary reaches the rich edit from memory;
//  - a load is whole or nothing: the text is read in full before anything shown changes;
//  - with no diagram (before a load, or a lecture of none) nothing reaches for one;
//  - every stepping loop stops as soon as the move count stops changing;
//  - the last-move marker and the numbers take the stone colour from the board model;
//  - leaving trial placing repaints the whole board from the restored model.

#include <array>
#include <cstdint>
#include <string>

#include "board/ReplayForm.h"
#include "controls/lecture/LectureText.h"
#include "platform/net/NMHTTP.h"
#include "effects/EPButtons.h"
#include "platform/forms/Image.h"
#include "platform/forms/Label.h"
#include "platform/forms/ParagraphList.h"
#include "platform/forms/RichEdit.h"
#include "shell/StandardMembers.h"

class TMainForm : public TReplayForm {
 public:
  explicit TMainForm(TComponent* AOwner);
  ~TMainForm() override;

  // The control's own members of IXUserLecture, after the standard ones.
  static TMemberTable OwnMembers();

  // ---- IXUserLecture ----
  // fileName: the text (or number) naming the lecture under /userlt/; title: any variant
  // that reads as text. Raises on every failure with what shows left as it was.
  void getFile(const VARIANT& fileName, const VARIANT& title);

  // ---- loading (FBuffer holds the text) ----
  void ParseLecture();

  // ---- the form's components (set by the form resource) ----
  TPanel* LeftP = nullptr;
  TPanel* panP = nullptr;
  TPanel* RightP = nullptr;
  TImage* Image1 = nullptr;
  TLabel* SKindL = nullptr;
  TLabel* SSTitleL = nullptr;
  TRichEdit* CommentM = nullptr;
  TLabel* ConferL = nullptr;
  TImage* Image2 = nullptr;
  TImage* Image3 = nullptr;
  TRichView* SeqMemo = nullptr;
  TepSpeedButton* PreBtn = nullptr;
  TepSpeedButton* NextBtn = nullptr;
  TNMHTTP* giboHttp = nullptr;
  TRVStyle* RVStyle1 = nullptr;

  // ---- handlers ----
  void ActiveFormCreate(TObject* Sender) override;
  void PreBtnClick(TObject* Sender);
  void NextBtnClick(TObject* Sender);
  void SeqMemoJump(TObject* Sender, int id);
  void BoardClick(TObject* Sender, TMouseButton Button, TShiftState Shift, int Col, int Row) override;
  void autoBtnClick(TObject* Sender);
  void testBtnClick(TObject* Sender);
  void pBaseResize(TObject* Sender);

  // ---- own operations ----
  void ClearBoard();
  void ShowTeach();
  void FillTeachList();
  void MarkTeachItem(int Number);
  // The numbers button follows the numbers.
  void ShowMoveNumbers() override;
  void HideMoveNumbers() override;

  // ---- state, read by tests and the benchmark ----
  TLectureFields Lecture;
  std::int32_t FCommentSize = 9;
  std::int32_t FListItem = 0;
  TReplayMode FViewMode = TReplayMode::Normal;
  bool FNumbersShown = false;
  std::int32_t FStateDepth = 0;

 protected:
  void FreeOwnObjects() override;

 private:
  void PushBoardState();
  void PopBoardState();
  void RedrawTeachMarks();
  void ChangeTeach(int number);
  bool HasTeach(int number) const { return number >= 1 && number <= static_cast<int>(Lecture.FTeaches.size()); }

  // Trial placing does not nest: one saved state.
  std::array<TTrialSlot, 1> FStates;
};
