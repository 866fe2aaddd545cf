// Game record files of the question board: the exchange file and NGF records read from
// fixtures, checked whole, applied to the position; the SGF text.
#include "controls/question/QnaFiles.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <utility>

#include "controls/question/QnaRecordTestSupport.h"
#include "platform/text/CodePage.h"

using namespace Qna;
using namespace ZudGoBase;

namespace {

std::string Fixture(const char* name) { return std::string(BADUK_SOURCE_DIR) + "/controls/question/testdata/" + name; }

class FilesTest : public TRecordTest {
 protected:
  std::string Error(const char* fixture, bool client) {
    try {
      const auto lines = ReadNgfLines(Fixture(fixture));
      if (client)
        ParseClientRecord(lines, fixture);
      else
        ParseGameRecord(lines, fixture);
    } catch (const ENgfError& e) {
      return e.what();
    }
    return "accepted";
  }
};

TEST_F(FilesTest, ClientFileWithHandicapLines) {
  const TNgfRecord r = ParseClientRecord(ReadNgfLines(Fixture("client_h2.ngf")), "qna.NGF");
  EXPECT_EQ(r.WNick, Utf8ToCp949("흰돌이"));
  EXPECT_EQ(r.WGlvl, Utf8ToCp949("3단"));
  EXPECT_EQ(r.BNick, Utf8ToCp949("검은돌"));
  EXPECT_EQ(r.BGlvl, Utf8ToCp949("1급"));
  ApplyClientRecord(*rec, r);
  EXPECT_EQ(rec->StonesToText(), "B[pd]B[dp];");
  EXPECT_EQ(rec->FOrigStones[GridIndex(16, 4)], 1);
  ASSERT_EQ(rec->FMoveCount, 3);
  EXPECT_EQ(rec->FOrigMoveCount, 3);
  EXPECT_EQ(rec->FMoves[2].X, 15);
  EXPECT_EQ(rec->FMoves[2].Color, 2);
  std::string seq;
  board->GetSequenceText(seq);
  EXPECT_EQ(seq, "B[cc]W[oo]B[bp];");
  EXPECT_EQ((view.stones[{16, 4}]), 1);
}

TEST_F(FilesTest, ClientFileWithCountOneHasNoStoneLines) {
  ApplyClientRecord(*rec, ParseClientRecord(ReadNgfLines(Fixture("client_h1.ngf")), "qna.NGF"));
  EXPECT_EQ(rec->StonesToText(), ";");
  std::string seq;
  board->GetSequenceText(seq);
  EXPECT_EQ(seq, "B[pd]W[dp];");
}

TEST_F(FilesTest, GameRecordHandicapThreeRecordsWhatTheModelPlaced) {
  const TNgfRecord r = ParseGameRecord(ReadNgfLines(Fixture("record_h3.ngf")), "record_h3.ngf");
  EXPECT_EQ(r.WNick, "whitename");
  EXPECT_EQ(r.WGlvl, "  4dan");  // characters 10 to 19
  EXPECT_EQ(r.BNick, "blackname");
  ApplyGameRecord(*rec, r);
  std::string board_stones;
  for (int Y = 1; Y <= 19; ++Y)
    for (int X = 1; X <= 19; ++X)
      if (board->GetColorAt(X, Y) == scBlack && !(X == 10 && Y == 10)) board_stones += std::to_string(X) + "," + std::to_string(Y) + " ";
  EXPECT_EQ(board_stones, "16,4 4,16 16,16 ");
  EXPECT_EQ(rec->StonesToText(), "B[pd]B[dp]B[pp];");
  EXPECT_EQ(rec->FOrigStones[GridIndex(4, 4)], 0);
  std::string seq;
  board->GetSequenceText(seq);
  EXPECT_EQ(seq, "W[cc]B[jj];");
}

TEST_F(FilesTest, GameRecordHandicapNine) {
  const TNgfRecord r = ParseGameRecord(ReadNgfLines(Fixture("record_h9.ngf")), "record_h9.ngf");
  EXPECT_EQ(r.WNick, "");  // no blank on the line: no nickname
  EXPECT_EQ(r.BNick, "black");
  ApplyGameRecord(*rec, r);
  EXPECT_EQ(rec->StonesToText(), "B[dd]B[jd]B[pd]B[dj]B[jj]B[pj]B[dp]B[jp]B[pp];");
  EXPECT_EQ(rec->FMoveCount, 0);
  EXPECT_EQ(board->GetTurn(), 2);
}

TEST_F(FilesTest, BadFilesNameTheirLine) {
  const struct {
    const char* fixture;
    bool client;
    const char* expected;
  } cases[] = {
      {"short_moves.ngf", true, "short_moves.ngf line 8: missing"},
      {"bad_count.ngf", true, "bad_count.ngf line 5: \"two\" is not a count"},
      {"client_h2.ngf", false, "client_h2.ngf line 6"},  // a client file is no game record
      {"record_h3.ngf", true, "record_h3.ngf line 5"},
  };
  for (const auto& c : cases) {
    const std::string e = Error(c.fixture, c.client);
    EXPECT_NE(e.find(c.expected), std::string::npos) << e;
  }
  EXPECT_THROW(ReadNgfLines(Fixture("no_such_file.ngf")), ENgfError);
}

TEST_F(FilesTest, LongLinesAreCutAndOffBoardPointsStayOffTheGrids) {
  const TNgfRecord r = ParseClientRecord(ReadNgfLines(Fixture("long_offboard.ngf")), "qna.NGF");
  EXPECT_EQ(r.WNick, std::string(255, 'x'));
  ApplyClientRecord(*rec, r);
  EXPECT_EQ(rec->StonesToText(), "B[cc];");  // the stone line at column Z is skipped
  ASSERT_EQ(rec->FMoveCount, 2);
  EXPECT_EQ(rec->FMoves[1].X, 0);  // kept in the record, ignored by the model
  EXPECT_EQ(rec->FMoves[1].Y, 3);
  EXPECT_EQ(board->GetMoveCount(), 1);
  EXPECT_EQ(board->GetColorAt(4, 4), 2);
}

// A client record read after other loads: its moves become the move record and its loaded
// copy from entry 1, whatever they held, while the model plays them on.
TEST_F(FilesTest, ClientRecordReplacesTheLoadedMoves) {
  const TNgfRecord r = ParseClientRecord(ReadNgfLines(Fixture("client_h2.ngf")), "qna.NGF");  // 3 moves
  rec->FSeq = "W[aa]B[ss];";
  rec->Load("q");
  rec->FOrigMoveCount = 498;
  rec->FMoveCount = 498;
  ApplyClientRecord(*rec, r);
  EXPECT_EQ(rec->FOrigMoveCount, 3);
  EXPECT_EQ(rec->FMoveCount, 3);
  // Worked by hand from the file: B DD, W PP, B CQ.
  const int expected[3][3] = {{3, 3, 1}, {15, 15, 2}, {2, 16, 1}};
  for (std::size_t i = 1; i <= 3; ++i)
    for (const TMoveArray* moves : {&rec->FMoves, &rec->FOrigMoves}) {
      EXPECT_EQ((*moves)[i].X, expected[i - 1][0]) << i;
      EXPECT_EQ((*moves)[i].Y, expected[i - 1][1]) << i;
      EXPECT_EQ((*moves)[i].Color, expected[i - 1][2]) << i;
    }
  std::string seq;
  board->GetSequenceText(seq);
  EXPECT_EQ(seq, "W[aa]B[ss]B[cc]W[oo]B[bp];");
}

TEST(SgfText, Layout) {
  EXPECT_EQ(SgfText(""), "(\r\n\r\n)\r\n");
  EXPECT_EQ(SgfText(";B[ba];W[pd]"), "(\r\n;B[ba];W[pd]\r\n)\r\n");
}

}  // namespace
