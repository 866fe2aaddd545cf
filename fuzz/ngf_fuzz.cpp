// The question board's NGF readers: arbitrary bytes read as a client exchange file and as a
// game record; whatever is accepted is applied to a fresh position, which must stay in bounds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "controls/question/QnaFiles.h"

namespace {

class TNullView : public Qna::IQnaView {
 public:
  void SetStone(uint8_t, int32_t X, int32_t Y, int32_t) override {
    if (!Qna::OnGrid(X, Y)) std::abort();
  }
  void DrawMark(int32_t X, int32_t Y, int32_t, bool) override {
    if (!Qna::OnGrid(X, Y)) std::abort();
  }
  void ClearPosition() override {}
};

void Apply(const Qna::TNgfRecord& r, bool client) {
  TNullView view;
  ZudGoBase::TNumbering n;
  ZudGoBase::InitNumbering(n);
  auto state = std::make_unique<ZudGoBase::TGameState>();
  ZudGoBase::InitGameState(19, *state);
  ZudGoBase::TGoBoard board(n, *state);
  Qna::TQnaRecord rec(board, view);
  if (client)
    Qna::ApplyClientRecord(rec, r);
  else
    Qna::ApplyGameRecord(rec, r);
  if (rec.FMoveCount != static_cast<int>(r.Moves.size()) || rec.FMoveCount > ZudGoBase::MaxMoves) std::abort();
  for (const auto& line : {r.WNick, r.WGlvl, r.BNick, r.BGlvl})
    if (line.size() > 255) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto lines = Qna::SplitNgfLines(std::string(reinterpret_cast<const char*>(data), size));
  for (const auto& l : lines)
    if (l.size() > 255) std::abort();
  try {
    Apply(Qna::ParseClientRecord(lines, "qna.NGF"), true);
  } catch (const Qna::ENgfError&) {
  }
  try {
    Apply(Qna::ParseGameRecord(lines, "game.ngf"), false);
  } catch (const Qna::ENgfError&) {
  }
  return 0;
}
