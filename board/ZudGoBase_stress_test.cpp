// Seeded stress test of ZudGoBase: thousands of random games on 9, 13 and 19 lines with
// random undo, redo, passes, turn swaps (one side moving twice), refused points and
// snapshots. After every step the board is
// compared with an independent reference (its own small implementation of the rules and of
// the history, written here from the rules, sharing no code with the model); the events are
// replayed onto a mirror board that must equal the model; every so often the move list is
// replayed on a fresh board that must reach the same position, numbers, prisoners and log.
//
// BADUK_STRESS_SEED and BADUK_STRESS_GAMES override the seed and the number of games.
#include "board/ZudGoBase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

using namespace ZudGoBase;

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(undefined_behavior_sanitizer)
#define STRESS_SANITIZED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) && !defined(STRESS_SANITIZED)
#define STRESS_SANITIZED 1
#endif
#ifndef STRESS_SANITIZED
#define STRESS_SANITIZED 0
#endif

namespace {

// ---------------------------------------------------------------------------------------
// The reference: plain rules over a 19-stride array, history kept as whole-board records.

int Idx(int X, int Y) { return (Y - 1) * 19 + (X - 1); }
std::uint8_t Other(std::uint8_t C) { return C == 1 ? 2 : 1; }

struct RefEntry {
  std::uint8_t Color = 0;
  int X = 0, Y = 0;    // (0, 0) a pass
  int KoX = 0, KoY = 0;  // the single stone this move captured
};

struct RefRecord {  // what a played entry changed, to take it back
  std::array<std::uint8_t, 361> Colors;
  int Black, White;
  std::uint8_t Turn;  // the side that made the entry, to move again after its undo
  std::vector<int> Captured;  // sorted points
};

struct Ref {
  int N = 19;
  std::array<std::uint8_t, 361> Col{};
  std::uint8_t Turn = 1;
  int Black = 0, White = 0;
  std::vector<RefEntry> List;  // entry i is List[i - 1]; entries past LastIndex may be stale
  int Count = 0, LastIndex = 0;
  bool CanRedo = false;
  std::vector<RefRecord> Records;  // one per played entry
  int LogCount = 0;

  bool On(int X, int Y) const { return X >= 1 && Y >= 1 && X <= N && Y <= N; }

  // The group of the stone at P and whether it touches an empty point.
  bool Liberty(const std::array<std::uint8_t, 361>& C, int P, std::vector<int>& Group) const {
    Group.clear();
    std::vector<char> Seen(361, 0);
    std::vector<int> Todo{P};
    Seen[P] = 1;
    bool Lib = false;
    while (!Todo.empty()) {
      const int Q = Todo.back();
      Todo.pop_back();
      Group.push_back(Q);
      const int X = Q % 19 + 1, Y = Q / 19 + 1;
      const int NX[4] = {X - 1, X + 1, X, X}, NY[4] = {Y, Y, Y - 1, Y + 1};
      for (int K = 0; K < 4; ++K) {
        if (!On(NX[K], NY[K])) continue;
        const int R = Idx(NX[K], NY[K]);
        if (C[R] == 0) Lib = true;
        if (C[R] == C[P] && !Seen[R]) {
          Seen[R] = 1;
          Todo.push_back(R);
        }
      }
    }
    return Lib;
  }

  // The rules stated plainly. Returns false when refused.
  bool Try(int X, int Y, std::uint8_t Color, std::vector<int>& Captured) const {
    Captured.clear();
    if (!On(X, Y) || Col[Idx(X, Y)] != 0) return false;
    std::array<std::uint8_t, 361> C = Col;
    C[Idx(X, Y)] = Color;
    std::vector<int> Group;
    const int NX[4] = {X - 1, X + 1, X, X}, NY[4] = {Y, Y, Y - 1, Y + 1};
    for (int K = 0; K < 4; ++K) {
      if (!On(NX[K], NY[K])) continue;
      const int R = Idx(NX[K], NY[K]);
      if (C[R] != Other(Color)) continue;
      if (std::find(Captured.begin(), Captured.end(), R) != Captured.end()) continue;
      if (!Liberty(C, R, Group)) Captured.insert(Captured.end(), Group.begin(), Group.end());
    }
    std::sort(Captured.begin(), Captured.end());
    if (Captured.size() == 1) {
      // simple ko: the previous move placed the stone now taken, and took one stone here
      if (Count > 0) {
        const RefEntry& P = List[static_cast<std::size_t>(Count - 1)];
        if (P.X > 0 && Idx(P.X, P.Y) == Captured[0] && P.KoX == X && P.KoY == Y) return false;
      }
    } else if (Captured.empty()) {
      if (!Liberty(C, Idx(X, Y), Group)) return false;
    }
    return true;
  }

  bool HasRoom(const std::vector<int>& Captured) const {
    return LogCount + static_cast<int>(Captured.size()) <= 500;
  }

  void Apply(int X, int Y, std::uint8_t Color, const std::vector<int>& Captured) {
    Records.push_back(RefRecord{Col, Black, White, Color, Captured});
    for (int P : Captured) Col[P] = 0;
    Col[Idx(X, Y)] = Color;
    (Color == 1 ? Black : White) += static_cast<int>(Captured.size());
    LogCount += static_cast<int>(Captured.size());
    RefEntry E{Color, X, Y, 0, 0};
    if (Captured.size() == 1) {
      E.KoX = Captured[0] % 19 + 1;
      E.KoY = Captured[0] / 19 + 1;
    }
    Put(E);
  }

  void Put(const RefEntry& E) {
    if (static_cast<int>(List.size()) > Count)
      List[static_cast<std::size_t>(Count)] = E;
    else
      List.push_back(E);
    ++Count;
  }

  bool Legal(int X, int Y) const {
    std::vector<int> Cap;
    return Count < 500 && Try(X, Y, Turn, Cap) && HasRoom(Cap);
  }

  void Play(int X, int Y) {
    if (Count >= 500) return;
    std::vector<int> Cap;
    // a stone that would overflow the capture log is a refused point: it ends the tail too
    if (Try(X, Y, Turn, Cap) && HasRoom(Cap)) {
      List.resize(static_cast<std::size_t>(Count));
      Apply(X, Y, Turn, Cap);
      Turn = Other(Turn);
    }
    LastIndex = Count;
  }

  void Pass() {
    if (Count >= 500) return;
    Records.push_back(RefRecord{Col, Black, White, Turn, {}});
    Put(RefEntry{Turn, 0, 0, 0, 0});
    Turn = Other(Turn);
  }

  void Undo() {
    if (Count == 0) return;
    const RefRecord& R = Records.back();
    Col = R.Colors;
    Black = R.Black;
    White = R.White;
    LogCount -= static_cast<int>(R.Captured.size());
    Turn = R.Turn;
    Records.pop_back();
    --Count;
    CanRedo = true;
  }

  // Returns {result, progressed}.
  std::pair<bool, bool> Redo() {
    const bool Result = Count < LastIndex;
    bool Progress = false;
    if (Result) {
      const RefEntry E = List[static_cast<std::size_t>(Count)];
      if (E.X == 0) {
        Pass();
        Progress = true;
      } else {
        Turn = E.Color;
        std::vector<int> Cap;
        if (Try(E.X, E.Y, Turn, Cap) && HasRoom(Cap)) {
          Apply(E.X, E.Y, Turn, Cap);
          Turn = Other(Turn);
          Progress = true;
        }
      }
    }
    if (Count == LastIndex) CanRedo = false;
    return {Result, Progress};
  }

  // The numbers the board must show with Start 0.
  std::array<std::int32_t, 361> Numbers(bool Show, int Offset) const {
    std::array<std::int32_t, 361> Out{};
    if (!Show) {
      if (Count > 0) {
        const RefEntry& E = List[static_cast<std::size_t>(Count - 1)];
        if (E.X > 0) Out[Idx(E.X, E.Y)] = 501;
      }
      return Out;
    }
    for (int I = 1; I <= Count; ++I) {
      const RefEntry& E = List[static_cast<std::size_t>(I - 1)];
      if (E.X > 0 && Col[Idx(E.X, E.Y)] != 0) Out[Idx(E.X, E.Y)] = I + Offset;
    }
    return Out;
  }
};

// ---------------------------------------------------------------------------------------
// The mirror: what a view painted from the events alone would show.

struct Mirror {
  std::array<std::uint8_t, 361> Col{};
  std::array<std::int32_t, 361> Num{};
  int Size = 19;
  int OffBoard = 0;
  int Moves = 0;
  TGoBoard* Board = nullptr;
  bool InfoOk = true;

  void Attach(TGoBoard& B) {
    Board = &B;
    B.OnStoneSet = [this](TGoBoard* S, int X, int Y, int N, std::uint8_t C) {
      if (S != Board || X < 1 || Y < 1 || X > Size || Y > Size || N == 0) {
        ++OffBoard;
        return;
      }
      Col[Idx(X, Y)] = C;
      Num[Idx(X, Y)] = N;
    };
    B.OnPointChanged = [this](TGoBoard* S, int X, int Y, int N, std::uint8_t C) {
      if (S != Board || X < 1 || Y < 1 || X > Size || Y > Size || N != 0) {
        ++OffBoard;
        return;
      }
      Col[Idx(X, Y)] = C;
      Num[Idx(X, Y)] = 0;
    };
    B.OnMove = [this](TGoBoard* S, const TMoveInfo& I, bool) {
      ++Moves;
      InfoOk = InfoOk && S == Board && I.MoveCount == Board->MoveCount &&
               I.Turn == Board->Turn && I.BlackPrisoners == Board->BlackPrisoners &&
               I.WhitePrisoners == Board->WhitePrisoners && I.X == Board->MoveX &&
               I.Y == Board->MoveY;
    };
  }
  void Sync(const TGoBoard& B) {
    Size = B.BoardSize;
    Col = B.Colors;
    Num = B.Numbers;
  }
};

struct Snapshot {
  TGameState State;
  int LastIndex;
  Ref R;
};

std::uint64_t EnvOr(const char* Name, std::uint64_t Default) {
  const char* V = std::getenv(Name);
  return V && *V ? std::strtoull(V, nullptr, 10) : Default;
}

// One game. Returns false after the first mismatch (reported through gtest).
struct Game {
  std::mt19937_64& Rng;
  int Size;
  bool Show;
  int Offset;
  std::unique_ptr<TGoBoard> B;
  Ref R;
  Mirror M;
  std::array<std::uint8_t, 361> StartColors{};
  std::uint8_t StartTurn = 1;
  std::vector<Snapshot> Snaps;
  std::string Where;
  long Steps = 0;
  long Captures = 0;
  int Prefill = 0;  // capture-log entries of no move, loaded with the start position
  bool Reached500 = false;
  long LogRefusals = 0;
  TGameState Start;

  Game(std::mt19937_64& G, int S, int Prefilled) : Rng(G), Size(S), Prefill(Prefilled) {
    Show = Rnd(2) == 0;
    Offset = Show ? static_cast<int>(Rnd(3)) * 7 : 0;
    InitGameState(static_cast<std::uint8_t>(Size), Start);
    // a nearly full capture log, so that the log's limit is pressed within 500 moves
    Start.Captures.Count = Prefill;
    for (int I = 0; I < Prefill; ++I)
      Start.Captures.Entries[static_cast<std::size_t>(I)] = TCaptureEntry{1, 1, -1};
    B = std::make_unique<TGoBoard>(TNumbering{Offset, 0, Show}, Start);
    M.Attach(*B);
    M.Sync(*B);
    if (Rnd(4) == 0) B->PlaceHandicap(static_cast<int>(Rnd(10)), static_cast<std::uint8_t>(Rnd(2)));
    if (Rnd(4) == 0)  // a few setup stones, stored without an event
      for (int K = static_cast<int>(Rnd(8)); K > 0; --K)
        B->SetColorRaw(1 + static_cast<int>(Rnd(Size)), 1 + static_cast<int>(Rnd(Size)),
                       static_cast<std::uint8_t>(1 + Rnd(2)));
    M.Sync(*B);  // the control paints setup stones itself
    R.N = Size;
    R.LogCount = Prefill;
    R.Col = B->Colors;
    R.Turn = B->Turn;
    StartColors = B->Colors;
    StartTurn = B->Turn;
  }

  std::uint64_t Rnd(std::uint64_t N) { return Rng() % N; }

  bool Check() {
    TGoBoard& G = *B;
    const std::string W = " at " + Where;
    EXPECT_EQ(G.MoveCount, R.Count) << W;
    EXPECT_EQ(G.LastIndex, R.LastIndex) << W;
    EXPECT_EQ(G.Turn, R.Turn) << W;
    EXPECT_EQ(G.Opponent, OppositeColor(G.Turn)) << W;
    EXPECT_EQ(G.BlackPrisoners, R.Black) << W;
    EXPECT_EQ(G.WhitePrisoners, R.White) << W;
    EXPECT_EQ(G.CanRedo, R.CanRedo) << W;
    EXPECT_EQ(G.CaptureList, nullptr) << W;
    EXPECT_TRUE(G.Colors == R.Col) << W;
    EXPECT_TRUE(G.Numbers == R.Numbers(Show, Offset)) << W;
    EXPECT_TRUE(M.Col == G.Colors) << "events disagree with Colors" << W;
    EXPECT_TRUE(M.Num == G.Numbers) << "events disagree with Numbers" << W;
    EXPECT_EQ(M.OffBoard, 0) << W;
    EXPECT_TRUE(M.InfoOk) << W;
    const int Listed = std::max(R.Count, R.LastIndex);
    for (int I = 1; I <= Listed && I <= 500; ++I) {
      const TMoveEntry& E = G.Moves[static_cast<std::size_t>(I)];
      const RefEntry& F = R.List[static_cast<std::size_t>(I - 1)];
      if (E.Color != F.Color || E.X != F.X || E.Y != F.Y || E.KoX != F.KoX || E.KoY != F.KoY) {
        ADD_FAILURE() << "move entry " << I << " differs" << W;
        break;
      }
    }
    EXPECT_EQ(G.Captures.Count, R.LogCount) << W;
    return !::testing::Test::HasFailure();
  }

  // Captures holds exactly the removed stones, move by move.
  bool CheckLog() {
    const TCaptureLog& L = B->Captures;
    int At = Prefill;
    for (int I = 1; I <= R.Count; ++I) {
      const std::vector<int>& Want = R.Records[static_cast<std::size_t>(I - 1)].Captured;
      std::vector<int> Got;
      while (At < L.Count && L.Entries[static_cast<std::size_t>(At)].MoveCount == I - 1) {
        const TCaptureEntry& E = L.Entries[static_cast<std::size_t>(At++)];
        Got.push_back(Idx(E.X, E.Y));
      }
      std::sort(Got.begin(), Got.end());
      if (Got != Want) {
        ADD_FAILURE() << "capture log of move " << I << " differs at " << Where;
        return false;
      }
    }
    EXPECT_EQ(At, L.Count) << "capture log holds entries of no move at " << Where;
    return !::testing::Test::HasFailure();
  }

  // The move list replayed on a fresh board reaches the same position.
  bool CheckReplay() {
    TGoBoard F(TNumbering{Offset, 0, Show}, Start);
    for (int I = 0; I < 361; ++I)
      if (StartColors[I]) F.SetColorRaw(I % 19 + 1, I / 19 + 1, StartColors[I]);
    for (int I = 1; I <= B->MoveCount; ++I) {
      const TMoveEntry& E = B->Moves[static_cast<std::size_t>(I)];
      F.Turn = E.Color;
      F.UpdateOpponent();
      if (E.X == 0)
        F.Pass();
      else
        F.PlayMove(E.X, E.Y);
      if (F.MoveCount != I) {
        ADD_FAILURE() << "replay refused move " << I << " at " << Where;
        return false;
      }
    }
    EXPECT_TRUE(F.Colors == B->Colors) << "replay colours at " << Where;
    EXPECT_TRUE(F.Numbers == B->Numbers) << "replay numbers at " << Where;
    EXPECT_EQ(F.BlackPrisoners, B->BlackPrisoners) << Where;
    EXPECT_EQ(F.WhitePrisoners, B->WhitePrisoners) << Where;
    EXPECT_EQ(F.Captures.Count, B->Captures.Count) << Where;
    for (int I = 0; I < F.Captures.Count && I < B->Captures.Count; ++I) {
      const TCaptureEntry &A = F.Captures.Entries[static_cast<std::size_t>(I)],
                          &C = B->Captures.Entries[static_cast<std::size_t>(I)];
      if (A.X != C.X || A.Y != C.Y || A.MoveCount != C.MoveCount) {
        ADD_FAILURE() << "replay capture log entry " << I << " differs at " << Where;
        break;
      }
    }
    return !::testing::Test::HasFailure();
  }

  bool Finish() {
    // move text against the reference list
    std::string Text, Want;
    B->GetSequenceText(Text);
    for (int I = 1; I <= R.LastIndex; ++I) {
      const RefEntry& E = R.List[static_cast<std::size_t>(I - 1)];
      Want += E.Color == 1 ? "B[" : "W[";
      Want += static_cast<char>(96 + E.X);
      Want += static_cast<char>(96 + E.Y);
      Want += ']';
    }
    Want += ';';
    EXPECT_EQ(Text, Want) << Where;
    // the number board: the index of the latest move on every stone placed by a move
    TNumberBoard Nb;
    B->GetNumberBoard(Nb);
    std::array<std::int32_t, 361> WantNb{};
    for (int I = 1; I <= R.Count; ++I) {
      const RefEntry& E = R.List[static_cast<std::size_t>(I - 1)];
      if (E.X > 0 && R.Col[Idx(E.X, E.Y)] != 0) WantNb[Idx(E.X, E.Y)] = I;
    }
    EXPECT_TRUE(Nb == WantNb) << Where;
    // every undo back to the start, then the number of stones is the setup's
    while (B->MoveCount > 0) {
      B->Undo();
      R.Undo();
    }
    Show = true;  // GetNumberBoard switched the numbering to index numbers
    Offset = 0;
    EXPECT_TRUE(B->Colors == StartColors) << Where;
    EXPECT_EQ(B->BlackPrisoners + B->WhitePrisoners, 0) << Where;
    EXPECT_EQ(B->Captures.Count, Prefill) << Where;
    EXPECT_TRUE(M.Col == B->Colors) << Where;
    return !::testing::Test::HasFailure();
  }

  int RandomEmpty() {
    for (int T = 0; T < 40; ++T) {
      const int X = 1 + static_cast<int>(Rnd(Size)), Y = 1 + static_cast<int>(Rnd(Size));
      if (B->Colors[Idx(X, Y)] == 0) return Idx(X, Y);
    }
    return -1;
  }

  // Long games mostly play forward, so that they reach the 500-move limit.
  bool Run(int MaxSteps, bool Long) {
    for (int Step = 0; Step < MaxSteps; ++Step) {
      const std::uint64_t Roll = Long && Rnd(4) != 0 ? Rnd(700) : Rnd(1000);
      Where = "step " + std::to_string(Step) + " (size " + std::to_string(Size) + ", move " +
              std::to_string(B->MoveCount) + ")";
      if (Roll < 700) {  // a stone on an empty point, after asking whether it is legal
        const int P = RandomEmpty();
        if (P < 0) {
          B->Pass();
          R.Pass();
        } else {
          const int X = P % 19 + 1, Y = P / 19 + 1;
          const bool Legal = R.Legal(X, Y);
          EXPECT_EQ(B->IsLegalAt(X, Y), Legal) << "(" << X << "," << Y << ") " << Where;
          const long Before = B->Captures.Count;
          {
            std::vector<int> Cap;
            if (R.Count < 500 && R.Try(X, Y, R.Turn, Cap) && !R.HasRoom(Cap)) ++LogRefusals;
          }
          B->PlayMove(X, Y);
          R.Play(X, Y);
          Captures += B->Captures.Count - Before;
        }
      } else if (Roll < 720) {  // any point: occupied, off the board, anything
        const int X = static_cast<int>(Rnd(23)) - 2, Y = static_cast<int>(Rnd(23)) - 2;
        EXPECT_EQ(B->IsLegalAt(X, Y), R.Legal(X, Y)) << Where;
        B->PlayMove(X, Y);
        R.Play(X, Y);
      } else if (Roll < 730) {
        B->Pass();
        R.Pass();
      } else if (Roll < 750) {  // the controls let one side move twice
        B->SwapTurn();
        R.Turn = Other(R.Turn);
      } else if (Roll < 850) {
        B->Undo();
        R.Undo();
      } else if (Roll < 950) {
        const int Before = B->MoveCount;
        const bool Got = B->Redo();
        const auto [Want, Progress] = R.Redo();
        EXPECT_EQ(Got, Want) << Where;
        EXPECT_EQ(B->MoveCount > Before, Progress) << Where;
      } else if (Roll < 975) {
        Snapshot S;
        B->SaveState(S.State);
        S.LastIndex = B->LastIndex;
        S.R = R;
        Snaps.push_back(std::move(S));
      } else if (!Snaps.empty()) {
        const Snapshot& S = Snaps[Rnd(Snaps.size())];
        const std::uint64_t Kind = Rnd(3);
        const int OffBefore = M.OffBoard;
        if (Kind == 0) {  // restore and end the tail; maybe mark the last stone
          const bool Mark = Rnd(2) == 0;
          const int Moves = M.Moves;
          B->LoadState(S.State, Mark, true);
          EXPECT_EQ(M.Moves, Moves) << Where;
          R = S.R;
          R.LastIndex = R.Count;
          R.List.resize(static_cast<std::size_t>(R.Count));
        } else if (Kind == 1) {  // restore with the saved tail
          B->LoadState(S.State, false, false);
          B->SetLastIndex(S.LastIndex);
          R = S.R;
        } else {  // the trial-mode pattern: position first, then the move list
          B->LoadState(S.State, false, true);
          B->LoadMovesFrom(S.State);
          B->SetLastIndex(S.LastIndex);
          R = S.R;
        }
        R.CanRedo = B->CanRedo;  // the loaders leave CanRedo to its owner
        EXPECT_EQ(M.OffBoard, OffBefore) << Where;
        M.Sync(*B);  // the control repaints from the restored position
      }
      ++Steps;
      Reached500 = Reached500 || B->MoveCount == 500;
      if (!Check()) return false;
      if ((Step & 15) == 15 && !CheckLog()) return false;
      if ((Step & 63) == 63 && !CheckReplay()) return false;
    }
    Where = "end of game";
    return CheckLog() && CheckReplay() && Finish();
  }
};

}  // namespace

TEST(ZudGoBaseStress, RandomGamesMatchTheReference) {
  const std::uint64_t Seed = EnvOr("BADUK_STRESS_SEED", 20240611);
  const std::uint64_t Games = EnvOr("BADUK_STRESS_GAMES", STRESS_SANITIZED ? 240 : 2400);
  std::mt19937_64 Rng(Seed);
  const auto T0 = std::chrono::steady_clock::now();
  long Steps = 0, Captures = 0, Reached500 = 0, LogRefusals = 0;
  for (std::uint64_t I = 0; I < Games; ++I) {
    const int Size = I % 3 == 0 ? 9 : I % 3 == 1 ? 13 : 19;
    // mostly ordinary games; every tenth long enough to reach 500 moves, and every tenth
    // (others) starting with a nearly full capture log
    const bool Long = I % 10 == 9, Prefilled = I % 10 == 4;
    Game G(Rng, Size, Prefilled ? 470 + static_cast<int>(Rng() % 30) : 0);
    const int MaxSteps = Long ? 1400 : 100 + static_cast<int>(G.Rnd(500));
    const bool Ok = G.Run(MaxSteps, Long);
    Steps += G.Steps;
    Captures += G.Captures;
    Reached500 += G.Reached500;
    LogRefusals += G.LogRefusals;
    if (!Ok) {
      ADD_FAILURE() << "seed " << Seed << ", game " << I;
      break;
    }
  }
  const double Secs =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - T0).count();
  std::printf("seed %llu: %llu games, %ld steps, %ld stones captured, %ld games at 500 moves, "
              "%ld moves refused for a full capture log, %.2f s\n",
              static_cast<unsigned long long>(Seed), static_cast<unsigned long long>(Games),
              Steps, Captures, Reached500, LogRefusals, Secs);
  if (Games >= 100) {
    EXPECT_GT(Reached500, 0);
    EXPECT_GT(LogRefusals, 0);
  }
}

// Plain random play fills a 9-line board to the 500-move limit and stops there.
TEST(ZudGoBaseStress, LongGamesReachTheLimits) {
  std::mt19937_64 Rng(7);
  int Reached500 = 0;
  for (int I = 0; I < 12; ++I) {
    TGameState State;
    InitGameState(9, State);
    TGoBoard B(TNumbering{}, State);
    for (int Step = 0; Step < 3000 && B.MoveCount < 500; ++Step) {
      const int X = 1 + static_cast<int>(Rng() % 9), Y = 1 + static_cast<int>(Rng() % 9);
      if (B.IsLegalAt(X, Y))
        B.PlayMove(X, Y);
      else if (Rng() % 20 == 0)
        B.Pass();
    }
    Reached500 += B.MoveCount == 500;
    EXPECT_LE(B.Captures.Count, 500);
  }
  EXPECT_GT(Reached500, 0);
}
