/*
 * Steps through the move list with Undo and Redo, where a negative count goes as far as the list
 * goes, and stops once the move count stops changing.
 */
#include "board/Stepping.h"

void StepBack(ZudGoBase::TGoBoard& board, int count) {
  for (int i = 0; count < 0 || i < count; ++i) {
    const int n = board.GetMoveCount();
    if (n <= 0) return;
    board.Undo();
    if (board.GetMoveCount() == n) return;
  }
}

bool StepForward(ZudGoBase::TGoBoard& board, int count) {
  for (int i = 0; count < 0 || i < count; ++i) {
    const int n = board.GetMoveCount();
    if (!board.Redo() || board.GetMoveCount() == n) return false;
  }
  return true;
}
