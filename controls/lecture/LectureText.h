#pragma once
// The lecture text: an optional size line ("//" and 9, 13 or 19), the count of reference
// diagrams, then per diagram its title line, its comment block (one opening byte, the text up
// to "#", then two bytes dropped), one line that is not looked at, the setup lines up to a
// line ")", the move count and the move lines. Coordinates count "a" as 1.
//
// ReadLecture reads into a fresh result and raises on the first fault (EConvertError for a
// number that is not decimal, ETextFormatError for a truncated text, a board size other than
// 9, 13 or 19, a negative count, more than 400 moves, a setup point off the grid or a line too
// short for what it must hold), so a failed load never touches what the viewer shows.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "texts/LineReader.h"

constexpr int kMaxTeachMoves = 400;

// One reference diagram. It holds what its text holds: the setup points named and
// MoveCount moves (at most kMaxTeachMoves), so memory follows the size of the lecture.
struct TTeach {
  TSetupPoints Grid;
  // Move k of the diagram is Moves[k - 1]; Moves holds MoveCount entries.
  std::vector<TMovePoint> Moves;
  std::string Title;
  std::string Comment;  // byte for byte: plain text or RTF, CR LF kept
  int32_t MoveCount = 0;
};

struct TLecture {
  int32_t BoardSize = 19;
  std::vector<TTeach> Teaches;  // index 0 is diagram 1
};

TLecture ReadLecture(std::string_view text);

// The lecture as the viewer's form holds it. ParseLectureText reads FBuffer; on success it
// replaces the lecture (FCurTeach back to 1) and leaves in FBuffer what follows the last
// diagram; on failure it raises and changes nothing.
struct TLectureFields {
  std::string FBuffer;
  int32_t FBoardSize = 19;
  int32_t FTeachCount = 0;
  std::vector<TTeach> FTeaches;
  int32_t FCurTeach = 1;
};

void ParseLectureText(TLectureFields& fields);
