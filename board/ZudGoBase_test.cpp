// Unit tests of ZudGoBase: rules as tables, event order, undo/redo,
// numbering, snapshots, handicap, move texts and the limits the implementer decided.
#include "board/ZudGoBase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <ostream>
#include <random>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

using namespace ZudGoBase;

namespace {

std::unique_ptr<TGoBoard> NewBoard(int Size, TNumbering Numbering = {}) {
  TGameState State;
  InitGameState(static_cast<std::uint8_t>(Size), State);
  return std::make_unique<TGoBoard>(Numbering, State);
}

// A full 19x19 board of setup stones (no events); ColorAt(X, Y) gives each point's colour,
// row by row from (1, 1).
template <class F>
std::unique_ptr<TGoBoard> FullBoard(F ColorAt) {
  auto B = NewBoard(19);
  for (int Y = 1; Y <= 19; ++Y)
    for (int X = 1; X <= 19; ++X) B->SetColorRaw(X, Y, ColorAt(X, Y));
  return B;
}

std::uint8_t AllWhite(int, int) { return scWhite; }

// A black comb: all odd columns and row 19, white everywhere else.
std::uint8_t BlackComb(int X, int Y) { return (X % 2 == 1 || Y == 19) ? scBlack : scWhite; }

TNumbering NumbersOn(int Offset = 0, int Start = 0) { return TNumbering{Offset, Start, true}; }

// Diagrams: row strings from row 1 down, '.' empty, 'X' black, 'O' white. A diagram may
// give fewer rows and shorter rows than the board: the rest is empty.
void Place(TGoBoard& B, const std::vector<std::string>& Rows) {
  for (std::size_t Y = 0; Y < Rows.size(); ++Y)
    for (std::size_t X = 0; X < Rows[Y].size(); ++X) {
      const char C = Rows[Y][X];
      const std::uint8_t Color = C == 'X' ? scBlack : C == 'O' ? scWhite : scEmpty;
      B.SetColorRaw(static_cast<int>(X) + 1, static_cast<int>(Y) + 1, Color);
    }
}

std::vector<std::string> Dump(const TGoBoard& B) {
  std::vector<std::string> Rows;
  for (int Y = 1; Y <= B.BoardSize; ++Y) {
    std::string Row;
    for (int X = 1; X <= B.BoardSize; ++X) {
      const int C = B.GetColorAt(X, Y);
      Row += C == scBlack ? 'X' : C == scWhite ? 'O' : C == scEmpty ? '.' : '?';
    }
    Rows.push_back(Row);
  }
  return Rows;
}

// The full board diagram that a short diagram stands for.
std::vector<std::string> Expand(const std::vector<std::string>& Rows, int Size) {
  std::vector<std::string> Out(static_cast<std::size_t>(Size), std::string(Size, '.'));
  for (std::size_t Y = 0; Y < Rows.size(); ++Y)
    for (std::size_t X = 0; X < Rows[Y].size(); ++X) Out[Y][X] = Rows[Y][X];
  return Out;
}

// Event log as text: S(x,y,n,c) OnStoneSet, P(x,y,n,c) OnPointChanged,
// M(x,y,count,white,black,turn,F|B) OnMove.
struct Recorder {
  std::vector<std::string> Log;
  void Attach(TGoBoard& B) {
    TGoBoard* Board = &B;
    B.OnStoneSet = [this, Board](TGoBoard* S, int X, int Y, int N, std::uint8_t C) {
      EXPECT_EQ(S, Board);
      Log.push_back("S(" + std::to_string(X) + "," + std::to_string(Y) + "," +
                    std::to_string(N) + "," + std::to_string(C) + ")");
    };
    B.OnPointChanged = [this, Board](TGoBoard* S, int X, int Y, int N, std::uint8_t C) {
      EXPECT_EQ(S, Board);
      Log.push_back("P(" + std::to_string(X) + "," + std::to_string(Y) + "," +
                    std::to_string(N) + "," + std::to_string(C) + ")");
    };
    B.OnMove = [this, Board](TGoBoard* S, const TMoveInfo& I, bool Forward) {
      EXPECT_EQ(S, Board);
      Log.push_back("M(" + std::to_string(I.X) + "," + std::to_string(I.Y) + "," +
                    std::to_string(I.MoveCount) + "," + std::to_string(I.WhitePrisoners) +
                    "," + std::to_string(I.BlackPrisoners) + "," + std::to_string(I.Turn) +
                    "," + (Forward ? "F" : "B") + ")");
    };
  }
  std::vector<std::string> Take() { return std::exchange(Log, {}); }
};

// Everything a snapshot holds, plus the board-only history fields.
void ExpectSameState(const TGameState& A, const TGameState& B) {
  EXPECT_EQ(A.Size, B.Size);
  EXPECT_EQ(A.Turn, B.Turn);
  EXPECT_EQ(A.BlackPrisoners, B.BlackPrisoners);
  EXPECT_EQ(A.WhitePrisoners, B.WhitePrisoners);
  EXPECT_EQ(A.HandicapCount, B.HandicapCount);
  EXPECT_EQ(A.MoveCount, B.MoveCount);
  ASSERT_EQ(A.Captures.Count, B.Captures.Count);
  for (int I = 0; I < A.Captures.Count; ++I) {
    EXPECT_EQ(A.Captures.Entries[I].X, B.Captures.Entries[I].X);
    EXPECT_EQ(A.Captures.Entries[I].Y, B.Captures.Entries[I].Y);
    EXPECT_EQ(A.Captures.Entries[I].MoveCount, B.Captures.Entries[I].MoveCount);
  }
  for (int I = 1; I <= A.MoveCount; ++I) {
    EXPECT_EQ(A.Moves[I].Color, B.Moves[I].Color);
    EXPECT_EQ(A.Moves[I].X, B.Moves[I].X);
    EXPECT_EQ(A.Moves[I].Y, B.Moves[I].Y);
    EXPECT_EQ(A.Moves[I].KoX, B.Moves[I].KoX);
    EXPECT_EQ(A.Moves[I].KoY, B.Moves[I].KoY);
  }
  EXPECT_TRUE(A.Colors == B.Colors);
  EXPECT_TRUE(A.Numbers == B.Numbers);
}

TGameState Save(const TGoBoard& B) {
  TGameState S;
  B.SaveState(S);
  return S;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// TStack

TEST(TStack, PushPopTopAndLimit) {
  TStack S;
  EXPECT_EQ(S.Count, 0);
  EXPECT_EQ(S.TopX(), -1);
  EXPECT_EQ(S.TopY(), -1);
  int X = 77, Y = 88;
  S.Pop(X, Y);  // empty: outputs unchanged
  EXPECT_EQ(X, 77);
  EXPECT_EQ(Y, 88);
  S.Push(3, 4);
  S.Push(5, 6);
  EXPECT_EQ(S.Count, 2);
  EXPECT_EQ(S.TopX(), 5);
  EXPECT_EQ(S.TopY(), 6);
  S.Pop(X, Y);
  EXPECT_EQ(X, 5);
  EXPECT_EQ(Y, 6);
  S.Pop(X, Y);
  EXPECT_EQ(X, 3);
  EXPECT_EQ(Y, 4);
  EXPECT_EQ(S.Count, 0);
  for (int I = 1; I <= 501; ++I) S.Push(I, -I);
  EXPECT_EQ(S.Count, 500);  // the 501st push is ignored
  EXPECT_EQ(S.TopX(), 500);
  EXPECT_EQ(S.TopY(), -500);
}

// ---------------------------------------------------------------------------------------
// Rules as a table: one position, one move, the expected verdict and result.

struct RuleCase {
  const char* Name;
  int Size;
  std::vector<std::string> Before;
  std::uint8_t Turn;
  int X, Y;
  bool Legal;
  std::vector<std::string> After;  // ignored when refused (the position must not change)
  int BlackPrisoners, WhitePrisoners;
};

void PrintTo(const RuleCase& C, std::ostream* Os) { *Os << C.Name; }

class RulesTable : public ::testing::TestWithParam<RuleCase> {};

TEST_P(RulesTable, PlayMove) {
  const RuleCase& C = GetParam();
  auto B = NewBoard(C.Size);
  Place(*B, C.Before);
  B->Turn = C.Turn;
  B->UpdateOpponent();
  const TGameState Before = Save(*B);
  Recorder R;
  R.Attach(*B);

  EXPECT_EQ(B->IsLegalAt(C.X, C.Y), C.Legal);
  EXPECT_TRUE(R.Log.empty()) << "IsLegalAt fires nothing";
  ExpectSameState(Save(*B), Before);

  B->PlayMove(C.X, C.Y);
  if (!C.Legal) {
    EXPECT_TRUE(R.Log.empty());
    ExpectSameState(Save(*B), Before);
    EXPECT_EQ(B->LastIndex, 0);
    return;
  }
  EXPECT_EQ(Dump(*B), Expand(C.After, C.Size));
  EXPECT_EQ(B->BlackPrisoners, C.BlackPrisoners);
  EXPECT_EQ(B->WhitePrisoners, C.WhitePrisoners);
  EXPECT_EQ(B->MoveCount, 1);
  EXPECT_EQ(B->Turn, OppositeColor(C.Turn));
  EXPECT_EQ(B->Opponent, C.Turn);
  const int Captured = C.BlackPrisoners + C.WhitePrisoners;
  EXPECT_EQ(B->Captures.Count, Captured);
  for (int I = 0; I < B->Captures.Count; ++I) {
    const TCaptureEntry& E = B->Captures.Entries[I];
    EXPECT_EQ(E.MoveCount, 0);
    EXPECT_EQ(Expand(C.Before, C.Size)[E.Y - 1][E.X - 1], C.Turn == scBlack ? 'O' : 'X');
    EXPECT_EQ(B->GetColorAt(E.X, E.Y), scEmpty);
  }
  // one OnPointChanged(x, y, 0, 0) per captured stone
  int Cleared = 0;
  for (const std::string& L : R.Log)
    if (L.starts_with("P(") && L.ends_with(",0,0)")) ++Cleared;
  EXPECT_EQ(Cleared, Captured);
}

// clang-format off
const RuleCase RuleCases[] = {
  {"CentreSingle", 9, {".....", "..X..", ".XO..", "..X.."}, scBlack, 4, 3, true,
                      {".....", "..X..", ".X.X.", "..X.."}, 1, 0},
  {"CornerSingle", 9, {"OX"}, scBlack, 1, 2, true, {".X", "X"}, 1, 0},
  {"CornerByWhite", 9, {"XO"}, scWhite, 1, 2, true, {".O", "O"}, 0, 1},
  {"TopEdgeGroup", 9, {"XOOO.", ".XXX."}, scBlack, 5, 1, true, {"X...X", ".XXX."}, 3, 0},
  {"TwoGroupsAtOnce", 9, {"XO.OX", ".X.X."}, scBlack, 3, 1, true, {"X.X.X", ".X.X."}, 2, 0},
  {"SuicideShapeThatCaptures", 9, {".OX", "OX.", "X.."}, scBlack, 1, 1, true,
                                  {"X.X", ".X.", "X.."}, 2, 0},
  {"CentreBlock", 9, {"", "..XX..", ".XOOX.", ".XOOX.", "..X..."}, scBlack, 4, 5, true,
                     {"", "..XX..", ".X..X.", ".X..X.", "..XX.."}, 4, 0},
  {"BottomRightCornerCapture", 9, {"", "", "", "", "", "", "", ".......XX", "......X.O"},
                                  scBlack, 8, 9, true,
                                  {"", "", "", "", "", "", "", ".......XX", "......XX."}, 1, 0},
  {"RightEdgeGroup", 9, {"", "", "", "........X", ".......XO", ".......XO", ".......XO",
                         "........"}, scBlack, 9, 8, true,
                        {"", "", "", "........X", ".......X.", ".......X.", ".......X.",
                         "........X"}, 3, 0},
  {"SingleSuicide", 9, {".O", "O"}, scBlack, 1, 1, false, {}, 0, 0},
  {"SingleSuicideCentre", 9, {"", "...O", "..O.O", "...O"}, scBlack, 4, 3, false, {}, 0, 0},
  {"GroupSuicide", 9, {".XO", "OO"}, scBlack, 1, 1, false, {}, 0, 0},
  {"GroupSuicideLarger", 9, {"OXX.XO", "OXXOXO", ".OOOO"}, scBlack, 4, 1, false, {}, 0, 0},
  {"RightEdgeSuicide", 9, {".......O.", "........O"}, scBlack, 9, 1, false, {}, 0, 0},
  {"RightEdgeSuicide19", 19, {"..................O", ".................O.",
                              "..................O"}, scBlack, 19, 2, false, {}, 0, 0},
  // a white group touches the point from both sides; the first fill finds its liberty,
  // the second fill reaches the first one's visited stones and must see the liberty too
  {"OneGroupFromTwoSidesKeepsItsLiberty", 9, {".X.X.", "XO.OX", ".OOOX", ".XXX."}, scBlack,
                                             3, 2, true,
                                             {".X.X.", "XOXOX", ".OOOX", ".XXX."}, 0, 0},
  {"NotSuicideWithLiberty", 9, {".O", "."}, scBlack, 1, 1, true, {"XO", "."}, 0, 0},
  {"SameGroupTwoSidesOneLibertyLeft", 9, {"OOO", "O.O", "OOO", "XXX."}, scBlack, 2, 2, false,
                                      {}, 0, 0},
  {"SameGroupTwoSidesCapturedOnce", 9, {"OOOX", "O.OX", "OOOX", "XXX."}, scBlack, 2, 2, true,
                                    {"...X", ".X.X", "...X", "XXX."}, 8, 0},
  {"Occupied", 9, {"..X"}, scWhite, 3, 1, false, {}, 0, 0},
  {"OccupiedOwn", 9, {"..X"}, scBlack, 3, 1, false, {}, 0, 0},
  {"OffBoardLeft", 9, {}, scBlack, 0, 5, false, {}, 0, 0},
  {"OffBoardTop", 9, {}, scBlack, 5, 0, false, {}, 0, 0},
  {"OffBoardRight", 9, {}, scBlack, 10, 1, false, {}, 0, 0},
  {"OffBoardBottom", 9, {}, scBlack, 1, 10, false, {}, 0, 0},
  {"OffBoardNegative", 9, {}, scBlack, -1, -1, false, {}, 0, 0},
  {"OffBoardPastArrays", 19, {}, scBlack, 20, 20, false, {}, 0, 0},
  {"OffBoard13", 13, {}, scBlack, 14, 14, false, {}, 0, 0},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Rules, RulesTable, ::testing::ValuesIn(RuleCases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

TEST(Rules, PlainStoneIsPlaced) {
  auto B = NewBoard(19);
  B->PlayMove(19, 19);
  EXPECT_EQ(B->GetColorAt(19, 19), scBlack);
  EXPECT_EQ(B->MoveCount, 1);
}

// ---------------------------------------------------------------------------------------
// Ko: sequences of moves, each with its verdict.

struct KoStep {
  int X, Y;  // X = 0, Y = 0: pass
  bool Played;
};
struct KoCase {
  const char* Name;
  std::vector<std::string> Setup;
  std::vector<KoStep> Steps;
};

void PrintTo(const KoCase& C, std::ostream* Os) { *Os << C.Name; }

class KoTable : public ::testing::TestWithParam<KoCase> {};

TEST_P(KoTable, Sequence) {
  const KoCase& C = GetParam();
  auto B = NewBoard(9);
  Place(*B, C.Setup);
  int Count = 0;
  for (std::size_t I = 0; I < C.Steps.size(); ++I) {
    const KoStep& S = C.Steps[I];
    if (S.X == 0 && S.Y == 0) {
      B->Pass();
    } else {
      EXPECT_EQ(B->IsLegalAt(S.X, S.Y), S.Played) << "step " << I;
      B->PlayMove(S.X, S.Y);
    }
    if (S.Played) ++Count;
    EXPECT_EQ(B->MoveCount, Count) << "step " << I;
  }
}

// Ko shape: black (3,2) takes white (2,2); white may not take back at once.
const std::vector<std::string> KoShape = {".XO.", "XO.O", ".XO."};
// clang-format off
const KoCase KoCases[] = {
  {"RetakeRefused", KoShape, {{3, 2, true}, {2, 2, false}}},
  {"RetakeAfterExchangeElsewhere", KoShape,
   {{3, 2, true}, {2, 2, false}, {8, 8, true}, {8, 1, true}, {2, 2, true}, {3, 2, false}}},
  {"RetakeAfterPasses", KoShape, {{3, 2, true}, {0, 0, true}, {0, 0, true}, {2, 2, true}}},
  {"RetakeAfterOneBlackMoveElsewhere", KoShape, {{3, 2, true}, {0, 0, true}, {8, 8, true},
                                                 {2, 2, true}}},
  // black (4,1) takes two white stones; white's immediate single-stone recapture at (3,1)
  // is no ko
  {"MultiStoneCaptureNeverKo", {"XOO.O", ".XXO."}, {{4, 1, true}, {3, 1, true}}},
  // a single-stone capture whose previous move captured nothing is no ko
  {"SingleCaptureWithoutKoShape", {".X", "XO", ".X"}, {{3, 2, true}}},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Ko, KoTable, ::testing::ValuesIn(KoCases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

// A handler may test other points while a move is being played (tests overwrite KoX, KoY):
// the move still records its own ko point, and a pass records none.
TEST(Ko, HandlerTestingPointsDuringMoveKeepsKoPoint) {
  for (int Which : {0, 1}) {
    SCOPED_TRACE(Which == 0 ? "OnStoneSet" : "OnPointChanged");
    auto B = NewBoard(9);
    Place(*B, KoShape);
    int Tests = 0;
    auto Probe = [&Tests](TGoBoard* S, int, int, int, std::uint8_t) {
      S->IsLegalAt(9, 9);  // captures nothing: KoX, KoY := 0
      ++Tests;
    };
    (Which == 0 ? B->OnStoneSet : B->OnPointChanged) = Probe;
    B->PlayMove(3, 2);  // takes (2,2)
    ASSERT_EQ(B->MoveCount, 1);
    ASSERT_GT(Tests, 0);
    EXPECT_EQ(B->Moves[1].KoX, 2);
    EXPECT_EQ(B->Moves[1].KoY, 2);
    EXPECT_EQ(B->KoX, 2);
    EXPECT_EQ(B->KoY, 2);
    // the immediate retake stays refused
    EXPECT_FALSE(B->IsLegalAt(2, 2));
    B->PlayMove(2, 2);
    EXPECT_EQ(B->MoveCount, 1);
    EXPECT_EQ(B->GetColorAt(2, 2), scEmpty);
    EXPECT_EQ(B->GetColorAt(3, 2), scBlack);
  }
  // the marker leaving (3,2) on a pass: the handler's test of the refused retake sets
  // KoX, KoY to (3,2), which the pass must not record
  auto B = NewBoard(9);
  Place(*B, KoShape);
  B->PlayMove(3, 2);
  bool Tested = false;
  B->OnPointChanged = [&Tested](TGoBoard* S, int, int, int, std::uint8_t) {
    Tested = true;
    EXPECT_FALSE(S->IsLegalAt(2, 2));
  };
  B->Pass();
  ASSERT_TRUE(Tested);
  ASSERT_EQ(B->MoveCount, 2);
  EXPECT_EQ(B->Moves[2].X, 0);
  EXPECT_EQ(B->Moves[2].KoX, 0);
  EXPECT_EQ(B->Moves[2].KoY, 0);
  EXPECT_EQ(B->KoX, 0);
  EXPECT_EQ(B->KoY, 0);
}

TEST(Ko, KoPointsAreRecorded) {
  auto B = NewBoard(9);
  Place(*B, KoShape);
  B->PlayMove(3, 2);
  EXPECT_EQ(B->Moves[1].KoX, 2);
  EXPECT_EQ(B->Moves[1].KoY, 2);
  auto M = NewBoard(9);
  Place(*M, {"XOO.O", ".XXO."});
  M->PlayMove(4, 1);
  EXPECT_EQ(M->Moves[1].KoX, 0);  // two stones: no ko point
  EXPECT_EQ(M->Moves[1].KoY, 0);
  M->PlayMove(3, 1);
  EXPECT_EQ(M->Moves[2].KoX, 4);
  EXPECT_EQ(M->Moves[2].KoY, 1);
  EXPECT_EQ(M->WhitePrisoners, 1);
  EXPECT_EQ(M->BlackPrisoners, 2);
}

// ---------------------------------------------------------------------------------------
// Large groups: the fills never misjudge for lack of room.

TEST(Rules, WholeBoardGroupCaptured) {
  auto B = FullBoard(AllWhite);
  B->SetColorRaw(1, 1, scEmpty);
  ASSERT_TRUE(B->IsLegalAt(1, 1));
  B->PlayMove(1, 1);
  EXPECT_EQ(B->MoveCount, 1);
  EXPECT_EQ(B->BlackPrisoners, 360);
  EXPECT_EQ(B->Captures.Count, 360);
  for (int Y = 1; Y <= 19; ++Y)
    for (int X = 1; X <= 19; ++X)
      EXPECT_EQ(B->GetColorAt(X, Y), (X == 1 && Y == 1) ? scBlack : scEmpty);
  B->Undo();
  for (int Y = 1; Y <= 19; ++Y)
    for (int X = 1; X <= 19; ++X)
      EXPECT_EQ(B->GetColorAt(X, Y), (X == 1 && Y == 1) ? scEmpty : scWhite);
  EXPECT_EQ(B->BlackPrisoners, 0);
}

TEST(Rules, WholeBoardGroupWithFarLibertyAndSuicide) {
  auto B = FullBoard(AllWhite);
  B->SetColorRaw(1, 1, scEmpty);
  B->SetColorRaw(19, 19, scEmpty);
  EXPECT_FALSE(B->IsLegalAt(1, 1));  // captures nothing, no liberty: suicide
  B->PlayMove(1, 1);
  EXPECT_EQ(B->MoveCount, 0);
  // A black snake filling every other column, with its one liberty far away.
  auto S = FullBoard(BlackComb);
  // columns of white, each with one liberty at the top except column 2
  for (int X = 4; X <= 18; X += 2) S->SetColorRaw(X, 1, scEmpty);
  S->SetColorRaw(2, 1, scEmpty);
  S->Turn = scWhite;
  S->UpdateOpponent();
  // white at (2,1) fills its own column's last liberty: black group still has the liberties
  // on top of the other white columns -> suicide for white
  EXPECT_FALSE(S->IsLegalAt(2, 1));
}

// Dense random boards without empty points: the fills need long work lists. Every white
// group touching the move is captured whole, checked against a plain flood fill here.
TEST(Rules, DenseRandomGroupsCapturedWhole) {
  std::mt19937 Rng(12345);
  for (int Trial = 0; Trial < 60; ++Trial) {
    const double Density = 0.80 + 0.15 * (Trial % 4) / 3.0;
    auto B = FullBoard([&](int, int) {
      return std::uniform_real_distribution<>(0, 1)(Rng) < Density ? scWhite : scBlack;
    });
    const int MX = 1 + static_cast<int>(Rng() % 19), MY = 1 + static_cast<int>(Rng() % 19);
    B->SetColorRaw(MX, MY, scEmpty);
    // expected: the white groups next to (MX, MY), by a recursive fill
    std::vector<int> Mark(361, 0);
    std::function<void(int, int)> Flood = [&](int X, int Y) {
      if (X < 1 || Y < 1 || X > 19 || Y > 19) return;
      const int I = PointIndex(X, Y);
      if (Mark[I] || B->Colors[I] != scWhite) return;
      Mark[I] = 1;
      Flood(X - 1, Y);
      Flood(X + 1, Y);
      Flood(X, Y - 1);
      Flood(X, Y + 1);
    };
    Flood(MX - 1, MY);
    Flood(MX + 1, MY);
    Flood(MX, MY - 1);
    Flood(MX, MY + 1);
    const int Want = static_cast<int>(std::count(Mark.begin(), Mark.end(), 1));
    if (Want == 0) continue;
    B->PlayMove(MX, MY);
    ASSERT_EQ(B->MoveCount, 1) << "trial " << Trial;
    EXPECT_EQ(B->BlackPrisoners, Want) << "trial " << Trial;
    for (int I = 0; I < 361; ++I) {
      if (Mark[I]) {
        EXPECT_EQ(B->Colors[I], scEmpty) << "trial " << Trial;
      }
    }
  }
}

TEST(Rules, BlackSnakeCapturedByLastLiberty) {
  // the black comb, with one liberty for white
  auto B = FullBoard(BlackComb);
  B->SetColorRaw(2, 1, scEmpty);
  B->Turn = scWhite;
  B->UpdateOpponent();
  // white (2,1): white column 2 gets a liberty by capturing the whole black comb
  ASSERT_TRUE(B->IsLegalAt(2, 1));
  B->PlayMove(2, 1);
  const int BlackStones = 10 * 19 + 9;  // 10 odd columns + row 19 of the even columns
  EXPECT_EQ(B->WhitePrisoners, BlackStones);
  EXPECT_EQ(B->Captures.Count, BlackStones);
  for (int Y = 1; Y <= 19; ++Y)
    for (int X = 1; X <= 19; ++X)
      EXPECT_NE(B->GetColorAt(X, Y), scBlack);
}

// ---------------------------------------------------------------------------------------
// Event order of a legal move.

TEST(Events, LegalMoveNumbersOff) {
  auto B = NewBoard(9);
  Place(*B, {"XO.OX", ".X.X."});
  Recorder R;
  R.Attach(*B);
  B->PlayMove(7, 7);  // black elsewhere
  EXPECT_EQ(R.Take(), (std::vector<std::string>{"S(7,7,501,1)", "M(7,7,1,0,0,2,F)"}));
  B->PlayMove(8, 8);  // white: marker leaves black's stone, with the entry's colour
  EXPECT_EQ(R.Take(),
            (std::vector<std::string>{"P(7,7,0,1)", "S(8,8,501,2)", "M(8,8,2,0,0,1,F)"}));
  B->PlayMove(3, 1);  // black captures two groups: left (2,1) first found, removed last
  EXPECT_EQ(R.Take(), (std::vector<std::string>{"P(8,8,0,2)", "S(3,1,501,1)", "P(4,1,0,0)",
                                                "P(2,1,0,0)", "M(3,1,3,0,2,2,F)"}));
  EXPECT_EQ(B->Captures.Count, 2);
  EXPECT_EQ(B->Captures.Entries[0].X, 4);
  EXPECT_EQ(B->Captures.Entries[1].X, 2);
  EXPECT_EQ(B->Captures.Entries[0].MoveCount, 2);
  B->Pass();  // marker leaves, no stone carries it
  EXPECT_EQ(R.Take(), (std::vector<std::string>{"P(3,1,0,1)", "M(0,0,4,0,2,1,F)"}));
  for (int I = 0; I < 361; ++I) EXPECT_EQ(B->Numbers[I], 0);
  B->Pass();  // previous entry is a pass: nothing to take off
  EXPECT_EQ(R.Take(), (std::vector<std::string>{"M(0,0,5,0,2,2,F)"}));
}

TEST(Events, LegalMoveNumbersOn) {
  auto B = NewBoard(9, NumbersOn());
  Place(*B, {"XO.OX", ".X.X."});
  Recorder R;
  R.Attach(*B);
  B->PlayMove(7, 7);
  EXPECT_EQ(R.Take(), (std::vector<std::string>{"S(7,7,1,1)", "M(7,7,1,0,0,2,F)"}));
  B->Pass();  // a pass consumes a number
  EXPECT_EQ(R.Take(), (std::vector<std::string>{"M(0,0,2,0,0,1,F)"}));
  B->PlayMove(3, 1);
  EXPECT_EQ(R.Take(), (std::vector<std::string>{"S(3,1,3,1)", "P(4,1,0,0)", "P(2,1,0,0)",
                                                "M(3,1,3,0,2,2,F)"}));
  EXPECT_EQ(B->GetNumberAt(7, 7), 1);
  EXPECT_EQ(B->GetNumberAt(3, 1), 3);
}

TEST(Events, ComputedNumberZeroFiresPointChanged) {
  auto B = NewBoard(9, NumbersOn(-1, 0));
  Recorder R;
  R.Attach(*B);
  B->PlayMove(5, 5);  // 0 + (-1) - 0 + 1 = 0
  EXPECT_EQ(R.Take(), (std::vector<std::string>{"P(5,5,0,1)", "M(5,5,1,0,0,2,F)"}));
  B->PlayMove(6, 6);
  EXPECT_EQ(R.Take(), (std::vector<std::string>{"S(6,6,1,2)", "M(6,6,2,0,0,1,F)"}));
}

TEST(Events, OffsetAndStart) {
  auto B = NewBoard(9, NumbersOn(10, 2));
  B->PlayMove(1, 1);  // MoveCount 0 < Start 2: Start lowered to 0; number 0+10-0+1
  EXPECT_EQ(B->NumberStart, 0);
  EXPECT_EQ(B->GetNumberAt(1, 1), 11);
}

TEST(Events, RefusedMoveFiresNothing) {
  auto B = NewBoard(9);
  B->PlayMove(5, 5);
  Recorder R;
  R.Attach(*B);
  B->PlayMove(5, 5);
  B->PlayMove(0, 0);
  B->PlayMove(10, 3);
  EXPECT_TRUE(R.Log.empty());
}

TEST(Events, UnassignedEventsAreSkipped) {
  auto B = NewBoard(9);
  B->OnStoneSet = nullptr;
  B->PlayMove(1, 1);
  B->Undo();
  EXPECT_TRUE(B->Redo());
  EXPECT_EQ(B->MoveCount, 1);
}

TEST(Events, IsLegalAtThenPlayMoveIsPlayMoveAlone) {
  for (bool Show : {false, true}) {
    auto A = NewBoard(9, TNumbering{0, 0, Show});
    auto B = NewBoard(9, TNumbering{0, 0, Show});
    Place(*A, KoShape);
    Place(*B, KoShape);
    Recorder RA, RB;
    RA.Attach(*A);
    RB.Attach(*B);
    // black takes at (3,2); white's retake is ko; after an exchange elsewhere white
    // retakes; (3,3) is occupied
    const struct {
      int X, Y;
      bool Legal;
    } Seq[] = {{3, 2, true}, {2, 2, false}, {8, 8, true}, {1, 1, true}, {2, 2, true},
               {3, 3, false}};
    int Played = 0;
    for (auto [X, Y, Legal] : Seq) {
      EXPECT_EQ(A->IsLegalAt(X, Y), Legal) << X << "," << Y;
      A->PlayMove(X, Y);
      B->PlayMove(X, Y);
      Played += Legal;
      EXPECT_EQ(A->MoveCount, Played) << X << "," << Y;
    }
    EXPECT_EQ(RA.Log, RB.Log);
    ExpectSameState(Save(*A), Save(*B));
  }
}

// ---------------------------------------------------------------------------------------
// Point operations.

TEST(PointOperations, EventsAndStores) {
  auto B = NewBoard(9);
  Recorder R;
  R.Attach(*B);
  B->SetColorRaw(2, 2, scWhite);
  EXPECT_TRUE(R.Log.empty());
  EXPECT_EQ(B->GetColorAt(2, 2), scWhite);
  B->SetNumberAt(2, 2, 7);
  B->SetNumberAt(2, 2, 0);
  B->PendingNumber = 0;
  B->SetColorAt(3, 3, scBlack);
  B->PendingNumber = 9;
  B->SetColorAt(3, 3, scWhite);
  EXPECT_EQ(B->GetNumberAt(3, 3), 0);  // SetColorAt leaves Numbers untouched
  B->PendingNumber = 4;
  B->PutStone(4, 4, scBlack);
  EXPECT_EQ(B->GetNumberAt(4, 4), 4);
  B->ClearPoint(4, 4);
  EXPECT_EQ(B->GetNumberAt(4, 4), 0);
  EXPECT_EQ(B->GetColorAt(4, 4), scEmpty);
  EXPECT_EQ(R.Take(), (std::vector<std::string>{"S(2,2,7,2)", "P(2,2,0,2)", "P(3,3,0,1)",
                                                "S(3,3,9,2)", "S(4,4,4,1)", "P(4,4,0,0)"}));
  // off the board: ignored, nothing reported
  B->SetColorRaw(10, 1, scBlack);
  B->SetColorAt(0, 1, scBlack);
  B->PutStone(1, 10, scBlack);
  B->SetNumberAt(-3, 2, 5);
  B->ClearPoint(20, 20);
  EXPECT_TRUE(R.Log.empty());
  EXPECT_EQ(B->GetColorAt(10, 1), scEmpty);
}

TEST(Queries, TurnLastMoveAndInfo) {
  auto B = NewBoard(13);
  EXPECT_TRUE(B->IsOnBoard(13, 13));
  EXPECT_FALSE(B->IsOnBoard(14, 1));
  EXPECT_FALSE(B->IsEmptyPoint(0, 0));
  EXPECT_TRUE(B->IsEmptyPoint(1, 1));
  EXPECT_EQ(B->GetTurn(), scBlack);
  EXPECT_EQ(B->Opponent, scWhite);
  int X = 9, Y = 9;
  std::uint8_t C = 9;
  B->GetLastMove(X, Y, C);
  EXPECT_EQ(X, -1);
  EXPECT_EQ(Y, 0);
  B->PlayMove(3, 4);
  B->GetLastMove(X, Y, C);
  EXPECT_EQ(X, 3);
  EXPECT_EQ(Y, 4);
  EXPECT_EQ(C, scBlack);
  B->Pass();
  B->GetLastMove(X, Y, C);
  EXPECT_EQ(X, 0);
  EXPECT_EQ(Y, 0);
  EXPECT_EQ(C, scWhite);
  TMoveInfo I;
  B->GetMoveInfo(I);
  EXPECT_EQ(I.MoveCount, 2);
  EXPECT_EQ(I.Turn, scBlack);
  B->SwapTurn();
  EXPECT_EQ(B->Turn, scWhite);
  EXPECT_EQ(B->Opponent, scBlack);
  B->Turn = scBlack;
  B->UpdateOpponent();
  EXPECT_EQ(B->Opponent, scWhite);
  EXPECT_EQ(OppositeColor(1), 2);
  EXPECT_EQ(OppositeColor(2), 1);
  EXPECT_EQ(OppositeColor(0), 1);
  EXPECT_EQ(OppositeColor(7), 1);
}

// ---------------------------------------------------------------------------------------
// Undo and redo.

TEST(History, UndoRestoresExactlyAndGroupsReturnInReverse) {
  for (bool Show : {false, true}) {
    SCOPED_TRACE(Show ? "numbers on" : "numbers off");
    auto B = NewBoard(9, TNumbering{0, 0, Show});
    // white finally captures a black group of three at (1,1)
    const std::pair<int, int> Seq[] = {
        {2, 1}, {3, 1}, {1, 2}, {4, 2}, {2, 2}, {3, 2}, {7, 7}, {2, 3}, {5, 3},
        {3, 3}, {8, 8}, {1, 3}, {9, 9}, {4, 3}, {6, 6}, {3, 4}, {5, 5}, {1, 1}};
    std::vector<TGameState> States{Save(*B)};
    for (auto [X, Y] : Seq) {
      B->PlayMove(X, Y);
      ASSERT_EQ(B->MoveCount, static_cast<int>(States.size())) << X << "," << Y;
      States.push_back(Save(*B));
    }
    ASSERT_GT(B->Captures.Count, 1);
    // the last move's captures come back stone by stone, in reverse order of removal
    const int Last = B->MoveCount - 1;
    std::vector<std::string> Expected{"P(1,1,0,0)"};
    for (int I = B->Captures.Count - 1; I >= 0 && B->Captures.Entries[I].MoveCount == Last; --I) {
      const TCaptureEntry& E = B->Captures.Entries[I];
      int N = 0;
      if (Show)
        for (int J = Last; J >= 1; --J)
          if (B->Moves[J].X == E.X && B->Moves[J].Y == E.Y) {
            N = J;
            break;
          }
      Expected.push_back((N ? "S(" : "P(") + std::to_string(E.X) + "," + std::to_string(E.Y) +
                         "," + std::to_string(N) + "," + std::to_string(scBlack) + ")");
    }
    if (!Show) {
      const TMoveEntry& Prev = B->Moves[Last];
      Expected.push_back("S(" + std::to_string(Prev.X) + "," + std::to_string(Prev.Y) +
                         ",501," + std::to_string(Prev.Color) + ")");
    }
    ASSERT_GE(Expected.size(), 3u);
    Recorder R;
    R.Attach(*B);
    B->Undo();
    auto Log = R.Take();
    ASSERT_FALSE(Log.empty());
    EXPECT_EQ(Log.back().substr(0, 2), "M(");
    EXPECT_EQ(Log.back().back() == ')' && Log.back()[Log.back().size() - 2] == 'B', true);
    Log.pop_back();
    EXPECT_EQ(Log, Expected);
    // every undo gives back the state before its move exactly
    ExpectSameState(Save(*B), States[States.size() - 2]);
    for (int K = static_cast<int>(States.size()) - 2; K >= 1; --K) {
      B->Undo();
      ExpectSameState(Save(*B), States[static_cast<std::size_t>(K - 1)]);
    }
    EXPECT_EQ(B->MoveCount, 0);
    EXPECT_TRUE(B->CanRedo);
    // redo all the way: the same stones, the same captures
    int Steps = 0;
    while (B->Redo()) {
      ++Steps;
      ExpectSameState(Save(*B), States[static_cast<std::size_t>(Steps)]);
    }
    EXPECT_EQ(Steps, static_cast<int>(std::size(Seq)));
    EXPECT_FALSE(B->CanRedo);
  }
}

TEST(History, UndoOfTwoGroupsReturnsThemInReverseOrder) {
  auto B = NewBoard(9);
  Place(*B, {"XO.OX", ".X.X."});
  B->PlayMove(3, 1);  // removes (4,1) then (2,1)
  Recorder R;
  R.Attach(*B);
  B->Undo();
  EXPECT_EQ(R.Take(), (std::vector<std::string>{"P(3,1,0,0)", "P(2,1,0,2)", "P(4,1,0,2)",
                                                "M(-1,0,0,0,0,1,B)"}));
  EXPECT_EQ(B->BlackPrisoners, 0);
  EXPECT_EQ(B->Captures.Count, 0);
  EXPECT_EQ(Dump(*B), Expand({"XO.OX", ".X.X."}, 9));
}

// The fill order: from the stone next to the move, push order up, left, down, right,
// the top popped first; removal pops CaptureList top first; undo restores in reverse.
TEST(History, GroupRemovalAndRestoreOrder) {
  auto B = NewBoard(9);
  Place(*B, {"", "..XX..", ".XOOX.", ".XOOX.", "..X..."});
  Recorder R;
  R.Attach(*B);
  B->PlayMove(4, 5);
  EXPECT_EQ(R.Take(), (std::vector<std::string>{"S(4,5,501,1)", "P(4,4,0,0)", "P(3,4,0,0)",
                                                "P(3,3,0,0)", "P(4,3,0,0)",
                                                "M(4,5,1,0,4,2,F)"}));
  B->Undo();
  EXPECT_EQ(R.Take(), (std::vector<std::string>{"P(4,5,0,0)", "P(4,3,0,2)", "P(3,3,0,2)",
                                                "P(3,4,0,2)", "P(4,4,0,2)",
                                                "M(-1,0,0,0,0,1,B)"}));
  // a straight group along the edge: visited (4,1), (3,1), (2,1)
  auto E = NewBoard(9);
  Place(*E, {"XOOO.", ".XXX."});
  E->PlayMove(5, 1);
  ASSERT_EQ(E->Captures.Count, 3);
  EXPECT_EQ(E->Captures.Entries[0].X, 4);
  EXPECT_EQ(E->Captures.Entries[1].X, 3);
  EXPECT_EQ(E->Captures.Entries[2].X, 2);
}

// One side moves twice (the controls swap the turn before the second move): the undo takes
// the colours from the entries, not from the side to move.
struct TwiceCase {
  const char* Name;
  std::vector<std::string> Setup;  // the mover takes (2,2) by playing (3,2)
  std::uint8_t Mover;
  std::vector<std::string> FirstUndo, SecondUndo;  // events of the two undos
};

void PrintTo(const TwiceCase& C, std::ostream* Os) { *Os << C.Name; }

class SameSideTwiceTable : public ::testing::TestWithParam<TwiceCase> {};

TEST_P(SameSideTwiceTable, UndoAndRedo) {
  const TwiceCase& C = GetParam();
  const std::uint8_t Taken = C.Mover == scBlack ? scWhite : scBlack;
  auto B = NewBoard(9);
  Place(*B, C.Setup);
  if (C.Mover != B->Turn) B->SwapTurn();
  B->PlayMove(3, 2);  // takes (2,2)
  ASSERT_EQ(B->MoveCount, 1);
  ASSERT_EQ(B->GetColorAt(2, 2), scEmpty);
  const TGameState AfterFirst = Save(*B);
  B->SwapTurn();
  B->PlayMove(7, 7);
  ASSERT_EQ(B->MoveCount, 2);
  ASSERT_EQ(B->GetColorAt(7, 7), C.Mover);
  const TGameState AfterSecond = Save(*B);

  Recorder R;
  R.Attach(*B);
  B->Undo();
  EXPECT_EQ(R.Take(), C.FirstUndo);
  EXPECT_EQ(B->Turn, C.Mover);
  EXPECT_EQ(B->Opponent, Taken);
  EXPECT_EQ(C.Mover == scBlack ? B->BlackPrisoners : B->WhitePrisoners, 1);
  EXPECT_EQ(C.Mover == scBlack ? B->WhitePrisoners : B->BlackPrisoners, 0);

  B->Undo();
  EXPECT_EQ(R.Take(), C.SecondUndo);
  EXPECT_EQ(Dump(*B), Expand(C.Setup, 9));
  EXPECT_EQ(B->GetColorAt(2, 2), Taken);
  EXPECT_EQ(B->BlackPrisoners, 0);
  EXPECT_EQ(B->WhitePrisoners, 0);
  EXPECT_EQ(B->Turn, C.Mover);
  EXPECT_EQ(B->Opponent, Taken);
  EXPECT_EQ(B->MoveCount, 0);

  // redo gives back both positions exactly
  EXPECT_TRUE(B->Redo());
  ExpectSameState(Save(*B), AfterFirst);
  EXPECT_TRUE(B->Redo());
  ExpectSameState(Save(*B), AfterSecond);
  EXPECT_EQ(C.Mover == scBlack ? B->BlackPrisoners : B->WhitePrisoners, 1);
  EXPECT_EQ(C.Mover == scBlack ? B->WhitePrisoners : B->BlackPrisoners, 0);
  EXPECT_EQ(B->Turn, Taken);
  EXPECT_FALSE(B->Redo());
}

// clang-format off
const TwiceCase TwiceCases[] = {
  {"BlackTwice", {".X", "XO", ".X"}, scBlack,
   {"P(7,7,0,0)", "S(3,2,501,1)", "M(3,2,1,0,1,1,B)"},
   {"P(3,2,0,0)", "P(2,2,0,2)", "M(-1,0,0,0,0,1,B)"}},
  {"WhiteTwice", {".O", "OX", ".O"}, scWhite,
   {"P(7,7,0,0)", "S(3,2,501,2)", "M(3,2,1,1,0,2,B)"},
   {"P(3,2,0,0)", "P(2,2,0,1)", "M(-1,0,0,0,0,2,B)"}},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(History, SameSideTwiceTable, ::testing::ValuesIn(TwiceCases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

TEST(History, UndoAtStartDoesNothing) {
  auto B = NewBoard(9);
  Recorder R;
  R.Attach(*B);
  const TGameState S = Save(*B);
  B->Undo();
  EXPECT_TRUE(R.Log.empty());
  EXPECT_FALSE(B->CanRedo);
  ExpectSameState(Save(*B), S);
}

TEST(History, UndoOfPassMovesMarkerBack) {
  auto B = NewBoard(9);
  B->PlayMove(3, 3);
  B->Pass();
  EXPECT_EQ(B->GetNumberAt(3, 3), 0);
  Recorder R;
  R.Attach(*B);
  B->Undo();
  EXPECT_EQ(R.Take(), (std::vector<std::string>{"S(3,3,501,1)", "M(3,3,1,0,0,2,B)"}));
  EXPECT_EQ(B->Turn, scWhite);
  EXPECT_EQ(B->GetNumberAt(3, 3), mkLastMove);
  // undo of a stone after a pass: no marker returns
  B->Pass();
  B->PlayMove(4, 4);
  R.Take();
  B->Undo();
  EXPECT_EQ(R.Take(), (std::vector<std::string>{"P(4,4,0,0)", "M(0,0,2,0,0,1,B)"}));
}

TEST(History, RedoOfPassGoesThroughPassAndEndReturnsFalse) {
  auto B = NewBoard(9);
  B->PlayMove(3, 3);
  B->Pass();
  B->PlayMove(5, 5);
  B->Undo();
  B->Undo();
  Recorder R;
  R.Attach(*B);
  EXPECT_TRUE(B->Redo());
  EXPECT_EQ(R.Take(), (std::vector<std::string>{"P(3,3,0,1)", "M(0,0,2,0,0,1,F)"}));
  EXPECT_TRUE(B->CanRedo);
  EXPECT_TRUE(B->Redo());
  EXPECT_EQ(R.Take(), (std::vector<std::string>{"S(5,5,501,1)", "M(5,5,3,0,0,2,F)"}));
  EXPECT_FALSE(B->CanRedo);
  EXPECT_FALSE(B->Redo());
  EXPECT_FALSE(B->CanRedo);
  EXPECT_TRUE(R.Log.empty());
}

TEST(History, TrailingPassIsNotInTheTail) {
  // Pass leaves LastIndex, so a pass after the last stone is not redoable.
  auto B = NewBoard(9);
  B->PlayMove(3, 3);
  B->Pass();
  EXPECT_EQ(B->LastIndex, 1);
  B->Undo();
  EXPECT_FALSE(B->Redo());
  EXPECT_EQ(B->MoveCount, 1);
  EXPECT_FALSE(B->CanRedo);
}

TEST(History, PlayMoveEndsTailCanRedoStaysUntilRedo) {
  auto B = NewBoard(9);
  for (int I = 1; I <= 5; ++I) B->PlayMove(I, I);
  B->Undo();
  B->Undo();
  B->Undo();
  EXPECT_EQ(B->LastIndex, 5);
  EXPECT_TRUE(B->CanRedo);
  B->PlayMove(9, 1);
  EXPECT_EQ(B->LastIndex, 3);
  EXPECT_TRUE(B->CanRedo);  // PlayMove does not change it
  EXPECT_FALSE(B->Redo());
  EXPECT_FALSE(B->CanRedo);
  // a refused point also ends the tail
  B->Undo();
  B->Undo();
  EXPECT_EQ(B->LastIndex, 3);
  B->PlayMove(1, 1);  // occupied
  EXPECT_EQ(B->LastIndex, 1);
  EXPECT_EQ(B->MoveCount, 1);
  // the owner may clear CanRedo
  B->CanRedo = false;
  EXPECT_FALSE(B->Redo());
}

TEST(History, RedoOfRefusedStoneReturnsTrueWithoutProgress) {
  auto B = NewBoard(9);
  B->PlayMove(3, 3);
  B->PlayMove(4, 4);
  B->Undo();
  B->SetColorRaw(4, 4, scBlack);  // the position changed outside Undo/Redo
  B->Turn = scBlack;
  B->UpdateOpponent();
  Recorder R;
  R.Attach(*B);
  EXPECT_TRUE(B->Redo());
  EXPECT_EQ(B->MoveCount, 1);  // no progress: callers compare MoveCount
  EXPECT_EQ(B->Turn, scWhite);  // the entry's colour was taken
  EXPECT_EQ(B->Opponent, scBlack);
  EXPECT_TRUE(R.Log.empty());
  EXPECT_TRUE(B->CanRedo);
  // the documented loop stops
  int Guard = 0;
  for (int N = B->MoveCount; B->Redo() && B->MoveCount > N; N = B->MoveCount) ++Guard;
  EXPECT_EQ(Guard, 0);
  // ending the tail first is the other way out
  B->SetLastIndex(B->MoveCount);
  EXPECT_FALSE(B->Redo());
  EXPECT_FALSE(B->CanRedo);
}

TEST(History, RedoOfNeverWrittenEntryDoesNothing) {
  auto B = NewBoard(9);
  B->PlayMove(3, 3);
  B->SetLastIndex(4);  // unchecked: entries 2..4 were never written
  EXPECT_EQ(B->GetLastIndex(), 4);
  const TGameState S = Save(*B);
  EXPECT_FALSE(B->Redo());
  ExpectSameState(Save(*B), S);
}

TEST(History, RepeatingUndoAndRedo) {
  auto B = NewBoard(9);
  const std::pair<int, int> Seq[] = {{3, 3}, {4, 4}, {5, 5}, {0, 0}, {6, 6}};
  for (auto [X, Y] : Seq) {
    if (X) {
      B->PlayMove(X, Y);
    } else {
      B->Pass();
      EXPECT_EQ(B->LastIndex, 3);  // Pass does not move LastIndex
    }
  }
  EXPECT_EQ(B->LastIndex, 5);
  const TGameState End = Save(*B);
  while (B->MoveCount > 0) B->Undo();
  EXPECT_EQ(B->LastIndex, 5);
  for (int I = 0; I < 361; ++I) EXPECT_EQ(B->Colors[I], 0);
  while (B->Redo()) {
  }
  ExpectSameState(Save(*B), End);
}

// ---------------------------------------------------------------------------------------
// Limits decided here: 500 moves, the capture log.

TEST(Limits, FiveHundredMovesRefuseEverythingUnchanged) {
  auto B = NewBoard(19);
  for (int I = 0; I < 500; ++I) B->Pass();
  EXPECT_EQ(B->MoveCount, 500);
  B->PlayMove(10, 10);
  B->SetLastIndex(499);
  const TGameState S = Save(*B);
  Recorder R;
  R.Attach(*B);
  EXPECT_FALSE(B->IsLegalAt(10, 10));
  B->PlayMove(10, 10);
  B->Pass();
  EXPECT_EQ(B->LastIndex, 499);  // nothing changed, not even LastIndex
  B->SetLastIndex(501);
  EXPECT_FALSE(B->Redo());
  EXPECT_TRUE(R.Log.empty());
  ExpectSameState(Save(*B), S);
  // back down and up again
  B->SetLastIndex(500);
  B->Undo();
  EXPECT_TRUE(B->Redo());
  EXPECT_EQ(B->MoveCount, 500);
  std::string T;
  B->SetLastIndex(600);
  B->GetSequenceText(T);
  EXPECT_EQ(T.size(), 500u * 5 + 1);
}

TEST(Limits, CaptureLogNeverOverflows) {
  auto B = NewBoard(9);
  TGameState S;
  InitGameState(9, S);
  S.Captures.Count = 499;  // a log nearly full
  for (int I = 0; I < 499; ++I) S.Captures.Entries[I] = TCaptureEntry{1, 1, -1};
  B->LoadState(S, false, true);
  Place(*B, {"XO.OX", ".X.X.", "", "", "", "", "", "", "XOX"});
  B->PlayMove(7, 7);
  B->PlayMove(8, 8);
  B->Undo();  // a redo tail of one entry
  B->Turn = scBlack;
  B->UpdateOpponent();
  ASSERT_EQ(B->LastIndex, 2);
  const TGameState Before = Save(*B);
  Recorder R;
  R.Attach(*B);
  EXPECT_FALSE(B->IsLegalAt(3, 1));  // would capture two stones: 501 entries
  B->PlayMove(3, 1);
  EXPECT_TRUE(R.Log.empty());
  ExpectSameState(Save(*B), Before);
  EXPECT_EQ(B->LastIndex, 1);  // a refused point: the tail ends, as for any refused point
  EXPECT_FALSE(B->Redo());
  B->Undo();  // back to the start, black to move
  B->Turn = scBlack;
  B->UpdateOpponent();
  ASSERT_EQ(B->MoveCount, 0);
  EXPECT_TRUE(B->IsLegalAt(2, 8));  // captures one: exactly 500
  B->PlayMove(2, 8);
  EXPECT_EQ(B->Captures.Count, 500);
  EXPECT_EQ(B->BlackPrisoners, 1);
  EXPECT_EQ(B->MoveCount, 1);
  B->Undo();
  EXPECT_EQ(B->Captures.Count, 499);
  EXPECT_EQ(B->GetColorAt(2, 9), scWhite);
}

// ---------------------------------------------------------------------------------------
// The point in hand and the pending number after each operation:
// MoveX, MoveY, KoX, KoY, PendingNumber, MoveCount and LastIndex as each step leaves them.

struct HandCase {
  const char* Name;
  bool Show;
  std::function<void(TGoBoard&)> Steps;
  int MoveX, MoveY, KoX, KoY, Pending, MoveCount, LastIndex;
};

void PrintTo(const HandCase& C, std::ostream* Os) { *Os << C.Name; }

class PointInHandTable : public ::testing::TestWithParam<HandCase> {};

TEST_P(PointInHandTable, AfterSteps) {
  const HandCase& C = GetParam();
  auto B = NewBoard(9, TNumbering{0, 0, C.Show});
  C.Steps(*B);
  EXPECT_EQ(B->MoveX, C.MoveX);
  EXPECT_EQ(B->MoveY, C.MoveY);
  EXPECT_EQ(B->KoX, C.KoX);
  EXPECT_EQ(B->KoY, C.KoY);
  EXPECT_EQ(B->PendingNumber, C.Pending);
  EXPECT_EQ(B->MoveCount, C.MoveCount);
  EXPECT_EQ(B->LastIndex, C.LastIndex);
  EXPECT_EQ(B->CaptureList, nullptr);
  EXPECT_EQ(B->Opponent, OppositeColor(B->Turn));
}

namespace {
// 500 passes, then black to move with a white stone at (1,1) in atari from (2,1):
// black (1,2) would capture that one stone.
void AtFiveHundred(TGoBoard& B) {
  B.SetColorRaw(1, 1, scWhite);
  B.SetColorRaw(2, 1, scBlack);
  for (int I = 0; I < 500; ++I) B.Pass();
  ASSERT_EQ(B.Turn, scBlack);
}
// A capture log of 499 entries of no move, the two-group shape of black (3,1), and a redo
// tail of one entry (white (8,8) taken back), black to move; PendingNumber 501 from (8,8).
void NearlyFullLogWithTail(TGoBoard& B) {
  TGameState S;
  InitGameState(9, S);
  S.Captures.Count = 499;
  for (int I = 0; I < 499; ++I) S.Captures.Entries[I] = TCaptureEntry{1, 1, -1};
  B.LoadState(S, false, true);
  Place(B, {"XO.OX", ".X.X."});
  B.PlayMove(7, 7);
  B.PlayMove(8, 8);
  B.Undo();
  B.SwapTurn();  // black to move again
  ASSERT_EQ(B.LastIndex, 2);
}
}  // namespace

// clang-format off
const HandCase HandCases[] = {
  {"NewBoard", false, [](TGoBoard&) {}, 0, 0, 0, 0, 0, 0, 0},
  {"PlayPlain", false, [](TGoBoard& B) { B.PlayMove(5, 5); }, 5, 5, 0, 0, 501, 1, 1},
  {"PlayPlainNumbersOn", true, [](TGoBoard& B) { B.PlayMove(5, 5); B.PlayMove(6, 6); },
   6, 6, 0, 0, 2, 2, 2},
  {"PlaySingleCapture", false, [](TGoBoard& B) { Place(B, KoShape); B.PlayMove(3, 2); },
   3, 2, 2, 2, 501, 1, 1},
  {"PlayTwoGroups", false, [](TGoBoard& B) { Place(B, {"XO.OX", ".X.X."}); B.PlayMove(3, 1); },
   3, 1, 0, 0, 501, 1, 1},
  // refused as ko: the point in hand and the one stone it would take stay
  {"RefusedKo", false,
   [](TGoBoard& B) { Place(B, KoShape); B.PlayMove(3, 2); B.PlayMove(2, 2); },
   2, 2, 3, 2, 501, 1, 1},
  {"RefusedOccupiedEndsTail", false,
   [](TGoBoard& B) { B.PlayMove(5, 5); B.PlayMove(6, 6); B.Undo(); B.PlayMove(5, 5); },
   5, 5, 0, 0, 501, 1, 1},
  {"RefusedOffBoard", false, [](TGoBoard& B) { B.PlayMove(5, 5); B.PlayMove(0, 3); },
   0, 3, 0, 0, 501, 1, 1},
  {"PassAfterCapture", false,
   [](TGoBoard& B) { Place(B, KoShape); B.PlayMove(3, 2); B.Pass(); }, 0, 0, 0, 0, 501, 2, 1},
  {"PassNumbersOn", true, [](TGoBoard& B) { B.PlayMove(5, 5); B.Pass(); }, 0, 0, 0, 0, 2, 2, 1},
  // Undo leaves KoX, KoY; the point in hand is the new last entry's (entry 0: -1, 0)
  {"UndoOfCapture", false, [](TGoBoard& B) { Place(B, KoShape); B.PlayMove(3, 2); B.Undo(); },
   -1, 0, 2, 2, 0, 0, 1},
  {"UndoOfCaptureNumbersOn", true,
   [](TGoBoard& B) {
     B.PlayMove(2, 1); B.PlayMove(1, 1); B.PlayMove(7, 7); B.PlayMove(8, 8);
     B.PlayMove(1, 2);  // takes white (1,1), move 2
     B.Undo();
   },
   8, 8, 1, 1, 2, 4, 5},
  {"UndoOfPass", false, [](TGoBoard& B) { B.PlayMove(5, 5); B.Pass(); B.Undo(); },
   5, 5, 0, 0, 501, 1, 1},
  {"Redo", false,
   [](TGoBoard& B) { Place(B, KoShape); B.PlayMove(3, 2); B.Undo(); EXPECT_TRUE(B.Redo()); },
   3, 2, 2, 2, 501, 1, 1},
  {"RedoRefusedStone", false,
   [](TGoBoard& B) {
     B.PlayMove(3, 3); B.PlayMove(4, 4); B.Undo(); B.SetColorRaw(4, 4, scBlack);
     EXPECT_TRUE(B.Redo());
   },
   4, 4, 0, 0, 501, 1, 2},
  // IsLegalAt gives MoveX, MoveY back but leaves KoX, KoY as IsLegal set them
  {"IsLegalAtSingleCapture", false,
   [](TGoBoard& B) { Place(B, KoShape); EXPECT_TRUE(B.IsLegalAt(3, 2)); }, 0, 0, 2, 2, 0, 0, 0},
  {"IsLegalAtKoRefused", false,
   [](TGoBoard& B) { Place(B, KoShape); B.PlayMove(3, 2); EXPECT_FALSE(B.IsLegalAt(2, 2)); },
   3, 2, 3, 2, 501, 1, 1},
  {"IsLegalAtPlain", false,
   [](TGoBoard& B) { Place(B, KoShape); B.PlayMove(3, 2); EXPECT_TRUE(B.IsLegalAt(9, 9)); },
   3, 2, 0, 0, 501, 1, 1},
  {"IsLegalAtFiveHundred", false,
   [](TGoBoard& B) { AtFiveHundred(B); EXPECT_FALSE(B.IsLegalAt(1, 2)); }, 0, 0, 1, 1, 501, 500, 0},
  // at 500 moves PlayMove changes nothing at all
  {"PlayAtFiveHundred", false,
   [](TGoBoard& B) { AtFiveHundred(B); B.SetLastIndex(499); B.PlayMove(1, 2); },
   0, 0, 0, 0, 501, 500, 499},
  // a full capture log makes the stone a refused point: the tail ends as for any other
  {"CaptureLogFullIsRefusedPoint", false,
   [](TGoBoard& B) { NearlyFullLogWithTail(B); B.PlayMove(3, 1); }, 3, 1, 0, 0, 501, 1, 1},
  {"IsLegalAtCaptureLogFull", false,
   [](TGoBoard& B) { NearlyFullLogWithTail(B); EXPECT_FALSE(B.IsLegalAt(3, 1)); },
   7, 7, 0, 0, 501, 1, 2},
  {"Handicap", false, [](TGoBoard& B) { B.PlayMove(5, 5); B.PlaceHandicap(2, 1); },
   5, 5, 0, 0, 0, 1, 1},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(PointInHand, PointInHandTable, ::testing::ValuesIn(HandCases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

// ---------------------------------------------------------------------------------------
// Numbering.

TEST(Numbering, FindNumberAt) {
  auto B = NewBoard(9, NumbersOn());
  B->PlayMove(1, 1);  // 1
  B->PlayMove(2, 2);  // 2
  B->PlayMove(3, 3);  // 3
  B->PlayMove(4, 4);  // 4
  B->PlayMove(5, 5);  // 5
  B->PlayMove(6, 6);  // 6
  EXPECT_EQ(B->FindNumberAt(6, 6), 6);
  EXPECT_EQ(B->PendingNumber, 6);
  EXPECT_EQ(B->FindNumberAt(1, 1), 1);
  EXPECT_EQ(B->FindNumberAt(9, 9), 0);
  B->NumberStart = 5;
  EXPECT_EQ(B->FindNumberAt(3, 3), 0);  // played only by moves 1..5
  EXPECT_EQ(B->FindNumberAt(5, 5), 0);
  EXPECT_EQ(B->FindNumberAt(6, 6), 1);  // 6 + 0 - 5
  B->NumberOffset = 100;
  EXPECT_EQ(B->FindNumberAt(6, 6), 101);
  EXPECT_EQ(B->FindNumberAt(5, 5), 0);  // move 5 lies at Start: unnumbered
  B->NumberStart = -10;  // below the list: entry 0 is never a point
  B->NumberOffset = 0;
  EXPECT_EQ(B->FindNumberAt(2, 2), 12);
}

TEST(Numbering, LatestMoveOnPointWins) {
  // white stone at (2,1) captured, black plays there later: number of the later move
  auto B = NewBoard(9, NumbersOn());
  Place(*B, {"X.X", ".X"});
  B->Turn = scWhite;
  B->UpdateOpponent();
  B->Pass();                         // 1 white pass
  B->Pass();                         // 2 black pass
  B->PlayMove(2, 1);                 // 3 white: suicide? (2,1) has no liberty: refused
  EXPECT_EQ(B->MoveCount, 2);
  B->SetColorRaw(2, 2, scEmpty);
  B->PlayMove(2, 1);                 // 3 white at (2,1)
  B->PlayMove(2, 2);                 // 4 black captures (2,1)
  EXPECT_EQ(B->BlackPrisoners, 1);
  B->Pass();                         // 5 white
  B->PlayMove(2, 1);                 // 6 black at (2,1)
  EXPECT_EQ(B->GetNumberAt(2, 1), 6);
  EXPECT_EQ(B->FindNumberAt(2, 1), 6);
  TNumberBoard N;
  B->GetNumberBoard(N);
  EXPECT_EQ(N[PointIndex(2, 1)], 6);
  EXPECT_EQ(N[PointIndex(2, 2)], 4);
  EXPECT_EQ(N[PointIndex(1, 1)], 0);  // setup stone
  EXPECT_EQ(B->NumberOffset, 1);
  EXPECT_EQ(B->NumberStart, 1);
  EXPECT_TRUE(B->ShowNumbers);
  B->PlayMove(5, 5);  // move 7 numbered by its index
  EXPECT_EQ(B->GetNumberAt(5, 5), 7);
}

TEST(Numbering, GetNumberBoardAfterCaptureAndFiresNothing) {
  auto B = NewBoard(9);  // numbers off
  Place(*B, KoShape);
  B->PlayMove(8, 8);  // 1 black
  B->PlayMove(3, 2);  // 2 white? no: white plays (3,2)
  B->PlayMove(1, 1);  // 3 black
  Recorder R;
  R.Attach(*B);
  TNumberBoard N;
  B->GetNumberBoard(N);
  EXPECT_TRUE(R.Log.empty());
  EXPECT_EQ(N[PointIndex(8, 8)], 1);
  EXPECT_EQ(N[PointIndex(3, 2)], 2);
  EXPECT_EQ(N[PointIndex(1, 1)], 3);
  int NonZero = 0;
  for (int V : N) NonZero += V != 0;
  EXPECT_EQ(NonZero, 3);
  // the board's own numbers are untouched (the control redraws)
  EXPECT_EQ(B->GetNumberAt(1, 1), mkLastMove);
  // after a capture the captured point stays 0
  auto C = NewBoard(9);
  Place(*C, {".X", "XO", ".X"});
  C->Turn = scWhite;
  C->UpdateOpponent();
  C->PlayMove(7, 7);  // 1 white
  C->PlayMove(3, 2);  // 2 black captures (2,2)
  C->GetNumberBoard(N);
  EXPECT_EQ(N[PointIndex(2, 2)], 0);
  EXPECT_EQ(N[PointIndex(3, 2)], 2);
}

TEST(Numbering, SetNumberingAndShowNumbersFireNothing) {
  auto B = NewBoard(9);
  Recorder R;
  R.Attach(*B);
  B->SetNumbering(TNumbering{3, 4, true});
  EXPECT_EQ(B->NumberOffset, 3);
  EXPECT_EQ(B->NumberStart, 4);
  EXPECT_TRUE(B->ShowNumbers);
  B->SetShowNumbers(false);
  EXPECT_FALSE(B->ShowNumbers);
  B->SetLastIndex(0);
  B->Reset(13);
  EXPECT_TRUE(R.Log.empty());
  TNumbering N{5, 5, true};
  InitNumbering(N);
  EXPECT_EQ(N.Offset, 0);
  EXPECT_EQ(N.Start, 0);
  EXPECT_FALSE(N.Show);
}

TEST(Numbering, UndoWithNumbersPutsBackTheirNumbers) {
  auto B = NewBoard(9, NumbersOn());
  Place(*B, {"", "", "", "", "", "", "", "", ""});
  // white stone (1,1) played as move 2 and captured by move 5
  B->PlayMove(2, 1);  // 1 B
  B->PlayMove(1, 1);  // 2 W
  B->PlayMove(7, 7);  // 3 B
  B->PlayMove(8, 8);  // 4 W
  B->PlayMove(1, 2);  // 5 B captures (1,1)
  EXPECT_EQ(B->GetColorAt(1, 1), scEmpty);
  B->Undo();
  EXPECT_EQ(B->GetColorAt(1, 1), scWhite);
  EXPECT_EQ(B->GetNumberAt(1, 1), 2);
  B->NumberStart = 2;  // now move 2 lies at Start: the stone comes back without number
  B->Redo();
  B->Undo();
  EXPECT_EQ(B->GetNumberAt(1, 1), 0);
}

// ---------------------------------------------------------------------------------------
// Construction, reset and snapshots.

TEST(Snapshots, InitGameStateAndCreate) {
  TGameState S;
  S.Turn = 2;
  S.MoveCount = 7;
  S.Moves[3].X = 5;
  S.Colors[4] = 2;
  InitGameState(13, S);
  EXPECT_EQ(S.Size, 13);
  EXPECT_EQ(S.Turn, 1);
  EXPECT_EQ(S.MoveCount, 0);
  EXPECT_EQ(S.HandicapFlag, 1);
  EXPECT_EQ(S.HandicapCount, 0);
  EXPECT_EQ(S.Captures.Count, 0);
  for (const TMoveEntry& E : S.Moves) {
    EXPECT_EQ(E.Color, 0);
    EXPECT_EQ(E.X, -1);
    EXPECT_EQ(E.Y, 0);
    EXPECT_EQ(E.KoX, 0);
    EXPECT_EQ(E.KoY, 0);
  }
  for (auto C : S.Colors) EXPECT_EQ(C, 0);
  for (auto N : S.Numbers) EXPECT_EQ(N, 0);
  // Create takes the state but not its prisoners
  auto Src = NewBoard(9);
  Src->PlayMove(1, 2);
  Src->PlayMove(1, 1);
  Src->PlayMove(2, 1);  // captures (1,1)
  TGameState T = Save(*Src);
  T.HandicapFlag = 0;
  T.HandicapCount = 4;
  TGoBoard B(TNumbering{2, 3, true}, T);
  EXPECT_EQ(B.NumberOffset, 2);
  EXPECT_EQ(B.NumberStart, 3);
  EXPECT_TRUE(B.ShowNumbers);
  EXPECT_EQ(B.BoardSize, 9);
  EXPECT_EQ(B.MoveCount, 3);
  EXPECT_EQ(B.LastIndex, 3);
  EXPECT_EQ(B.Turn, scWhite);
  EXPECT_EQ(B.Opponent, scBlack);
  EXPECT_EQ(B.BlackPrisoners, 0);
  EXPECT_EQ(B.WhitePrisoners, 0);
  EXPECT_EQ(B.HandicapFlag, 0);
  EXPECT_EQ(B.HandicapCount, 4);
  EXPECT_EQ(B.Captures.Count, 1);
  EXPECT_EQ(B.PendingNumber, 0);
  EXPECT_FALSE(B.CanRedo);
  EXPECT_EQ(B.Stack, nullptr);
  EXPECT_EQ(B.CaptureList, nullptr);
  EXPECT_FALSE(static_cast<bool>(B.OnStoneSet));
  EXPECT_TRUE(B.Colors == T.Colors);
}

TEST(Snapshots, CreateFromBadStateBuildsEmpty19) {
  TGameState S;
  InitGameState(9, S);
  S.MoveCount = 501;
  TGoBoard B(TNumbering{}, S);
  EXPECT_EQ(B.BoardSize, 19);
  EXPECT_EQ(B.MoveCount, 0);
}

TEST(Snapshots, ResetKeepsNumberingEventsAndCanRedo) {
  auto B = NewBoard(9, NumbersOn(2, 0));
  B->PlayMove(1, 2);
  B->PlayMove(1, 1);
  B->PlayMove(2, 1);
  B->Undo();
  B->PendingNumber = 42;
  B->PlaceHandicap(1, 0);
  Recorder R;
  R.Attach(*B);
  B->Reset(19);
  EXPECT_TRUE(R.Log.empty());
  EXPECT_EQ(B->BoardSize, 19);
  EXPECT_EQ(B->Turn, 1);
  EXPECT_EQ(B->Opponent, 2);
  EXPECT_EQ(B->MoveCount, 0);
  EXPECT_EQ(B->LastIndex, 0);
  EXPECT_EQ(B->Captures.Count, 0);
  EXPECT_EQ(B->BlackPrisoners + B->WhitePrisoners, 0);
  EXPECT_EQ(B->HandicapCount, 0);
  EXPECT_EQ(B->HandicapFlag, 1);
  EXPECT_EQ(B->Moves[1].X, -1);
  EXPECT_EQ(B->NumberOffset, 2);
  EXPECT_TRUE(B->ShowNumbers);
  EXPECT_TRUE(B->CanRedo);
  EXPECT_EQ(B->PendingNumber, 42);
  for (int I = 0; I < 361; ++I) {
    EXPECT_EQ(B->Colors[I], 0);
    EXPECT_EQ(B->Numbers[I], 0);
  }
  B->PlayMove(19, 19);
  EXPECT_EQ(R.Log.size(), 2u);
  B->Reset(0);  // refused size: nothing changes
  B->Reset(20);
  EXPECT_EQ(B->MoveCount, 1);
}

TEST(Snapshots, SaveLoadRoundTrip) {
  auto B = NewBoard(9);
  Place(*B, KoShape);
  B->PlayMove(3, 2);
  B->PlayMove(7, 7);
  B->PlayMove(1, 1);
  B->Undo();  // a tail of one
  const TGameState Saved = Save(*B);
  EXPECT_EQ(Saved.MoveCount, 2);
  EXPECT_EQ(Saved.BlackPrisoners, 1);
  for (int I = 0; I < 6; ++I) B->PlayMove(9, 9 - I);
  B->Pass();
  Recorder R;
  R.Attach(*B);
  B->LoadState(Saved, false, true);
  EXPECT_TRUE(R.Log.empty());
  ExpectSameState(Save(*B), Saved);
  EXPECT_EQ(B->LastIndex, 2);
  EXPECT_EQ(B->Opponent, OppositeColor(B->Turn));
  // the move list holds the tail too: restoring LastIndex by hand makes it replayable
  B->SetLastIndex(3);
  EXPECT_TRUE(B->Redo());
  EXPECT_EQ(B->MoveCount, 3);
  EXPECT_EQ(B->GetColorAt(1, 1), scBlack);
  // a snapshot carries its size along
  auto Big = NewBoard(19);
  Big->LoadState(Saved, false, false);
  EXPECT_EQ(Big->BoardSize, 9);
  EXPECT_EQ(Big->LastIndex, 0);
  EXPECT_EQ(Big->BlackPrisoners, 1);
  // SaveState writes the board's handicap flag (left to the implementer)
  Big->HandicapFlag = 0;
  EXPECT_EQ(Save(*Big).HandicapFlag, 0);
  Big->HandicapFlag = 7;
  Big->LoadState(Saved, false, false);
  EXPECT_EQ(Big->HandicapFlag, 7);  // LoadState does not take it
}

TEST(Snapshots, LoadStateMarkLast) {
  auto B = NewBoard(9);
  B->PlayMove(4, 5);
  const TGameState Stone = Save(*B);
  B->Pass();
  const TGameState Passed = Save(*B);
  const TGameState Empty = [] {
    TGameState S;
    InitGameState(9, S);
    return S;
  }();
  Recorder R;
  R.Attach(*B);
  B->LoadState(Stone, true, true);
  EXPECT_EQ(R.Take(), (std::vector<std::string>{"S(4,5,501,1)"}));
  B->LoadState(Passed, true, true);
  EXPECT_TRUE(R.Take().empty());
  B->LoadState(Empty, true, true);
  EXPECT_TRUE(R.Take().empty());
  EXPECT_EQ(B->MoveCount, 0);
}

TEST(Snapshots, BadSnapshotsAreNotLoaded) {
  auto B = NewBoard(9);
  B->PlayMove(5, 5);
  const TGameState Before = Save(*B);
  TGameState S;
  InitGameState(9, S);
  S.MoveCount = 501;
  B->LoadState(S, true, true);
  B->LoadMovesFrom(S);
  S.MoveCount = 0;
  S.Captures.Count = -1;
  B->LoadState(S, true, true);
  S.Captures.Count = 0;
  S.Size = 20;
  B->LoadState(S, true, true);
  S.Size = 0;
  B->LoadMovesFrom(S);
  ExpectSameState(Save(*B), Before);
  EXPECT_EQ(B->LastIndex, 1);
}

TEST(Snapshots, LoadMovesFromKeepsCountSizeAndPrisoners) {
  auto A = NewBoard(9);
  Place(*A, KoShape);
  A->PlayMove(3, 2);  // black captures one
  A->PlayMove(7, 7);
  A->PlayMove(6, 6);
  A->Undo();
  A->Undo();  // at move 1, tail of two
  const int SavedLast = A->LastIndex;
  const TGameState Snap = Save(*A);
  // another board brought to the snapshot's own position, then given its move list
  auto B = NewBoard(9);
  Place(*B, KoShape);
  B->PlayMove(3, 2);
  B->PlayMove(8, 1);
  B->Undo();  // B's own tail differs
  B->LoadMovesFrom(Snap);
  EXPECT_EQ(B->MoveCount, 1);
  EXPECT_EQ(B->LastIndex, 1);
  EXPECT_EQ(B->BlackPrisoners, 1);  // the board's own
  EXPECT_EQ(B->Moves[2].X, 7);
  B->SetLastIndex(SavedLast);
  EXPECT_TRUE(B->Redo());
  EXPECT_TRUE(B->Redo());
  EXPECT_FALSE(B->Redo());
  EXPECT_EQ(B->GetColorAt(6, 6), scBlack);
  // size is kept
  auto C = NewBoard(13);
  C->LoadMovesFrom(Snap);
  EXPECT_EQ(C->BoardSize, 13);
  EXPECT_EQ(C->Turn, Snap.Turn);
  EXPECT_EQ(C->Opponent, OppositeColor(Snap.Turn));
}

// ---------------------------------------------------------------------------------------
// Handicap: every count, every size, both flags.

namespace {
// The expected stones, written out per size; corners as the handicap table gives them.
std::vector<std::pair<int, int>> ExpectedHandicap(int Size, int Count, int Flag) {
  if (Count < 2 || Count > 19 || (Size != 9 && Size != 13 && Size != 19)) return {};
  const int L = Size == 19 ? 4 : Size == 13 ? 4 : 3;   // near line
  const int H = Size == 19 ? 16 : Size == 13 ? 10 : 7;  // far line
  const int M = Size == 19 ? 10 : Size == 13 ? 7 : 5;   // centre line
  std::vector<std::pair<int, int>> S = {{H, L}, {L, H}};
  if (Count >= 3) S.push_back(Flag ? std::pair{H, H} : std::pair{L, L});
  if (Count >= 4) S.push_back(Flag ? std::pair{L, L} : std::pair{H, H});
  if (Count == 5 || Count == 7 || Count == 9) S.push_back({M, M});
  if (Count >= 6) {
    S.push_back({L, M});
    S.push_back({H, M});
  }
  if (Count >= 8) {
    S.push_back({M, L});
    S.push_back({M, H});
  }
  if (Count >= 10 && Size == 19) {
    S.push_back({7, 7});
    S.push_back({7, 13});
    S.push_back({13, 7});
    S.push_back({13, 13});
  }
  return S;
}
}  // namespace

TEST(Handicap, AllCountsSizesAndFlags) {
  for (int Size : {9, 13, 19, 7}) {
    for (int Count = -1; Count <= 21; ++Count) {
      for (int Flag : {0, 1, 5}) {
        SCOPED_TRACE("size " + std::to_string(Size) + " count " + std::to_string(Count) +
                     " flag " + std::to_string(Flag));
        auto B = NewBoard(Size);
        B->PendingNumber = 77;
        Recorder R;
        R.Attach(*B);
        B->PlaceHandicap(Count, static_cast<std::uint8_t>(Flag));
        EXPECT_EQ(B->HandicapCount, Count);
        EXPECT_EQ(B->HandicapFlag, Flag);
        const auto Want = ExpectedHandicap(Size, Count, Flag);
        std::vector<std::string> WantLog;
        for (auto [X, Y] : Want)
          WantLog.push_back("P(" + std::to_string(X) + "," + std::to_string(Y) + ",0,1)");
        EXPECT_EQ(R.Log, WantLog);
        int Stones = 0;
        for (int I = 0; I < 361; ++I) {
          Stones += B->Colors[I] != 0;
          EXPECT_EQ(B->Numbers[I], 0);
        }
        EXPECT_EQ(Stones, static_cast<int>(Want.size()));
        EXPECT_EQ(B->MoveCount, 0);
        EXPECT_EQ(B->BlackPrisoners + B->WhitePrisoners, 0);
        EXPECT_EQ(B->Turn, Want.empty() ? scBlack : scWhite);
        EXPECT_EQ(B->PendingNumber, Want.empty() ? 77 : 0);
      }
    }
  }
}

TEST(Handicap, WorkedExamples) {
  auto B = NewBoard(19);
  B->PlaceHandicap(9, 1);
  EXPECT_EQ(B->GetColorAt(10, 10), scBlack);
  auto C = NewBoard(19);
  C->PlaceHandicap(10, 1);
  EXPECT_EQ(C->GetColorAt(10, 10), scEmpty);
  int N = 0;
  for (auto V : C->Colors) N += V == scBlack;
  EXPECT_EQ(N, 12);
  auto D = NewBoard(19);
  D->PlaceHandicap(3, 0);
  EXPECT_EQ(D->GetColorAt(16, 4), scBlack);
  EXPECT_EQ(D->GetColorAt(4, 16), scBlack);
  EXPECT_EQ(D->GetColorAt(4, 4), scBlack);
  EXPECT_EQ(D->GetColorAt(16, 16), scEmpty);
  EXPECT_EQ(D->Turn, scWhite);
  auto E = NewBoard(13);
  E->PlaceHandicap(19, 1);
  N = 0;
  for (auto V : E->Colors) N += V == scBlack;
  EXPECT_EQ(N, 8);
  // white moves first after a handicap
  D->PlayMove(10, 10);
  EXPECT_EQ(D->GetColorAt(10, 10), scWhite);
}

// ---------------------------------------------------------------------------------------
// Move texts.

TEST(MoveTexts, EmptyList) {
  auto B = NewBoard(19);
  std::string S = "x", M = "x";
  B->GetSequenceText(S);
  B->GetMoveText(M);
  EXPECT_EQ(S, ";");
  EXPECT_EQ(M, "");
}

TEST(MoveTexts, StonesPassesTailAndEdges) {
  auto B = NewBoard(19);
  B->PlayMove(4, 16);
  B->PlayMove(19, 19);
  B->Pass();
  B->PlayMove(1, 19);
  B->PlayMove(19, 1);
  B->Undo();  // still written: entries 1..LastIndex
  std::string S, M;
  B->GetSequenceText(S);
  B->GetMoveText(M);
  EXPECT_EQ(S, "B[dp]W[ss]B[``]W[as]B[sa];");
  EXPECT_EQ(M, ";B[dp];W[ss];B[];W[as];B[sa]");
  B->SetLastIndex(2);
  B->GetSequenceText(S);
  B->GetMoveText(M);
  EXPECT_EQ(S, "B[dp]W[ss];");
  EXPECT_EQ(M, ";B[dp];W[ss]");
  B->SetLastIndex(-3);  // unchecked: read as empty
  B->GetSequenceText(S);
  EXPECT_EQ(S, ";");
}

TEST(MoveTexts, HandicapGameStartsWithWhite) {
  auto B = NewBoard(9);
  B->PlaceHandicap(2, 1);
  B->PlayMove(5, 5);
  B->PlayMove(4, 4);
  std::string S;
  B->GetSequenceText(S);
  EXPECT_EQ(S, "W[ee]B[dd];");
}

// ---------------------------------------------------------------------------------------
// Layout and size.

TEST(Layout, ValueTypesAndNoHeapGrowth) {
  static_assert(std::is_trivially_copyable_v<TGameState>);
  static_assert(std::is_trivially_copyable_v<TStack>);
  static_assert(std::is_trivially_copyable_v<TMoveEntry>);
  static_assert(sizeof(TMoveEntry) == 20);
  static_assert(sizeof(TCaptureEntry) == 12);
  static_assert(sizeof(TGoBoard) < sizeof(TGameState) + 400,
                "the board is its snapshot plus a few fields and three events");
  EXPECT_EQ(PointIndex(1, 1), 0);
  EXPECT_EQ(PointIndex(19, 19), 360);
  EXPECT_EQ(PointIndex(3, 2), 21);
  // a copy of a snapshot is independent of the board it came from
  auto B = NewBoard(9);
  B->PlayMove(1, 1);
  TGameState S = Save(*B);
  TGameState Copy = S;
  B->PlayMove(2, 2);
  EXPECT_EQ(Copy.MoveCount, 1);
  EXPECT_EQ(Copy.Colors[PointIndex(2, 2)], 0);
  RecordProperty("sizeof_TGoBoard", static_cast<int>(sizeof(TGoBoard)));
  RecordProperty("sizeof_TGameState", static_cast<int>(sizeof(TGameState)));
  std::printf("sizeof(TGoBoard) = %zu, sizeof(TGameState) = %zu\n", sizeof(TGoBoard),
              sizeof(TGameState));
}
