// Benchmarks of the Go position model: random legal 19x19 games with captures, played
// forward (PlayMove / Pass from a Reset board) and taken back whole (Undo to the start),
// with and without event handlers. items_per_second is moves per second; heap_allocs is the
// number of operator new calls made while the games were played or taken back (counted by
// the replaced global operator new below), per game. ModelVsPlain plays the same games on
// the model and on a plain flood-fill board in one run and reports both rates and their
// ratio (model over plain).
#include "board/ZudGoBase.h"

#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <random>
#include <utility>
#include <vector>

using namespace ZudGoBase;

// ---------------------------------------------------------------------------------------
// Every allocation of the program is counted; the benchmarks read the count around the
// code they measure. Single-threaded, so a plain counter will do.

namespace {
std::uint64_t HeapAllocs = 0;

void* CountedAlloc(std::size_t Size) {
  ++HeapAllocs;
  if (void* P = std::malloc(Size ? Size : 1)) return P;
  throw std::bad_alloc();
}
}  // namespace

void* operator new(std::size_t Size) { return CountedAlloc(Size); }
void* operator new[](std::size_t Size) { return CountedAlloc(Size); }
void* operator new(std::size_t Size, const std::nothrow_t&) noexcept {
  ++HeapAllocs;
  return std::malloc(Size ? Size : 1);
}
void* operator new[](std::size_t Size, const std::nothrow_t&) noexcept {
  ++HeapAllocs;
  return std::malloc(Size ? Size : 1);
}
void operator delete(void* P) noexcept { std::free(P); }
void operator delete[](void* P) noexcept { std::free(P); }
void operator delete(void* P, std::size_t) noexcept { std::free(P); }
void operator delete[](void* P, std::size_t) noexcept { std::free(P); }
void operator delete(void* P, const std::nothrow_t&) noexcept { std::free(P); }
void operator delete[](void* P, const std::nothrow_t&) noexcept { std::free(P); }

namespace {

struct RecordedGame {
  std::vector<std::pair<int, int>> Moves;  // (0, 0) a pass
  TGameState End;                          // the position after the last move
  int Captured = 0;
};

// Random legal games: a random empty point that the rules accept, else a pass; the game
// ends at 500 moves or after two passes in a row.
std::vector<RecordedGame> MakeGames(int Count, std::uint64_t Seed) {
  std::mt19937_64 Rng(Seed);
  std::vector<RecordedGame> Games(static_cast<std::size_t>(Count));
  TGameState Empty;
  InitGameState(19, Empty);
  for (RecordedGame& G : Games) {
    TGoBoard B(TNumbering{}, Empty);
    int Passes = 0;
    while (B.MoveCount < MaxMoves && Passes < 2) {
      std::vector<int> Free;
      for (int I = 0; I < PointCount; ++I)
        if (B.Colors[I] == scEmpty) Free.push_back(I);
      int Played = -1;
      while (!Free.empty()) {
        const std::size_t K = Rng() % Free.size();
        const int I = Free[K];
        if (B.IsLegalAt(I % 19 + 1, I / 19 + 1)) {
          Played = I;
          break;
        }
        Free[K] = Free.back();
        Free.pop_back();
      }
      if (Played < 0) {
        B.Pass();
        G.Moves.emplace_back(0, 0);
        ++Passes;
      } else {
        B.PlayMove(Played % 19 + 1, Played / 19 + 1);
        G.Moves.emplace_back(Played % 19 + 1, Played / 19 + 1);
        Passes = 0;
      }
    }
    G.Captured = B.Captures.Count;
    B.SaveState(G.End);
  }
  return Games;
}

const std::vector<RecordedGame>& Games() {
  static const std::vector<RecordedGame> G = MakeGames(32, 424242);
  return G;
}

// The recorded game played forward on the model from an empty board.
void Replay(TGoBoard& B, const RecordedGame& G) {
  B.Reset(19);
  for (const auto& [X, Y] : G.Moves) {
    if (X == 0)
      B.Pass();
    else
      B.PlayMove(X, Y);
  }
}

void Attach(TGoBoard& B, std::int64_t& Sink) {
  B.OnStoneSet = [&Sink](TGoBoard*, int X, int Y, int N, std::uint8_t C) {
    Sink += X + Y + N + C;
  };
  B.OnPointChanged = [&Sink](TGoBoard*, int X, int Y, int N, std::uint8_t C) {
    Sink += X - Y + N + C;
  };
  B.OnMove = [&Sink](TGoBoard*, const TMoveInfo& I, bool F) { Sink += I.MoveCount + F; };
}

// One board for the whole run; each iteration hands PerGame the next recorded game and
// counts the moves it returns. PerGame brackets the part it measures with Measure, which
// counts the heap allocations made inside.
struct Measured {
  std::uint64_t Allocs = 0;
  template <class G>
  void operator()(G Part) {
    const std::uint64_t Before = HeapAllocs;
    Part();
    Allocs += HeapAllocs - Before;
  }
};

template <class F>
void OverGames(benchmark::State& State, bool Events, bool Numbers, F PerGame) {
  const auto& Gs = Games();
  TGameState Empty;
  InitGameState(19, Empty);
  TGoBoard B(TNumbering{0, 0, Numbers}, Empty);
  std::int64_t Sink = 0;
  if (Events) Attach(B, Sink);
  std::int64_t Moves = 0;
  std::size_t Next = 0;
  Measured Measure;
  for (auto _ : State) {
    Moves += PerGame(B, Gs[Next++ % Gs.size()], Measure);
    benchmark::DoNotOptimize(B.Colors.data());
  }
  benchmark::DoNotOptimize(Sink);
  State.SetItemsProcessed(Moves);
  State.counters["heap_allocs"] = benchmark::Counter(
      static_cast<double>(Measure.Allocs), benchmark::Counter::kAvgIterations);
}

void PlayGames(benchmark::State& State, bool Events, bool Numbers) {
  OverGames(State, Events, Numbers, [&State](TGoBoard& B, const RecordedGame& G, Measured& M) {
    M([&] { Replay(B, G); });
    if (B.MoveCount != static_cast<int>(G.Moves.size())) State.SkipWithError("replay diverged");
    return B.MoveCount;
  });
}

void UndoGames(benchmark::State& State, bool Events, bool Numbers) {
  OverGames(State, Events, Numbers, [&State](TGoBoard& B, const RecordedGame& G, Measured& M) {
    State.PauseTiming();
    B.LoadState(G.End, false, true);
    State.ResumeTiming();
    const std::int32_t Moves = B.MoveCount;
    M([&] {
      while (B.MoveCount > 0) B.Undo();
    });
    return Moves;
  });
}

void RedoGames(benchmark::State& State) {
  OverGames(State, false, false, [&State](TGoBoard& B, const RecordedGame& G, Measured& M) {
    State.PauseTiming();
    B.LoadState(G.End, false, true);
    while (B.MoveCount > 0) B.Undo();
    State.ResumeTiming();
    M([&] {
      while (B.Redo()) {
      }
    });
    return B.MoveCount;
  });
}

// ---------------------------------------------------------------------------------------
// A plain board to hold the model against: the same rules (captures, suicide, simple ko)
// with no history, no numbers and no events; a liberty fill over a cleared visited array,
// ended at the first liberty, for each neighbour group of the other colour, then one for
// the stone's own group when it took nothing.

class PlainBoard {
 public:
  std::array<std::uint8_t, PointCount> Col{};

  void Reset(int Size) {
    N = Size;
    Col.fill(scEmpty);
    Turn = scBlack;
    Ko = -1;
  }

  void Pass() {
    Ko = -1;
    Turn = static_cast<std::uint8_t>(3 - Turn);
  }

  // A stone of the side to move; false when the rules refuse the point.
  bool Play(int X, int Y) {
    if (X < 1 || Y < 1 || X > N || Y > N) return false;
    const int P = PointIndex(X, Y);
    if (Col[P] != scEmpty || P == Ko) return false;
    const auto Opp = static_cast<std::uint8_t>(3 - Turn);
    Col[P] = Turn;
    int Nb[4];
    const int K = Neighbours(P, Nb);
    int Taken = 0, Last = -1;
    for (int I = 0; I < K; ++I) {
      if (Col[Nb[I]] != Opp || HasLiberty(Nb[I])) continue;
      for (int G = 0; G < GroupCount; ++G) Col[Group[G]] = scEmpty;
      Taken += GroupCount;
      Last = Group[0];
    }
    if (Taken == 0 && !HasLiberty(P)) {  // suicide
      Col[P] = scEmpty;
      return false;
    }
    // simple ko: a lone stone that took one stone and has that point as its only liberty
    Ko = -1;
    if (Taken == 1) {
      int Empty = 0, Own = 0;
      for (int I = 0; I < K; ++I) {
        Empty += Col[Nb[I]] == scEmpty;
        Own += Col[Nb[I]] == Turn;
      }
      if (Empty == 1 && Own == 0) Ko = Last;
    }
    Turn = Opp;
    return true;
  }

 private:
  int N = 19;
  std::uint8_t Turn = scBlack;
  int Ko = -1;  // the point the side to move may not take back at once
  std::array<std::uint8_t, PointCount> Seen{};
  int Group[PointCount];
  int GroupCount = 0;
  int Todo[PointCount];

  int Neighbours(int P, int* Out) const {
    const int X = P % 19 + 1, Y = P / 19 + 1;
    int K = 0;
    if (X > 1) Out[K++] = P - 1;
    if (X < N) Out[K++] = P + 1;
    if (Y > 1) Out[K++] = P - 19;
    if (Y < N) Out[K++] = P + 19;
    return K;
  }

  // Whether the group of the stone at P touches an empty point; the search stops at the
  // first one. Without a liberty Group holds the whole group.
  bool HasLiberty(int P) {
    Seen.fill(0);
    const std::uint8_t C = Col[P];
    int TodoCount = 0;
    Todo[TodoCount++] = P;
    Seen[P] = 1;
    GroupCount = 0;
    while (TodoCount > 0) {
      const int Q = Todo[--TodoCount];
      Group[GroupCount++] = Q;
      int Nb[4];
      const int K = Neighbours(Q, Nb);
      for (int I = 0; I < K; ++I) {
        const int R = Nb[I];
        if (Col[R] == scEmpty) return true;
        if (Col[R] == C && !Seen[R]) {
          Seen[R] = 1;
          Todo[TodoCount++] = R;
        }
      }
    }
    return false;
  }
};

// The same games on the model (Reset, then PlayMove / Pass) and on the plain board in the
// same run: each iteration plays every recorded game on the model, then every game on the
// plain board, each board timed apart over its whole series; both must accept every move
// and end every game with the recorded stones. ratio = model moves/s over plain moves/s.
void ModelVsPlain(benchmark::State& State, bool Events) {
  const auto& Gs = Games();
  TGameState Empty;
  InitGameState(19, Empty);
  TGoBoard B(TNumbering{}, Empty);
  std::int64_t Sink = 0;
  if (Events) Attach(B, Sink);
  PlainBoard P;
  using Clock = std::chrono::steady_clock;
  Clock::duration ModelTime{}, PlainTime{};
  std::int64_t Moves = 0;
  const char* Error = nullptr;
  std::vector<char> ModelOk(Gs.size()), PlainOk(Gs.size());
  for (auto _ : State) {
    auto T0 = Clock::now();
    for (std::size_t K = 0; K < Gs.size(); ++K) {
      const RecordedGame& G = Gs[K];
      Replay(B, G);
      ModelOk[K] = B.MoveCount == static_cast<int>(G.Moves.size()) && B.Colors == G.End.Colors;
    }
    ModelTime += Clock::now() - T0;
    T0 = Clock::now();
    for (std::size_t K = 0; K < Gs.size(); ++K) {
      const RecordedGame& G = Gs[K];
      P.Reset(19);
      bool Ok = true;
      for (const auto& [X, Y] : G.Moves) {
        if (X == 0)
          P.Pass();
        else
          Ok &= P.Play(X, Y);
      }
      PlainOk[K] = Ok && P.Col == G.End.Colors;
    }
    PlainTime += Clock::now() - T0;
    for (std::size_t K = 0; K < Gs.size(); ++K) {
      if (!ModelOk[K] || !PlainOk[K]) Error = "a board did not reach the recorded end of a game";
      Moves += static_cast<std::int64_t>(Gs[K].Moves.size());
    }
    if (Error) {
      State.SkipWithError(Error);
      break;
    }
  }
  benchmark::DoNotOptimize(Sink);
  const double Model = static_cast<double>(Moves) /
                       std::chrono::duration<double>(ModelTime).count() / 1e6;
  const double Plain = static_cast<double>(Moves) /
                       std::chrono::duration<double>(PlainTime).count() / 1e6;
  State.counters["model_Mmoves_s"] = Model;
  State.counters["plain_Mmoves_s"] = Plain;
  State.counters["ratio"] = Model / Plain;
}

void IsLegalAtMidGame(benchmark::State& State) {
  const RecordedGame& G = Games()[0];
  TGameState Mid = G.End;
  TGoBoard B(TNumbering{}, Mid);
  B.LoadState(G.End, false, true);
  while (B.MoveCount > 250) B.Undo();
  std::int64_t Tests = 0, Legal = 0;
  for (auto _ : State) {
    for (int Y = 1; Y <= 19; ++Y)
      for (int X = 1; X <= 19; ++X) Legal += B.IsLegalAt(X, Y);
    Tests += 361;
  }
  benchmark::DoNotOptimize(Legal);
  State.SetItemsProcessed(Tests);
}

void SaveLoadState(benchmark::State& State) {
  const RecordedGame& G = Games()[0];
  TGoBoard B(TNumbering{}, G.End);
  TGameState S;
  for (auto _ : State) {
    B.SaveState(S);
    B.LoadState(S, false, true);
    benchmark::DoNotOptimize(S.Colors.data());
  }
  State.SetItemsProcessed(State.iterations());
}

void GameFacts(benchmark::State& State) {
  const auto& Gs = Games();
  double Moves = 0, Captured = 0;
  for (const auto& G : Gs) {
    Moves += static_cast<double>(G.Moves.size());
    Captured += G.Captured;
  }
  for (auto _ : State) benchmark::DoNotOptimize(Moves);
  // heap_allocs of the other benchmarks means something only if the counter sees
  // allocations at all
  const std::uint64_t Before = HeapAllocs;
  auto* Probe = new std::vector<int>(100);
  benchmark::DoNotOptimize(Probe);
  delete Probe;
  if (HeapAllocs - Before < 2) State.SkipWithError("operator new is not counted");
  State.counters["moves_per_game"] = Moves / static_cast<double>(Gs.size());
  State.counters["captured_per_game"] = Captured / static_cast<double>(Gs.size());
  State.counters["sizeof_TGoBoard"] = sizeof(TGoBoard);
  State.counters["sizeof_TGameState"] = sizeof(TGameState);
}

}  // namespace

BENCHMARK(GameFacts)->Iterations(1);
BENCHMARK_CAPTURE(PlayGames, no_events, false, false);
BENCHMARK_CAPTURE(PlayGames, events_marker, true, false);
BENCHMARK_CAPTURE(PlayGames, events_numbers, true, true);
BENCHMARK_CAPTURE(UndoGames, no_events, false, false);
BENCHMARK_CAPTURE(UndoGames, events_marker, true, false);
BENCHMARK_CAPTURE(UndoGames, events_numbers, true, true);
BENCHMARK(RedoGames);
BENCHMARK_CAPTURE(ModelVsPlain, no_events, false);
BENCHMARK_CAPTURE(ModelVsPlain, events_marker, true);
BENCHMARK(IsLegalAtMidGame);
BENCHMARK(SaveLoadState);
