// The question board's three page texts: the load of arbitrary setup, move and mark texts
// (split at the first two newlines), an ordinary or a reply page by the first byte. Checks
// that a refused text changed nothing, that a bad mark code left its record and the rest
// unread, and that what the writers give reads back the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "controls/question/QnaRecord.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/QnaFuzzSupport.h"
#include "platform/text/Convert.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const bool reply = data[0] & 1;
  const std::string all(reinterpret_cast<const char*>(data + 1), size - 1);
  const std::size_t a = all.find('\n');
  const std::size_t b = a == std::string::npos ? std::string::npos : all.find('\n', a + 1);
  fuzz_support::TGridCheckView view;
  const auto board = fuzz_support::NewBoard(19);
  board->OnStoneSet = [](ZudGoBase::TGoBoard*, int32_t X, int32_t Y, int32_t, uint8_t) {
    fuzz_support::TGridCheckView::Check(X, Y);
  };
  Qna::TQnaRecord rec(*board, view);
  rec.FNonSeq = all.substr(0, a);
  rec.FSeq = a == std::string::npos ? std::string() : all.substr(a + 1, b == std::string::npos ? b : b - a - 1);
  rec.FMark = b == std::string::npos ? std::string() : all.substr(b + 1);
  const std::string seq = rec.FSeq, mark = rec.FMark;
  try {
    rec.Load(reply ? "reply" : "q");
  } catch (const Qna::ETextError&) {
    // Refused whole: nothing was applied or consumed.
    if (rec.FSeq != seq || rec.FMark != mark || board->GetMoveCount() != 0 || rec.StonesToText() != ";") std::abort();
    return 0;
  } catch (const EConvertError&) {
    // A bad mark code: the records before it were consumed, it and the rest stay.
    if (rec.FMark.size() > mark.size() || (mark.size() - rec.FMark.size()) % 7 != 0 ||
        mark.compare(mark.size() - rec.FMark.size(), std::string::npos, rec.FMark) != 0)
      std::abort();
  }
  if (rec.FMoveCount < 0 || rec.FMoveCount > ZudGoBase::MaxMoves) std::abort();
  // The writers' texts read back to the same grids.
  const std::string stones = rec.StonesToText(), marks = rec.MarksToText();
  Qna::TGrid s{}, m{};
  for (const auto& r : Qna::ParseStoneText(stones, 1)) s[Qna::GridIndex(r.X, r.Y)] = r.Color;
  for (const auto& r : Qna::ParseMarkText(marks)) m[Qna::GridIndex(r.X, r.Y)] = r.Code;
  if (s != rec.FStones || m != rec.FMarks) std::abort();
  return 0;
}
