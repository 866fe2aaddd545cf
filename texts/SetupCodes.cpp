/*
 * Turns a setup code into a stone colour and a mark code, then applies them to one point or to a
 * square of points. A stone is painted on the view and stored in the board model. A mark is only
 * drawn on the view. The requested rows decide which parts apply.
 */
#include "texts/SetupCodes.h"

#include "board/ZudGoBase.h"

TSetupAction SetupCodeAction(int32_t code) {
  TSetupAction a;
  if (code == 1 || code == 2) {
    a.Stone = static_cast<uint8_t>(code);
  } else if (code >= 5 && code <= 12) {
    // Odd codes give black and even codes white, and each pair shares one mark: code 9 gives stone
    // 1 and mark 690 + 4 / 2 = 692.
    a.Stone = code % 2 == 1 ? 1 : 2;
    a.Mark = 690 + (code - 5) / 2;
  } else if (code >= 65 && code <= 90) {
    a.Mark = code + 535;
  } else if (code >= 97 && code <= 122) {
    a.Mark = code + 553;
  } else if (code >= 130 && code <= 138) {
    a.Mark = code + 550;
  } else if (code >= 690 && code <= 693) {
    a.Mark = code;
  }
  return a;
}

void ShowSetupPoint(ZudGoBase::TGoBoard& board, ISetupView& view, int32_t X, int32_t Y,
                    int32_t code, TSetupRows rows) {
  const TSetupAction a = SetupCodeAction(code);
  if (a.Stone != 0) {
    if (rows == TSetupRows::MarksOnly) return;
    if (rows == TSetupRows::PlainStones && a.Mark != 0) return;
    view.SetStone(a.Stone, X, Y, 0);
    board.SetColorRaw(X, Y, a.Stone);
  } else if (rows == TSetupRows::PlainStones) {
    return;
  }
  if (a.Mark != 0) view.DrawMark(X, Y, a.Mark, true);
}

void ShowSetupGrid(ZudGoBase::TGoBoard& board, ISetupView& view, const TSetupGrid& grid,
                   int lines, TSetupRows rows) {
  if (lines > 19) lines = 19;
  for (int y = 1; y <= lines; ++y)
    for (int x = 1; x <= lines; ++x) ShowSetupPoint(board, view, x, y, grid[y - 1][x - 1], rows);
}

void ShowSetupGrid(ZudGoBase::TGoBoard& board, ISetupView& view, const TSetupPoints& points,
                   int lines, TSetupRows rows) {
  ShowSetupGrid(board, view, points.Grid(), lines, rows);
}
