#pragma once
// TXQNABorad: the form of the askgrid control, the board of the question-and-answer pages.
// The page hands it a position as three texts and the players' names, the user edits,
// replays and tries variations, the page reads the result back as texts. It also reads game
// records (the desktop client's exchange file, NGF files) and writes one SGF file.
//
// Choices of this form:
//  - clicks in the coordinate strip (column or row 20) edit nothing;
//  - the eraser removes setup stones and marks only, never a played stone;
//  - every stepping loop (arrows, auto play) stops as soon as the move count stops changing;
//  - the last-move marker takes the stone's colour from the model;
//  - leaving trial mode restores the model first, then repaints the view from it;
//  - the board pictures belong to each form, so two boards in one process never draw with
//    pictures another has freed;
//  - KorBtn with typed text (no letter selected) places the first letter;
//  - record files are read and checked whole before anything changes.

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "board/GoPBUnit.h"
#include "board/ZudGoBase.h"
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
#include "platform/forms/PaintBox.h"
#include "platform/forms/Panel.h"
#include "platform/forms/SpinEdit.h"
#include "platform/forms/Timer.h"
#include "platform/forms/ToolButton.h"
#include "shell/ShellForm.h"
#include "shell/StandardMembers.h"

class TXQNABorad : public TShellForm {
 public:
  explicit TXQNABorad(TComponent* AOwner);
  ~TXQNABorad() override;
  std::string ClassName() const override { return "TXQNABorad"; }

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
  TPaintBox* MainGoPB = nullptr;
  TPanel* BottomP = nullptr;
  TSpinEdit* secondSE = nullptr;
  TepFocusButton* AutoBtn = nullptr;
  TepFocusButton* NumBtn = nullptr;
  TepFocusButton* TestBtn = nullptr;
  TOpenDialog* openD = nullptr;
  TTimer* Timer = nullptr;

  // ---- handlers ----
  void ActiveFormCreate(TObject* Sender);
  void AutoBtnClick(TObject* Sender);
  void TimerTimer(TObject* Sender);
  void NewBtnClick(TObject* Sender);
  void NumBtnClick(TObject* Sender);
  void ChBtnClick(TObject* Sender);
  void secondSEChange(TObject* Sender);
  void OpenBtnClick(TObject* Sender);
  void TestBtnClick(TObject* Sender);
  void NavButtonClick(TObject* Sender);
  void BoardClick(TObject* Sender, TMouseButton Button, TShiftState Shift, int Col, int Row);

  // ---- page-facing operations ----
  void PutWebPage(const std::string& Value);
  void LoadClientRecord();
  void SaveSgf();
  void SetNames(const std::string& WNick, const std::string& WGlvl, const std::string& BNick,
                const std::string& BGlvl);

  // ---- own operations ----
  void EditPoint(int X, int Y);
  void RebuildPosition();
  void ShowMoveNumbers();
  void HideMoveNumbers();
  void DrawMarks(const Qna::TGrid& Grid);
  void DrawStones(const Qna::TGrid& Grid);
  void ReadRecordFile(const std::string& Path);

  // ---- state, read by tests and the benchmark ----
  Qna::TQnaRecord& Record() { return *FRecord; }
  ZudGoBase::TGoBoard* Board() const { return FBoard.get(); }
  GoPBUnit::TQuilGoPB* BoardView() const { return FBoardView.get(); }
  TepFocusButton* NavButton(int tag) const { return FNavButtons.at(static_cast<std::size_t>(tag)); }
  std::uint8_t FSoundOn = 1;
  std::uint8_t FAutoPlaying = 0;
  std::uint8_t FLastColor = 0;
  std::uint8_t FMode = 1;
  bool FNumbersWereShown = false;
  std::int32_t FTrialDepth = 0;
  Qna::TGrid FSavedMarks{}, FSavedStones{};
  std::string FWNick, FBNick, FWGlvl, FBGlvl;

 protected:
  void FreeOwnObjects() override;

 private:
  struct TTrialSlot {
    std::uint8_t Mode = 1;
    std::int32_t LastIndex = 0;
    std::unique_ptr<ZudGoBase::TGameState> State;
  };
  class TView;
  void BoardStonePlaced(ZudGoBase::TGoBoard* Sender, std::int32_t X, std::int32_t Y, std::int32_t Number,
                        std::uint8_t Color);
  void BoardPointChanged(ZudGoBase::TGoBoard* Sender, std::int32_t X, std::int32_t Y, std::int32_t Number,
                         std::uint8_t Color);
  void FitBoard();
  void LoadStoneBitmaps(int Pixels);
  void PlayStoneSound();
  void ShowNameLabels();
  void ApplyNames(const Qna::TNgfRecord& r);
  void StopAuto();
  void LastMoveMark(int number);
  void PushTrial(std::uint8_t Mode, const ZudGoBase::TGameState& State);
  void PopTrial();
  void RestoreSnapshot(const ZudGoBase::TGameState& State);

  std::unique_ptr<GoPBUnit::TQuilGoPB> FBoardView;
  std::unique_ptr<ZudGoBase::TGoBoard> FBoard;
  std::unique_ptr<ZudGoBase::TStack> FStack;
  std::unique_ptr<TView> FView;
  std::unique_ptr<Qna::TQnaRecord> FRecord;
  std::array<TepFocusButton*, 6> FNavButtons{};
  std::unique_ptr<TBitmap> FBoardBitmap, FEdgeBitmap, FTrialEdgeBitmap;
  std::array<TTrialSlot, 10> FTrialSlots;
};
