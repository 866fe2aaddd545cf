#pragma once
// TReplayForm: a board form with the replay bar, as the lecture viewer and the question
// board have it: six arrows made on BottomP for stepping, the auto-play button AutoBtn with
// the timer Timer at the pace secondSE (seconds a move), the numbers button NumBtn and the
// trial button TestBtn. Both resources give these the same names, and the same handler
// names to the timer, the pace and the numbers button; ReadReplayForm binds them.
//
// A button's Tag holds its state: AutoBtn 1 while auto play runs, NumBtn 0 while numbers
// show, TestBtn 1 during trial placing.

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "board/BoardForm.h"
#include "effects/EPButtons.h"
#include "platform/forms/SpinEdit.h"
#include "platform/forms/Timer.h"

class TReplayForm : public TBoardForm {
 public:
  explicit TReplayForm(TComponent* AOwner);
  ~TReplayForm() override;

  // ---- the replay bar's components (set by the form resource) ----
  TSpinEdit* secondSE = nullptr;
  TepFocusButton* AutoBtn = nullptr;
  TepFocusButton* NumBtn = nullptr;
  TepFocusButton* TestBtn = nullptr;
  TTimer* Timer = nullptr;

  // What the board is for: replaying what was loaded (normal mode) or trial placing.
  enum class TReplayMode : std::uint8_t { Trial = 0, Normal = 1 };

  // ---- state, read by tests and the benchmarks ----
  TepFocusButton* NavButton(int tag) const { return FNavButtons.at(static_cast<std::size_t>(tag)); }
  std::uint8_t FAutoPlay = 0;

 protected:
  // What trial placing keeps of the position it leaves.
  struct TTrialSlot {
    TReplayMode Mode = TReplayMode::Normal;
    std::int32_t LastIndex = 0;
    std::unique_ptr<ZudGoBase::TGameState> State;
  };

  // Reads the form resource Name with Bindings, the replay bar's names and the board's.
  void ReadReplayForm(const std::string& Name, TFormBindings& Bindings, const TClassRegistry& Classes);
  // The six arrows on BottomP.
  void CreateArrows();
  // Auto play stops; the arrows go with the board.
  void FreeBoard() override;

  // ---- stepping and auto play ----
  // An arrow: back to the start, 5 back, 1 back, 1 on, 5 on, to the end (Tag 0..5); auto
  // play stops and only a single step forward sounds.
  void NavButtonClick(TObject* Sender);
  // Starts auto play when Allowed and it is off, else stops it.
  void ToggleAutoPlay(bool Allowed);
  void StopAutoPlay();
  // The timer: one move forward; auto play stops at the end of the moves.
  void AutoPlayTimer(TObject* Sender);
  // The pace takes effect at once while auto play runs.
  void AutoPaceChange(TObject* Sender);

  // ---- move numbers ----
  // NumBtn: shows or hides the numbers and turns its own state.
  void NumbersButtonClick(TObject* Sender);
  void SetNumbersButton(bool Shown);

  // ---- trial placing ----
  // Keeps the model's position in Slot with the mode it leaves (LeftMode), turns TestBtn on
  // and places from there: Panel and the edge in the trial colours, the position reloaded
  // with its last move marked and without its redo tail, numbers counted from its moves.
  void BeginTrial(TTrialSlot& Slot, TReplayMode LeftMode, TPanel& Panel);
  // TestBtn off, the edge back, Panel in PanelColor; the model back as Slot kept it (with
  // normal mode, also its redo tail), numbering reset, and the view painted from the
  // model on Lines lines. Returns the mode kept.
  TReplayMode EndTrial(TTrialSlot& Slot, TPanel& Panel, TColor PanelColor, int Lines);

  std::array<TepFocusButton*, 6> FNavButtons{};
};
