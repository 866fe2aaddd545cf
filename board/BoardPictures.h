#pragma once
// What the four board controls draw alike: pictures from their library's resources, the
// stone pictures of one size, and the last-move stone in the colour the model holds.

#include <cstdint>
#include <string>

#include "board/GoPBUnit.h"
#include "board/ZudGoBase.h"
#include "platform/graphics/Bitmap.h"
#include "platform/resources/Resources.h"

// A BITMAP resource of module into b; raises EResNotFound when it is missing.
void LoadBitmapResource(TBitmap& b, HMODULE module, const std::string& name);

// The stones and masks of one size ("bs21", "ws21", "bm21", "wm21" for size "21").
void LoadStonePictures(GoPBUnit::TQuilGoPB& view, HMODULE module, const std::string& size);

// Draws the last move's stone with number (mkLastMove for the marker, 0 to clear it) in the
// colour that stands there in the model: after stepping back, the stone last reported may
// be another colour. Nothing when there is no last move or its point is empty.
void ShowLastMoveStone(const ZudGoBase::TGoBoard& board, GoPBUnit::TQuilGoPB& view,
                       std::int32_t number);
