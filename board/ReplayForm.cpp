/*
 * Drives a board form's replay bar. Bound components and six arrow buttons step the model FBoard
 * through StepBack and StepForward, and Timer advances one move per tick during auto play.
 * BeginTrial saves the position into a TTrialSlot for trial placing, and EndTrial with that slot
 * restores it.
 */
#include "board/ReplayForm.h"

#include "board/BoardPictures.h"
#include "board/Stepping.h"
#include "platform/resources/Resources.h"
#include "platform/text/CodePage.h"

using namespace ZudGoBase;

namespace {

struct TTexts {
  std::string AutoOff = Utf8ToCp949("자동보기");
  std::string AutoOn = Utf8ToCp949("보기멈춤");
  std::string NumbersShown = Utf8ToCp949("수순지움");
  std::string NumbersHidden = Utf8ToCp949("수순표시");
  std::string TrialOff = Utf8ToCp949("놓아보기");
  std::string TrialOn = Utf8ToCp949("검토마침");
};
// The captions are converted once, when first needed, and every form shares them.
const TTexts& Texts() {
  static const TTexts t;
  return t;
}

// The panel behind the board during trial placing, and the coordinates' colour on the
// usual edge.
constexpr TColor kTrialPanelColor = RGB(64, 128, 128);
constexpr TColor kEdgeCoordColor = RGB(167, 179, 185);

}  // namespace

TReplayForm::TReplayForm(TComponent* AOwner) : TBoardForm(AOwner) {}

TReplayForm::~TReplayForm() = default;

void TReplayForm::ReadReplayForm(const std::string& Name, TFormBindings& Bindings, const TClassRegistry& Classes) {
  Bindings.Field("secondSE", secondSE);
  Bindings.Field("AutoBtn", AutoBtn);
  Bindings.Field("NumBtn", NumBtn);
  Bindings.Field("TestBtn", TestBtn);
  Bindings.Field("Timer", Timer);
  Bindings.Handler("TimerTimer", this, &TReplayForm::AutoPlayTimer);
  Bindings.Handler("secondSEChange", this, &TReplayForm::AutoPaceChange);
  Bindings.Handler("NumBtnClick", this, &TReplayForm::NumbersButtonClick);
  ReadBoardForm(Name, Bindings, Classes);
}

void TReplayForm::CreateArrows() {
  for (int tag = 0; tag < 6; ++tag) {
    auto* btn = new TepFocusButton(this);
    btn->Tag = tag;
    // The buttons are 25 wide and 27 apart, so tag 0 starts at x 5 and tag 5 at x 140.
    btn->SetBounds(5 + 27 * tag, 6, 25, 23);
    btn->SetTransparent(true);
    btn->SetCaption("");
    TBitmap glyph;
    LoadBitmapResource(glyph, HInstance(), "ARROW" + std::to_string(tag + 1));
    btn->SetGlyph(glyph);
    btn->OnClick = [this](TObject* s) { NavButtonClick(s); };
    btn->SetParent(BottomP);
    FNavButtons[static_cast<std::size_t>(tag)] = btn;
  }
}

void TReplayForm::FreeBoard() {
  if (Timer) Timer->SetEnabled(false);
  TBoardForm::FreeBoard();
  // Each slot is nulled after its delete, so a second FreeBoard deletes nothing twice.
  for (TepFocusButton*& b : FNavButtons) {
    delete b;
    b = nullptr;
  }
}

// =======================================================================================
// Move numbers

void TReplayForm::SetNumbersButton(bool Shown) {
  // Tag 0 marks numbers as shown; the click handler reads Tag 1 as the cue to show them.
  NumBtn->Tag = Shown ? 0 : 1;
  NumBtn->SetCaption(Shown ? Texts().NumbersShown : Texts().NumbersHidden);
}

void TReplayForm::NumbersButtonClick(TObject*) {
  if (!FBoard) return;
  const bool show = NumBtn->Tag != 0;
  SetNumbersButton(show);
  if (show)
    ShowMoveNumbers();
  else
    HideMoveNumbers();
}

// =======================================================================================
// Stepping and auto play

void TReplayForm::NavButtonClick(TObject* Sender) {
  // Clearing FAutoPlay makes the next timer tick stop the timer instead of stepping.
  FAutoPlay = 0;
  auto* c = dynamic_cast<TComponent*>(Sender);
  if (!c || !FBoard) return;
  switch (c->Tag) {
    // A count of -1 steps as far as the move list goes.
    case 0: FSoundOn = 0; StepBack(*FBoard, -1); break;
    case 1: FSoundOn = 0; StepBack(*FBoard, 5); break;
    case 2: FSoundOn = 0; StepBack(*FBoard, 1); break;
    case 3: FSoundOn = 1; StepForward(*FBoard, 1); break;
    case 4: FSoundOn = 0; StepForward(*FBoard, 5); break;
    case 5: FSoundOn = 0; StepForward(*FBoard, -1); break;
    default: break;
  }
}

void TReplayForm::ToggleAutoPlay(bool Allowed) {
  if (!Allowed) return;
  // Tag 1 means auto play is running, so this call stops it.
  if (AutoBtn->Tag != 0) {
    StopAutoPlay();
    return;
  }
  // The pace is in seconds and the interval in milliseconds, so a pace of 3 gives 3000.
  Timer->SetInterval(static_cast<std::uint32_t>(secondSE->Value()) * 1000u);
  Timer->SetEnabled(true);
  FAutoPlay = 1;
  AutoBtn->Tag = 1;
  AutoBtn->SetCaption(Texts().AutoOn);
}

void TReplayForm::StopAutoPlay() {
  Timer->SetEnabled(false);
  FAutoPlay = 0;
  AutoBtn->Tag = 0;
  AutoBtn->SetCaption(Texts().AutoOff);
}

void TReplayForm::AutoPlayTimer(TObject*) {
  if (FAutoPlay != 1 || !FBoard) {
    Timer->SetEnabled(false);
    return;
  }
  FSoundOn = 1;
  // StepForward returns false once no redo is left or a step changes nothing, so auto play stops
  // at the last move.
  if (!StepForward(*FBoard, 1)) StopAutoPlay();
}

void TReplayForm::AutoPaceChange(TObject*) {
  if (AutoBtn->Tag == 1)
    Timer->SetInterval(static_cast<std::uint32_t>(secondSE->Value()) * 1000u);
}

// =======================================================================================
// Trial placing

void TReplayForm::BeginTrial(TTrialSlot& Slot, TReplayMode LeftMode, TPanel& Panel) {
  TestBtn->Tag = 1;
  TestBtn->SetCaption(Texts().TrialOn);
  auto state = std::make_unique<TGameState>();
  // The state is saved before anything changes, so EndTrial can bring this exact position back.
  FBoard->SaveState(*state);
  FSoundOn = 0;
  Slot.Mode = LeftMode;
  Slot.LastIndex = FBoard->GetLastIndex();
  Slot.State = std::move(state);
  Panel.SetColor(kTrialPanelColor);
  FBoardView->SetEdgeBitmap(FTrialEdgeBitmap.get(), clWhite);
  // With SetLastIndex true, the redo tail is dropped for the trial; MarkLast marks the last move.
  FBoard->LoadState(*Slot.State, true, true);
  TNumbering n;
  n.Offset = 0;
  // Numbers count from here: with 40 moves made, the first trial stone gets 40 + 0 - 40 + 1 = 1.
  n.Start = FBoard->GetMoveCount();
  n.Show = true;
  FBoard->SetNumbering(n);
  FSoundOn = 1;
}

TReplayForm::TReplayMode TReplayForm::EndTrial(TTrialSlot& Slot, TPanel& Panel, TColor PanelColor, int Lines) {
  TestBtn->Tag = 0;
  TestBtn->SetCaption(Texts().TrialOff);
  FBoardView->SetEdgeBitmap(FEdgeBitmap.get(), kEdgeCoordColor);
  FSoundOn = 0;
  Panel.SetColor(PanelColor);
  TNumbering n;
  InitNumbering(n);
  FBoard->SetNumbering(n);
  // The model first, whole; the view is then painted from it, so no stone of trial
  // placing can stay behind.
  FBoard->LoadState(*Slot.State, false, true);
  // Only normal mode gets its redo tail back: LoadMovesFrom sets LastIndex to MoveCount, and then
  // the kept LastIndex overrides it.
  if (Slot.Mode == TReplayMode::Normal) {
    FBoard->LoadMovesFrom(*Slot.State);
    FBoard->SetLastIndex(Slot.LastIndex);
  }
  // EndTrial needs a BeginTrial on the same slot before it, because it dereferences Slot.State,
  // which is emptied here.
  Slot.State.reset();
  PaintFromModel(Lines);
  FSoundOn = 1;
  return Slot.Mode;
}
