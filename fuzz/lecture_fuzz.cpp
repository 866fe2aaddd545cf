// Lecture reader: any text either reads into a lecture within the fixed limits or raises one
// of the two reader errors, never reads past the text, and a failed load leaves the previous
// lecture as it was. The first diagram of a good read is also shown through the setup-code
// mapping, whose calls must stay on the board and use only known codes.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "board/ZudGoBase.h"
#include "controls/lecture/LectureText.h"
#include "fuzz/FuzzSupport.h"
#include "texts/SetupCodes.h"
#include "platform/text/Convert.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

bool KnownMark(int32_t m) {
  return (m >= 600 && m <= 625) || (m >= 650 && m <= 675) || (m >= 680 && m <= 688) ||
         (m >= 690 && m <= 693);
}

class TCheckingView : public ISetupView {
public:
  void SetStone(uint8_t Color, int32_t X, int32_t Y, int32_t Number) override {
    Check((Color == 1 || Color == 2) && X >= 1 && X <= 19 && Y >= 1 && Y <= 19 && Number == 0);
  }
  void DrawMark(int32_t X, int32_t Y, int32_t Number, bool Toggle) override {
    Check(X >= 1 && X <= 19 && Y >= 1 && Y <= 19 && Toggle && KnownMark(Number));
  }
};

const std::string kGood =
    "//9\r\n1\r\nTitle\r\nxcomment#\r\n-\r\n1[aa]\r\n)\r\n1\r\nB[bb]\r\n";

void CheckLecture(const TLecture& l, std::size_t size) {
  Check(l.BoardSize == 9 || l.BoardSize == 13 || l.BoardSize == 19);
  for (const TTeach& t : l.Teaches) {
    Check(t.MoveCount >= 0 && t.MoveCount <= kMaxTeachMoves &&
          t.Moves.size() == static_cast<std::size_t>(t.MoveCount) && t.Grid.Count() <= 361);
    Check(t.Title.size() + t.Comment.size() <= size);
    for (int k = 0; k < t.MoveCount; ++k) Check(t.Moves[k].Color == 1 || t.Moves[k].Color == 2);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  // The exact bytes, so that any read past the end is caught.
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    const TLecture l = ReadLecture(text);
    CheckLecture(l, size);
    if (!l.Teaches.empty()) {
      const auto board = fuzz_support::NewBoard(static_cast<uint8_t>(l.BoardSize));
      TCheckingView view;
      ShowSetupGrid(*board, view, l.Teaches[0].Grid, l.BoardSize);
    }
  } catch (const EConvertError&) {
  } catch (const ETextFormatError&) {
  }

  // Through the form's fields: success replaces the lecture, failure leaves it.
  TLectureFields f;
  f.FBuffer = kGood;
  ParseLectureText(f);
  f.FCurTeach = 1;
  f.FBuffer.assign(text);
  auto unchanged = [&] {
    return f.FBoardSize == 9 && f.FTeachCount == 1 && f.FTeaches.size() == 1 &&
           f.FTeaches[0].Comment == "comment" && f.FTeaches[0].MoveCount == 1 && f.FBuffer == text;
  };
  try {
    ParseLectureText(f);
    Check(f.FTeachCount == static_cast<int32_t>(f.FTeaches.size()) && f.FCurTeach == 1);
    Check(f.FBuffer.size() <= size && text.substr(size - f.FBuffer.size()) == f.FBuffer);
  } catch (const EConvertError&) {
    Check(unchanged());
  } catch (const ETextFormatError&) {
    Check(unchanged());
  }
  return 0;
}
