#include "controls/lecture/XUserLectureImpl1.h"

#include <algorithm>
#include <optional>
#include <stdexcept>

#include "board/Stepping.h"
#include "texts/SetupOnView.h"
#include "effects/VCLBase.h"
#include "platform/com/Variant.h"
#include "platform/forms/FormReader.h"
#include "platform/forms/MessageDialog.h"
#include "platform/resources/Resources.h"
#include "platform/text/CodePage.h"
#include "shell/ServiceSettings.h"
#include "texts/SetupCodes.h"

using namespace ZudGoBase;

namespace {

struct TTexts {
  std::string Notice = Utf8ToCp949("알림");
  std::string FirstTeach = Utf8ToCp949("처음 참고도입니다.");
  std::string LastTeach = Utf8ToCp949("마지막 참고도입니다.");
  std::string TeachMark = Utf8ToCp949("도-");
  std::string CountHead = Utf8ToCp949("참고도 목록(총 ");
  std::string CountTail = Utf8ToCp949("개)");
};
const TTexts& Texts() {
  static const TTexts t;
  return t;
}

// The caption shown for a title: at most 24 bytes, cut between whole code page 949
// characters (a lead byte from 0x81 takes the byte after it), followed by "..." when cut.
struct TTitleCut {
  std::string Caption;
  bool Cut = false;
};
TTitleCut CutTitle(const std::string& s) {
  constexpr std::size_t kMax = 24;
  if (s.size() <= kMax) return {s, false};
  return {s.substr(0, Cp949FitLength(s, kMax)) + "...", true};
}

// The file name as it goes on the address: bytes as given, blanks and "#" percent-encoded,
// control bytes refused.
std::string EncodeFileName(const std::string& name) {
  std::string out;
  for (const char c : name) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x20 || b == 0x7F) throw std::invalid_argument("getFile: the file name holds a control byte");
    if (c == ' ')
      out += "%20";
    else if (c == '#')
      out += "%23";
    else
      out += c;
  }
  return out;
}

}  // namespace

TMainForm::TMainForm(TComponent* AOwner) : TReplayForm(AOwner) {
  TFormBindings b;
  b.Field("LeftP", LeftP);
  b.Field("panP", panP);
  b.Field("RightP", RightP);
  b.Field("Image1", Image1);
  b.Field("SKindL", SKindL);
  b.Field("SSTitleL", SSTitleL);
  b.Field("CommentM", CommentM);
  b.Field("ConferL", ConferL);
  b.Field("Image2", Image2);
  b.Field("Image3", Image3);
  b.Field("SeqMemo", SeqMemo);
  b.Field("PreBtn", PreBtn);
  b.Field("NextBtn", NextBtn);
  b.Field("giboHttp", giboHttp);
  b.Field("RVStyle1", RVStyle1);
  b.Handler("PreBtnClick", this, &TMainForm::PreBtnClick);
  b.Handler("NextBtnClick", this, &TMainForm::NextBtnClick);
  b.Handler("SeqMemoJump", this, &TMainForm::SeqMemoJump);
  b.Handler("autoBtnClick", this, &TMainForm::autoBtnClick);
  b.Handler("testBtnClick", this, &TMainForm::testBtnClick);
  // The classes: the text boxes, the effect buttons and the HTTP component.
  static const TClassRegistry classes =
      MakeFormClasses({RegisterRichEdit, RegisterRichView, RegisterVCLBase, RegisterEPButtons, RegisterNMHTTP});
  ReadReplayForm("TMAINFORM", b, classes);
}

TMainForm::~TMainForm() {
  // OnDestroy (and with it the clean-up) runs while this class is still whole.
  DoDestroy();
}

TMemberTable TMainForm::OwnMembers() {
  return {ShellMember<TMainForm>(16, DISPATCH_METHOD, [](TMainForm& f, TDispatchCall& c) {
    // Private copies: a handler dispatched during the download may change the caller's.
    const TVariant fileName = VariantValue(c.Variant(0), "getFile: the arguments");
    const TVariant title = VariantValue(c.Variant(1), "getFile: the arguments");
    f.getFile(fileName, title);
  })};
}

// =======================================================================================
// Creation and clean-up

void TMainForm::ActiveFormCreate(TObject*) {
  FCommentSize = 9;
  FSoundOn = 1;
  FViewMode = TReplayMode::Normal;
  FAutoPlay = 0;
  Lecture.FBoardSize = 19;
  CreateArrows();
  CreateBoard(GoPBUnit::TBoardKind::Mentorview, Lecture.FBoardSize);
  pBaseResize(this);
}

void TMainForm::FreeOwnObjects() {
  // A download still waiting ends with an error once control is back in it.
  if (giboHttp) giboHttp->Cancel();
  FreeBoard();
}

// =======================================================================================
// Board layout and pictures

void TMainForm::pBaseResize(TObject*) {
  if (!FBoardView) return;
  const int W = panP->Width(), H = panP->Height(), m = FBoardView->CoordMargin();
  const int n = Lecture.FBoardSize;
  const int c = (W - 5 - m) / n, r = (H - 5 - m) / n;
  int pixels = n * std::min(c, r);
  if (pixels / n > 51) pixels = n * 51;
  CentreBoard(W, H, pixels);
  // The stones drawn for each line count; another count takes those of its cell.
  SizeBoard(pixels, n, n == 9 ? "45" : n == 13 ? "31" : n == 19 ? "21" : std::to_string(pixels / n));
}

void TMainForm::ClearBoard() {
  ResetBoard(Lecture.FBoardSize);
  pBaseResize(this);
  SSTitleL->SetCaption("");
  CommentM->Lines().Clear();
}

// =======================================================================================
// Showing a diagram and the list

void TMainForm::ShowTeach() {
  // No diagram to show (no lecture yet, or one of none): the board stays empty.
  if (!HasTeach(Lecture.FCurTeach)) return;
  const TTeach& d = Lecture.FTeaches[static_cast<std::size_t>(Lecture.FCurTeach - 1)];
  CommentM->Lines().LoadFromString(d.Comment + "\r\n");
  CommentM->DefAttributes().SetSize(1);
  CommentM->DefAttributes().SetSize(FCommentSize);
  SSTitleL->SetCaption(std::to_string(Lecture.FCurTeach) + Texts().TeachMark + d.Title);
  TSetupOnView view(*FBoardView);
  ShowSetupGrid(*FBoard, view, d.Grid, Lecture.FBoardSize);
  for (int k = 0; k < d.MoveCount && k < static_cast<int>(d.Moves.size()); ++k) {
    const TMovePoint& m = d.Moves[static_cast<std::size_t>(k)];
    if (m.X == 0) {
      FBoard->Pass();
      continue;
    }
    if (FBoard->GetTurn() != m.Color) FBoard->SwapTurn();
    FBoard->PlayMove(m.X, m.Y);
  }
}

void TMainForm::FillTeachList() {
  SeqMemo->Clear();
  // Formatted once cleared: a lecture of no diagrams adds no line that would format it.
  SeqMemo->Format();
  const int count = static_cast<int>(Lecture.FTeaches.size());
  for (int n = 1; n <= count; ++n) {
    const char* pad = n <= 9 ? "  " : n <= 99 ? " " : "";
    const std::string line = pad + std::to_string(n) + Texts().TeachMark +
                             Lecture.FTeaches[static_cast<std::size_t>(n - 1)].Title;
    SeqMemo->AddParagraph(line, n == Lecture.FCurTeach ? 10 : 9, 0, n);
    SeqMemo->Format();
  }
  FListItem = count > 0 ? Lecture.FCurTeach : 0;
}

void TMainForm::MarkTeachItem(int Number) {
  const int items = SeqMemo->ItemCount();
  if (FListItem > 0 && FListItem <= items) SeqMemo->SetItemStyle(FListItem - 1, 9);
  FListItem = Number;
  if (Number >= 1 && Number <= items) SeqMemo->SetItemStyle(Number - 1, 10);
  SeqMemo->Format();
  if (Number >= 1 && Number <= items) SeqMemo->ScrollToItem(Number - 1);
}

// =======================================================================================
// Moving between diagrams

void TMainForm::ChangeTeach(int number) {
  if (TestBtn->Tag == 1) testBtnClick(TestBtn);
  Lecture.FCurTeach = number;
  ClearBoard();
  ShowTeach();
  HideMoveNumbers();
  ShowMoveNumbers();
  MarkTeachItem(Lecture.FCurTeach);
}

void TMainForm::PreBtnClick(TObject*) {
  if (Lecture.FCurTeach <= 1) {
    MessageBox(Handle(), Texts().FirstTeach, Texts().Notice, MB_OK);
    return;
  }
  ChangeTeach(Lecture.FCurTeach - 1);
}

void TMainForm::NextBtnClick(TObject*) {
  // At the last diagram, and with none at all, there is nothing after.
  if (Lecture.FCurTeach >= static_cast<int>(Lecture.FTeaches.size())) {
    MessageBox(Handle(), Texts().LastTeach, Texts().Notice, MB_OK);
    return;
  }
  ChangeTeach(Lecture.FCurTeach + 1);
}

void TMainForm::SeqMemoJump(TObject*, int id) {
  const int item = SeqMemo->JumpItemIndex(id);
  if (item < 0) return;
  const int tag = SeqMemo->ItemTag(item);
  if (!HasTeach(tag)) return;
  if (tag == Lecture.FCurTeach) {
    MarkTeachItem(Lecture.FCurTeach);
    return;
  }
  ChangeTeach(tag);
}

// =======================================================================================
// Stepping

void TMainForm::BoardClick(TObject*, TMouseButton Button, TShiftState, int Col, int Row) {
  if (FAutoPlay) FAutoPlay = 0;
  if (Button != mbLeft) {
    FSoundOn = 0;
    StepBack(*FBoard, 1);
    return;
  }
  if (FViewMode == TReplayMode::Normal) {
    FSoundOn = 1;
    StepForward(*FBoard, 1);
  } else {
    FBoard->PlayMove(Col, Row);
  }
}

// =======================================================================================
// Auto play

void TMainForm::autoBtnClick(TObject*) { ToggleAutoPlay(FViewMode == TReplayMode::Normal); }

// =======================================================================================
// Move numbers

void TMainForm::ShowMoveNumbers() {
  if (FViewMode == TReplayMode::Trial) {
    FBoard->SetShowNumbers(false);
    FBoardView->ClearMarks();
    // ClearMarks redraws only the stones: letters and shapes on empty points would stay on
    // the screen. Repaint the board from the cleared marks.
    FBoardView->Redraw();
    LastMoveMark(mkLastMove);
  }
  TBoardForm::ShowMoveNumbers();
  FNumbersShown = true;
  SetNumbersButton(true);
}

void TMainForm::HideMoveNumbers() {
  TBoardForm::HideMoveNumbers();
  FNumbersShown = false;
  SetNumbersButton(false);
}

// =======================================================================================
// Trial placing

void TMainForm::testBtnClick(TObject*) {
  if (!FBoard) return;
  if (AutoBtn->Tag == 1) autoBtnClick(AutoBtn);
  if (TestBtn->Tag == 0)
    PushBoardState();
  else
    PopBoardState();
}

void TMainForm::PushBoardState() {
  HideMoveNumbers();
  FStateDepth = 1;
  BeginTrial(FStates[0], FViewMode, *panP);
  FViewMode = TReplayMode::Trial;
}

void TMainForm::PopBoardState() {
  if (FStateDepth <= 0 || !FStates[0].State) return;
  // The diagram's position, moves and redo list come back whole.
  FViewMode = EndTrial(FStates[0], *panP, clBtnFace, Lecture.FBoardSize);
  FStateDepth = 0;
  HideMoveNumbers();
  ShowMoveNumbers();
  RedrawTeachMarks();
}

void TMainForm::RedrawTeachMarks() {
  if (!HasTeach(Lecture.FCurTeach)) return;
  const TTeach& d = Lecture.FTeaches[static_cast<std::size_t>(Lecture.FCurTeach - 1)];
  for (int Y = 1; Y <= Lecture.FBoardSize; ++Y)
    for (int X = 1; X <= Lecture.FBoardSize; ++X) {
      const int32_t code = d.Grid.At(X, Y);
      const TSetupAction a = SetupCodeAction(code);
      if (a.Mark == 0) continue;
      // Only where the position still fits the mark: the marked stone stands, or the
      // lettered point is empty.
      const uint8_t now = FBoard->GetColorAt(X, Y);
      if (now != a.Stone) continue;
      FBoardView->SetStone(a.Stone, X, Y, 0);
      FBoardView->DrawMark(X, Y, a.Mark, true);
    }
}

// =======================================================================================
// Loading

void TMainForm::getFile(const VARIANT& fileNameArg, const VARIANT& titleArg) {
  const std::string fileName = VariantToText(fileNameArg, "the argument").value_or("");
  if (fileName.empty()) throw std::invalid_argument("getFile: no file name given");
  const std::string path = EncodeFileName(fileName);
  const std::string title = VariantToText(titleArg, "the argument").value_or("");

  const std::optional<shell::TProxy> proxy = shell::ReadProxySettings();
  giboHttp->Proxy = proxy ? proxy->Host : std::string();
  giboHttp->ProxyPort = proxy ? proxy->Port : 0;

  // The title goes up before the download, and stays when the download fails.
  const TTitleCut cut = CutTitle(title);
  SKindL->SetCaption(cut.Caption);
  // A title shown whole leaves the hint of the last cut one.
  if (cut.Cut) {
    SKindL->SetHint(title);
    SKindL->SetShowHint(true);
  }

  const std::string url = shell::ServiceAddress() + "/userlt/" + path;
  shell::CheckWebAddress(url);

  TAliveGuard alive(this);
  giboHttp->Get(url);
  if (!alive) throw std::runtime_error("getFile: the control was released during the download");
  // The text is read whole before anything shown changes.
  TLectureFields next;
  next.FBuffer = giboHttp->Body;
  ParseLectureText(next);

  if (TestBtn->Tag == 1) testBtnClick(TestBtn);
  Lecture = std::move(next);
  ParseLecture();
}

void TMainForm::ParseLecture() {
  // Called with a lecture already read into Lecture (FCurTeach 1).
  if (TestBtn->Tag == 1) testBtnClick(TestBtn);
  Lecture.FTeachCount = static_cast<int32_t>(Lecture.FTeaches.size());
  ConferL->SetCaption(Texts().CountHead + std::to_string(Lecture.FTeachCount) + Texts().CountTail);
  ClearBoard();
  FillTeachList();
  ShowTeach();
  ShowMoveNumbers();
}
