// The question board's NGF readers: arbitrary bytes read as a client exchange file and as a
// game record; whatever is accepted is applied to a fresh position, which must stay in bounds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "controls/question/QnaFiles.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/QnaFuzzSupport.h"

namespace {

void Apply(const Qna::TNgfRecord& r, bool client) {
  fuzz_support::TGridCheckView view;
  const auto board = fuzz_support::NewBoard(19);
  Qna::TQnaRecord rec(*board, view);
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
