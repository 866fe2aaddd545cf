#pragma once
// TXQNABorad: the form of the askgrid control, the board of the question-and-answer pages.
// The page hands it a position as three texts and the players' names, the user edits,
// replays and tries variations, the page reads the result back as texts. It also reads game
// records (the desktop client's exchange file, NGF files) and writes one SGF file.
//
// Rules of this form beyond what its members say:
//  - clicks in the coordinate strip (column or row 20) edit nothing;
//  - the eraser removes setup stones and marks only, never a played stone;
//  - every stepping loop (arrows, auto play) stops as soon as the move count stops changing;
//  - the last-move marker takes the stone's colour from the model;
//  - leaving trial mode restores the model first, then repaints the view from it;
//  - the board pictures belong to each form, so two boards in one process never draw with
//    pictures another has freed;
//  - record files are read and checked whole before anything changes.

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "board/ReplayForm.h"
#include "controls/question/QnaFiles.h"
#include "controls/question/QnaRecord.h"
#include "effects/EPButtons.h"
#include "effects/EPCtrls.h"
#include "effects/MediaLib.h"
#include "platform/forms/Bevel.h"
#include "platform/forms/ComboBox.h"
#include "platform/forms/Image.h"
#include "platform/forms/Label.h"
#include "platform/forms/OpenDialog.h"
#include "platform/forms/ToolButton.h"
#include "shell/StandardMembers.h"

class TXQNABorad : public TReplayForm {
 public:
  explicit TXQNABorad(TComponent* AOwner);
  ~TXQNABorad() override;

  // The control's own members of IXQNABorad, after the standard ones.
  static TMemberTable OwnMembers();

  // ---- the form's components (set by the form resource) ----
  TPanel* FunctionP = nullptr;
  TepImagePanel* epImagePanel1 = nullptr;
  TLabel* WPlayer = nullptr;
  TImage* Image1 = nullptr;
  TLabel* BPlayer = nullptr;
  TepBitmap* epBitmap1 = nullptr;
  TLMDSpeedButton* OpenBtn = nullptr;
  TLMDSpeedButton* NewBtn = nullptr;
  TLMDSpeedButton* BWBtn = nullptr;
  TLMDSpeedButton* BBtn = nullptr;
  TLMDSpeedButton* WBtn = nullptr;
  TLMDSpeedButton* EraserBtn = nullptr;
  TLMDSpeedButton* ChBtn = nullptr;
  TLMDSpeedButton* TriBtn = nullptr;
  TLMDSpeedButton* XBtn = nullptr;
  TLMDSpeedButton* CirBtn = nullptr;
  TLMDSpeedButton* SquBtn = nullptr;
  TLMDSpeedButton* KorBtn = nullptr;
  TBevel* Bevel1 = nullptr;
  TComboBox* KoreanCB = nullptr;
  TPanel* PanP = nullptr;
  TOpenDialog* openD = nullptr;

  // ---- handlers ----
  void ActiveFormCreate(TObject* Sender) override;
  void AutoBtnClick(TObject* Sender);
  void NewBtnClick(TObject* Sender);
  void ChBtnClick(TObject* Sender);
  void OpenBtnClick(TObject* Sender);
  void TestBtnClick(TObject* Sender);
  void BoardClick(TObject* Sender, TMouseButton Button, TShiftState Shift, int Col, int Row) override;

  // ---- page-facing operations ----
  void PutWebPage(const std::string& Value);
  void LoadClientRecord();
  void SaveSgf();
  void SetNames(const std::string& WNick, const std::string& WGlvl, const std::string& BNick,
                const std::string& BGlvl);

  // ---- own operations ----
  void EditPoint(int X, int Y);
  void RebuildPosition();
  // In trial mode the marks are drawn again first.
  void ShowMoveNumbers() override;
  void DrawMarks(const Qna::TGrid& Grid);
  // Erases the point's mark, then draws the stored code (0: none).
  void RedrawMark(int X, int Y, int32_t Code);
  void DrawStones(const Qna::TGrid& Grid);
  void ReadRecordFile(const std::string& Path);

  // ---- state, read by tests and the benchmark ----
  Qna::TQnaRecord& Record() { return *FRecord; }
  TReplayMode FMode = TReplayMode::Normal;
  bool FNumbersWereShown = false;
  std::int32_t FTrialDepth = 0;
  Qna::TGrid FSavedMarks{}, FSavedStones{};
  std::string FWNick, FBNick, FWGlvl, FBGlvl;

 protected:
  void FreeOwnObjects() override;

 private:
  class TView;
  void FitBoard();
  void ShowNameLabels();
  void ApplyNames(const Qna::TNgfRecord& r);
  void PushTrial();
  void PopTrial();

  std::unique_ptr<TView> FView;
  std::unique_ptr<Qna::TQnaRecord> FRecord;
  std::array<TTrialSlot, 10> FTrialSlots;
};
