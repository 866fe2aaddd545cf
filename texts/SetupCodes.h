#pragma once
// The setup codes of lecture diagrams, rank-test problems and daily problems, and how a
// control shows them: one mapping written once against the board model and a small view
// interface, so every control that shows a setup position calls the same code.
//
//   1, 2            black, white stone
//   5, 7, 9, 11     black stone, then the mark 690, 691, 692, 693
//   6, 8, 10, 12    white stone, then the mark 690, 691, 692, 693
//   65..90          mark code + 535 (letters "A".."Z")
//   97..122         mark code + 553 (letters "a".."z")
//   130..138        mark code + 550 (the Korean letters 가 .. 자)
//   690..693        the shape with the same code
//   anything else   nothing
//
// A stone is painted with number 0 (which also clears a mark of the point) and stored in the
// model without an event; a mark is drawn with the toggle set, so a point that already
// carries a mark loses it instead.

#include <cstdint>

#include "texts/LineReader.h"

namespace ZudGoBase {
class TGoBoard;
}

// What the mapping needs of the board view; named as the view's own operations.
class ISetupView {
public:
  virtual ~ISetupView() = default;
  virtual void SetStone(uint8_t Color, int32_t X, int32_t Y, int32_t Number) = 0;
  virtual void DrawMark(int32_t X, int32_t Y, int32_t Number, bool Toggle) = 0;
};

// What a setup code puts on a point: a stone colour (0 none) and a mark code (0 none).
struct TSetupAction {
  uint8_t Stone = 0;
  int32_t Mark = 0;
};
TSetupAction SetupCodeAction(int32_t code);

// Which rows of the mapping a control applies in a given state.
enum class TSetupRows {
  All,          // every code
  MarksOnly,    // letters and shapes (65..90, 97..122, 130..138, 690..693); stones skipped
  PlainStones,  // codes 1 and 2 only; marked stones and marks skipped
};

// Applies the code of point (X, Y), 1-based.
void ShowSetupPoint(ZudGoBase::TGoBoard& board, ISetupView& view, int32_t X, int32_t Y,
                    int32_t code, TSetupRows rows = TSetupRows::All);

// Scans a grid ([row - 1][column - 1]) rows 1..Lines outside, columns 1..Lines inside.
void ShowSetupGrid(ZudGoBase::TGoBoard& board, ISetupView& view, const TSetupGrid& grid,
                   int lines, TSetupRows rows = TSetupRows::All);
// The same scan over the points a record holds (points not set hold 0).
void ShowSetupGrid(ZudGoBase::TGoBoard& board, ISetupView& view, const TSetupPoints& points,
                   int lines, TSetupRows rows = TSetupRows::All);
