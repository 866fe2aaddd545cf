#pragma once
// The question board's own record of its position, beside the Go model: which stones are
// setup stones, which marks stand where, which moves were loaded or entered, and the copies
// of what the last load showed. Also the three page texts (setup, moves, marks) with their
// readers and writers, and the load of a page.
//
// Page texts are records of five characters ("B[pd]") or seven ("690[pd]") closed by one
// ";": the last record only counts when the terminator follows it. Rules of this record:
//  - a record whose point lies off the board (letters outside "a".."s") is skipped; it is
//    still read (a move text consumes it) and its colour letter still passes on;
//  - a first record without a colour letter takes the side to move;
//  - a mark code of 0 erases the mark at its point; the writer gives codes without leading
//    zeros ("50[aa]"), so only codes of three characters read back through the reader;
//  - a move text of more than 500 records is refused whole before anything changes
//    (ETextError);
//  - the loaded copies hold what the recording loads put and never an edit: setup stones and
//    marks point by point, and the moves of the last load that had moves. A move the rules
//    refused stays in the record and is replayed, refused again, to the same effect.
#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "board/GoPBUnit.h"
#include "board/ZudGoBase.h"
#include "texts/SetupCodes.h"

namespace Qna {

// A per-point grid, point (X, Y) at ZudGoBase::PointIndex(X, Y).
using TGrid = std::array<std::int32_t, ZudGoBase::PointCount>;

struct TMoveRec {
  std::uint8_t X = 0;
  std::uint8_t Y = 0;
  std::uint8_t Color = 0;
};
// Entries 1..500 (entry 0 unused).
using TMoveArray = std::array<TMoveRec, ZudGoBase::MaxMoves + 1>;

class ETextError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The view operations the record draws through: the two of the setup codes and the empty
// board.
class IQnaView : public ISetupView {
 public:
  virtual void ClearPosition() = 0;
};

// One record of a setup or move text.
struct TStoneRecord {
  std::uint8_t Color = 0;
  std::int32_t X = 0;
  std::int32_t Y = 0;
  bool OnBoard = false;
};
// One record of a mark text.
struct TMarkRecord {
  std::int32_t Code = 0;
  std::int32_t X = 0;
  std::int32_t Y = 0;
  bool OnBoard = false;
};

// Records read: (length - 1) div size, 0 for an empty text.
std::size_t RecordCount(const std::string& text, std::size_t size);
// The records of a setup or move text; firstColor is the colour of a first record without
// a colour letter.
std::vector<TStoneRecord> ParseStoneText(const std::string& text, std::uint8_t firstColor);
// The records of a mark text. A code is converted by StrToInt, so a record whose code is no
// number raises EConvertError quoting it.
std::vector<TMarkRecord> ParseMarkText(const std::string& text);
// Stored mark codes the board's own editor writes: the nine Korean letters from kLetterCode
// (129 when the letter box names none) and the four shapes under their view codes.
inline constexpr std::int32_t kLetterCode = 130;
// A stored code below the shapes is drawn this much higher: 130 is the view's 가.
inline constexpr std::int32_t kViewCodeOffset = GoPBUnit::mkHangulFirst - kLetterCode;
// The view's code for a stored mark code.
inline std::int32_t ViewMarkCode(std::int32_t c) { return c < GoPBUnit::mkTriangle ? c + kViewCodeOffset : c; }
// The one way a recorded move is played, by the loads and by NewBtn alike: the side to move
// turns to the move's colour, then the model plays the point or refuses it (a point off the
// board included), so a replay has the effect the load had.
void PlayStoredMove(ZudGoBase::TGoBoard& board, const TMoveRec& m);
// Writers, row by row from the top, left to right within a row.
std::string StonesText(const TGrid& stones);
std::string MarksText(const TGrid& marks);

class TQnaRecord {
 public:
  TQnaRecord(ZudGoBase::TGoBoard& board, IQnaView& view) : board_(board), view_(view) {}

  TGrid FStones{}, FMarks{}, FOrigStones{}, FOrigMarks{};
  TMoveArray FMoves{}, FOrigMoves{};
  std::int32_t FMoveCount = 0;
  std::int32_t FOrigMoveCount = 0;
  std::string FSeq, FNonSeq, FMark, FWebPage;

  // The three readers.
  void ApplySetupText(bool Record, const std::string& Text);
  void ApplyMoveText(bool Record);
  void ApplyMarkText();
  // The two writers.
  std::string StonesToText() const { return StonesText(FStones); }
  std::string MarksToText() const { return MarksText(FMarks); }
  // Empties the position (names, texts and move arrays stay).
  void ClearAll();
  // The put of webpage: loads the texts (reply page: flattened). A mark record with a bad
  // code raises EConvertError with the setup, the moves and the marks before it applied, and
  // it and the records after it left in FMark.
  void Load(const std::string& webPage);

  // FMoves, FMoveCount := the model's moves 1..MoveCount.
  void TakeMovesFromModel();
  // Plays the moves of a load on from the model's position; with Record they also become the
  // move record and its loaded copy, from entry 1 (at most 500 kept).
  void PlayLoadedMoves(const std::vector<TMoveRec>& Moves, bool Record);
  // Puts a setup stone on a point of the board (record, view and model).
  void PutSetupStone(std::int32_t X, std::int32_t Y, std::uint8_t Color, bool Record);

  ZudGoBase::TGoBoard& Board() { return board_; }
  IQnaView& View() { return view_; }

 private:
  ZudGoBase::TGoBoard& board_;
  IQnaView& view_;
};

inline std::size_t GridIndex(std::int32_t X, std::int32_t Y) {
  return static_cast<std::size_t>(ZudGoBase::PointIndex(X, Y));
}
inline bool OnGrid(std::int32_t X, std::int32_t Y) { return X >= 1 && X <= 19 && Y >= 1 && Y <= 19; }

}  // namespace Qna
