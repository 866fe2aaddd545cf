/*
 * Implements the question-board form: it binds the form resource's components and handlers,
 * exposes dispatch members that pass texts and names between the page and a Qna::TQnaRecord, and
 * turns board clicks into edits of that record and the board model. ActiveFormCreate builds the
 * board first, then the TView adapter over the board view, then the record over both, and
 * FreeOwnObjects releases them in reverse. Record files are parsed into a TNgfRecord before
 * ClearAll or any apply call touches the record. Trial mode saves the mark and stone grids and
 * pushes a slot; leaving restores the grids before the slot is popped and the marks redrawn.
 */
#include "controls/question/XQNABoradImpl1.h"

#include <algorithm>
#include <filesystem>
#include <stdexcept>

#include "effects/VCLBase.h"
#include "platform/com/Variant.h"
#include "platform/forms/FormReader.h"
#include "platform/forms/MessageDialog.h"
#include "platform/resources/Resources.h"
#include "platform/system/Paths.h"
#include "platform/text/CodePage.h"

using namespace ZudGoBase;
using Qna::GridIndex;

namespace {

// Message texts converted to code page 949; SaveSgf shows Saved as the message and Notice as the
// caption.
struct TTexts {
  std::string Notice = Utf8ToCp949("알림");
  std::string Saved = Utf8ToCp949("기보가 저장되었습니다.");
};
// A function-local static, so the conversion runs once, on the first call, and after static
// initialisation is over.
const TTexts& Texts() {
  static const TTexts t;
  return t;
}

// The panel colour handed to EndTrial when a trial slot is closed.
constexpr TColor kPanelColor = static_cast<TColor>(12170151);

// The text of a put: empty and null give "", anything else as the platform converts it.
std::string PutText(TDispatchCall& c) { return VariantToText(c.Variant(0), "the value").value_or(""); }

using F = TXQNABorad;
using C = TDispatchCall;

// Each helper binds the given dispatch id to a plain function that receives the form and the call.
TDispatcherCore::Binding Get(DISPID id, void (*fn)(F&, C&)) { return ShellMember<F>(id, DISPATCH_PROPERTYGET, fn); }
TDispatcherCore::Binding Put(DISPID id, void (*fn)(F&, C&)) { return ShellMember<F>(id, DISPATCH_PROPERTYPUT, fn); }
// Returns an empty variant. Used as the getter for ids 15 and 27, whose puts do the work.
void ReturnEmpty(F&, C& c) { c.Return(TVariant().Detach()); }

}  // namespace

// The view as the record draws through it.
class TXQNABorad::TView : public Qna::IQnaView {
 public:
  // Holds a reference, not ownership. The board view must outlive this adapter; FreeOwnObjects
  // resets FView before FreeBoard.
  explicit TView(GoPBUnit::TQuilGoPB& v) : v_(v) {}
  void SetStone(uint8_t Color, int32_t X, int32_t Y, int32_t Number) override { v_.SetStone(Color, X, Y, Number); }
  void DrawMark(int32_t X, int32_t Y, int32_t Number, bool Toggle) override { v_.DrawMark(X, Y, Number, Toggle); }
  // Clears by handing SetPosition a value-initialised TPointColors.
  void ClearPosition() override {
    GoPBUnit::TPointColors empty{};
    v_.SetPosition(empty);
  }

 private:
  GoPBUnit::TQuilGoPB& v_;
};

// Binds each component pointer and handler under the name the form resource uses, then reads the
// resource TXQNABORAD. The class registry is static, so it is built once and shared by every
// instance.
TXQNABorad::TXQNABorad(TComponent* AOwner) : TReplayForm(AOwner) {
  TFormBindings b;
  b.Field("FunctionP", FunctionP);
  b.Field("epImagePanel1", epImagePanel1);
  b.Field("WPlayer", WPlayer);
  b.Field("Image1", Image1);
  b.Field("BPlayer", BPlayer);
  b.Field("epBitmap1", epBitmap1);
  b.Field("OpenBtn", OpenBtn);
  b.Field("NewBtn", NewBtn);
  b.Field("BWBtn", BWBtn);
  b.Field("BBtn", BBtn);
  b.Field("WBtn", WBtn);
  b.Field("EraserBtn", EraserBtn);
  b.Field("ChBtn", ChBtn);
  b.Field("TriBtn", TriBtn);
  b.Field("XBtn", XBtn);
  b.Field("CirBtn", CirBtn);
  b.Field("SquBtn", SquBtn);
  b.Field("KorBtn", KorBtn);
  b.Field("Bevel1", Bevel1);
  b.Field("KoreanCB", KoreanCB);
  b.Field("PanP", PanP);
  b.Field("openD", openD);
  b.Handler("AutoBtnClick", this, &TXQNABorad::AutoBtnClick);
  b.Handler("NewBtnClick", this, &TXQNABorad::NewBtnClick);
  b.Handler("ChBtnClick", this, &TXQNABorad::ChBtnClick);
  b.Handler("OpenBtnClick", this, &TXQNABorad::OpenBtnClick);
  b.Handler("TestBtnClick", this, &TXQNABorad::TestBtnClick);
  static const TClassRegistry classes = MakeFormClasses(
      {RegisterVCLBase, RegisterEPButtons, RegisterEPCtrls, RegisterMediaLib, RegisterSpeedButton, RegisterOpenDialog});
  ReadReplayForm("TXQNABORAD", b, classes);
}

TXQNABorad::~TXQNABorad() {
  // OnDestroy (and with it the clean-up) runs while this class is still whole.
  DoDestroy();
}

// Getter and putter pairs by dispatch id. Puts to 16, 17 and 21 are accepted and ignored. Puts to
// 22, 24 and 25 ignore an empty text and keep the old value. A put to 26 stores the black grade
// through SetNames, which also refreshes both name labels; puts to 22, 24 and 25 change only their
// field.
TMemberTable TXQNABorad::OwnMembers() {
  TMemberTable t;
  t.push_back(Get(15, ReturnEmpty));
  t.push_back(Put(15, [](F& f, C& c) { f.PutWebPage(PutText(c)); }));
  // Id 16 reads the sequence text from the board model, not from the record.
  t.push_back(Get(16, [](F& f, C& c) {
    std::string s;
    f.Board()->GetSequenceText(s);
    c.ReturnText(s);
  }));
  t.push_back(Put(16, [](F&, C&) {}));
  // Ids 17 and 21 are texts derived from the record's stone and mark grids. Ids 18 to 20 read and
  // write the record's raw text fields directly.
  t.push_back(Get(17, [](F& f, C& c) { c.ReturnText(f.Record().StonesToText()); }));
  t.push_back(Put(17, [](F&, C&) {}));
  t.push_back(Get(18, [](F& f, C& c) { c.ReturnText(f.Record().FSeq); }));
  t.push_back(Put(18, [](F& f, C& c) { f.Record().FSeq = PutText(c); }));
  t.push_back(Get(19, [](F& f, C& c) { c.ReturnText(f.Record().FNonSeq); }));
  t.push_back(Put(19, [](F& f, C& c) { f.Record().FNonSeq = PutText(c); }));
  t.push_back(Get(20, [](F& f, C& c) { c.ReturnText(f.Record().FMark); }));
  t.push_back(Put(20, [](F& f, C& c) { f.Record().FMark = PutText(c); }));
  t.push_back(Get(21, [](F& f, C& c) { c.ReturnText(f.Record().MarksToText()); }));
  t.push_back(Put(21, [](F&, C&) {}));
  t.push_back(Get(22, [](F& f, C& c) { c.ReturnText(f.FWNick); }));
  t.push_back(Put(22, [](F& f, C& c) {
    const std::string v = PutText(c);
    if (!v.empty()) f.FWNick = v;
  }));
  // Id 23 is a method: it writes the SGF file and shows the saved message.
  t.push_back(ShellMember<F>(23, DISPATCH_METHOD, [](F& f, C&) { f.SaveSgf(); }));
  t.push_back(Get(24, [](F& f, C& c) { c.ReturnText(f.FWGlvl); }));
  t.push_back(Put(24, [](F& f, C& c) {
    const std::string v = PutText(c);
    if (!v.empty()) f.FWGlvl = v;
  }));
  t.push_back(Get(25, [](F& f, C& c) { c.ReturnText(f.FBNick); }));
  t.push_back(Put(25, [](F& f, C& c) {
    const std::string v = PutText(c);
    if (!v.empty()) f.FBNick = v;
  }));
  t.push_back(Get(26, [](F& f, C& c) { c.ReturnText(f.FBGlvl); }));
  t.push_back(Put(26, [](F& f, C& c) {
    const std::string v = PutText(c);
    if (v.empty()) return;
    f.SetNames(f.FWNick, f.FWGlvl, f.FBNick, v);
  }));
  t.push_back(Get(27, ReturnEmpty));
  // Any non-empty text triggers the client-record load; the text itself is not used.
  t.push_back(Put(27, [](F& f, C& c) {
    if (!PutText(c).empty()) f.LoadClientRecord();
  }));
  return t;
}

// =======================================================================================
// Creation and clean-up

void TXQNABorad::ActiveFormCreate(TObject*) {
  FSoundOn = 1;
  FAutoPlay = 0;
  FMode = TReplayMode::Normal;
  FWNick.clear();
  FBNick.clear();
  FWGlvl.clear();
  FBGlvl.clear();
  // With BWBtn pressed, a left click plays moves through the model until another tool is chosen.
  BWBtn->SetPressed(true);
  FSavedMarks.fill(0);
  FSavedStones.fill(0);
  KoreanCB->SetItemIndex(0);
  CreateArrows();
  // The board and its view must exist before TView wraps the view and the record is built over
  // both.
  CreateBoard(GoPBUnit::TBoardKind::Askgrid, 19);
  FBoard->CanRedo = false;
  FView = std::make_unique<TView>(*FBoardView);
  FRecord = std::make_unique<Qna::TQnaRecord>(*FBoard, *FView);
  FitBoard();
  ShowMoveNumbers();
}

// The record was built over the board and the view, so it goes first, then the adapter, then the
// board, then each trial slot's saved state.
void TXQNABorad::FreeOwnObjects() {
  FRecord.reset();
  FView.reset();
  FreeBoard();
  for (TTrialSlot& s : FTrialSlots) s.State.reset();
}

void TXQNABorad::FitBoard() {
  // Gives the largest multiple of 19 that fits the panel less a 10-pixel margin. For a 400x300
  // panel, 290/19 is 15 and 390/19 is 20, so side is 15*19 = 285 with 15-pixel cells.
  const int side = std::min((PanP->Height() - 10) / 19, (PanP->Width() - 10) / 19) * 19;
  // An offset of 5 is half the margin subtracted above.
  MainGoPB->SetLeft(5);
  MainGoPB->SetTop(5);
  SizeBoard(side, 19, std::to_string(side / 19));
}

// =======================================================================================
// Page-facing operations

void TXQNABorad::PutWebPage(const std::string& Value) {
  FRecord->Load(Value);
}

void TXQNABorad::ShowNameLabels() {
  // With empty fields, each label shows just the single space.
  WPlayer->SetCaption(FWNick + " " + FWGlvl);
  BPlayer->SetCaption(FBNick + " " + FBGlvl);
}

void TXQNABorad::SetNames(const std::string& WNick, const std::string& WGlvl, const std::string& BNick,
                          const std::string& BGlvl) {
  FWNick = WNick;
  FWGlvl = WGlvl;
  FBNick = BNick;
  FBGlvl = BGlvl;
  ShowNameLabels();
}

void TXQNABorad::ApplyNames(const Qna::TNgfRecord& r) { SetNames(r.WNick, r.WGlvl, r.BNick, r.BGlvl); }

// Returns silently when no path is set or the file is absent. Removal comes last, after both apply
// steps. A removal failure throws even though the record and names have already changed.
void TXQNABorad::LoadClientRecord() {
  const std::string path = Qna::ClientRecordPath();
  if (path.empty()) return;
  std::error_code ec;
  // The error_code overload keeps a failing check from throwing; it counts as no file.
  if (!std::filesystem::is_regular_file(path, ec)) return;
  // Read and checked whole: a bad file changes nothing and stays for the client.
  const Qna::TNgfRecord r = Qna::ParseClientRecord(Qna::ReadNgfLines(path), "qna.NGF");
  Qna::ApplyClientRecord(*FRecord, r);
  ApplyNames(r);
  std::filesystem::remove(path, ec);
  if (ec) throw std::runtime_error(Platform::FileSystemPathText(path) + ": read, but cannot be removed (" + ec.message() + ")");
}

void TXQNABorad::OpenBtnClick(TObject*) {
  // Ignored in trial mode, so no file can replace the record while a trial slot is open.
  if (FMode == TReplayMode::Trial) return;
  const std::string folder = Qna::RecordFolder();
  if (!folder.empty()) openD->InitialDir = folder;
  openD->Filter = "Gibo files (*.ngf)|*.NGF";
  if (!openD->Execute()) return;
  ReadRecordFile(Platform::MapWindowsPath(openD->FileName));
}

void TXQNABorad::ReadRecordFile(const std::string& Path) {
  // Only the file name, converted for display, goes to the parser along with the lines.
  const std::string name = Platform::FileNameText(std::filesystem::path(Path).filename().string());
  const Qna::TNgfRecord r = Qna::ParseGameRecord(Qna::ReadNgfLines(Path), name);
  // Parsing comes before ClearAll, so a file that fails to parse leaves the current record and
  // names in place.
  FRecord->ClearAll();
  ApplyNames(r);
  Qna::ApplyGameRecord(*FRecord, r);
}

void TXQNABorad::SaveSgf() {
  std::string text;
  // The text comes from the board model's moves rather than from the record.
  FBoard->GetMoveText(text);
  Qna::WriteSgfFile(text);
  MessageBox(Handle(), Texts().Saved, Texts().Notice, MB_OK);
}

// =======================================================================================
// Editing

void TXQNABorad::BoardClick(TObject*, TMouseButton Button, TShiftState, int Col, int Row) {
  // Any click stops auto play. A left click edits with sound on. Any other button calls Undo on
  // the model with sound off.
  FAutoPlay = 0;
  if (Button == mbLeft) {
    FSoundOn = 1;
    EditPoint(Col, Row);
  } else {
    FSoundOn = 0;
    FBoard->Undo();
  }
}

void TXQNABorad::EditPoint(int X, int Y) {
  // The coordinate strip (column or row 20) is no point of the board.
  if (!Qna::OnGrid(X, Y)) return;
  Qna::TQnaRecord& r = *FRecord;
  const std::size_t k = GridIndex(X, Y);
  // A point counts as empty only if the record holds no stone and no mark there and the model has
  // no stone. For example, a marked empty point is not empty, so the stone tools skip it.
  const bool empty = r.FStones[k] == 0 && r.FMarks[k] == 0 && FBoard->GetColorAt(X, Y) == scEmpty;
  // When the model has a redo tail and the point is empty, the record first takes the model's
  // moves and the last index moves to the current move count.
  if (FBoard->CanRedo && empty) {
    r.TakeMovesFromModel();
    FBoard->SetLastIndex(FBoard->GetMoveCount());
  }
  // A mark may go on an empty model point or on a record stone of colour 1 or 2, but not on a
  // played stone the record does not hold.
  const auto markable = [&] { return FBoard->GetColorAt(X, Y) == scEmpty || r.FStones[k] == 1 || r.FStones[k] == 2; };
  const auto putMark = [&](int32_t code) {
    r.FMarks[k] = code;
    RedrawMark(X, Y, code);
  };
  // Tool order decides: BBtn or WBtn first, then BWBtn, KorBtn, and the shapes, where triangle
  // wins over cross, circle and square. The eraser comes last. With none pressed, a click does
  // nothing.
  if (BBtn->Pressed() || WBtn->Pressed()) {
    if (!empty) return;
    const uint8_t color = BBtn->Pressed() ? scBlack : scWhite;
    // A setup stone is stored in the record and drawn unnumbered once its mark is erased. It is
    // set raw into the model rather than played as a move.
    r.FStones[k] = color;
    FBoardView->DrawMark(X, Y, 0, true);
    FBoardView->SetStone(color, X, Y, 0);
    FBoard->SetColorRaw(X, Y, color);
  } else if (BWBtn->Pressed()) {
    if (!empty) return;
    FBoard->PlayMove(X, Y);
    // After the model plays, the record copies the model's moves so its move list follows the
    // play.
    r.TakeMovesFromModel();
  } else if (KorBtn->Pressed()) {
    if (!markable()) return;
    // Typed text selects no letter (index -1): code 129 is stored, a mark without a glyph,
    // and the letter after it is the first.
    const int index = KoreanCB->ItemIndex();
    putMark(Qna::kLetterCode + index);
    KoreanCB->SetItemIndex((index + 1) % GoPBUnit::mkHangulCount);
  } else if (TriBtn->Pressed() || XBtn->Pressed() || CirBtn->Pressed() || SquBtn->Pressed()) {
    if (!markable()) return;
    using namespace GoPBUnit;
    putMark(TriBtn->Pressed() ? mkTriangle : XBtn->Pressed() ? mkCross : CirBtn->Pressed() ? mkCircle : mkSquare);
  } else if (EraserBtn->Pressed()) {
    if (r.FStones[k] == 0 && r.FMarks[k] == 0) return;
    // Noted before the grid is cleared, because the clear below erases what decides it.
    const bool setupStone = r.FStones[k] != 0;
    r.FMarks[k] = 0;
    r.FStones[k] = 0;
    FBoardView->DrawMark(X, Y, 0, true);
    // A played stone stays: only a setup stone leaves the board.
    if (setupStone) {
      FBoardView->SetStone(0, X, Y, 0);
      FBoard->SetColorRaw(X, Y, scEmpty);
    }
  }
}

// Only the model's turn changes; the record is untouched.
void TXQNABorad::ChBtnClick(TObject*) { FBoard->SwapTurn(); }

// Copies the four original fields back and rebuilds the board from them. Ignored in trial mode.
void TXQNABorad::NewBtnClick(TObject*) {
  if (FMode == TReplayMode::Trial) return;
  Qna::TQnaRecord& r = *FRecord;
  r.FStones = r.FOrigStones;
  r.FMarks = r.FOrigMarks;
  r.FMoveCount = r.FOrigMoveCount;
  r.FMoves = r.FOrigMoves;
  RebuildPosition();
}

// Rebuilds in this order: a fresh 19-line board, setup stones, stored moves, then marks, so the
// marks are drawn after every stone.
void TXQNABorad::RebuildPosition() {
  Qna::TQnaRecord& r = *FRecord;
  ResetBoard(19);
  FBoard->CanRedo = false;
  for (int Y = 1; Y <= 19; ++Y)
    for (int X = 1; X <= 19; ++X) {
      const int32_t c = r.FStones[GridIndex(X, Y)];
      if (c != 1 && c != 2) continue;
      FBoardView->DrawMark(X, Y, 0, true);
      FBoardView->SetStone(static_cast<uint8_t>(c), X, Y, 0);
      FBoard->SetColorRaw(X, Y, static_cast<uint8_t>(c));
    }
  // Every stored move as the load played it, a refused one refused again.
  for (int i = 1; i <= r.FMoveCount && i <= MaxMoves; ++i) Qna::PlayStoredMove(*FBoard, r.FMoves[static_cast<std::size_t>(i)]);
  // Only the points that hold a mark: the numbers or the last-move marker the replay drew
  // stay on the other stones.
  for (int Y = 1; Y <= 19; ++Y)
    for (int X = 1; X <= 19; ++X)
      if (r.FMarks[GridIndex(X, Y)] != 0) RedrawMark(X, Y, r.FMarks[GridIndex(X, Y)]);
}

void TXQNABorad::DrawMarks(const Qna::TGrid& Grid) {
  for (int Y = 1; Y <= 19; ++Y)
    for (int X = 1; X <= 19; ++X) RedrawMark(X, Y, Grid[GridIndex(X, Y)]);
}

// Code 0 leaves the point erased. Any other record code is translated by ViewMarkCode, for example
// a letter stored as kLetterCode plus its index.
void TXQNABorad::RedrawMark(int X, int Y, int32_t Code) {
  FBoardView->DrawMark(X, Y, 0, true);
  if (Code != 0) FBoardView->DrawMark(X, Y, Qna::ViewMarkCode(Code), true);
}

// Unlike RebuildPosition, this also clears view stones where the grid holds neither 1 nor 2, but
// it leaves those model points as they were.
void TXQNABorad::DrawStones(const Qna::TGrid& Grid) {
  for (int Y = 1; Y <= 19; ++Y)
    for (int X = 1; X <= 19; ++X) {
      const int32_t c = Grid[GridIndex(X, Y)];
      FBoardView->DrawMark(X, Y, 0, true);
      if (c == 1 || c == 2) {
        FBoardView->SetStone(static_cast<uint8_t>(c), X, Y, 0);
        FBoard->SetColorRaw(X, Y, static_cast<uint8_t>(c));
      } else {
        FBoardView->SetStone(0, X, Y, 0);
      }
    }
}

// =======================================================================================
// Auto play and move numbers

void TXQNABorad::AutoBtnClick(TObject*) { ToggleAutoPlay(FMode == TReplayMode::Normal); }

void TXQNABorad::ShowMoveNumbers() {
  // In trial mode, numbers are switched off, and the record's marks and the last-move marker are
  // redrawn before the base class runs.
  if (FMode == TReplayMode::Trial) {
    FBoard->SetShowNumbers(false);
    FBoardView->ClearMarks();
    DrawMarks(FRecord->FMarks);
    LastMoveMark(mkLastMove);
  }
  TBoardForm::ShowMoveNumbers();
}

// =======================================================================================
// Trial mode

void TXQNABorad::TestBtnClick(TObject*) {
  // A running auto play (tag 1) is stopped first through its own handler. A TestBtn tag of 0
  // enters a trial; any other tag leaves one.
  if (AutoBtn->Tag == 1) AutoBtnClick(AutoBtn);
  if (TestBtn->Tag == 0) {
    FNumbersWereShown = NumBtn->Tag == 0;
    FSavedMarks = FRecord->FMarks;
    FSavedStones = FRecord->FStones;
    PushTrial();
    return;
  }
  // With no open slot, leaving does nothing, so an extra click never indexes slot -1.
  if (FTrialDepth <= 0) return;
  FRecord->FMarks = FSavedMarks;
  FRecord->FStones = FSavedStones;
  // The model comes back first; the view is then painted from it.
  PopTrial();
  SetNumbersButton(FNumbersWereShown);
  // Numbers are hidden and shown again so they are redrawn on the restored position.
  if (FNumbersWereShown) {
    HideMoveNumbers();
    ShowMoveNumbers();
  }
}

void TXQNABorad::PushTrial() {
  // Shown numbers (tag 0) are switched off by clicking their button before the slot opens.
  if (NumBtn->Tag == 0) NumbersButtonClick(NumBtn);
  // There are ten slots. When all are used, nothing is pushed and the mode stays, though the
  // caller has already saved the grids.
  if (FTrialDepth >= static_cast<int>(FTrialSlots.size())) return;
  BeginTrial(FTrialSlots[static_cast<std::size_t>(FTrialDepth)], FMode, *PanP);
  ++FTrialDepth;
  FMode = TReplayMode::Trial;
}

void TXQNABorad::PopTrial() {
  // EndTrial closes the slot and returns the mode to resume. The depth drops only afterwards,
  // because the slot index is depth minus one.
  FMode = EndTrial(FTrialSlots[static_cast<std::size_t>(FTrialDepth - 1)], *PanP, kPanelColor, 19);
  --FTrialDepth;
  DrawMarks(FRecord->FMarks);
  LastMoveMark(mkLastMove);
}
