#pragma once
// Game record files of the question board: the desktop client's exchange file "qna.NGF",
// NGF game records the user opens, and the one SGF file it writes.
//
// NGF lines are code page 949 text ended by CR LF (a lone LF also ends a line); a line keeps
// its first 255 characters. Letters count from "A" = 0. Choices:
//  - a file is read and checked whole before anything changes; a bad one raises ENgfError
//    naming the file and the line, and changes nothing (the exchange file then stays);
//  - a count is a whole line of decimal digits (blanks around allowed); move counts are at
//    most 500, stone counts at most 361; a file that ends before its counts are met is bad;
//  - a move line needs its three characters (colour, column, row); a move off the board stays
//    in the record (the model ignores it), a handicap stone line off the board is skipped;
//  - files larger than 1 MB are refused unread.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "controls/question/QnaRecord.h"

namespace Qna {

class ENgfError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct TNgfPoint {
  std::int32_t X = 0;
  std::int32_t Y = 0;
};

// What a file holds, checked and ready to apply.
struct TNgfRecord {
  std::string WNick, WGlvl, BNick, BGlvl;
  std::int32_t Handicap = 0;        // game record: the count given to the model
  std::vector<TNgfPoint> Stones;    // client file: the black stones on the board
  std::vector<TMoveRec> Moves;
};

// The lines of a file (each cut to 255 characters); raises ENgfError when it cannot be read.
std::vector<std::string> ReadNgfLines(const std::string& path);
// The lines of a file's bytes.
std::vector<std::string> SplitNgfLines(const std::string& data);
// The two layouts; name is used in error texts.
TNgfRecord ParseClientRecord(const std::vector<std::string>& lines, const std::string& name);
TNgfRecord ParseGameRecord(const std::vector<std::string>& lines, const std::string& name);

// Adds a client record to the position (nothing cleared first): its stones join the setup
// stones, its moves are played on and become the move record and its loaded copy.
void ApplyClientRecord(TQnaRecord& rec, const TNgfRecord& r);
// Puts a game record on the position (the caller empties it first): handicap through the
// model, recorded as exactly the stones the model placed, then the moves.
void ApplyGameRecord(TQnaRecord& rec, const TNgfRecord& r);

// The Linux path of the exchange file, from the registry key of the desktop client; empty
// when the key cannot be opened or its "quilpath" value is missing or empty. The folder, code
// page 949 text, goes through the platform's path map (platform/system/Paths.h). Errors of the
// readers name their files as the system's text.
std::string ClientRecordPath();
// The first folder of the open dialog: the registry's "gibodir" as it stands (the dialog maps
// it); empty when none.
std::string RecordFolder();

// The SGF file's text for a move text of the model.
std::string SgfText(const std::string& moveText);
// Writes the SGF file at the mapped path of "C:\velmar.sgf" through a temporary file renamed
// over it; raises std::runtime_error naming the path when it cannot.
void WriteSgfFile(const std::string& moveText);
// The Linux path written by WriteSgfFile.
std::string SgfPath();

}  // namespace Qna
