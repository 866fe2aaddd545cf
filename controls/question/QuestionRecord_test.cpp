// The question board's position record: the three page texts read and written, the load of
// an ordinary and a reply page, ClearAll, and the mends of the text readers.
#include "controls/question/QnaRecord.h"
#include "controls/question/QnaRecordTestSupport.h"
#include "platform/text/Convert.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

using namespace Qna;
using namespace ZudGoBase;

namespace {

class RecordTest : public TRecordTest {
 protected:
  void Load(const std::string& nonseq, const std::string& seq, const std::string& mark, const std::string& page = "") {
    rec->FNonSeq = nonseq;
    rec->FSeq = seq;
    rec->FMark = mark;
    rec->Load(page);
  }
  int Stone(int X, int Y) const { return rec->FStones[GridIndex(X, Y)]; }
  int Mark(int X, int Y) const { return rec->FMarks[GridIndex(X, Y)]; }
};

// ---- the readers on their own -----------------------------------------------------------

struct StoneCase {
  const char* text;
  uint8_t first;
  std::vector<std::tuple<int, int, int, bool>> records;  // colour, X, Y, on the board
};

TEST(StoneText, RecordsColoursAndTerminator) {
  const StoneCase cases[] = {
      {"B[pd]W[dp];", 1, {{1, 16, 4, true}, {2, 4, 16, true}}},
      {"B[pd]W[dp]", 1, {{1, 16, 4, true}}},  // the last record needs the terminator
      {"", 1, {}},
      {";", 1, {}},
      {"B[pd", 1, {}},
      {"x[aa]W[ss];", 2, {{2, 1, 1, true}, {2, 19, 19, true}}},  // first without colour: side to move
      {"B[aa]?[bb];", 2, {{1, 1, 1, true}, {1, 2, 2, true}}},    // colour of the record before
      {"B[ta]W[a`]B[sz];", 1, {{1, 20, 1, false}, {2, 1, 0, false}, {1, 19, 26, false}}},
  };
  for (const StoneCase& c : cases) {
    const auto got = ParseStoneText(c.text, c.first);
    ASSERT_EQ(got.size(), c.records.size()) << c.text;
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].Color, std::get<0>(c.records[i])) << c.text << " #" << i;
      EXPECT_EQ(got[i].X, std::get<1>(c.records[i])) << c.text << " #" << i;
      EXPECT_EQ(got[i].Y, std::get<2>(c.records[i])) << c.text << " #" << i;
      EXPECT_EQ(got[i].OnBoard, std::get<3>(c.records[i])) << c.text << " #" << i;
    }
  }
}

TEST(MarkText, CodesAndBadCodes) {
  const auto got = ParseMarkText("050[aa]200[bs]690[sa]130[jj]000[cc];");
  ASSERT_EQ(got.size(), 5u);
  const int codes[] = {50, 200, 690, 130, 0};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(got[static_cast<std::size_t>(i)].Code, codes[i]);
  EXPECT_EQ(got[1].X, 2);
  EXPECT_EQ(got[1].Y, 19);
  EXPECT_EQ(ParseMarkText("690[aa]").size(), 0u);  // no terminator: nothing
  EXPECT_EQ(ViewMarkCode(50), 600);
  EXPECT_EQ(ViewMarkCode(130), 680);
  EXPECT_EQ(ViewMarkCode(689), 1239);
  EXPECT_EQ(ViewMarkCode(690), 690);
  // Codes go through the platform's integer conversion: a sign is taken, anything else that
  // is no decimal number raises its error quoting the code.
  EXPECT_EQ(ParseMarkText("+50[aa];").at(0).Code, 50);
  EXPECT_EQ(ParseMarkText("-50[aa];").at(0).Code, -50);
  const std::pair<const char*, const char*> bad[] = {
      {"5x0[aa];", "'5x0'"}, {" 50[aa];", "' 50'"}, {"690[aa]6a9[bb];", "'6a9'"}};
  for (const auto& [text, quoted] : bad) {
    try {
      ParseMarkText(text);
      ADD_FAILURE() << text << " was accepted";
    } catch (const EConvertError& e) {
      EXPECT_EQ(std::string(e.what()), std::string(quoted) + " is not a valid integer value");
    }
  }
}

TEST(Writers, RowMajorAndCodesWithoutLeadingZeros) {
  TGrid stones{}, marks{};
  EXPECT_EQ(StonesText(stones), ";");
  EXPECT_EQ(MarksText(marks), ";");
  stones[GridIndex(4, 16)] = 2;
  stones[GridIndex(16, 4)] = 1;
  stones[GridIndex(1, 4)] = 2;
  stones[GridIndex(19, 19)] = 1;
  EXPECT_EQ(StonesText(stones), "W[ad]B[pd]W[dp]B[ss];");
  marks[GridIndex(1, 1)] = 50;
  marks[GridIndex(2, 1)] = 130;
  marks[GridIndex(1, 2)] = 690;
  marks[GridIndex(3, 3)] = 200;
  marks[GridIndex(4, 4)] = 7;
  marks[GridIndex(5, 5)] = -5;
  EXPECT_EQ(MarksText(marks), "50[aa]130[ba]690[ab]200[cc]7[dd]-5[ee];");
  // Codes of three characters read back through the reader; shorter ones do not.
  marks = {};
  marks[GridIndex(2, 1)] = 130;
  marks[GridIndex(1, 2)] = 690;
  marks[GridIndex(5, 5)] = -50;
  const auto back = ParseMarkText(MarksText(marks));
  ASSERT_EQ(back.size(), 3u);
  EXPECT_EQ(back[0].Code, 130);
  EXPECT_EQ(back[1].Code, 690);
  EXPECT_EQ(back[2].Code, -50);
}

// ---- the load --------------------------------------------------------------------------

TEST_F(RecordTest, OrdinaryPageRecordsSetupMovesAndMarks) {
  Load("W[cc]B[dd];", "B[pd]W[dp];", "690[cc]050[aa]138[ss];");
  EXPECT_EQ(Stone(3, 3), 2);
  EXPECT_EQ(Stone(4, 4), 1);
  EXPECT_EQ(rec->FOrigStones[GridIndex(4, 4)], 1);
  EXPECT_EQ(board->GetColorAt(16, 4), 1);
  EXPECT_EQ(board->GetColorAt(4, 16), 2);
  EXPECT_EQ(board->GetMoveCount(), 2);
  ASSERT_EQ(rec->FMoveCount, 2);
  EXPECT_EQ(rec->FMoves[1].X, 16);
  EXPECT_EQ(rec->FMoves[2].Color, 2);
  EXPECT_EQ(rec->FOrigMoveCount, 2);
  EXPECT_EQ(Mark(3, 3), 690);
  EXPECT_EQ(Mark(1, 1), 50);
  EXPECT_EQ((view.marks[{1, 1}]), 600);  // the letter A
  EXPECT_EQ((view.marks[{19, 19}]), 688);
  EXPECT_EQ((view.stones[{4, 4}]), 1);
  // Texts: seq and mark consumed, nonseq kept.
  EXPECT_EQ(rec->FSeq, ";");
  EXPECT_EQ(rec->FMark, ";");
  EXPECT_EQ(rec->FNonSeq, "W[cc]B[dd];");
  EXPECT_EQ(rec->StonesToText(), "W[cc]B[dd];");
  EXPECT_EQ(rec->MarksToText(), "50[aa]690[cc]138[ss];");
  std::string seq;
  board->GetSequenceText(seq);
  EXPECT_EQ(seq, "B[pd]W[dp];");
}

TEST_F(RecordTest, MoveTextWithoutTerminatorLeavesItsLastRecord) {
  Load("", "B[pd]W[dp]", "");
  EXPECT_EQ(board->GetMoveCount(), 1);
  EXPECT_EQ(rec->FSeq, "W[dp]");
  EXPECT_EQ(rec->FMoveCount, 1);
}

TEST_F(RecordTest, ReplyPageIsFlattenedWithCapturesDone) {
  Load("W[aa]B[ab];", "B[ba]W[pd];", "", "reply");
  EXPECT_EQ(rec->StonesToText(), "B[ba]B[ab]W[pd];");
  EXPECT_EQ(board->GetMoveCount(), 0);
  EXPECT_EQ(board->GetTurn(), 1);
  EXPECT_EQ(rec->FMoveCount, 0);
  EXPECT_EQ(board->GetColorAt(1, 1), 0);
  EXPECT_EQ((view.stones[{2, 1}]), 1);
  EXPECT_EQ(view.stones.count({1, 1}), 0u);
  std::string seq;
  board->GetSequenceText(seq);
  EXPECT_EQ(seq, ";");
}

TEST_F(RecordTest, ReplyIsCaseSensitive) {
  Load("", "B[pd]W[dp];", "", "Reply");
  EXPECT_EQ(board->GetMoveCount(), 2);
  EXPECT_EQ(rec->StonesToText(), ";");
}

TEST_F(RecordTest, ReplyPageWithoutMovesRecordsTheSetup) {
  Load("B[dd];", "", "", "reply");
  EXPECT_EQ(Stone(4, 4), 1);
  EXPECT_EQ((view.stones[{4, 4}]), 1);
}

TEST_F(RecordTest, OffBoardRecordsAreSkippedButRead) {
  Load("B[ta]W[cc]B[a`];", "B[tt]W[dp]B[zz];", "690[ta]691[cc];");
  EXPECT_EQ(rec->StonesToText(), "W[cc];");
  EXPECT_EQ(board->GetMoveCount(), 1);
  EXPECT_EQ(board->GetColorAt(4, 16), 2);
  EXPECT_EQ(rec->FSeq, ";");
  EXPECT_EQ(rec->MarksToText(), "691[cc];");
  EXPECT_EQ(rec->FMark, ";");
}

TEST_F(RecordTest, FirstRecordWithoutColourTakesTheSideToMove) {
  board->SwapTurn();  // white to move
  Load("", "?[pd]?[dp];", "");
  EXPECT_EQ(board->GetColorAt(16, 4), 2);
  EXPECT_EQ(board->GetColorAt(4, 16), 2);
}

TEST_F(RecordTest, OverLongMoveTextChangesNothing) {
  std::string seq;
  for (int i = 0; i < 501; ++i) seq += "B[aa]";
  seq += ";";
  rec->FNonSeq = "B[dd];";
  rec->FSeq = seq;
  rec->FMark = "690[cc];";
  EXPECT_THROW(rec->Load(""), ETextError);
  EXPECT_EQ(rec->FSeq, seq);
  EXPECT_EQ(rec->FMark, "690[cc];");
  EXPECT_EQ(Stone(4, 4), 0);
  EXPECT_EQ(board->GetColorAt(4, 4), 0);
  EXPECT_TRUE(view.stones.empty());
}

// A bad code stops the marks at its record: the setup, the moves and the marks before it are
// applied and consumed, it and the records after it stay in the mark text.
TEST_F(RecordTest, BadMarkCodeStopsTheMarksAtItsRecord) {
  rec->FNonSeq = "B[dd];";
  rec->FSeq = "B[pd];";
  rec->FMark = "690[aa]x90[bb]691[cc];";
  try {
    rec->Load("");
    FAIL() << "a bad code was accepted";
  } catch (const EConvertError& e) {
    EXPECT_EQ(std::string(e.what()), "'x90' is not a valid integer value");
  }
  EXPECT_EQ(rec->FMark, "x90[bb]691[cc];");
  EXPECT_EQ(Mark(1, 1), 690);
  EXPECT_EQ(rec->FOrigMarks[GridIndex(1, 1)], 690);
  EXPECT_EQ((view.marks[{1, 1}]), 690);
  EXPECT_EQ(Mark(3, 3), 0);
  EXPECT_EQ(Stone(4, 4), 1);
  EXPECT_EQ(board->GetMoveCount(), 1);
  EXPECT_EQ(rec->FOrigMoveCount, 1);
  EXPECT_EQ(rec->FSeq, ";");
}

TEST_F(RecordTest, ZeroCodeErasesAMark) {
  Load("", "", "690[cc];");
  ASSERT_EQ(Mark(3, 3), 690);
  Load("", "", "000[cc];");
  EXPECT_EQ(Mark(3, 3), 0);
  EXPECT_EQ(rec->FOrigMarks[GridIndex(3, 3)], 0);
  EXPECT_EQ((view.marks[{3, 3}]), 0);
  EXPECT_EQ(rec->MarksToText(), ";");
}

// A repeated load adds its setup stones and marks to the loaded copies and plays its moves on
// from the model's position; the move record and its copy then hold its moves alone, from
// entry 1. Edits never reach the copies; a load without moves leaves the moves recorded.
TEST_F(RecordTest, RepeatedLoadReplacesTheLoadedMovesAndTakesNoEdits) {
  Load("W[pp];", "B[pd]W[dp];", "");
  // A setup stone and a mark the user added between the loads.
  rec->FStones[GridIndex(10, 10)] = 2;
  rec->FMarks[GridIndex(11, 11)] = 691;
  Load("W[qq];", "B[dd];", "690[cc];");
  EXPECT_EQ(board->GetMoveCount(), 3);
  ASSERT_EQ(rec->FOrigMoveCount, 1);
  ASSERT_EQ(rec->FMoveCount, 1);
  for (const TMoveArray* moves : {&rec->FMoves, &rec->FOrigMoves}) {
    EXPECT_EQ((*moves)[1].X, 4);
    EXPECT_EQ((*moves)[1].Y, 4);
    EXPECT_EQ((*moves)[1].Color, 1);
  }
  Load("", "", "");
  EXPECT_EQ(rec->FOrigStones[GridIndex(16, 16)], 2);
  EXPECT_EQ(rec->FOrigStones[GridIndex(17, 17)], 2);
  EXPECT_EQ(rec->FOrigStones[GridIndex(10, 10)], 0);
  EXPECT_EQ(rec->FOrigMarks[GridIndex(11, 11)], 0);
  EXPECT_EQ(rec->FOrigMarks[GridIndex(3, 3)], 690);
  EXPECT_EQ(rec->FOrigMoveCount, 1);
}

// A move the rules refuse is still recorded: B pd twice, the second refused on its occupied
// point.
TEST_F(RecordTest, RefusedMovesStayInTheRecord) {
  Load("", "B[pd]B[pd];", "");
  EXPECT_EQ(board->GetMoveCount(), 1);
  EXPECT_EQ(board->GetTurn(), 1);
  ASSERT_EQ(rec->FOrigMoveCount, 2);
  ASSERT_EQ(rec->FMoveCount, 2);
  for (int i = 1; i <= 2; ++i) {
    EXPECT_EQ(rec->FOrigMoves[static_cast<std::size_t>(i)].X, 16) << i;
    EXPECT_EQ(rec->FOrigMoves[static_cast<std::size_t>(i)].Y, 4) << i;
    EXPECT_EQ(rec->FOrigMoves[static_cast<std::size_t>(i)].Color, 1) << i;
  }
}

// Each load's moves fit the record on their own: 201 moves after 300 are taken, the record
// holding the 201.
TEST_F(RecordTest, LoadedMovesOfOneLoadFitWhateverWasLoadedBefore) {
  std::string first, second;
  for (int i = 0; i < 300; ++i) first += "B[aa]";
  for (int i = 0; i < 201; ++i) second += "W[bb]";
  Load("", first + ";", "");
  ASSERT_EQ(rec->FOrigMoveCount, 300);
  Load("W[cc];", second + ";", "");
  EXPECT_EQ(rec->FOrigMoveCount, 201);
  EXPECT_EQ(rec->FMoveCount, 201);
  EXPECT_EQ(rec->FOrigMoves[201].X, 2);
  EXPECT_EQ(rec->FOrigMoves[201].Color, 2);
  EXPECT_EQ(rec->FSeq, ";");
  EXPECT_EQ(Stone(3, 3), 2);
}

TEST_F(RecordTest, ClearAllEmptiesThePositionButKeepsTexts) {
  Load("B[dd];", "B[pd]W[dp];", "690[cc];");
  rec->FSeq = "W[aa];";
  rec->FMoves[1].X = 7;
  board->CanRedo = true;
  rec->ClearAll();
  EXPECT_EQ(rec->StonesToText(), ";");
  EXPECT_EQ(rec->MarksToText(), ";");
  EXPECT_EQ(rec->FMoveCount, 0);
  EXPECT_EQ(rec->FOrigMoveCount, 0);
  EXPECT_EQ(rec->FOrigStones[GridIndex(4, 4)], 0);
  EXPECT_EQ(rec->FOrigMarks[GridIndex(3, 3)], 0);
  EXPECT_EQ(board->GetMoveCount(), 0);
  EXPECT_EQ(board->GetColorAt(4, 4), 0);
  EXPECT_FALSE(board->CanRedo);
  EXPECT_EQ(view.clears, 1);
  EXPECT_EQ(rec->FSeq, "W[aa];");
  EXPECT_EQ(rec->FNonSeq, "B[dd];");
  EXPECT_EQ(rec->FMoves[1].X, 7);
}

TEST_F(RecordTest, SetupAppliedTwiceOnAnOrdinaryPageChangesNothing) {
  Load("B[dd]W[pp];", "", "");
  EXPECT_EQ(rec->StonesToText(), "B[dd]W[pp];");
  EXPECT_EQ(board->GetMoveCount(), 0);
}

}  // namespace
