#include "board/BoardPictures.h"

void LoadBitmapResource(TBitmap& b, HMODULE module, const std::string& name) {
  b.LoadFromStream(LoadResourceBytes(module, name, RT_BITMAP));
}

void LoadStonePictures(GoPBUnit::TQuilGoPB& view, HMODULE module, const std::string& size) {
  LoadBitmapResource(view.BlackStone(), module, "bs" + size);
  LoadBitmapResource(view.WhiteStone(), module, "ws" + size);
  LoadBitmapResource(view.BlackMask(), module, "bm" + size);
  LoadBitmapResource(view.WhiteMask(), module, "wm" + size);
}

void ShowLastMoveStone(const ZudGoBase::TGoBoard& board, GoPBUnit::TQuilGoPB& view,
                       std::int32_t number) {
  std::int32_t x = 0, y = 0;
  std::uint8_t side = 0;
  board.GetLastMove(x, y, side);
  if (x <= 0) return;
  const std::uint8_t color = board.GetColorAt(x, y);
  if (color == ZudGoBase::scEmpty) return;
  view.SetStone(color, x, y, number);
}
