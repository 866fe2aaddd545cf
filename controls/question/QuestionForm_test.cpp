// The question board's form in-process, headless on the virtual clock: layout, editing with
// every tool, the arrows, auto play, NewBtn, move numbers, record files through the registry
// and the file dialog, trial mode, and the mends of the form; pixel probes on the composed
// window, and pictures of a loaded question, trial mode and a reply page.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "board/BoardFormTestSupport.h"
#include "controls/question/XQNABoradImpl1.h"

using namespace ZudGoBase;

namespace {

std::string Fixture(const char* name) { return std::string(BADUK_SOURCE_DIR) + "/controls/question/testdata/" + name; }

class QuestionFormTest : public TBoardFormTest<TXQNABorad> {
 protected:
  QuestionFormTest() : TBoardFormTest({900, 560, 436, 556}) {}

  void Load(const std::string& nonseq, const std::string& seq, const std::string& mark, const std::string& page = "q") {
    Qna::TQnaRecord& r = form_->Record();
    r.FNonSeq = nonseq;
    r.FSeq = seq;
    r.FMark = mark;
    form_->PutWebPage(page);
    sys_->ProcessMessages();
  }

  void Click(TControl& c) { ClickAt(c, c.Width() / 2, c.Height() / 2); }
  // The form as composed once what is pending has run.
  TBitmap Shot(TXQNABorad* f = nullptr) {
    sys_->ProcessMessages();
    return TBoardFormTest::Shot(f);
  }
  // The colour at the centre of a board point, offset by (dx, dy), in the composed form.
  TColor PointPixel(TBitmap& b, int X, int Y, int dx = 0, int dy = 0) {
    const int cell = form_->BoardView()->CellSize();
    const TPoint p = form_->MainGoPB->ClientToScreen({(X - 1) * cell + cell / 2 + dx, (Y - 1) * cell + cell / 2 + dy});
    const TPoint o = form_->ClientToScreen({0, 0});
    return PixelToColor(b.ScanLine(p.Y - o.Y)[p.X - o.X]);
  }
  static int Brightness(TColor c) { return (GetRValue(c) + GetGValue(c) + GetBValue(c)) / 3; }
  // The board panel of two pictures: the number of differing pixels.
  int BoardDiff(TBitmap& a, TBitmap& b) {
    const TPoint p = form_->PanP->ClientToScreen({0, 0});
    const TPoint o = form_->ClientToScreen({0, 0});
    int n = 0;
    for (int y = p.Y - o.Y; y < p.Y - o.Y + form_->PanP->Height(); ++y)
      for (int x = p.X - o.X; x < p.X - o.X + form_->PanP->Width(); ++x) n += a.ScanLine(y)[x] != b.ScanLine(y)[x];
    return n;
  }
  void SavePicture(const char* name) {
    const std::filesystem::path folder = std::filesystem::path(BADUK_BINARY_DIR) / "askgrid_pictures";
    std::filesystem::create_directories(folder);
    Shot().SaveToPNG((folder / name).string());
  }
  // The model's moves as the page reads them (seqstr).
  std::string Sequence() const {
    std::string seq;
    form_->Board()->GetSequenceText(seq);
    return seq;
  }
  int Stone(int X, int Y) { return form_->Record().FStones[Qna::GridIndex(X, Y)]; }
  int Mark(int X, int Y) { return form_->Record().FMarks[Qna::GridIndex(X, Y)]; }
  int ViewMark(int X, int Y) { return form_->BoardView()->PointMark(X, Y); }
  void Tool(TLMDSpeedButton* b) { Click(*b); }
  static void PutKey(const char* name, const std::string& value) {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey("\\Software\\Quil2000\\DirPath Info", true));
    reg.WriteString(name, value);
    reg.CloseKey();
  }
};

// ---------------------------------------------------------------------------------------
// The form as created

TEST_F(QuestionFormTest, CreatedAsTheFormResourceSays) {
  TXQNABorad& f = *form_;
  ExpectPlaces({{f.FunctionP, 0, 0, f.ClientWidth(), 61}, {f.epImagePanel1, 6, 4, 417, 30}, {f.WPlayer, 8, 8, 151, 14},
                {f.Image1, 162, 4, 92, 20},   {f.BPlayer, 257, 8, 151, 14},     {f.BWBtn, 63, 37, 27, 20},
                {f.KorBtn, 360, 37, 22, 20},  {f.KoreanCB, 384, 38, 38, 20},    {f.PanP, 0, 63, 428, 430},
                {f.MainGoPB, 5, 5, 438, 438}, {f.BottomP, 0, 493, 428, 36},     {f.secondSE, 187, 7, 43, 21},
                {f.AutoBtn, 234, 7, 55, 20},  {f.NumBtn, 306, 7, 55, 20},       {f.TestBtn, 365, 7, 55, 20}});
  EXPECT_EQ(f.BoardView()->BoardPixels(), 418);
  EXPECT_EQ(f.BoardView()->CellSize(), 22);
  EXPECT_TRUE(f.BWBtn->Pressed());
  EXPECT_EQ(f.KoreanCB->Items()->Count(), 9);
  EXPECT_EQ(f.KoreanCB->ItemIndex(), 0);
  const std::pair<TLMDSpeedButton*, const char*> hints[] = {
      {f.OpenBtn, "파일열기"}, {f.NewBtn, "새로작성하기"}, {f.BWBtn, "흑백교대로"}, {f.BBtn, "흑돌만"},
      {f.WBtn, "백돌만"},     {f.EraserBtn, "지우기"},     {f.ChBtn, "돌바꾸기"},   {f.TriBtn, "△모양넣기"},
      {f.XBtn, "Ⅹ모양넣기"}, {f.CirBtn, "○모양넣기"},    {f.SquBtn, "□모양넣기"}, {f.KorBtn, "가나다넣기"}};
  for (const auto& [b, hint] : hints) {
    EXPECT_EQ(b->Hint(), K(hint));
    EXPECT_GT(b->Glyph().Width(), 0) << hint;
  }
  for (int tag = 0; tag < 6; ++tag) {
    EXPECT_EQ(f.NavButton(tag)->Parent(), f.BottomP);
    EXPECT_EQ(f.NavButton(tag)->Left(), 5 + 27 * tag);
  }
  TBitmap b = Shot();
  // The board panel's own colour shows at its bottom-right corner, below the board.
  const TPoint p = f.PanP->ClientToScreen({f.PanP->Width() - 4, f.PanP->Height() - 4});
  const TPoint o = f.ClientToScreen({0, 0});
  EXPECT_EQ(PixelToColor(b.ScanLine(p.Y - o.Y)[p.X - o.X]), static_cast<TColor>(12170151));
}

// ---------------------------------------------------------------------------------------
// Pixels of a loaded question

TEST_F(QuestionFormTest, LoadedQuestionShowsStonesMarksAndLabels) {
  Load("B[dd]W[pp];", "B[pd]W[dp];", "690[jj]050[cc];");
  TBitmap b = Shot();
  // Stones are probed off their centre, where a move's number is written.
  EXPECT_LT(Brightness(PointPixel(b, 4, 4, 5, 4)), 80);    // black setup stone
  EXPECT_GT(Brightness(PointPixel(b, 16, 16, -6, -3)), 180);  // white setup stone
  EXPECT_LT(Brightness(PointPixel(b, 16, 4, 5, 4)), 80);    // black move
  EXPECT_GT(Brightness(PointPixel(b, 4, 16, -6, -3)), 180);   // white move
  EXPECT_EQ(ViewMark(10, 10), 690);
  EXPECT_EQ(ViewMark(3, 3), 600);
  // The triangle is drawn over the empty point: some pixel near the point differs from an
  // empty point elsewhere.
  int marked = 0;
  for (int d = -6; d <= 6; ++d) marked += PointPixel(b, 10, 10, d, 3) != PointPixel(b, 12, 12, d, 3);
  EXPECT_GT(marked, 0);
  SavePicture("loaded_question.png");
}

TEST_F(QuestionFormTest, LabelsAndThePressedToolInPixels) {
  // White name text appears in the strip only once the names are set.
  auto whiteIn = [&](TBitmap& b, TControl& c) {
    const TPoint p = c.ClientToScreen({0, 0});
    const TPoint o = form_->ClientToScreen({0, 0});
    int n = 0;
    for (int y = 0; y < c.Height(); ++y)
      for (int x = 0; x < c.Width(); ++x) n += PixelToColor(b.ScanLine(p.Y - o.Y + y)[p.X - o.X + x]) == clWhite;
    return n;
  };
  TBitmap before = Shot();
  EXPECT_EQ(whiteIn(before, *form_->WPlayer), 0);
  form_->SetNames(K("흰돌"), K("3단"), K("검은돌"), K("1급"));
  TBitmap after = Shot();
  EXPECT_GT(whiteIn(after, *form_->WPlayer), 10);
  EXPECT_GT(whiteIn(after, *form_->BPlayer), 10);
  EXPECT_EQ(form_->WPlayer->Caption(), K("흰돌 3단"));
  // The pressed tool looks different from itself raised: BWBtn before and after BBtn is chosen.
  auto region = [&](TBitmap& b, TControl& c) {
    const TPoint p = c.ClientToScreen({0, 0});
    const TPoint o = form_->ClientToScreen({0, 0});
    std::vector<TPixel> px;
    for (int y = 0; y < c.Height(); ++y)
      for (int x = 0; x < c.Width(); ++x) px.push_back(b.ScanLine(p.Y - o.Y + y)[p.X - o.X + x]);
    return px;
  };
  const auto pressed = region(after, *form_->BWBtn);
  Tool(form_->BBtn);
  EXPECT_FALSE(form_->BWBtn->Pressed());
  TBitmap later = Shot();
  EXPECT_NE(region(later, *form_->BWBtn), pressed);
}

TEST_F(QuestionFormTest, ReplyPagePicture) {
  Load("W[aa]B[ab];", "B[ba]W[pd];", "", "reply");
  TBitmap b = Shot();
  // The captured white stone is gone: wood where it stood, a black stone below it.
  EXPECT_GT(Brightness(PointPixel(b, 1, 1, 5, 5)), 80);
  EXPECT_LT(Brightness(PointPixel(b, 1, 2, 5, 5)), 80);
  EXPECT_EQ(form_->Record().StonesToText(), "B[ba]B[ab]W[pd];");
  SavePicture("reply_page.png");
}

// ---------------------------------------------------------------------------------------
// Editing

TEST_F(QuestionFormTest, AlternateMovesRightClickAndOccupiedPoints) {
  ClickPoint(4, 4);
  ClickPoint(16, 16);
  EXPECT_EQ(Moves(), 2);
  EXPECT_EQ(Sounds(), 2);
  EXPECT_EQ(form_->Record().FMoveCount, 2);
  ClickPoint(4, 4);  // occupied
  EXPECT_EQ(Moves(), 2);
  ClickPoint(16, 16, ibRight);
  EXPECT_EQ(Moves(), 1);
  EXPECT_EQ(Sounds(), 2);  // taken back silently
}

TEST_F(QuestionFormTest, CoordinateStripEditsNothing) {
  for (TLMDSpeedButton* b : {form_->BWBtn, form_->BBtn, form_->TriBtn, form_->KorBtn}) {
    Tool(b);
    form_->EditPoint(20, 5);
    form_->EditPoint(5, 20);
    form_->EditPoint(20, 20);
    ClickAt(*form_->MainGoPB, 19 * 22 + 5, 4 * 22 + 11);  // in the strip right of the last line
  }
  EXPECT_EQ(Moves(), 0);
  EXPECT_EQ(form_->Record().StonesToText(), ";");
  EXPECT_EQ(form_->Record().MarksToText(), ";");
}

TEST_F(QuestionFormTest, ClickOnAnEmptyPointDropsTakenBackMovesTheEraserKeepsThem) {
  Load("B[dd];", "B[pd]W[dp]B[qq];", "");
  Arrow(2);
  Arrow(2);
  ASSERT_EQ(Moves(), 1);
  // The eraser on the setup stone keeps the two moves taken back.
  Tool(form_->EraserBtn);
  ClickPoint(4, 4);
  EXPECT_EQ(Stone(4, 4), 0);
  Arrow(5);
  EXPECT_EQ(Moves(), 3);
  Arrow(2);
  Arrow(2);
  // A triangle on an empty point drops them.
  Tool(form_->TriBtn);
  ClickPoint(10, 10);
  EXPECT_EQ(form_->Record().FMoveCount, 1);
  Arrow(5);
  EXPECT_EQ(Moves(), 1);
}

TEST_F(QuestionFormTest, MarksGoOnSetupStonesNotOnPlayedOnesTheEraserSparesPlayedStones) {
  Load("B[dd];", "W[pd];", "");
  Tool(form_->TriBtn);
  ClickPoint(16, 4);  // played stone
  EXPECT_EQ(Mark(16, 4), 0);
  ClickPoint(4, 4);  // setup stone
  EXPECT_EQ(Mark(4, 4), 690);
  const struct {
    TLMDSpeedButton* tool;
    int code;
  } shapes[] = {{form_->XBtn, 691}, {form_->CirBtn, 692}, {form_->SquBtn, 693}, {form_->TriBtn, 690}};
  for (const auto& s : shapes) {
    Tool(s.tool);
    ClickPoint(10, 10);
    EXPECT_EQ(Mark(10, 10), s.code);
    EXPECT_EQ(ViewMark(10, 10), s.code);
  }
  Tool(form_->EraserBtn);
  ClickPoint(4, 4);
  EXPECT_EQ(Mark(4, 4), 0);
  EXPECT_EQ(Stone(4, 4), 0);
  EXPECT_EQ(form_->Board()->GetColorAt(4, 4), 0);
  // A played stone stays whatever the eraser does, even with a mark put on it by a text.
  form_->Record().FMark = "691[pd];";
  form_->PutWebPage("q");
  ClickPoint(16, 4);
  EXPECT_EQ(Mark(16, 4), 0);
  EXPECT_EQ(form_->Board()->GetColorAt(16, 4), 2);
  TBitmap b = Shot();
  EXPECT_GT(Brightness(PointPixel(b, 16, 4)), 180);
  EXPECT_EQ(form_->Record().FOrigStones[Qna::GridIndex(4, 4)], 1);  // the loaded copy stays
}

TEST_F(QuestionFormTest, KoreanLettersInTurnAndWithTypedText) {
  Tool(form_->KorBtn);
  for (int i = 0; i < 10; ++i) ClickPoint(i + 1, 1);
  const int expected[10] = {130, 131, 132, 133, 134, 135, 136, 137, 138, 130};
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(Mark(i + 1, 1), expected[i]);
    EXPECT_EQ(ViewMark(i + 1, 1), expected[i] + 550);
  }
  // Typed text selects no letter: 129 is stored (view code 679, no glyph), then the first.
  form_->KoreanCB->SetItemIndex(-1);
  ClickPoint(1, 3);
  ClickPoint(2, 3);
  EXPECT_EQ(Mark(1, 3), 129);
  EXPECT_EQ(ViewMark(1, 3), 679);
  EXPECT_EQ(Mark(2, 3), 130);
}

TEST_F(QuestionFormTest, SetupStonesChangeAndNewBtn) {
  Load("B[dd];", "B[pd]W[dp];", "690[cc];");
  Tool(form_->WBtn);
  ClickPoint(10, 10);
  Tool(form_->BBtn);
  ClickPoint(11, 11);
  EXPECT_EQ(Stone(10, 10), 2);
  EXPECT_EQ(Stone(11, 11), 1);
  Tool(form_->EraserBtn);
  ClickPoint(3, 3);
  ClickPoint(4, 4);
  Tool(form_->BWBtn);
  Click(*form_->ChBtn);  // the next move is the other colour: white again after white
  ClickPoint(17, 17);
  EXPECT_EQ(form_->Board()->GetColorAt(17, 17), 2);
  Click(*form_->NewBtn);
  EXPECT_EQ(form_->Record().StonesToText(), "B[dd];");
  EXPECT_EQ(form_->Record().MarksToText(), "690[cc];");
  EXPECT_EQ(Sequence(), "B[pd]W[dp];");
  EXPECT_EQ(form_->Board()->GetColorAt(10, 10), 0);
  EXPECT_EQ(ViewMark(3, 3), 690);
}

// The setup stones and marks of both loads, the moves of the second alone.
TEST_F(QuestionFormTest, NewBtnAfterARepeatedLoadShowsTheLastLoadsMoves) {
  Load("B[dd];", "B[pd];", "");
  Load("", "W[dp];", "690[cc];");
  ClickPoint(10, 10);
  Click(*form_->NewBtn);
  EXPECT_EQ(Sequence(), "W[dp];");
  EXPECT_EQ(form_->Board()->GetColorAt(16, 4), 0);
  EXPECT_EQ(form_->Record().StonesToText(), "B[dd];");
  EXPECT_EQ(form_->Record().MarksToText(), "690[cc];");
}

// A move the rules refused stays in the record, and NewBtn replays it through the same rule:
// the side swaps to its colour and the point is refused again, nothing is inserted.
TEST_F(QuestionFormTest, NewBtnReplaysRefusedMovesToTheSameEffect) {
  // Worked by hand. A game record without handicap, moves W KK, W AA (column and row 0, off
  // the board), B CC, B AA: white plays (10, 10); white again, refused; black plays (2, 2);
  // black again, refused, so black is to move. A move text B pd, B pd: black plays (16, 4),
  // black again on the same point, refused: black is to move.
  const struct {
    const char* fixture;  // a game record opened, or nullptr
    const char* seq;      // a move text loaded
    const char* seqstr;
    int turn;
    int recorded;
  } cases[] = {
      {"record_offboard.ngf", nullptr, "W[jj]B[bb];", scBlack, 4},
      {nullptr, "B[pd]B[pd];", "B[pd];", scBlack, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fixture ? c.fixture : c.seq);
    form_->Record().ClearAll();
    if (c.fixture)
      form_->ReadRecordFile(Fixture(c.fixture));
    else
      Load("", c.seq, "");
    EXPECT_EQ(Sequence(), c.seqstr) << "after the load";
    EXPECT_EQ(form_->Board()->GetTurn(), c.turn) << "after the load";
    EXPECT_EQ(form_->Record().FOrigMoveCount, c.recorded);
    Click(*form_->NewBtn);
    EXPECT_EQ(Sequence(), c.seqstr) << "after NewBtn";
    EXPECT_EQ(form_->Board()->GetTurn(), c.turn) << "after NewBtn";
    sys_->RunFor(600);  // the next click on NewBtn is no double click
  }
}

// The loaded copies hold what the recording loads put and nothing the user or a trial added:
// a user's stone, mark and move, then in trial mode a stone, a move and a second load, then
// trial mode left and NewBtn.
TEST_F(QuestionFormTest, LoadedCopiesTakeNoEditsNewBtnShowsWhatTheLoadsShowed) {
  Load("B[dd];", "B[pd]B[pd];", "690[cc];");
  // The user's edits: a white stone, an X and a move (black's, the refused move left black
  // to move).
  Tool(form_->WBtn);
  ClickPoint(10, 10);
  Tool(form_->XBtn);
  ClickPoint(3, 16);
  Tool(form_->BWBtn);
  ClickPoint(17, 17);
  ASSERT_EQ(Sequence(), "B[pd]B[qq];");
  // Trial mode: a black stone, white's move, then the page loads again.
  Click(*form_->TestBtn);
  Tool(form_->BBtn);
  ClickPoint(5, 5);
  Tool(form_->BWBtn);
  ClickPoint(6, 6);
  Load("W[cq];", "W[dp]W[dp];", "692[ss];");
  Click(*form_->TestBtn);
  ASSERT_EQ(form_->FMode, TReplayForm::TReplayMode::Normal);
  Click(*form_->NewBtn);
  // Worked by hand: the setup stones of both loads, their marks, and the second load's moves,
  // W dp, W dp (refused): white is to move.
  EXPECT_EQ(form_->Record().StonesToText(), "B[dd]W[cq];");
  EXPECT_EQ(form_->Record().MarksToText(), "690[cc]692[ss];");
  EXPECT_EQ(Sequence(), "W[dp];");
  EXPECT_EQ(form_->Board()->GetTurn(), scWhite);
  const struct {
    int X, Y, color;
  } points[] = {{4, 4, 1}, {3, 17, 2}, {16, 4, 0}, {4, 16, 2}, {10, 10, 0}, {17, 17, 0}, {5, 5, 0}, {6, 6, 0}};
  for (const auto& p : points) {
    EXPECT_EQ(form_->Board()->GetColorAt(p.X, p.Y), p.color) << p.X << "," << p.Y;
    EXPECT_EQ(form_->BoardView()->PointColor(p.X, p.Y), p.color) << p.X << "," << p.Y;
  }
  EXPECT_EQ(ViewMark(3, 16), 0);
  EXPECT_EQ(ViewMark(19, 19), 692);
}

// ---------------------------------------------------------------------------------------
// Arrows, auto play, numbers

TEST_F(QuestionFormTest, ArrowsStepAndStopWhereRedoDoesNotAdvance) {
  Load("", "B[aa]W[bb]B[cc]W[dd]B[ee]W[ff]B[gg];", "");
  const struct {
    int tag;
    int moves;
  } steps[] = {{0, 0}, {3, 1}, {4, 6}, {5, 7}, {1, 2}, {2, 1}, {5, 7}};
  for (const auto& s : steps) {
    Arrow(s.tag);
    EXPECT_EQ(Moves(), s.moves) << "arrow " << s.tag;
  }
  // A load puts a stone where a taken-back move goes: replaying to the end stops there.
  Arrow(0);
  Load("W[cc];", "", "");
  Arrow(5);
  EXPECT_EQ(Moves(), 2);
  // Auto play stops there too.
  Click(*form_->AutoBtn);
  sys_->RunFor(1005);
  EXPECT_EQ(form_->AutoBtn->Caption(), K("자동보기"));
  EXPECT_FALSE(form_->Timer->Enabled());
}

TEST_F(QuestionFormTest, AutoPlayPaceAndEnd) {
  Load("", "B[aa]W[bb]B[cc];", "");
  Arrow(0);
  form_->secondSE->SetValue(3);
  Click(*form_->AutoBtn);
  EXPECT_EQ(form_->AutoBtn->Caption(), K("보기멈춤"));
  ExpectMovesAfter({{2900, 0}, {200, 1}, {6000, 3}});
  sys_->RunFor(3000);
  EXPECT_EQ(form_->AutoBtn->Caption(), K("자동보기"));
  EXPECT_EQ(form_->AutoBtn->Tag, 0);
}

TEST_F(QuestionFormTest, BoardClickStopsAutoPlayButTheCaptionStays) {
  Load("", "B[aa]W[bb]B[cc];", "");
  Arrow(0);
  Click(*form_->AutoBtn);
  sys_->RunFor(1005);
  ClickPoint(10, 10, ibRight);
  const int moves = Moves();
  sys_->RunFor(3000);
  EXPECT_EQ(Moves(), moves);
  EXPECT_EQ(form_->AutoBtn->Caption(), K("보기멈춤"));
  EXPECT_FALSE(form_->Timer->Enabled());
  Click(*form_->AutoBtn);
  EXPECT_EQ(form_->AutoBtn->Caption(), K("자동보기"));
}

TEST_F(QuestionFormTest, NumbersAndTheLastMoveMarkerInTheStoneColour) {
  Load("", "B[pd]W[dp];", "");
  // A move taken back: the last stone reported and the last move's stone differ in colour.
  ClickPoint(10, 10);
  Arrow(2);
  Click(*form_->NumBtn);
  EXPECT_EQ(form_->NumBtn->Caption(), K("수순표시"));
  TBitmap b = Shot();
  // The last move (white, 4-16) carries the marker and stays white.
  EXPECT_GT(Brightness(PointPixel(b, 4, 16, -7, 0)), 180);
  EXPECT_EQ(form_->BoardView()->PointColor(4, 16), 2);
  Click(*form_->NumBtn);
  EXPECT_EQ(form_->NumBtn->Caption(), K("수순지움"));
  TNumberBoard numbers{};
  form_->Board()->GetNumberBoard(numbers);
  EXPECT_EQ(numbers[PointIndex(16, 4)], 1);
  EXPECT_EQ(numbers[PointIndex(4, 16)], 2);
}

// ---------------------------------------------------------------------------------------
// Record files and the SGF file

TEST_F(QuestionFormTest, ClientRecordThroughTheRegistry) {
  std::filesystem::create_directories(dir_ / "drive_c" / "Quil2000");
  PutKey("quilpath", "C:\\Quil2000");
  const std::filesystem::path file = dir_ / "drive_c" / "Quil2000" / "qna.NGF";
  // A bad file changes nothing and stays.
  std::filesystem::copy_file(Fixture("short_moves.ngf"), file);
  Load("B[jj];", "", "");
  EXPECT_THROW(form_->LoadClientRecord(), Qna::ENgfError);
  EXPECT_TRUE(std::filesystem::exists(file));
  EXPECT_EQ(form_->Record().StonesToText(), "B[jj];");
  EXPECT_EQ(form_->FWNick, "");
  // A good one is added to the position and removed.
  std::filesystem::remove(file);
  std::filesystem::copy_file(Fixture("client_h2.ngf"), file);
  form_->LoadClientRecord();
  EXPECT_FALSE(std::filesystem::exists(file));
  EXPECT_EQ(form_->Record().StonesToText(), "B[pd]B[jj]B[dp];");
  EXPECT_EQ(form_->WPlayer->Caption(), K("흰돌이 3단"));
  EXPECT_EQ(form_->BPlayer->Caption(), K("검은돌 1급"));
  EXPECT_EQ(Moves(), 3);
  // The second time there is nothing to read.
  form_->LoadClientRecord();
  EXPECT_EQ(Moves(), 3);
}

// The exchange file is a load too: its stones join the loaded setup stones, its moves replace
// the question's; a user's stone stays out.
TEST_F(QuestionFormTest, ClientRecordIsWhatNewBtnReturnsTo) {
  std::filesystem::create_directories(dir_ / "drive_c" / "Quil2000");
  PutKey("quilpath", "C:\\Quil2000");
  std::filesystem::copy_file(Fixture("client_h2.ngf"), dir_ / "drive_c" / "Quil2000" / "qna.NGF");
  Load("", "B[aa]W[ss];", "");
  Tool(form_->WBtn);
  ClickPoint(10, 10);
  form_->LoadClientRecord();
  Click(*form_->NewBtn);
  // Worked by hand from the file: black stones at QE and EQ, moves B DD, W PP, B CQ.
  EXPECT_EQ(form_->Record().StonesToText(), "B[pd]B[dp];");
  EXPECT_EQ(Sequence(), "B[cc]W[oo]B[bp];");
  EXPECT_EQ(form_->Board()->GetColorAt(10, 10), 0);
  EXPECT_EQ(form_->Board()->GetColorAt(1, 1), 0);
}

TEST_F(QuestionFormTest, ClientRecordWithoutTheKeyDoesNothing) {
  form_->LoadClientRecord();
  EXPECT_EQ(Moves(), 0);
}

TEST_F(QuestionFormTest, OpenDialogFindsLowerCaseNamesAndReadsTheRecord) {
  const std::filesystem::path gibo = dir_ / "drive_c" / "gibo";
  std::filesystem::create_directories(gibo);
  std::filesystem::copy_file(Fixture("record_h3.ngf"), gibo / "game.ngf");
  std::filesystem::copy_file(Fixture("bad_count.ngf"), gibo / "BAD.NGF");
  std::filesystem::copy_file(Fixture("record_h3.ngf"), gibo / "notes.txt");
  PutKey("gibodir", "C:\\gibo");
  Load("W[jj];", "", "690[aa];");
  files_.Choose("game.ngf");
  Click(*form_->OpenBtn);
  ASSERT_EQ(files_.Dialogs().size(), 1u);
  EXPECT_EQ(files_.Dialogs()[0].Filter, "Gibo files (*.ngf)|*.NGF");
  EXPECT_EQ(files_.Dialogs()[0].Files, (std::vector<std::string>{"BAD.NGF", "game.ngf"}));
  EXPECT_EQ(form_->Record().StonesToText(), "B[pd]B[dp]B[pp];");
  EXPECT_EQ(form_->Record().MarksToText(), ";");
  EXPECT_EQ(form_->WPlayer->Caption(), "whitename   4dan");
  // NewBtn returns to the record as read, the three stones the board shows.
  ClickPoint(1, 1);
  Click(*form_->NewBtn);
  EXPECT_EQ(form_->Record().StonesToText(), "B[pd]B[dp]B[pp];");
  EXPECT_EQ(Moves(), 2);
  // A bad file: an error naming its line, the position as it was.
  files_.Choose("BAD.NGF");
  try {
    form_->OpenBtnClick(form_->OpenBtn);
    ADD_FAILURE() << "a bad file was read";
  } catch (const Qna::ENgfError& e) {
    EXPECT_NE(std::string(e.what()).find("line 6"), std::string::npos) << e.what();
  }
  EXPECT_EQ(form_->Record().StonesToText(), "B[pd]B[dp]B[pp];");
  EXPECT_EQ(Moves(), 2);
  // Cancelled: nothing changes.
  files_.Cancel();
  Click(*form_->OpenBtn);
  EXPECT_EQ(Moves(), 2);
}

TEST_F(QuestionFormTest, SaveSgfWritesTakenBackMovesToo) {
  Load("", "B[ba]W[pd];", "");
  Arrow(2);
  Arrow(2);
  boxes_.Push(IDOK);
  form_->SaveSgf();
  std::ifstream in(dir_ / "drive_c" / "velmar.sgf", std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text, "(\r\n;B[ba];W[pd]\r\n)\r\n");
  ASSERT_EQ(boxes_.Boxes().size(), 1u);
  EXPECT_EQ(boxes_.Boxes()[0].Caption, K("알림"));
}

// ---------------------------------------------------------------------------------------
// Trial mode

TEST_F(QuestionFormTest, TrialModeRestoresModelAndViewWhole) {
  Load("B[dd]W[ee];", "B[pd]W[dp];", "690[jj]130[cc];");
  Click(*form_->ChBtn);
  ClickPoint(17, 17);  // white twice in a row
  TBitmap before = Shot();
  Click(*form_->TestBtn);
  EXPECT_EQ(form_->TestBtn->Caption(), K("검토마침"));
  EXPECT_EQ(form_->PanP->Color(), static_cast<TColor>(8421440));
  EXPECT_EQ(form_->FMode, TReplayForm::TReplayMode::Trial);
  // The panel's colour shows at its corner.
  TBitmap trial = Shot();
  const TPoint p = form_->PanP->ClientToScreen({form_->PanP->Width() - 4, form_->PanP->Height() - 4});
  const TPoint o = form_->ClientToScreen({0, 0});
  EXPECT_EQ(PixelToColor(trial.ScanLine(p.Y - o.Y)[p.X - o.X]), static_cast<TColor>(8421440));
  // Trial edits: moves numbered from 1, a captured setup stone, stones and marks.
  Tool(form_->BWBtn);
  ClickPoint(5, 4);
  EXPECT_EQ(form_->Board()->GetNumberAt(5, 4), 1);
  const int rest[][2] = {{11, 11}, {5, 6}, {11, 12}, {4, 5}, {11, 13}, {6, 5}};
  for (const auto& m : rest) ClickPoint(m[0], m[1]);
  EXPECT_EQ(form_->Board()->GetColorAt(5, 5), 0);  // the white setup stone is taken
  Tool(form_->BBtn);
  ClickPoint(1, 1);
  Tool(form_->SquBtn);
  ClickPoint(2, 2);
  Tool(form_->EraserBtn);
  ClickPoint(4, 4);
  SavePicture("trial_mode.png");
  Click(*form_->TestBtn);
  EXPECT_EQ(form_->TestBtn->Caption(), K("놓아보기"));
  EXPECT_EQ(form_->PanP->Color(), static_cast<TColor>(12170151));
  EXPECT_EQ(form_->Record().StonesToText(), "B[dd]W[ee];");
  EXPECT_EQ(form_->Record().MarksToText(), "130[cc]690[jj];");
  EXPECT_EQ(form_->Board()->GetColorAt(5, 5), 2);
  EXPECT_EQ(form_->Board()->GetColorAt(1, 1), 0);
  EXPECT_EQ(Sequence(), "B[pd]W[dp]W[qq];");
  TBitmap after = Shot();
  EXPECT_EQ(BoardDiff(before, after), 0);
}

TEST_F(QuestionFormTest, TrialKeepsMovesTakenBackBeforeIt) {
  Load("", "B[aa]W[bb]B[cc];", "");
  Arrow(2);
  Arrow(2);
  Click(*form_->TestBtn);
  ClickPoint(10, 10);
  Click(*form_->TestBtn);
  EXPECT_EQ(Moves(), 1);
  EXPECT_EQ(form_->Board()->GetColorAt(10, 10), 0);
  Arrow(5);
  EXPECT_EQ(Moves(), 3);
  // With numbers shown on entry, they are shown again after.
  EXPECT_EQ(form_->NumBtn->Caption(), K("수순지움"));
}

TEST_F(QuestionFormTest, TrialWithNumbersHiddenKeepsThemHidden) {
  Load("", "B[aa]W[bb];", "");
  Click(*form_->NumBtn);
  Click(*form_->TestBtn);
  ClickPoint(10, 10);
  Click(*form_->TestBtn);
  EXPECT_EQ(form_->NumBtn->Caption(), K("수순표시"));
  EXPECT_EQ(form_->NumBtn->Tag, 1);
  // Outside trial mode NewBtn and OpenBtn act again; inside they did nothing.
  Click(*form_->TestBtn);
  Click(*form_->NewBtn);
  EXPECT_EQ(form_->Board()->GetColorAt(10, 10), 0);
  Click(*form_->OpenBtn);
  EXPECT_TRUE(files_.Dialogs().empty());
  Click(*form_->TestBtn);
}

// ---------------------------------------------------------------------------------------
// Two boards

TEST_F(QuestionFormTest, TwoBoardsKeepTheirPictures) {
  other_ = MakeForm(440);
  Load("B[dd];", "", "");
  TBitmap before = Shot();
  other_.reset();
  sys_->ProcessMessages();
  form_->BoardView()->Redraw();
  TBitmap after = Shot();
  EXPECT_EQ(BoardDiff(before, after), 0);
}

}  // namespace
