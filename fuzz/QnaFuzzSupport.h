#pragma once
// What the question board's fuzz targets share: a view that stops the run on a stone or a
// mark off the grid.
#include <cstdint>
#include <cstdlib>

#include "controls/question/QnaRecord.h"

namespace fuzz_support {

class TGridCheckView : public Qna::IQnaView {
 public:
  void SetStone(uint8_t, int32_t X, int32_t Y, int32_t) override { Check(X, Y); }
  void DrawMark(int32_t X, int32_t Y, int32_t, bool) override { Check(X, Y); }
  void ClearPosition() override {}
  static void Check(int32_t X, int32_t Y) {
    if (!Qna::OnGrid(X, Y)) std::abort();
  }
};

}  // namespace fuzz_support
