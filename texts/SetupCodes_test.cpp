/*
 * Checks the code mapping against a table of boundary codes, then uses a recording view to check
 * which calls the point and grid functions make, in what order, and what ends up in the board
 * model.
 */
#include "texts/SetupCodes.h"

#include <gtest/gtest.h>

#include <vector>

#include "board/ZudGoBase.h"

namespace {

struct TCall {
  bool Stone;  // SetStone, else DrawMark
  // One flat record for both calls lets a whole call list be compared with a single EXPECT_EQ.
  int32_t A, X, Y, B;  // SetStone: Color, X, Y, Number; DrawMark: -, X, Y, Number (Toggle set)
  bool operator==(const TCall&) const = default;
};

class TRecordingView : public ISetupView {
public:
  std::vector<TCall> Calls;
  void SetStone(uint8_t Color, int32_t X, int32_t Y, int32_t Number) override {
    Calls.push_back({true, Color, X, Y, Number});
  }
  void DrawMark(int32_t X, int32_t Y, int32_t Number, bool Toggle) override {
    // Every mark the mapping draws must carry the toggle.
    EXPECT_TRUE(Toggle);
    Calls.push_back({false, 0, X, Y, Number});
  }
};

struct TBoardFixture {
  ZudGoBase::TNumbering Numbering;
  ZudGoBase::TGameState State;
  TBoardFixture() {
    ZudGoBase::InitNumbering(Numbering);
    ZudGoBase::InitGameState(19, State);
  }
};

TEST(SetupCodesTest, MappingTable) {
  // Each range is checked at both ends and one step outside, plus 0, -1 and gaps such as 3, 4 and
  // 13, which must yield nothing.
  const struct { int32_t code; uint8_t stone; int32_t mark; } rows[] = {
      {1, 1, 0},     {2, 2, 0},     {5, 1, 690},   {6, 2, 690},   {7, 1, 691},   {8, 2, 691},
      {9, 1, 692},   {10, 2, 692},  {11, 1, 693},  {12, 2, 693},  {65, 0, 600},  {90, 0, 625},
      {97, 0, 650},  {122, 0, 675}, {130, 0, 680}, {138, 0, 688}, {690, 0, 690}, {693, 0, 693},
      {0, 0, 0},     {3, 0, 0},     {4, 0, 0},     {13, 0, 0},    {64, 0, 0},    {91, 0, 0},
      {96, 0, 0},    {123, 0, 0},   {129, 0, 0},   {139, 0, 0},   {689, 0, 0},   {694, 0, 0},
      {-1, 0, 0},
  };
  for (const auto& r : rows) {
    const TSetupAction a = SetupCodeAction(r.code);
    EXPECT_EQ(a.Stone, r.stone) << r.code;
    EXPECT_EQ(a.Mark, r.mark) << r.code;
  }
}

TEST(SetupCodesTest, StonesGoToModelAndViewMarksOnlyToView) {
  TBoardFixture f;
  ZudGoBase::TGoBoard board(f.Numbering, f.State);
  int events = 0;
  // Both board events add to one total, so a stored stone that raised either of them would show.
  board.OnStoneSet = [&](auto*, int32_t, int32_t, int32_t, uint8_t) { ++events; };
  board.OnPointChanged = [&](auto*, int32_t, int32_t, int32_t, uint8_t) { ++events; };
  TRecordingView view;

  ShowSetupPoint(board, view, 3, 4, 5);      // black stone with a triangle
  ShowSetupPoint(board, view, 5, 5, 130);    // 가
  ShowSetupPoint(board, view, 6, 6, 91);     // nothing
  EXPECT_EQ(view.Calls, (std::vector<TCall>{{true, 1, 3, 4, 0}, {false, 0, 3, 4, 690},
                                           {false, 0, 5, 5, 680}}));
  EXPECT_EQ(board.GetColorAt(3, 4), 1);
  // A mark alone leaves the model's colour at (5, 5) at 0.
  EXPECT_EQ(board.GetColorAt(5, 5), 0);
  EXPECT_EQ(events, 0);  // setup stones are stored without an event
}

TEST(SetupCodesTest, RowsFilterAndGridScan) {
  TBoardFixture f;
  ZudGoBase::TGoBoard board(f.Numbering, f.State);
  TSetupGrid grid{};
  grid[0][0] = 1;    // (1, 1) plain black
  grid[0][1] = 8;    // (2, 1) white with X
  grid[1][0] = 65;   // (1, 2) "A"
  grid[9][9] = 2;    // (10, 10) outside a 9-line scan

  TRecordingView marks;
  // Only the letter at (1, 2) remains: stones, including the marked white one, are skipped, and
  // (10, 10) lies beyond nine lines.
  ShowSetupGrid(board, marks, grid, 9, TSetupRows::MarksOnly);
  EXPECT_EQ(marks.Calls, (std::vector<TCall>{{false, 0, 1, 2, 600}}));

  TRecordingView plain;
  ShowSetupGrid(board, plain, grid, 9, TSetupRows::PlainStones);
  // The white stone with a mark is dropped whole, mark included, which leaves only the plain black
  // stone.
  EXPECT_EQ(plain.Calls, (std::vector<TCall>{{true, 1, 1, 1, 0}}));

  TRecordingView all;
  // A full scan calls in row order, with x inside y, and a marked stone gives its stone call
  // before its mark: code 8 gives white and mark 691.
  ShowSetupGrid(board, all, grid, 19);
  EXPECT_EQ(all.Calls, (std::vector<TCall>{{true, 1, 1, 1, 0}, {true, 2, 2, 1, 0},
                                          {false, 0, 2, 1, 691}, {false, 0, 1, 2, 600},
                                          {true, 2, 10, 10, 0}}));
  EXPECT_EQ(board.GetColorAt(2, 1), 2);
  EXPECT_EQ(board.GetColorAt(10, 10), 2);
}

}  // namespace
