#pragma once
// The board pictures every board control carries: the wood, the two edge pictures and the
// stones with their masks. Everything is computed from fixed numbers; the same build gives
// the same bytes on every run.

#include "assets/Bmp.h"

namespace assets {

// The wood, 65 x 243. It repeats seamlessly both ways, since the board view tiles it.
RgbImage BoardWood();

// The edge picture, 12 rows: the board's dark rim and drop shadow to the right of and below
// the board, whose bottom-right corner sits at (3, 5). "bedge" is 9 wide on the page's grey,
// "gedge" 10 wide on teal for the trial modes.
RgbImage BoardEdge(bool trial);

enum class StoneColour { Black, White };

// The disc of a stone of the given size: true inside. It is centred on the grid point of a
// cell of that size (half the size, rounded down, plus half a pixel) and stays inside the cell.
MonoImage StoneMask(int size);

// The stone on a black ground: every pixel outside StoneMask(size) is exactly black, so that
// the mask (SRCAND) followed by the stone (SRCPAINT) leaves the board around the disc as it was.
RgbImage Stone(StoneColour colour, int size);

}  // namespace assets
