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
  // The stone text reads back to the same grid.
  const std::string stones = rec.StonesToText();
  Qna::TGrid s{};
  for (const auto& r : Qna::ParseStoneText(stones, 1)) s[Qna::GridIndex(r.X, r.Y)] = r.Color;
  if (s != rec.FStones) std::abort();
  // The mark text holds every mark, row by row, as a decimal code without leading zeros and
  // its point: read here by a walk of its own, since short codes do not fit the reader's
  // seven-character records.
  const std::string marks = rec.MarksToText();
  std::size_t at = 0;
  for (int Y = 1; Y <= 19; ++Y)
    for (int X = 1; X <= 19; ++X) {
      const std::int32_t code = rec.FMarks[Qna::GridIndex(X, Y)];
      if (code == 0) continue;
      std::size_t end = at;
      if (end < marks.size() && marks[end] == '-') ++end;
      while (end < marks.size() && marks[end] >= '0' && marks[end] <= '9') ++end;
      const std::string digits = marks.substr(at, end - at);
      if (digits.empty() || digits == "-" || (digits.size() > 1 && digits[digits[0] == '-' ? 1 : 0] == '0') ||
          std::stol(digits) != code)
        std::abort();
      if (marks.compare(end, 4, std::string{'[', static_cast<char>('a' + X - 1), static_cast<char>('a' + Y - 1), ']'}) != 0)
        std::abort();
      at = end + 4;
    }
  if (marks.substr(at) != ";") std::abort();
  return 0;
}
