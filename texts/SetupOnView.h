#pragma once
// The setup-code mapping drawn on the board view itself: what every control that shows a
// setup position hands to ShowSetupPoint / ShowSetupGrid.

#include "board/GoPBUnit.h"
#include "texts/SetupCodes.h"

class TSetupOnView : public ISetupView {
 public:
  explicit TSetupOnView(GoPBUnit::TQuilGoPB& view) : view_(view) {}
  void SetStone(uint8_t Color, int32_t X, int32_t Y, int32_t Number) override {
    view_.SetStone(Color, X, Y, Number);
  }
  void DrawMark(int32_t X, int32_t Y, int32_t Number, bool Toggle) override {
    view_.DrawMark(X, Y, Number, Toggle);
  }

 private:
  GoPBUnit::TQuilGoPB& view_;
};
