#pragma once
// The line rule shared by every reader of the texts the service sends (lecture, rank-test
// problem reply, daily problem): a line is the bytes up to the first CR; the CR and exactly
// one byte after it (normally the LF) are consumed with it. An LF without a CR before it is
// an ordinary byte of the line.
//
// The reader works on a view of the text and never reads past its end: a line with no CR
// left, or a block whose closing byte never comes, raises ETextFormatError. A CR that is the
// very last byte of the text ends its line; the missing LF is not an error.

#include <array>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

class ETextFormatError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// One move of a diagram, problem or answer branch: column, row (1-based; column 0 is a pass)
// and colour (1 black, 2 white).
struct TMovePoint {
  uint8_t X = 0;
  uint8_t Y = 0;
  uint8_t Color = 0;
};

class TLineReader {
public:
  explicit TLineReader(std::string_view text) : FText(text) {}

  // The next line, without its CR and the byte after it.
  std::string_view ReadLine();
  // The next line as a decimal number (StrToInt: raises EConvertError naming the text).
  int32_t ReadInt();
  // The next line as a decimal number from Min to Max; What names the field in the error.
  int32_t ReadCount(const char* what, int32_t min, int32_t max);

  // Skips one byte (the opener of a comment block); raises when the text has ended.
  void SkipByte(const char* what);
  // The bytes up to the next Delimiter, which is consumed and not returned.
  std::string_view ReadUntil(char delimiter, const char* what);
  // The bytes up to the "]" that closes a bracket already open; inner "[" "]" pairs nest
  // and stay in the result. The closing "]" is consumed.
  std::string_view ReadNested(const char* what);
  // A comment closed by "]": its opening byte is skipped, unless that byte is the "]" itself
  // (an empty comment); otherwise the bytes up to the next "]", which is consumed.
  std::string_view ReadBracketComment(const char* what);
  // Drops up to Count bytes, fewer when the text ends first.
  void Drop(std::size_t count);

  bool AtEnd() const { return FPos >= FText.size(); }
  bool PeekIs(char c) const { return FPos < FText.size() && FText[FPos] == c; }
  std::string_view Rest() const { return FText.substr(FPos); }
  std::size_t Position() const { return FPos; }

private:
  std::string_view FText;
  std::size_t FPos = 0;
};

// A move line: byte 1 "B" is black, anything else white; bytes 3 and 4 less Base are the
// column and the row (byte arithmetic, as stored: values off the board are refused later by
// the board model). A line shorter than four bytes raises.
TMovePoint ReadMoveLine(std::string_view line, int base, const char* what);

// A move count from 0 to Max, then that many move lines; Moves holds exactly those moves
// (so a record costs memory for the moves its text holds, not for its limit). Returns the
// count.
int32_t ReadMoves(TLineReader& r, std::vector<TMovePoint>& moves, int32_t max, int base);

// A setup line: the decimal code before the first "[", then the column and row letters,
// each less Base, which must lie within 1..19. Anything after the two letters is ignored.
struct TSetupPoint {
  int32_t Code = 0;
  int Column = 0;
  int Row = 0;
};
TSetupPoint ReadSetupLine(std::string_view line, int base, const char* what);

// Setup codes of a position, [row - 1][column - 1]; 0 = nothing.
using TSetupGrid = std::array<std::array<int32_t, 19>, 19>;

// The setup codes of a record as the points its text names: a record costs memory for the
// points it sets, not for the whole 19 x 19 grid. Grid() gives the full array for a scan.
class TSetupPoints {
public:
  // The code of point (Column, Row), 1-based; 0 for a point not set or off the grid.
  int32_t At(int column, int row) const;
  // Sets the code of a point of the 19 x 19 grid (a later call for the point wins); raises
  // ETextFormatError for a point off the grid.
  void Set(int column, int row, int32_t code);
  TSetupGrid Grid() const;
  // Points set, each counted once.
  std::size_t Count() const { return FPoints.size(); }
  // Gives back what growing the list reserved beyond its points.
  void Trim() { FPoints.shrink_to_fit(); }

private:
  struct TEntry {
    int32_t Code;
    uint8_t Column;
    uint8_t Row;
  };
  std::vector<TEntry> FPoints;
};

// Setup lines up to a line ")", each storing its code at its point (a later line for the
// same point wins).
void ReadSetupLines(TLineReader& r, TSetupPoints& points, int base);

// Called from a catch block: re-raises the reader error being handled (EConvertError or
// ETextFormatError) with Prefix in front of its message and its type kept, so the caller
// learns which record of the text failed. Any other exception passes through unchanged.
[[noreturn]] void RethrowWithPrefix(const std::string& prefix);
