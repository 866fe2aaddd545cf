// The lecture viewer's form in-process, headless on the virtual clock, against the sample
// service on loopback: layout, loading, the list, notices, stepping with its sounds, auto play,
// numbers, trial placing, and the mends of the download and the form.
#include <gtest/gtest.h>

#include <iostream>
#include <string>
#include <vector>

#include "board/BoardFormTestSupport.h"
#include "controls/lecture/XUserLectureImpl1.h"
#include "platform/com/Variant.h"
#include "platform/forms/FormsTestSupport.h"
#include "platform/system/Paths.h"
#include "service/SampleLectures.h"
#include "shell/ProxyTestSupport.h"

namespace {

class MainFormTest : public TBoardFormTest<TMainForm> {
 protected:
  // Two forms side by side on the page.
  MainFormTest() : TBoardFormTest({1240, 500, 609, 487, 620}) {}

  void Load(const std::string& name, const std::string& title = "T", TMainForm* f = nullptr) {
    (f ? f : form_.get())->getFile(TVariant::Cp949(name), TVariant::Cp949(title));
    sys_->ProcessMessages();
  }

  static bool Same(TBitmap& a, TBitmap& b) {
    if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
    for (int y = 0; y < a.Height(); ++y)
      for (int x = 0; x < a.Width(); ++x)
        if (a.ScanLine(y)[x] != b.ScanLine(y)[x]) return false;
    return true;
  }

  // The board panel only: the buttons show focus and hover, which are not the board's.
  static bool SameBoard(TBitmap& a, TBitmap& b) {
    int n = 0, x0 = 999, y0 = 999;
    for (int y = 0; y < 416; ++y)
      for (int x = 0; x < 416; ++x)
        if (a.ScanLine(y)[x] != b.ScanLine(y)[x] && n++ == 0) x0 = x, y0 = y;
    if (n) std::cout << n << " board pixels differ, the first at " << x0 << "," << y0 << "\n";
    return n == 0;
  }
};

// ---------------------------------------------------------------------------------------
// The form as created

TEST_F(MainFormTest, CreatedAsTheFormResourceSays) {
  TMainForm& f = *form_;
  ExpectPlaces({{f.LeftP, 0, 0, 416, 452},      {f.panP, 0, 0, 416, 416},     {f.BottomP, 0, 416, 416, 36},
                {f.secondSE, 187, 7, 43, 21},   {f.AutoBtn, 234, 7, 55, 20},  {f.NumBtn, 299, 7, 55, 20},
                {f.TestBtn, 358, 7, 55, 20},    {f.RightP, 420, 0, 180, 452}, {f.SKindL, 1, 5, 178, 20},
                {f.SSTitleL, 1, 35, 178, 20},   {f.CommentM, 6, 59, 173, 207}, {f.Image1, 0, 0, 180, 267},
                {f.Image3, 0, 293, 180, 132},   {f.SeqMemo, 1, 294, 178, 130}, {f.PreBtn, 0, 431, 73, 21},
                {f.NextBtn, 107, 431, 73, 21}});
  EXPECT_EQ(f.Caption(), K("강좌"));
  EXPECT_EQ(f.AutoBtn->Caption(), K("자동보기"));
  EXPECT_EQ(f.NumBtn->Caption(), K("수순지움"));
  EXPECT_EQ(f.TestBtn->Caption(), K("놓아보기"));
  EXPECT_EQ(f.BottomP->Color(), RGB(232, 231, 232));
  EXPECT_EQ(f.SKindL->Font()->Color(), RGB(27, 148, 137));
  EXPECT_EQ(f.SSTitleL->Font()->Color(), RGB(203, 77, 117));
  EXPECT_EQ(f.CommentM->Color(), RGB(233, 247, 246));
  EXPECT_EQ(f.secondSE->Value(), 1);
  EXPECT_TRUE(f.Timer->Enabled());
  EXPECT_EQ(f.Timer->Interval(), 1000u);
  ASSERT_NE(f.RVStyle1, nullptr);
  ASSERT_EQ(f.RVStyle1->TextStyles.size(), 11u);
  EXPECT_EQ(f.RVStyle1->TextStyles[10].Color, clRed);
  EXPECT_TRUE(f.RVStyle1->TextStyles[9].Jump);
  // The six arrows, made at run time in the bottom panel.
  const int lefts[6] = {5, 32, 59, 86, 113, 140};
  for (int tag = 0; tag < 6; ++tag) {
    TepFocusButton* b = f.NavButton(tag);
    EXPECT_EQ(b->Tag, tag);
    EXPECT_EQ(b->Parent(), f.BottomP);
    EXPECT_EQ(b->Left(), lefts[tag]);
    EXPECT_EQ(b->Top(), 6);
    EXPECT_EQ(b->Width(), 25);
    EXPECT_EQ(b->Height(), 23);
    EXPECT_EQ(b->Glyph()->Width(), 22);
  }
  // The empty 19-line board before any load; the first tick switches the timer off.
  EXPECT_EQ(f.MainGoPB->Left(), 8);
  EXPECT_EQ(f.BoardView()->BoardPixels(), 399);
  sys_->RunFor(1100);
  EXPECT_FALSE(f.Timer->Enabled());
}

TEST_F(MainFormTest, BoardLayoutPerSize) {
  struct Case {
    const char* file;
    int lines, pixels, place, cell;
  };
  const Case cases[] = {{"basic19.ctf", 19, 399, 8, 21}, {"korean13.ctf", 13, 403, 6, 31}, {"small9.ctf", 9, 405, 5, 45}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    Load(c.file);
    EXPECT_EQ(form_->Lecture.FBoardSize, c.lines);
    EXPECT_EQ(form_->BoardView()->BoardPixels(), c.pixels);
    EXPECT_EQ(form_->BoardView()->CellSize(), c.cell);
    EXPECT_EQ(form_->MainGoPB->Left(), c.place);
    EXPECT_EQ(form_->MainGoPB->Top(), c.place);
    EXPECT_EQ(form_->MainGoPB->Width(), c.pixels);
  }
}

// ---------------------------------------------------------------------------------------
// Loading

TEST_F(MainFormTest, LoadShowsDiagramOneWithItsCommentAndList) {
  Load("basic19.ctf", "Lecture");
  TMainForm& f = *form_;
  EXPECT_EQ(f.SKindL->Caption(), "Lecture");
  EXPECT_EQ(f.ConferL->Caption(), K("참고도 목록(총 3개)"));
  EXPECT_EQ(f.SSTitleL->Caption(), K("1도-참고도 1: 화점에 걸침"));
  // The RTF commentary shows formatted: its Korean text, the bold run kept.
  const std::string text = f.CommentM->Lines().Text();
  EXPECT_NE(text.find(K("화점 정석")), std::string::npos);
  EXPECT_EQ(text.find("rtf1"), std::string::npos);
  // Diagram 1 at its last move (7 moves) with the setup stones and numbers shown.
  EXPECT_EQ(Moves(), 7);
  EXPECT_EQ(f.BoardView()->PointColor(4, 16), 1);   // setup black at dp
  EXPECT_EQ(f.BoardView()->PointColor(16, 4), 2);   // setup white at pd
  EXPECT_EQ(f.BoardView()->PointMark(4, 4), 600);   // letter A at dd
  EXPECT_EQ(f.BoardView()->PointMark(17, 3), 1);    // move 1 at qc, numbered
  EXPECT_EQ(f.NumBtn->Caption(), K("수순지움"));
  ASSERT_EQ(f.SeqMemo->ItemCount(), 3);
  EXPECT_EQ(f.SeqMemo->ItemStyle(0), 10);
  EXPECT_EQ(f.SeqMemo->ItemStyle(1), 9);
  // Plain commentary takes size 9 as its default size.
  Load("small9.ctf");
  EXPECT_EQ(f.CommentM->DefAttributes().Size(), 9);
  EXPECT_EQ(f.CommentM->Lines().Strings(0), K("흑이 먼저 두어 백을 잡습니다."));
}

// The commentary goes to the rich edit from memory: no fixed file is made, so nothing waits
// on one or retries it.
TEST_F(MainFormTest, CommentaryNeedsNoFile) {
  const std::string fixed = Platform::MapWindowsPath("c:\\lecture.ctf");
  std::filesystem::remove(fixed);
  Load("basic19.ctf");
  ClickAt(*form_->NextBtn, 30, 10);
  EXPECT_FALSE(std::filesystem::exists(fixed));
  EXPECT_NE(form_->CommentM->Lines().Text().find(K("다른 변화")), std::string::npos);
}

TEST_F(MainFormTest, ListPaddingAndHighlight) {
  service_->SetLecture("many.ctf", sample::MakeLecture(120, 2, 19));
  Load("many.ctf");
  TMainForm& f = *form_;
  ASSERT_EQ(f.SeqMemo->ItemCount(), 120);
  const struct {
    int item;
    const char* text;
  } lines[] = {{0, "  1도-참고도 1"}, {8, "  9도-참고도 9"}, {9, " 10도-참고도 10"}, {98, " 99도-참고도 99"}, {99, "100도-참고도 100"}};
  for (const auto& l : lines) EXPECT_EQ(f.SeqMemo->ItemText(l.item), K(l.text));
  EXPECT_EQ(f.SeqMemo->ItemTag(99), 100);
  f.NextBtnClick(f.NextBtn);
  EXPECT_EQ(f.Lecture.FCurTeach, 2);
  EXPECT_EQ(f.SeqMemo->ItemStyle(0), 9);
  EXPECT_EQ(f.SeqMemo->ItemStyle(1), 10);
  // A jump to another line shows that diagram; to the highlighted one only re-marks it.
  f.SeqMemoJump(f.SeqMemo, 99);
  EXPECT_EQ(f.Lecture.FCurTeach, 100);
  EXPECT_EQ(f.SSTitleL->Caption(), K("100도-참고도 100"));
  EXPECT_EQ(f.SeqMemo->ItemStyle(99), 10);
  EXPECT_EQ(f.SeqMemo->ItemStyle(1), 9);
  f.SeqMemoJump(f.SeqMemo, 99);
  EXPECT_EQ(f.Lecture.FCurTeach, 100);
  // A click on a line of the list jumps too. Marking diagram 100 scrolled its line into
  // view: back to the first line, which the click then hits.
  EXPECT_GT(f.SeqMemo->TopLine(), 0);
  f.SeqMemo->SetTopLine(0);
  f.SeqMemo->SetBounds(f.SeqMemo->Left(), f.SeqMemo->Top(), f.SeqMemo->Width(), f.SeqMemo->Height());
  ClickAt(*f.SeqMemo, 20, 6);
  EXPECT_EQ(f.Lecture.FCurTeach, 1);
}

TEST_F(MainFormTest, NoticesAtBothEnds) {
  Load("basic19.ctf");
  TMainForm& f = *form_;
  boxes_.Push(IDOK);
  ClickAt(*f.PreBtn, 30, 10);
  ASSERT_EQ(boxes_.Boxes().size(), 1u);
  EXPECT_EQ(boxes_.Boxes()[0].Text, K("처음 참고도입니다."));
  EXPECT_EQ(boxes_.Boxes()[0].Caption, K("알림"));
  EXPECT_EQ(f.Lecture.FCurTeach, 1);
  ClickAt(*f.NextBtn, 30, 10);
  ClickAt(*f.NextBtn, 30, 10);
  EXPECT_EQ(f.Lecture.FCurTeach, 3);
  boxes_.Push(IDOK);
  ClickAt(*f.NextBtn, 30, 10);
  ASSERT_EQ(boxes_.Boxes().size(), 2u);
  EXPECT_EQ(boxes_.Boxes()[1].Text, K("마지막 참고도입니다."));
  EXPECT_EQ(f.Lecture.FCurTeach, 3);
  ClickAt(*f.PreBtn, 30, 10);
  EXPECT_EQ(f.Lecture.FCurTeach, 2);
  EXPECT_EQ(f.SSTitleL->Caption(), K("2도-참고도 2: 변화"));
}

// ---------------------------------------------------------------------------------------
// Stepping and its sounds

TEST_F(MainFormTest, ArrowsAndClicksWithTheirSounds) {
  Load("basic19.ctf");
  ASSERT_EQ(Moves(), 7);
  const struct {
    const char* what;
    int arrow;  // -1: board click
    TInputButton button;
    int moves;
    int sounds;
  } steps[] = {
      {"to the start", 0, ibLeft, 0, 0},    {"forward one", 3, ibLeft, 1, 1},   {"forward five", 4, ibLeft, 6, 0},
      {"forward to the end", 5, ibLeft, 7, 0}, {"forward one at the end", 3, ibLeft, 7, 0},
      {"back five", 1, ibLeft, 2, 0},       {"back one", 2, ibLeft, 1, 0},       {"right click", -1, ibRight, 0, 0},
      {"left click", -1, ibLeft, 1, 1},     {"middle click", -1, ibMiddle, 0, 0}, {"back at the start", 2, ibLeft, 0, 0},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.what);
    const int before = Sounds();
    if (s.arrow >= 0)
      Arrow(s.arrow);
    else
      ClickPoint(10, 10, s.button);
    EXPECT_EQ(Moves(), s.moves);
    EXPECT_EQ(Sounds() - before, s.sounds);
  }
}

TEST_F(MainFormTest, AutoPlayToTheEndAndAPaceChange) {
  Load("basic19.ctf");
  TMainForm& f = *form_;
  Arrow(0);
  ClickAt(*f.AutoBtn, 20, 10);
  EXPECT_EQ(f.AutoBtn->Caption(), K("보기멈춤"));
  EXPECT_EQ(f.AutoBtn->Tag, 1);
  sys_->RunFor(1005);
  EXPECT_EQ(Moves(), 1);
  // Three seconds: the timer starts its new interval at the change.
  f.secondSE->SetValue(3);
  ExpectMovesAfter({{2900, 1}, {200, 2}, {3000, 3}});
  const int sounds = Sounds();
  sys_->RunFor(3000 * 4 - 100);
  EXPECT_EQ(Moves(), 7);
  EXPECT_EQ(Sounds() - sounds, 4);
  // The tick that finds no move stops auto play.
  sys_->RunFor(3000);
  EXPECT_EQ(f.AutoBtn->Caption(), K("자동보기"));
  EXPECT_EQ(f.AutoBtn->Tag, 0);
  EXPECT_FALSE(f.Timer->Enabled());
}

TEST_F(MainFormTest, AnArrowStopsAutoPlayButTheButtonKeepsItsCaption) {
  Load("basic19.ctf");
  TMainForm& f = *form_;
  Arrow(0);
  ClickAt(*f.AutoBtn, 20, 10);
  sys_->RunFor(1005);
  Arrow(3);
  EXPECT_EQ(Moves(), 2);
  sys_->RunFor(3000);
  EXPECT_EQ(Moves(), 2);
  EXPECT_EQ(f.AutoBtn->Caption(), K("보기멈춤"));
  EXPECT_FALSE(f.Timer->Enabled());
  // The next press only restores the caption; the one after starts again.
  ClickAt(*f.AutoBtn, 20, 10);
  EXPECT_EQ(f.AutoBtn->Caption(), K("자동보기"));
  EXPECT_EQ(Moves(), 2);
  ClickAt(*f.AutoBtn, 20, 10);
  sys_->RunFor(1005);
  EXPECT_EQ(Moves(), 3);
}

TEST_F(MainFormTest, NumbersToggledTwiceReturnToTheSamePicture) {
  Load("basic19.ctf");
  TMainForm& f = *form_;
  TBitmap before = Shot();
  ClickAt(*f.NumBtn, 20, 10);
  EXPECT_EQ(f.NumBtn->Caption(), K("수순표시"));
  EXPECT_EQ(f.BoardView()->PointMark(17, 3), 0);
  EXPECT_EQ(f.BoardView()->PointMark(18, 6), 501);  // the last move (rf) marked
  TBitmap hidden = Shot();
  EXPECT_FALSE(SameBoard(before, hidden));
  ClickAt(*f.NumBtn, 20, 10);
  EXPECT_EQ(f.NumBtn->Caption(), K("수순지움"));
  TBitmap after = Shot();
  EXPECT_TRUE(SameBoard(before, after));
}

// The marker and numbers take the stone's colour from the model: after a step back the
// last stone is the other colour than the last one placed.
TEST_F(MainFormTest, LastMoveMarkerKeepsTheStoneColour) {
  Load("basic19.ctf");
  TMainForm& f = *form_;
  Arrow(2);  // back to move 6, W at qf
  ClickAt(*f.NumBtn, 20, 10);
  EXPECT_EQ(f.BoardView()->PointColor(17, 6), 2);
  EXPECT_EQ(f.BoardView()->PointMark(17, 6), 501);
  EXPECT_EQ(f.Board()->GetColorAt(17, 6), 2);
  ClickAt(*f.NumBtn, 20, 10);
  EXPECT_EQ(f.BoardView()->PointColor(17, 6), 2);
  EXPECT_EQ(f.BoardView()->PointMark(17, 6), 6);
}

// ---------------------------------------------------------------------------------------
// Trial placing

TEST_F(MainFormTest, TrialPlacingLeftPixelEqualToBefore) {
  Load("basic19.ctf");
  TMainForm& f = *form_;
  TBitmap before = Shot();
  ClickAt(*f.TestBtn, 20, 10);
  EXPECT_EQ(f.TestBtn->Caption(), K("검토마침"));
  EXPECT_EQ(f.panP->Color(), RGB(64, 128, 128));
  const int sounds = Sounds();
  ClickPoint(10, 10);
  EXPECT_EQ(f.BoardView()->PointColor(10, 10), 2);  // white to move after move 7
  EXPECT_EQ(f.BoardView()->PointMark(10, 10), 1);   // trial stones count from 1
  EXPECT_EQ(Sounds() - sounds, 1);
  ClickPoint(10, 10);  // occupied: nothing
  EXPECT_EQ(Moves(), 8);
  // Numbers shown in trial placing clear the diagram's letters from the view.
  EXPECT_EQ(f.BoardView()->PointMark(4, 4), 600);
  ClickAt(*f.NumBtn, 20, 10);
  EXPECT_EQ(f.BoardView()->PointMark(4, 4), 0);
  // Back below where trial placing began, then a stone of its own.
  for (int i = 0; i < 3; ++i) ClickPoint(1, 1, ibRight);
  ClickPoint(1, 1);
  EXPECT_NE(f.BoardView()->PointColor(1, 1), 0);
  ClickAt(*f.TestBtn, 20, 10);
  EXPECT_EQ(f.TestBtn->Caption(), K("놓아보기"));
  EXPECT_EQ(f.panP->Color(), clBtnFace);
  EXPECT_EQ(f.BoardView()->PointColor(1, 1), 0);
  EXPECT_EQ(f.BoardView()->PointMark(4, 4), 600);
  EXPECT_EQ(Moves(), 7);
  TBitmap after = Shot();
  EXPECT_TRUE(SameBoard(before, after));
}

// In trial placing, showing the numbers takes the diagram's letters and shapes off the board
// on empty points too: the point shows bare wood with its grid lines, as an empty point is
// drawn, and no stroke of the mark's navy is left.
TEST_F(MainFormTest, NumbersInTrialPlacingTakeLettersAndShapesOffEmptyPoints) {
  const struct {
    const char* what;
    int diagram, X, Y;  // an empty point carrying a setup mark
  } cases[] = {{"letter A at dd", 1, 4, 4}, {"triangle at cc", 2, 3, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Load("basic19.ctf");
    TMainForm& f = *form_;
    if (c.diagram == 2) ClickAt(*f.NextBtn, 30, 10);
    ASSERT_EQ(f.Lecture.FCurTeach, c.diagram);
    ASSERT_EQ(f.Board()->GetColorAt(c.X, c.Y), 0);
    const int cell = f.BoardView()->CellSize(), half = cell / 2;
    const TPoint board = f.MainGoPB->ClientToScreen({0, 0}), form = f.ClientToScreen({0, 0});
    const int left = board.X - form.X + (c.X - 1) * cell, top = board.Y - form.Y + (c.Y - 1) * cell;
    // Pixels of the cell where blue outweighs red: the navy of a mark (the wood is red-brown).
    auto navy = [&] {
      TBitmap shot = Shot();
      int n = 0;
      for (int y = top; y < top + cell; ++y)
        for (int x = left; x < left + cell; ++x) {
          const TColor p = PixelToColor(shot.ScanLine(y)[x]);
          n += GetBValue(p) > GetRValue(p) + 40;
        }
      return n;
    };
    auto at = [&](int x, int y) {
      TBitmap shot = Shot();
      return PixelToColor(shot.ScanLine(y)[x]);
    };
    ClickAt(*f.TestBtn, 20, 10);
    ASSERT_EQ(f.TestBtn->Tag, 1);
    ASSERT_GT(navy(), 5) << "the mark shows when trial placing starts";
    ClickAt(*f.NumBtn, 20, 10);
    ASSERT_EQ(f.NumBtn->Tag, 0);
    EXPECT_EQ(navy(), 0);
    // The ends of the point's grid lines at the cell's left and top edges, which the mark's
    // wipe had taken away.
    EXPECT_EQ(at(left, top + half), clBlack);
    EXPECT_EQ(at(left + half, top), clBlack);
    ClickAt(*f.TestBtn, 20, 10);
    EXPECT_GT(navy(), 5) << "the mark back after trial placing";
  }
}

TEST_F(MainFormTest, TrialPlacingKeepsTheDiagramsRedoList) {
  Load("basic19.ctf");
  TMainForm& f = *form_;
  Arrow(2);
  Arrow(2);
  ClickAt(*f.TestBtn, 20, 10);
  ClickPoint(10, 10);
  ClickAt(*f.TestBtn, 20, 10);
  EXPECT_EQ(Moves(), 5);
  EXPECT_EQ(f.BoardView()->PointColor(10, 10), 0);
  EXPECT_EQ(f.NumBtn->Caption(), K("수순지움"));
  Arrow(5);
  EXPECT_EQ(Moves(), 7);
  EXPECT_EQ(f.BoardView()->PointColor(18, 6), 1);
}

TEST_F(MainFormTest, ChangingDiagramOrLectureLeavesTrialPlacing) {
  Load("basic19.ctf");
  TMainForm& f = *form_;
  ClickAt(*f.TestBtn, 20, 10);
  ClickAt(*f.AutoBtn, 20, 10);  // does nothing in trial placing
  EXPECT_EQ(f.AutoBtn->Tag, 0);
  ClickAt(*f.NextBtn, 30, 10);
  EXPECT_EQ(f.TestBtn->Caption(), K("놓아보기"));
  EXPECT_EQ(f.Lecture.FCurTeach, 2);
  ClickAt(*f.TestBtn, 20, 10);
  Load("small9.ctf");
  EXPECT_EQ(f.TestBtn->Tag, 0);
  EXPECT_EQ(f.FViewMode, TReplayForm::TReplayMode::Normal);
  EXPECT_EQ(f.SeqMemo->ItemStyle(0), 10);
  EXPECT_EQ(f.Lecture.FBoardSize, 9);
}

// ---------------------------------------------------------------------------------------
// Mends

TEST_F(MainFormTest, TitleCutBetweenWholeCharacters) {
  const std::string k12 = K("가나다라마바사아자차카타");  // 24 bytes
  const std::string ext = "\x81\x41";                      // an extended syllable: second byte below 128
  const std::string split = std::string(23, 'd') + ext;
  // In order on one control: a title that is not cut leaves the hint of the last cut one.
  const struct {
    const char* what;
    std::string title;
    std::string caption;
    bool showHint;
    std::string hint;
  } cases[] = {
      {"24 bytes whole", std::string(24, 'a'), std::string(24, 'a'), false, ""},
      {"30 ASCII", std::string(30, 'b'), std::string(24, 'b') + "...", true, std::string(30, 'b')},
      {"25th byte ends a character", "a" + k12, "a" + k12.substr(0, 22) + "...", true, "a" + k12},
      {"extended syllable fits whole", std::string(22, 'c') + ext + "x", std::string(22, 'c') + ext + "...", true,
       std::string(22, 'c') + ext + "x"},
      {"extended syllable would be split", split, std::string(23, 'd') + "...", true, split},
      {"a title that fits leaves the hint", "short", "short", true, split},
      {"empty", "", "", true, split},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Load("small9.ctf", c.title);
    EXPECT_EQ(form_->SKindL->Caption(), c.caption);
    EXPECT_EQ(form_->SKindL->ShowHint(), c.showHint);
    EXPECT_EQ(form_->SKindL->Hint(), c.hint);
  }
}

TEST_F(MainFormTest, ACutTitleIsSeenWhole) {
  // The label's font colour marks the caption's ink. The label is centred and clips: a caption
  // wider than the label reaches both of its edges and loses what lies beyond them; one that
  // fits leaves the first and last columns clear and shows all the ink the caption has when
  // drawn alone.
  TMainForm& f = *form_;
  const TRect label = Bounds(f.RightP->Left() + f.SKindL->Left(), f.SKindL->Top(), f.SKindL->Width(), f.SKindL->Height());
  const TColor ink = f.SKindL->Font()->Color();
  for (const std::string& title : {std::string(30, 'b'), std::string("Invading the three-three point")}) {
    SCOPED_TRACE(title);
    Load("small9.ctf", title);
    ASSERT_EQ(f.SKindL->Caption(), title.substr(0, 24) + "...");
    const TBitmap shot = Shot();
    const TRect seen = InkBounds(shot, ink, label);
    ASSERT_FALSE(seen.IsEmpty());
    EXPECT_GT(seen.Left, label.Left);
    EXPECT_LT(seen.Right, label.Right);
    TBitmap alone(400, 40);
    alone.Canvas()->Brush->Color = clWhite;
    alone.Canvas()->FillRect(Rect(0, 0, 400, 40));
    alone.Canvas()->Font->Assign(*f.SKindL->Font());
    alone.Canvas()->TextOut(100, 10, f.SKindL->Caption());
    EXPECT_EQ(CountInk(shot, ink, label), CountInk(alone, ink, Rect(0, 0, 400, 40)));
  }
}

TEST_F(MainFormTest, ProxyFromTheInternetSettings) {
  // The service answers absolute-form requests as a proxy would; the lecture address names
  // a host that only the proxy can reach.
  ::setenv("BADUK_SERVICE_URL", "http://lectures.invalid:81", 1);
  const std::string port = std::to_string(service_->Port());
  const struct {
    const char* what;
    int enable;
    std::string server;
    bool loads;
    bool titled;  // the title goes up unless the proxy setting itself fails
  } cases[] = {
      {"one proxy for all", 1, "127.0.0.1:" + port, true, true},
      {"http entry after ftp", 1, "ftp=127.0.0.1:1;http=127.0.0.1:" + port, true, true},
      {"http entry first", 1, "http=127.0.0.1:" + port + ";ftp=x:2", true, true},
      // The first "http" is the https entry's: no proxy, though both entries name it.
      {"https entry first", 1, "https=127.0.0.1:" + port + ";http=127.0.0.1:" + port, false, true},
      {"HTTP in capitals", 1, "HTTP=127.0.0.1:" + port, false, true},
      {"switched off", 0, "127.0.0.1:" + port, false, true},
      {"bad port", 1, "127.0.0.1:port", false, false},
      {"http entry without a port", 1, "http=127.0.0.1;ftp=127.0.0.1:" + port, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(WriteProxySettings(c.enable, c.server));
    service_->ClearLog();
    form_->SKindL->SetCaption("before");
    EXPECT_EQ(Returns([&] { Load("small9.ctf", c.what); }), c.loads);
    const auto log = service_->Log();
    if (c.loads) {
      ASSERT_EQ(log.size(), 1u);
      EXPECT_TRUE(log[0].Proxied);
      EXPECT_EQ(log[0].Path, "/userlt/small9.ctf");
      EXPECT_EQ(form_->SKindL->Caption(), c.what);
    } else {
      EXPECT_TRUE(log.empty());
      EXPECT_EQ(form_->SKindL->Caption(), c.titled ? c.what : "before");
    }
  }
}

TEST_F(MainFormTest, FileNamesGoAsGiven) {
  service_->SetLecture("a b#c.ctf", sample::MakeLecture(1, 1, 9));
  const struct {
    const char* what;
    TVariant name;
    bool loads;
    const char* target;  // nullptr: no request
  } cases[] = {
      {"plain", TVariant::Cp949("small9.ctf"), true, "/userlt/small9.ctf"},
      {"with a query", TVariant::Cp949("small9.ctf?lesson=3&x=%41"), true, "/userlt/small9.ctf?lesson=3&x=%41"},
      {"blank and hash", TVariant::Cp949("a b#c.ctf"), true, "/userlt/a%20b%23c.ctf"},
      {"a number", TVariant::I4(42), false, "/userlt/42"},
      {"empty", TVariant::Cp949(""), false, nullptr},
      {"null", TVariant::Null(), false, nullptr},
      {"nothing", TVariant(), false, nullptr},
      {"control byte", TVariant::Cp949("small9\n.ctf"), false, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    service_->ClearLog();
    EXPECT_EQ(Returns([&] { form_->getFile(c.name, TVariant::Cp949("t")); }), c.loads);
    const auto log = service_->Log();
    if (c.target) {
      ASSERT_EQ(log.size(), 1u);
      EXPECT_EQ(log[0].Target, c.target);
    } else {
      EXPECT_TRUE(log.empty());
    }
  }
  // The Korean file name goes as its code page 949 bytes.
  Load(K("한글강의.ctf"));
  EXPECT_EQ(form_->SSTitleL->Caption(), K("1도-한글 이름의 강의"));
}

// A failed load leaves the lecture on show; only the title, which goes up before the
// download, is the new one.
TEST_F(MainFormTest, AFailedLoadChangesNothingButTheTitle) {
  service_->SetLecture("broken.ctf", "//19\r\n2\r\nTitle\r\n x#\r\n-\r\n)\r\nnot a number\r\n");
  Load("basic19.ctf", std::string(30, 'q'));
  TMainForm& f = *form_;
  ClickAt(*f.NextBtn, 30, 10);
  Arrow(2);
  ClickAt(*f.TestBtn, 20, 10);
  ClickPoint(10, 10);
  // The title once as the failed loads leave it, so that the pictures compare.
  ASSERT_ANY_THROW(Load("missing.ctf", "new title"));
  const TBitmap before = Shot();
  const std::string hint = f.SKindL->Hint();
  for (const char* name : {"missing.ctf", "fault-cutoff.ctf", "fault-500.ctf", "broken.ctf"}) {
    SCOPED_TRACE(name);
    EXPECT_ANY_THROW(Load(name, "new title"));
    EXPECT_EQ(f.SKindL->Caption(), "new title");
    EXPECT_EQ(f.SKindL->Hint(), hint);
    EXPECT_TRUE(f.SKindL->ShowHint());
    EXPECT_EQ(f.ConferL->Caption(), K("참고도 목록(총 3개)"));
    EXPECT_EQ(f.Lecture.FCurTeach, 2);
    EXPECT_EQ(f.SeqMemo->ItemCount(), 3);
    EXPECT_EQ(f.TestBtn->Tag, 1);
    TBitmap now = Shot();
    TBitmap copy = before;
    EXPECT_TRUE(Same(copy, now));
  }
}

TEST_F(MainFormTest, ALectureOfNoDiagrams) {
  service_->SetLecture("none.ctf", "0\r\n");
  Load("none.ctf", "empty");
  TMainForm& f = *form_;
  EXPECT_EQ(f.ConferL->Caption(), K("참고도 목록(총 0개)"));
  EXPECT_EQ(f.SeqMemo->ItemCount(), 0);
  EXPECT_EQ(f.SSTitleL->Caption(), "");
  EXPECT_EQ(Moves(), 0);
  boxes_.Push(IDOK);
  boxes_.Push(IDOK);
  ClickAt(*f.NextBtn, 30, 10);
  ClickAt(*f.PreBtn, 30, 10);
  EXPECT_EQ(boxes_.Boxes().size(), 2u);
  for (int tag = 0; tag < 6; ++tag) Arrow(tag);
  ClickPoint(3, 3);
  ClickAt(*f.TestBtn, 20, 10);
  ClickPoint(3, 3);
  ClickAt(*f.TestBtn, 20, 10);
  EXPECT_EQ(f.BoardView()->PointColor(3, 3), 0);
  f.SeqMemoJump(f.SeqMemo, 0);
  EXPECT_EQ(f.Lecture.FCurTeach, 1);
}

// Steps stop once the move count stops changing, even when a stored move can no longer be
// played (Redo then reports success without a move).
TEST_F(MainFormTest, SteppingLoopsEndWhenNothingChanges) {
  Load("basic19.ctf");
  TMainForm& f = *form_;
  Arrow(2);
  // The point of move 7 (rf) is taken by another stone: its redo cannot be played.
  f.Board()->SetColorRaw(18, 6, 2);
  Arrow(5);
  EXPECT_EQ(Moves(), 6);
  Arrow(4);
  EXPECT_EQ(Moves(), 6);
  ClickAt(*f.AutoBtn, 20, 10);
  sys_->RunFor(1005);
  EXPECT_EQ(f.AutoBtn->Tag, 0);
  EXPECT_EQ(Moves(), 6);
}

// Each form has its own board pictures: one form going leaves the other's whole.
TEST_F(MainFormTest, TwoFormsKeepTheirOwnPictures) {
  auto second = MakeForm();
  Load("small9.ctf", "a");
  Load("basic19.ctf", "b", second.get());
  TBitmap before = Shot(second.get());
  form_.reset();
  second->BoardView()->Redraw();
  sys_->ProcessMessages();
  TBitmap after = Shot(second.get());
  EXPECT_TRUE(Same(before, after));
  second.reset();
}

// A newer request made while an older one waits cancels the older, which reports an error;
// the newer one's lecture is what shows.
TEST_F(MainFormTest, ANewerGetFileCancelsTheOlder) {
  TMainForm& f = *form_;
  TTimer later(nullptr);
  later.SetInterval(20);
  bool innerOk = false;
  later.OnTimer = [&](TObject*) {
    later.SetEnabled(false);
    f.getFile(TVariant::Cp949("korean13.ctf"), TVariant::Cp949("inner"));
    innerOk = true;
  };
  later.SetEnabled(true);
  EXPECT_ANY_THROW(f.getFile(TVariant::Cp949("fault-stalled.ctf"), TVariant::Cp949("outer")));
  EXPECT_TRUE(innerOk);
  EXPECT_EQ(f.SKindL->Caption(), "inner");
  EXPECT_EQ(f.Lecture.FBoardSize, 13);
}

// While a slow reply comes in, clicks and ticks are handled against the lecture on show.
TEST_F(MainFormTest, ClicksAndTicksDuringASlowDownload) {
  Load("basic19.ctf");
  TMainForm& f = *form_;
  Arrow(0);
  TTimer clicker(nullptr);
  clicker.SetInterval(30);
  int clicks = 0;
  clicker.OnTimer = [&](TObject*) {
    if (clicks++ < 2) Arrow(3);
  };
  clicker.SetEnabled(true);
  f.getFile(TVariant::Cp949("fault-slow.ctf"), TVariant::Cp949("slow"));
  clicker.SetEnabled(false);
  EXPECT_GE(clicks, 2);
  EXPECT_EQ(f.SKindL->Caption(), "slow");
  EXPECT_EQ(f.ConferL->Caption().empty(), false);
}

}  // namespace
