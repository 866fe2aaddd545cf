#include "controls/lecture/LectureText.h"

#include <algorithm>

#include "platform/text/Convert.h"

namespace {

// Reads the text; Rest receives the offset after the last diagram.
TLecture Read(std::string_view text, std::size_t& rest) {
  TLecture lecture;
  TLineReader r(text);
  int diagram = 0;  // 1-based while a diagram is read; names it in error messages
  try {
    std::string_view line = r.ReadLine();
    if (line.find("//") != std::string_view::npos) {
      lecture.BoardSize = StrToInt(line.substr(2));
      if (lecture.BoardSize != 9 && lecture.BoardSize != 13 && lecture.BoardSize != 19)
        throw ETextFormatError("board size " + std::to_string(lecture.BoardSize) +
                               " is not 9, 13 or 19");
      line = r.ReadLine();
    }
    const int32_t count = StrToInt(line);
    if (count < 0) throw ETextFormatError("diagram count " + std::to_string(count) + " is negative");
    // Every diagram takes at least a dozen bytes: a count far beyond the text is refused by
    // the end of the text, and no more is reserved than the text can hold.
    lecture.Teaches.reserve(std::min<std::size_t>(count, r.Rest().size() / 12));

    for (diagram = 1; diagram <= count; ++diagram) {
      TTeach& t = lecture.Teaches.emplace_back();
      t.Title = r.ReadLine();
      r.SkipByte("the comment");
      t.Comment = r.ReadUntil('#', "the comment");
      r.Drop(2);
      r.ReadLine();
      ReadSetupLines(r, t.Grid, 96);
      t.MoveCount = ReadMoves(r, t.Moves, kMaxTeachMoves, 96);
    }
  } catch (...) {
    RethrowWithPrefix(diagram == 0 ? std::string("lecture: ")
                                   : "lecture diagram " + std::to_string(diagram) + ": ");
  }
  rest = r.Position();
  return lecture;
}

}  // namespace

TLecture ReadLecture(std::string_view text) {
  std::size_t rest = 0;
  return Read(text, rest);
}

void ParseLectureText(TLectureFields& fields) {
  std::size_t rest = 0;
  TLecture lecture = Read(fields.FBuffer, rest);
  fields.FBoardSize = lecture.BoardSize;
  fields.FTeachCount = static_cast<int32_t>(lecture.Teaches.size());
  fields.FTeaches = std::move(lecture.Teaches);
  fields.FCurTeach = 1;
  fields.FBuffer.erase(0, rest);
}
