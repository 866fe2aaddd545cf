// ZudGoBase: the Go position model. See ZudGoBase.h.
#include "board/ZudGoBase.h"

#include <algorithm>
#include <iterator>

namespace ZudGoBase {

namespace {

// Counters wrap as 32-bit signed integers do on the controls' native platform (defined
// here, never undefined behaviour).
std::int32_t Wrap(std::int64_t Value) { return static_cast<std::int32_t>(Value); }
void AddTo(std::int32_t& Field, std::int32_t Delta) {
  Field = static_cast<std::int32_t>(static_cast<std::uint32_t>(Field) +
                                    static_cast<std::uint32_t>(Delta));
}

// A snapshot the loaders can take without leaving the arrays.
bool IsLoadable(const TGameState& State) {
  return State.Size >= 1 && State.Size <= MaxLines && State.MoveCount >= 0 &&
         State.MoveCount <= MaxMoves && State.Captures.Count >= 0 &&
         State.Captures.Count <= MaxCaptures;
}

// The fills never push a point twice from the same visited point, so a work list of
// 4 x 361 entries holds the worst case of a 19x19 board.
constexpr int FillCapacity = 4 * PointCount;

// Column and row of every element of a per-point array, so the fills need no division.
struct TPointXY {
  std::uint8_t X[PointCount];
  std::uint8_t Y[PointCount];
};
constexpr TPointXY MakePointXY() {
  TPointXY T{};
  for (int I = 0; I < PointCount; ++I) {
    T.X[I] = static_cast<std::uint8_t>(I % 19 + 1);
    T.Y[I] = static_cast<std::uint8_t>(I / 19 + 1);
  }
  return T;
}
constexpr TPointXY PointXY = MakePointXY();

// The marks of the fills: a stamp per point, kept from one search to the next, so that no
// search has to clear them. A search marks the points its fills visit with its own stamp
// (Seen) and those of groups found with a liberty with its stamp + 1 (Free); any lower
// stamp is left from an earlier search and reads as not seen. One set per thread: a search
// runs to its end without calling out, so two searches never use it at once.
struct TStampBoard {
  std::uint16_t Stamp[PointCount];
  std::uint16_t Last;  // the highest stamp given out
};
thread_local TStampBoard Stamps{};

class TMarks {
 public:
  // Opens a search with two new stamps; every stamp was cleared when they ran out.
  void Begin() {
    TStampBoard& S = Stamps;
    if (S.Last > 0xFFFF - 2) {
      std::fill(std::begin(S.Stamp), std::end(S.Stamp), std::uint16_t{0});
      S.Last = 0;
    }
    Stamp = S.Stamp;
    Base = static_cast<std::uint16_t>(S.Last + 1);
    S.Last = static_cast<std::uint16_t>(S.Last + 2);
  }
  bool Unseen(int I) const { return Stamp[I] < Base; }
  bool Free(int I) const { return Stamp[I] == Base + 1; }
  void SetSeen(int I) { Stamp[I] = Base; }
  void SetFree(int I) { Stamp[I] = static_cast<std::uint16_t>(Base + 1); }

 private:
  std::uint16_t* Stamp = nullptr;
  std::uint16_t Base = 0;
};

// Does point I of an N-line board touch an empty point of Colors? Most points are inside
// the edges, where the four neighbours are read without a test each.
bool TouchesEmpty(const TColorBoard& Colors, int I, int N) {
  const int X = PointXY.X[I], Y = PointXY.Y[I];
  if (X > 1 && Y > 1 && X < N && Y < N)
    return (int{Colors[I - 19] == scEmpty} | int{Colors[I - 1] == scEmpty} |
            int{Colors[I + 19] == scEmpty} | int{Colors[I + 1] == scEmpty}) != 0;
  return (Y > 1 && Colors[I - 19] == scEmpty) || (X > 1 && Colors[I - 1] == scEmpty) ||
         (Y < N && Colors[I + 19] == scEmpty) || (X < N && Colors[I + 1] == scEmpty);
}

// Does a stone of colour Own next to point I of an N-line board touch an empty point?
bool NeighbourTouchesEmpty(const TColorBoard& Colors, int I, std::uint8_t Own, int N) {
  const int X = PointXY.X[I], Y = PointXY.Y[I];
  return (Y > 1 && Colors[I - 19] == Own && TouchesEmpty(Colors, I - 19, N)) ||
         (X > 1 && Colors[I - 1] == Own && TouchesEmpty(Colors, I - 1, N)) ||
         (Y < N && Colors[I + 19] == Own && TouchesEmpty(Colors, I + 19, N)) ||
         (X < N && Colors[I + 1] == Own && TouchesEmpty(Colors, I + 1, N));
}

// Flood fill of the group of colour Own from its stone Start over Colors, an N-line board:
// every stone of the group is marked Seen and appended to Group in visiting order,
// neighbours pushed in the order (x, y - 1), (x - 1, y), (x, y + 1), (x + 1, y) and the top
// popped first. Returns whether the group has a liberty.
// Stones marked Free belong to groups that an earlier fill of the same search found with a
// liberty: they count as empty points, as they would in a copy of the board cleared there.
// Stones marked Seen (an earlier fill's captured group, or this fill's own stones) count as
// neither empty nor Own.
// Two refinements leave every result and every order of a plain fill unchanged: a point is
// pushed only when it holds Own and is not yet marked (a plain fill pops the others as
// no-ops, and a group without liberty has no empty point to stop at), and the fill ends
// with the visited point on which it sees an empty point (what it would push after that
// point is never visited). A group's own stones are therefore visited in exactly the plain
// fill's order.
bool FillGroup(const TColorBoard& Colors, int Start, std::uint8_t Own, int N, TMarks& Marks,
               int* Group, int& GroupCount) {
  // Every visit pushes at most four points, so the work list never passes 1 + 4 x 361
  // entries. Uninitialised: only entries below WorkCount are read.
  int Work[FillCapacity + 1];
  int WorkCount = 0;
  int Count = GroupCount;
  Work[WorkCount++] = Start;
  // One neighbour P: whether it is a liberty; an unmarked stone of Own is pushed. Without
  // a branch on the colours, which follow no pattern a predictor could learn.
  auto Look = [&](int P) {
    const std::uint8_t C = Colors[P];
    const bool Mine = C == Own;
    const bool Unseen = Marks.Unseen(P);
    Work[WorkCount] = P;
    WorkCount += Mine & Unseen;
    return (C == scEmpty) | (Mine & Marks.Free(P));
  };
  while (WorkCount > 0) {
    const int I = Work[--WorkCount];
    if (!Marks.Unseen(I)) continue;  // visited since it was pushed
    Marks.SetSeen(I);
    Group[Count++] = I;
    const int X = PointXY.X[I], Y = PointXY.Y[I];
    // One statement per neighbour: the pushes must keep their order.
    bool Liberty = false;
    if (X > 1 && Y > 1 && X < N && Y < N) {
      Liberty |= Look(I - 19);
      Liberty |= Look(I - 1);
      Liberty |= Look(I + 19);
      Liberty |= Look(I + 1);
    } else {
      if (Y > 1) Liberty |= Look(I - 19);
      if (X > 1) Liberty |= Look(I - 1);
      if (Y < N) Liberty |= Look(I + 19);
      if (X < N) Liberty |= Look(I + 1);
    }
    // What this visit pushed after its liberty is never visited: the fill ends here.
    if (Liberty) {
      GroupCount = Count;
      return true;
    }
  }
  GroupCount = Count;
  return false;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Free helpers.

namespace {
// The empty position: shared by snapshots and boards, whose fields have the same names.
template <class T>
void ClearPosition(T& S) {
  S.Turn = scBlack;
  S.BlackPrisoners = 0;
  S.WhitePrisoners = 0;
  S.HandicapCount = 0;
  S.HandicapFlag = 1;
  S.MoveCount = 0;
  S.Captures.Count = 0;
  S.Captures.Entries.fill(TCaptureEntry{});
  S.Moves.fill(TMoveEntry{});  // {0, -1, 0, 0, 0}: never written
  S.Colors.fill(scEmpty);
  S.Numbers.fill(0);
}
}  // namespace

void InitGameState(std::uint8_t Size, TGameState& State) {
  State.Size = Size;
  ClearPosition(State);
}

void InitNumbering(TNumbering& Numbering) {
  Numbering.Offset = 0;
  Numbering.Start = 0;
  Numbering.Show = false;
}

std::uint8_t OppositeColor(std::uint8_t Color) { return Color == scBlack ? scWhite : scBlack; }

// ---------------------------------------------------------------------------------------
// Construction and reset.

TGoBoard::TGoBoard(const TNumbering& Numbering, const TGameState& State) {
  SetNumbering(Numbering);
  if (IsLoadable(State)) {
    LoadState(State, false, true);
    HandicapFlag = State.HandicapFlag;
  } else {
    Reset(19);
  }
  BlackPrisoners = 0;  // a new board starts counting from none
  WhitePrisoners = 0;
}

void TGoBoard::Reset(std::uint8_t Size) {
  if (Size < 1 || Size > MaxLines) return;
  // In place: a game starts with this, and a snapshot would be made and copied whole.
  BoardSize = Size;
  ClearPosition(*this);
  LastIndex = 0;
  UpdateOpponent();
}

// ---------------------------------------------------------------------------------------
// Point operations.

void TGoBoard::SetColorAt(std::int32_t X, std::int32_t Y, std::uint8_t Color) {
  if (!IsOnBoard(X, Y)) return;
  Colors[PointIndex(X, Y)] = Color;
  if (PendingNumber != 0) {
    if (OnStoneSet) OnStoneSet(this, X, Y, PendingNumber, Color);
  } else {
    if (OnPointChanged) OnPointChanged(this, X, Y, 0, Color);
  }
}

void TGoBoard::SetColorRaw(std::int32_t X, std::int32_t Y, std::uint8_t Color) {
  if (!IsOnBoard(X, Y)) return;
  Colors[PointIndex(X, Y)] = Color;
}

// ---------------------------------------------------------------------------------------
// Queries and turn.

std::uint8_t TGoBoard::GetColorAt(std::int32_t X, std::int32_t Y) const {
  if (X < 1 || Y < 1 || X > MaxLines || Y > MaxLines) return scEmpty;
  return Colors[PointIndex(X, Y)];
}

std::int32_t TGoBoard::GetNumberAt(std::int32_t X, std::int32_t Y) const {
  if (X < 1 || Y < 1 || X > MaxLines || Y > MaxLines) return 0;
  return Numbers[PointIndex(X, Y)];
}

void TGoBoard::GetLastMove(std::int32_t& X, std::int32_t& Y, std::uint8_t& Color) const {
  if (MoveCount >= 0 && MoveCount <= MaxMoves) {
    X = Moves[static_cast<std::size_t>(MoveCount)].X;
    Y = Moves[static_cast<std::size_t>(MoveCount)].Y;
  } else {
    X = -1;
    Y = 0;
  }
  Color = Opponent;
}

void TGoBoard::UpdateOpponent() { Opponent = OppositeColor(Turn); }

void TGoBoard::FireMove(bool Forward) {
  if (!OnMove) return;
  TMoveInfo Info;
  GetMoveInfo(Info);
  OnMove(this, Info, Forward);
}

// ---------------------------------------------------------------------------------------
// The rules.

bool TGoBoard::IsLegal() {
  if (!IsEmptyPoint(MoveX, MoveY)) return false;
  const int I = PointIndex(MoveX, MoveY);
  Colors[I] = Turn;  // for the duration of the test
  bool Legal;
  if (FindCaptures()) {
    if (CaptureList->Count == 1) {
      KoX = CaptureList->TopX();
      KoY = CaptureList->TopY();
      Legal = !IsKo();
    } else {
      Legal = true;
    }
  } else {
    Legal = !IsSuicide();
  }
  Colors[I] = scEmpty;
  return Legal;
}

// The opponent groups next to the move without liberty go on CaptureList, each in its
// fill's order from the top. A neighbour stone that touches an empty point needs no fill at
// all.
bool TGoBoard::FindCaptures() {
  const int N = std::min<int>(BoardSize, MaxLines);
  const std::uint8_t Opp = Opponent;
  TMarks Marks;  // begun when the first fill starts
  bool Filled = false;
  int Group[PointCount];  // uninitialised: only entries below GroupCount are read

  // One neighbour S of the move: a stone of Opp that touches no empty point and lies in no
  // group filled before is filled.
  auto Examine = [&](int S) {
    if (Colors[S] != Opp || (Filled && !Marks.Unseen(S))) return;
    if (TouchesEmpty(Colors, S, N)) return;
    if (!Filled) {
      Marks.Begin();
      Filled = true;
    }
    int GroupCount = 0;
    if (FillGroup(Colors, S, Opp, N, Marks, Group, GroupCount)) {
      for (int G = 0; G < GroupCount; ++G) Marks.SetFree(Group[G]);
    } else {
      // The group stack is emptied from the top.
      for (int G = GroupCount - 1; G >= 0; --G)
        CaptureList->Push(PointXY.X[Group[G]], PointXY.Y[Group[G]]);
    }
  };
  // The neighbours in the order (x - 1, y), (x + 1, y), (x, y - 1), (x, y + 1).
  const int M = PointIndex(MoveX, MoveY);
  if (MoveX > 1) Examine(M - 1);
  if (MoveX < N) Examine(M + 1);
  if (MoveY > 1) Examine(M - 19);
  if (MoveY < N) Examine(M + 19);
  return CaptureList->Count > 0;
}

bool TGoBoard::IsKo() const {
  if (MoveCount < 0 || MoveCount > MaxMoves) return false;
  const TMoveEntry& E = Moves[static_cast<std::size_t>(MoveCount)];
  return E.X > 0 && E.X == KoX && E.Y == KoY && E.KoX == MoveX && E.KoY == MoveY;
}

bool TGoBoard::IsSuicide() const {
  const int N = std::min<int>(BoardSize, MaxLines);
  const int S = PointIndex(MoveX, MoveY);
  if (TouchesEmpty(Colors, S, N)) return false;
  // A stone of the mover next to the point that touches an empty point gives the group its
  // liberty: no fill needed.
  if (NeighbourTouchesEmpty(Colors, S, Turn, N)) return false;
  TMarks Marks;
  Marks.Begin();
  int Group[PointCount];  // uninitialised: only entries below GroupCount are read
  int GroupCount = 0;
  return !FillGroup(Colors, S, Turn, N, Marks, Group, GroupCount);
}

bool TGoBoard::RoomForCaptures() const {
  return Captures.Count >= 0 && CaptureList != nullptr &&
         Captures.Count + CaptureList->Count <= MaxCaptures;
}

void TGoBoard::UpdateLastMoveNumber() {
  if (ShowNumbers) {
    PendingNumber = Wrap(std::int64_t{MoveCount} + NumberOffset - NumberStart + 1);
    return;
  }
  if (MoveCount >= 0 && MoveCount <= MaxMoves) {
    const TMoveEntry& E = Moves[static_cast<std::size_t>(MoveCount)];
    const std::int32_t X = E.X, Y = E.Y;
    if (X > 0 && IsOnBoard(X, Y)) {
      std::int32_t& Number = Numbers[static_cast<std::size_t>(PointIndex(X, Y))];
      if (Number > 0) {
        Number = 0;
        if (OnPointChanged) OnPointChanged(this, X, Y, 0, E.Color);
      }
    }
  }
  PendingNumber = mkLastMove;
}

void TGoBoard::RemoveCaptured() {
  TStack* List = CaptureList;  // kept locally: a handler may test another move meanwhile
  const std::int32_t N = List->Count;
  if (N <= 0) return;
  if (Turn == scBlack)
    AddTo(BlackPrisoners, N);
  else
    AddTo(WhitePrisoners, N);
  while (List->Count > 0) {
    std::int32_t X = 0, Y = 0;
    List->Pop(X, Y);
    if (Captures.Count >= 0 && Captures.Count < MaxCaptures)
      Captures.Entries[static_cast<std::size_t>(Captures.Count++)] =
          TCaptureEntry{X, Y, MoveCount};
    ClearPoint(X, Y);
  }
}

void TGoBoard::PushMove() {
  if (MoveCount < 0 || MoveCount >= MaxMoves) return;  // callers check first
  ++MoveCount;
  Moves[static_cast<std::size_t>(MoveCount)] = TMoveEntry{Turn, MoveX, MoveY, KoX, KoY};
}

// ---------------------------------------------------------------------------------------
// Play.

namespace {
// For one stone tried or played: the board's capture list is this scope's own list until
// the scope ends, and then the list before it again.
class TCaptureScope {
 public:
  explicit TCaptureScope(TGoBoard& B) : Board(B), Saved(B.CaptureList) { B.CaptureList = &List; }
  TCaptureScope(const TCaptureScope&) = delete;
  TCaptureScope& operator=(const TCaptureScope&) = delete;
  ~TCaptureScope() { Board.CaptureList = Saved; }

 private:
  TGoBoard& Board;
  TStack* const Saved;
  TStack List;
};
}  // namespace

void TGoBoard::HoldPoint(std::int32_t X, std::int32_t Y) {
  KoX = 0;
  KoY = 0;
  MoveX = X;
  MoveY = Y;
}

// A stone of Turn at (X, Y), played when the rules allow it and its captures fit in the
// capture log (a stone that would take the log past 500 entries is a refused point like any
// other); a refused point changes nothing but the point in hand and KoX, KoY. LowerStart
// (a new move, not a replayed one): a played stone first lowers NumberStart to MoveCount.
[[gnu::flatten]] void TGoBoard::PlayStone(std::int32_t X, std::int32_t Y, bool LowerStart) {
  HoldPoint(X, Y);
  const TCaptureScope Scope(*this);
  if (IsLegal() && RoomForCaptures()) {
    if (LowerStart && MoveCount < NumberStart) NumberStart = MoveCount;
    // The handlers of the events below may test other points, which overwrites KoX, KoY:
    // the move keeps its own ko point until it is recorded.
    const std::int32_t MoveKoX = KoX, MoveKoY = KoY;
    UpdateLastMoveNumber();
    PutStone(X, Y, Turn);
    RemoveCaptured();
    KoX = MoveKoX;
    KoY = MoveKoY;
    PushMove();
    SwapTurn();
    FireMove(true);
  }
}

void TGoBoard::PlayMove(std::int32_t X, std::int32_t Y) {
  if (MoveCount < 0 || MoveCount >= MaxMoves) return;  // 500 moves held: refused
  PlayStone(X, Y, true);
  LastIndex = MoveCount;  // played or refused, the redo tail ends here
}

void TGoBoard::Pass() {
  if (MoveCount < 0 || MoveCount >= MaxMoves) return;  // 500 moves held: refused
  HoldPoint(0, 0);
  UpdateLastMoveNumber();
  KoX = 0;  // a handler of the marker's event may have tested a point meanwhile
  KoY = 0;
  PushMove();
  SwapTurn();
  FireMove(true);
}

bool TGoBoard::IsLegalAt(std::int32_t X, std::int32_t Y) {
  const std::int32_t OldX = MoveX, OldY = MoveY;
  HoldPoint(X, Y);
  const TCaptureScope Scope(*this);
  // IsLegal runs first in every case, so KoX, KoY are left as the legality test leaves
  // them; a stone that PlayMove would refuse for the limits is then reported illegal.
  const bool Legal = IsLegal();
  const bool Result = Legal && MoveCount >= 0 && MoveCount < MaxMoves && RoomForCaptures();
  MoveX = OldX;
  MoveY = OldY;
  return Result;
}

// ---------------------------------------------------------------------------------------
// Move history.

void TGoBoard::Undo() {
  if (MoveCount <= 0 || MoveCount > MaxMoves) return;
  const TMoveEntry E = Moves[static_cast<std::size_t>(MoveCount)];
  if (E.X < 0) return;
  MoveX = E.X;
  MoveY = E.Y;
  --MoveCount;
  CanRedo = true;
  // The entry itself says who moved: one side may have moved twice (the controls swap the
  // turn before a second move), so the side to move now tells nothing.
  const std::uint8_t Captured = OppositeColor(E.Color);
  if (E.X > 0) {
    ClearPoint(E.X, E.Y);
    std::int32_t Count = 0;
    while (Captures.Count > 0 && Captures.Count <= MaxCaptures &&
           Captures.Entries[static_cast<std::size_t>(Captures.Count - 1)].MoveCount ==
               MoveCount) {
      const TCaptureEntry C = Captures.Entries[static_cast<std::size_t>(--Captures.Count)];
      if (ShowNumbers)
        FindNumberAt(C.X, C.Y);
      else
        PendingNumber = 0;
      PutStone(C.X, C.Y, Captured);
      ++Count;
    }
    if (E.Color == scBlack)
      AddTo(BlackPrisoners, -Count);
    else
      AddTo(WhitePrisoners, -Count);
  }
  Turn = E.Color;
  Opponent = Captured;
  const TMoveEntry& Last = Moves[static_cast<std::size_t>(MoveCount)];
  MoveX = Last.X;
  MoveY = Last.Y;
  if (!ShowNumbers && Last.X > 0) SetNumberAt(MoveX, MoveY, mkLastMove);
  FireMove(false);
}

bool TGoBoard::Redo() {
  const bool Result = MoveCount < LastIndex;
  if (Result) {
    if (MoveCount < 0 || MoveCount >= MaxMoves) return false;  // nothing inside the arrays
    const TMoveEntry E = Moves[static_cast<std::size_t>(MoveCount + 1)];
    if (E.X < 0) return false;  // an entry never written: nothing to replay
    if (E.X == 0) {
      Pass();
    } else {
      Turn = E.Color;
      Opponent = OppositeColor(Turn);
      PlayStone(E.X, E.Y, false);
    }
  }
  if (MoveCount == LastIndex) CanRedo = false;
  return Result;
}

// ---------------------------------------------------------------------------------------
// Numbering.

void TGoBoard::SetNumbering(const TNumbering& Numbering) {
  NumberOffset = Numbering.Offset;
  NumberStart = Numbering.Start;
  ShowNumbers = Numbering.Show;
}

std::int32_t TGoBoard::FindNumberAt(std::int32_t X, std::int32_t Y) {
  PendingNumber = 0;
  const std::int64_t Low = std::max<std::int64_t>(std::int64_t{NumberStart} + 1, 0);
  for (std::int64_t I = std::min<std::int32_t>(MoveCount, MaxMoves); I >= Low && PendingNumber == 0;
       --I) {
    const TMoveEntry& E = Moves[static_cast<std::size_t>(I)];
    if (E.X == X && E.Y == Y) PendingNumber = Wrap(I + NumberOffset - NumberStart);
  }
  return PendingNumber;
}

void TGoBoard::GetNumberBoard(TNumberBoard& Out) {
  Out.fill(0);
  const std::int32_t Last = std::min<std::int32_t>(MoveCount, MaxMoves);
  for (std::int32_t I = 1; I <= Last; ++I) {
    const TMoveEntry& E = Moves[static_cast<std::size_t>(I)];
    if (E.X > 0 && IsOnBoard(E.X, E.Y) && Colors[PointIndex(E.X, E.Y)] != scEmpty)
      Out[PointIndex(E.X, E.Y)] = I;
  }
  NumberOffset = 1;
  NumberStart = 1;
  ShowNumbers = true;
}

// ---------------------------------------------------------------------------------------
// Snapshots.

void TGoBoard::SaveState(TGameState& State) const {
  State.Size = BoardSize;
  State.Turn = Turn;
  State.BlackPrisoners = BlackPrisoners;
  State.WhitePrisoners = WhitePrisoners;
  State.HandicapCount = HandicapCount;
  State.HandicapFlag = HandicapFlag;
  State.MoveCount = MoveCount;
  State.Captures = Captures;
  State.Moves = Moves;
  State.Colors = Colors;
  State.Numbers = Numbers;
}

void TGoBoard::TakeMoves(const TGameState& State) {
  Turn = State.Turn;
  HandicapCount = State.HandicapCount;
  Captures = State.Captures;
  Moves = State.Moves;
  Colors = State.Colors;
  Numbers = State.Numbers;
}

void TGoBoard::LoadState(const TGameState& State, bool MarkLast, bool SetLastIndex) {
  if (!IsLoadable(State)) return;
  TakeMoves(State);
  BlackPrisoners = State.BlackPrisoners;
  WhitePrisoners = State.WhitePrisoners;
  BoardSize = State.Size;
  MoveCount = State.MoveCount;
  if (SetLastIndex) LastIndex = MoveCount;
  UpdateOpponent();
  if (MarkLast && MoveCount > 0) {
    const TMoveEntry& E = Moves[static_cast<std::size_t>(MoveCount)];
    if (E.X > 0 && IsOnBoard(E.X, E.Y) && OnStoneSet)
      OnStoneSet(this, E.X, E.Y, mkLastMove, Opponent);
  }
}

void TGoBoard::LoadMovesFrom(const TGameState& State) {
  if (!IsLoadable(State)) return;
  TakeMoves(State);
  UpdateOpponent();
  LastIndex = MoveCount;
}

// ---------------------------------------------------------------------------------------
// Handicap.

void TGoBoard::PlaceHandicap(std::int32_t Count, std::uint8_t Flag) {
  HandicapCount = Count;
  HandicapFlag = Flag;
  if (Count < 2 || Count > 19) return;
  // Lines of the table: far = the far star line, near = 4/4/3, mid = the centre line.
  int Near, Far, Mid;
  switch (BoardSize) {
    case 19: Near = 4; Far = 16; Mid = 10; break;
    case 13: Near = 4; Far = 10; Mid = 7; break;
    case 9: Near = 3; Far = 7; Mid = 5; break;
    default: return;
  }
  PendingNumber = 0;
  SwapTurn();
  SetColorAt(Far, Near, scBlack);
  SetColorAt(Near, Far, scBlack);
  if (Count >= 3) {
    if (Flag != 0) SetColorAt(Far, Far, scBlack); else SetColorAt(Near, Near, scBlack);
  }
  if (Count >= 4) {
    if (Flag != 0) SetColorAt(Near, Near, scBlack); else SetColorAt(Far, Far, scBlack);
  }
  if (Count == 5 || Count == 7 || Count == 9) SetColorAt(Mid, Mid, scBlack);
  if (Count >= 6) {
    SetColorAt(Near, Mid, scBlack);
    SetColorAt(Far, Mid, scBlack);
  }
  if (Count >= 8) {
    SetColorAt(Mid, Near, scBlack);
    SetColorAt(Mid, Far, scBlack);
  }
  if (Count >= 10 && BoardSize == 19) {
    SetColorAt(7, 7, scBlack);
    SetColorAt(7, 13, scBlack);
    SetColorAt(13, 7, scBlack);
    SetColorAt(13, 13, scBlack);
  }
}

// ---------------------------------------------------------------------------------------
// Move texts.

void TGoBoard::GetSequenceText(std::string& Text) const {
  Text.clear();
  const std::int32_t Last = std::clamp<std::int32_t>(LastIndex, 0, MaxMoves);
  Text.reserve(static_cast<std::size_t>(Last) * 5 + 1);
  for (std::int32_t I = 1; I <= Last; ++I) {
    const TMoveEntry& E = Moves[static_cast<std::size_t>(I)];
    Text += E.Color == scBlack ? 'B' : 'W';
    Text += '[';
    Text += static_cast<char>(96 + E.X);
    Text += static_cast<char>(96 + E.Y);
    Text += ']';
  }
  Text += ';';
}

void TGoBoard::GetMoveText(std::string& Text) const {
  Text.clear();
  const std::int32_t Last = std::clamp<std::int32_t>(LastIndex, 0, MaxMoves);
  Text.reserve(static_cast<std::size_t>(Last) * 6);
  for (std::int32_t I = 1; I <= Last; ++I) {
    const TMoveEntry& E = Moves[static_cast<std::size_t>(I)];
    Text += ';';
    Text += E.Color == scBlack ? 'B' : 'W';
    Text += '[';
    if (E.X != 0) {
      Text += static_cast<char>(96 + E.X);
      Text += static_cast<char>(96 + E.Y);
    }
    Text += ']';
  }
}

}  // namespace ZudGoBase
