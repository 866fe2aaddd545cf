#pragma once
// Stepping along the model's move list as the controls' arrows, auto play and list jumps
// do: count moves (a negative count: as far as the list goes), ending as soon as the move
// count stops changing, so a step the rules refuse never loops.

#include "board/ZudGoBase.h"

void StepBack(ZudGoBase::TGoBoard& board, int count);
// True when the last step taken advanced.
bool StepForward(ZudGoBase::TGoBoard& board, int count);
