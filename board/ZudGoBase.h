// ZudGoBase: the Go position model.
//
// A TGoBoard holds one Go position with the rules of play (captures by flood fill, simple
// ko, no suicide, passes), a move list of up to 500 moves with a log of every captured
// stone (undo and redo), move numbering, handicap placement, TGameState snapshots and the
// two move texts. It has no user interface: every change that play makes to a point is
// reported through OnStoneSet / OnPointChanged, every move through OnMove. Events are
// tested before each call; the board is their Sender.
//
// Conventions:
//  - a point is (X, Y), column and row counted from 1; on the board when
//    1 <= X <= BoardSize and 1 <= Y <= BoardSize;
//  - every per-point array has 361 elements, also on 9- and 13-line boards; point (X, Y) is
//    element (Y - 1) * 19 + (X - 1)  (see PointIndex);
//  - colours: 0 empty, 1 black, 2 white; numbers: 0 none, 1..500 a move number,
//    501 the last-move marker.
//
// The model raises nothing of its own and ignores moves that the rules refuse. Limits and
// bad input (every access stays inside the arrays):
//  - PlayMove, Pass and Redo at 500 held moves are refused with nothing changed (PlayMove
//    does not even touch LastIndex, Redo returns False);
//  - a stone whose captures would take the capture log past 500 entries is a refused point:
//    PlayMove treats it as any refused point (nothing played or reported; MoveX, MoveY,
//    KoX, KoY hold the point in hand; LastIndex := MoveCount ends the redo tail),
//    IsLegalAt returns False for it, Redo treats it as a refused stone (returns True);
//  - the flood fills use work lists sized for the worst case of a 19x19 board, so no group
//    is misjudged; they keep their visit marks in one table per thread (361 stamps of
//    thread-local storage), never in the board and never on the heap;
//  - point operations (SetNumberAt, SetColorAt, PutStone, SetColorRaw, ClearPoint) ignore
//    a point that is not on the board, so no event ever reports a point off the board;
//  - a snapshot whose Size is outside 1..19, or whose MoveCount or capture-log count is
//    outside 0..500, is not loaded (LoadState / LoadMovesFrom change nothing; the
//    constructor builds an empty 19-line board instead); Reset with a size outside 1..19
//    does nothing;
//  - Redo of a tail entry that was never written (X < 0, only reachable through an
//    unchecked SetLastIndex) changes nothing and returns False;
//  - SaveState writes the board's HandicapFlag into the snapshot;
//  - LoadMovesFrom also updates Opponent from the taken Turn (Opponent is always the opposite of Turn).
// Everything lives in namespace ZudGoBase, the unit name.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

namespace ZudGoBase {

// Colours and numbers.
inline constexpr std::uint8_t scEmpty = 0;
inline constexpr std::uint8_t scBlack = 1;
inline constexpr std::uint8_t scWhite = 2;
inline constexpr std::int32_t mkLastMove = 501;

// Fixed limits.
inline constexpr int MaxLines = 19;
inline constexpr int PointCount = 361;      // 19 x 19
inline constexpr int MaxMoves = 500;        // moves 1..500
inline constexpr int MaxCaptures = 500;     // capture-log entries
inline constexpr int StackCapacity = 500;   // points a TStack holds

// Element of a per-point array for (X, Y); only meaningful for 1 <= X, Y <= 19.
constexpr int PointIndex(std::int32_t X, std::int32_t Y) { return (Y - 1) * 19 + (X - 1); }

using TColorBoard = std::array<std::uint8_t, PointCount>;
using TNumberBoard = std::array<std::int32_t, PointCount>;

// One point of a TStack. Left uninitialised by default, so that a stack costs nothing to
// make; TStackPoint{} is (0, 0).
struct TStackPoint {
  std::int32_t X;
  std::int32_t Y;
};

// A bounded stack of board points (500 entries): entry Points[0] is the bottom,
// Points[Count - 1] the top. Only the entries below Count hold anything: a stack is made
// per move, so the 4 KB of entries are not cleared (TStack{} does clear them).
class TStack {
 public:
  TStack() = default;  // Create: Count := 0

  // When 500 points are held the push is ignored.
  void Push(std::int32_t X, std::int32_t Y);
  // On an empty stack nothing happens and X, Y keep their values.
  void Pop(std::int32_t& X, std::int32_t& Y);
  // The top point's X or Y; -1 on an empty stack.
  std::int32_t TopX() const;
  std::int32_t TopY() const;

  std::int32_t Count = 0;  // points held, 0..500
  std::array<TStackPoint, StackCapacity> Points;
};

// One entry of the move list.
struct TMoveEntry {
  std::uint8_t Color = 0;  // colour of the side that made the move
  std::int32_t X = -1;     // X > 0: a stone; X = 0 and Y = 0: a pass; X = -1: never written
  std::int32_t Y = 0;
  std::int32_t KoX = 0;    // the single stone this move captured; (0, 0) for none or several
  std::int32_t KoY = 0;
};

// One entry of the capture log.
struct TCaptureEntry {
  std::int32_t X = 0;
  std::int32_t Y = 0;
  std::int32_t MoveCount = 0;  // moves played before the capturing move
};

// The capture log: entries Entries[0..Count-1], the first removal first.
struct TCaptureLog {
  std::int32_t Count = 0;  // 0..500
  std::array<TCaptureEntry, MaxCaptures> Entries{};
};

// The move list: Moves[i] is move i, Moves[0] stands before the first move.
using TMoveList = std::array<TMoveEntry, MaxMoves + 1>;

// Passed with OnMove.
struct TMoveInfo {
  std::int32_t X = 0;
  std::int32_t Y = 0;
  std::int32_t MoveCount = 0;
  std::int32_t WhitePrisoners = 0;
  std::int32_t BlackPrisoners = 0;
  std::uint8_t Turn = 0;
};

// Numbering settings. Move i is shown as i + Offset - Start.
struct TNumbering {
  std::int32_t Offset = 0;
  std::int32_t Start = 0;
  bool Show = false;
};

// A snapshot of a board's position and history: a plain value, copied whole.
struct TGameState {
  std::uint8_t Size = 19;
  std::uint8_t Turn = 1;
  std::int32_t BlackPrisoners = 0;
  std::int32_t WhitePrisoners = 0;
  std::int32_t HandicapCount = 0;
  std::uint8_t HandicapFlag = 1;
  std::int32_t MoveCount = 0;
  TCaptureLog Captures{};
  TMoveList Moves{};
  TColorBoard Colors{};
  TNumberBoard Numbers{};
};

class TGoBoard;

// Event types: "method pointers" that are tested before each call; Sender is the board.
using TPointEvent = std::function<void(TGoBoard* Sender, std::int32_t X, std::int32_t Y,
                                       std::int32_t Number, std::uint8_t Color)>;
using TMoveEvent =
    std::function<void(TGoBoard* Sender, const TMoveInfo& Info, bool Forward)>;

// An empty position of that size: Turn 1, no prisoners, HandicapCount 0, HandicapFlag 1,
// MoveCount 0, empty capture log, every move entry {0, -1, 0, 0, 0}, empty boards.
void InitGameState(std::uint8_t Size, TGameState& State);
// Offset 0, Start 0, Show False.
void InitNumbering(TNumbering& Numbering);
// 2 for 1, 1 for any other value.
std::uint8_t OppositeColor(std::uint8_t Color);

class TGoBoard {
 public:
  // TGoBoard.Create: numbering from Numbering; Turn, BoardSize, MoveCount,
  // HandicapCount, HandicapFlag, Captures, Moves, Colors, Numbers from State; prisoners 0;
  // LastIndex := MoveCount; no event assigned, no Stack.
  TGoBoard(const TNumbering& Numbering, const TGameState& State);
  TGoBoard(const TGoBoard&) = delete;
  TGoBoard& operator=(const TGoBoard&) = delete;
  ~TGoBoard() = default;  // releases nothing but itself (Stack belongs to its owner)

  // ---- Point operations: the only operations that change Colors or Numbers
  // with an event. A point off the board is ignored (no store, no event).
  void SetNumberAt(std::int32_t X, std::int32_t Y, std::int32_t Number);
  void SetColorAt(std::int32_t X, std::int32_t Y, std::uint8_t Color);
  void PutStone(std::int32_t X, std::int32_t Y, std::uint8_t Color);
  // A setup stone: Colors[X, Y] := Color, no event (the control paints it itself).
  void SetColorRaw(std::int32_t X, std::int32_t Y, std::uint8_t Color);
  void ClearPoint(std::int32_t X, std::int32_t Y);

  // ---- Queries and turn.
  bool IsOnBoard(std::int32_t X, std::int32_t Y) const {
    // Also inside the 19x19 arrays whatever the (public) BoardSize field holds.
    return X >= 1 && Y >= 1 && X <= BoardSize && Y <= BoardSize && X <= MaxLines &&
           Y <= MaxLines;
  }
  bool IsEmptyPoint(std::int32_t X, std::int32_t Y) const {
    return IsOnBoard(X, Y) && Colors[static_cast<std::size_t>(PointIndex(X, Y))] == scEmpty;
  }
  std::uint8_t GetTurn() const { return Turn; }
  std::int32_t GetMoveCount() const { return MoveCount; }
  std::uint8_t GetBoardSize() const { return BoardSize; }
  // Checked readers: colour 0 / number 0 for a point outside 1..19.
  std::uint8_t GetColorAt(std::int32_t X, std::int32_t Y) const;
  std::int32_t GetNumberAt(std::int32_t X, std::int32_t Y) const;
  // The point of Moves[MoveCount] and Opponent (the side that made the last move).
  // Empty move list: X = -1, Y = 0; after a pass both 0.
  void GetLastMove(std::int32_t& X, std::int32_t& Y, std::uint8_t& Color) const;
  // {MoveX, MoveY, MoveCount, WhitePrisoners, BlackPrisoners, Turn}.
  void GetMoveInfo(TMoveInfo& Info) const;
  void SwapTurn();
  void UpdateOpponent();

  // ---- Play.
  // Plays a stone of Turn at (X, Y) under the rules, or ignores a refused point (then
  // LastIndex := MoveCount; MoveX, MoveY, KoX, KoY hold the point in hand). A stone whose
  // captures would overflow the capture log is a refused point. At 500 held moves nothing
  // changes at all, not even LastIndex.
  void PlayMove(std::int32_t X, std::int32_t Y);
  // Records a pass; refused with nothing changed at 500 held moves.
  void Pass();
  // Would a stone of Turn be legal at (X, Y)? The position, move list, numbers and
  // prisoners are untouched and nothing fires; KoX, KoY are left as IsLegal
  // set them (0, 0, or the single stone the tried move captures). False also where PlayMove
  // would refuse for the limits (500 moves, a full capture log).
  bool IsLegalAt(std::int32_t X, std::int32_t Y);

  // ---- Move history.
  // Takes back the last move or pass. The entry says who made it, since one side may have
  // moved twice (SwapTurn between): its captures come back in the other colour, their count
  // leaves the entry's side's prisoners, and the entry's colour is to move again.
  void Undo();
  // Plays the next entry of the redo tail; returns True when MoveCount < LastIndex.
  // NOTE: a stored stone that the rules now refuse (the position was changed by something
  // other than Undo/Redo while a tail existed) leaves the position and MoveCount unchanged
  // (only Turn/Opponent take the entry's colours) and Redo still returns True. A loop that
  // steps to the end with `while (Redo())` must therefore also stop when MoveCount did not
  // grow, e.g. `for (int n = MoveCount; Redo() && MoveCount > n; n = MoveCount) {}`.
  // At 500 held moves (only possible with an unchecked LastIndex > 500) Redo returns False
  // and changes nothing.
  bool Redo();
  std::int32_t GetLastIndex() const { return LastIndex; }
  void SetLastIndex(std::int32_t Value) { LastIndex = Value; }  // unchecked: callers own the redo limit

  // ---- Numbering.
  void SetNumbering(const TNumbering& Numbering);
  void SetShowNumbers(bool Value) { ShowNumbers = Value; }
  // PendingNumber := the number of the latest move on (X, Y) after NumberStart, or 0;
  // also returned.
  std::int32_t FindNumberAt(std::int32_t X, std::int32_t Y);
  // Per point the index of the move whose stone stands there; afterwards
  // NumberOffset := 1, NumberStart := 1, ShowNumbers := True.
  void GetNumberBoard(TNumberBoard& Numbers);

  // ---- Snapshots and reset.
  void Reset(std::uint8_t Size);
  void SaveState(TGameState& State) const;
  void LoadState(const TGameState& State, bool MarkLast, bool SetLastIndex);
  void LoadMovesFrom(const TGameState& State);

  // ---- Handicap and move texts.
  void PlaceHandicap(std::int32_t Count, std::uint8_t Flag);
  // Entries 1..LastIndex as "B[dd]W[pp]...;" (five characters per entry, ";" at the end).
  void GetSequenceText(std::string& Text) const;
  // Entries 1..LastIndex as SGF nodes ";B[dd];W[pp]" (a pass: ";B[]").
  void GetMoveText(std::string& Text) const;

  // ---- Fields, in their documented order. The controls read MoveCount, NumberStart,
  // Colors and CanRedo directly; the question board also clears single points of Colors
  // and clears CanRedo. Prefer the checked readers above elsewhere.
  std::uint8_t Opponent = 2;
  std::int32_t MoveX = 0;
  std::int32_t MoveY = 0;
  std::int32_t KoX = 0;
  std::int32_t KoY = 0;
  std::int32_t PendingNumber = 0;
  std::uint8_t Turn = 1;
  std::int32_t BlackPrisoners = 0;
  std::int32_t WhitePrisoners = 0;
  std::uint8_t HandicapFlag = 1;
  std::int32_t HandicapCount = 0;
  std::int32_t NumberOffset = 0;
  std::int32_t LastIndex = 0;
  TCaptureLog Captures{};
  TNumberBoard Numbers{};
  TStack* CaptureList = nullptr;  // exists only while PlayMove, Redo or IsLegalAt runs
  TPointEvent OnStoneSet;         // a point shows a stone with a non-zero number
  TPointEvent OnPointChanged;     // a point changed without a number
  TMoveEvent OnMove;              // a move or pass was added, or an entry taken back
  std::uint8_t BoardSize = 19;
  bool ShowNumbers = false;
  std::int32_t NumberStart = 0;
  TStack* Stack = nullptr;  // owned by the control; the board never uses it
  std::int32_t MoveCount = 0;
  TMoveList Moves{};
  TColorBoard Colors{};
  bool CanRedo = false;

 private:
  // Steps of play and history, defined and used in ZudGoBase.cpp only. Declared inline:
  // in a library built as position-independent code the compiler keeps every call to an
  // ordinary member function as a call, and play wants these taken in whole.
  // The point in hand is (X, Y), with no ko point yet.
  inline void HoldPoint(std::int32_t X, std::int32_t Y);
  inline void PlayStone(std::int32_t X, std::int32_t Y, bool LowerStart);
  inline bool IsLegal();
  inline bool FindCaptures();
  inline bool IsKo() const;
  inline bool IsSuicide() const;
  inline void UpdateLastMoveNumber();
  inline void RemoveCaptured();
  inline void PushMove();
  inline bool RoomForCaptures() const;  // the capture log can take CaptureList
  inline void FireMove(bool Forward);
  // Turn, HandicapCount, the capture log, the move list and both boards from a loadable
  // snapshot: what LoadState and LoadMovesFrom both take.
  void TakeMoves(const TGameState& State);
};

// ---------------------------------------------------------------------------------------
// Inline definitions: every stone played, removed and put back goes through these.

inline void TStack::Push(std::int32_t X, std::int32_t Y) {
  if (Count < 0 || Count >= StackCapacity) return;
  Points[static_cast<std::size_t>(Count)] = TStackPoint{X, Y};
  ++Count;
}

inline void TStack::Pop(std::int32_t& X, std::int32_t& Y) {
  if (Count <= 0 || Count > StackCapacity) return;
  --Count;
  X = Points[static_cast<std::size_t>(Count)].X;
  Y = Points[static_cast<std::size_t>(Count)].Y;
}

inline std::int32_t TStack::TopX() const {
  return (Count > 0 && Count <= StackCapacity) ? Points[static_cast<std::size_t>(Count - 1)].X
                                               : -1;
}

inline std::int32_t TStack::TopY() const {
  return (Count > 0 && Count <= StackCapacity) ? Points[static_cast<std::size_t>(Count - 1)].Y
                                               : -1;
}

inline void TGoBoard::SetNumberAt(std::int32_t X, std::int32_t Y, std::int32_t Number) {
  if (!IsOnBoard(X, Y)) return;
  const int I = PointIndex(X, Y);
  Numbers[I] = Number;
  if (Number != 0) {
    if (OnStoneSet) OnStoneSet(this, X, Y, Number, Colors[I]);
  } else {
    if (OnPointChanged) OnPointChanged(this, X, Y, 0, Colors[I]);
  }
}

inline void TGoBoard::PutStone(std::int32_t X, std::int32_t Y, std::uint8_t Color) {
  if (!IsOnBoard(X, Y)) return;
  Colors[PointIndex(X, Y)] = Color;
  SetNumberAt(X, Y, PendingNumber);
}

inline void TGoBoard::ClearPoint(std::int32_t X, std::int32_t Y) {
  if (!IsOnBoard(X, Y)) return;
  const int I = PointIndex(X, Y);
  Numbers[I] = 0;
  Colors[I] = scEmpty;
  if (OnPointChanged) OnPointChanged(this, X, Y, 0, scEmpty);
}

inline void TGoBoard::GetMoveInfo(TMoveInfo& Info) const {
  Info.X = MoveX;
  Info.Y = MoveY;
  Info.MoveCount = MoveCount;
  Info.WhitePrisoners = WhitePrisoners;
  Info.BlackPrisoners = BlackPrisoners;
  Info.Turn = Turn;
}

inline void TGoBoard::SwapTurn() {
  const std::uint8_t T = Turn;
  Turn = Opponent;
  Opponent = T;
}

}  // namespace ZudGoBase
