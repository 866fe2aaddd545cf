#include "controls/question/QnaRecord.h"

#include <algorithm>

#include "platform/text/Convert.h"

using namespace ZudGoBase;

namespace Qna {

namespace {

std::int32_t Letter(char c) { return static_cast<unsigned char>(c) - 96; }

void AppendPoint(std::string& out, std::int32_t X, std::int32_t Y) {
  out += '[';
  out += static_cast<char>(96 + X);
  out += static_cast<char>(96 + Y);
  out += ']';
}

// The point of a record from the two letters at r.
template <class TRecord>
void ReadPoint(TRecord& record, const char* r) {
  record.X = Letter(r[0]);
  record.Y = Letter(r[1]);
  record.OnBoard = OnGrid(record.X, record.Y);
}

// A move text longer than the record holds is refused before anything changes.
void CheckMoveText(const std::string& text) {
  const std::size_t n = RecordCount(text, 5);
  if (n > static_cast<std::size_t>(MaxMoves))
    throw ETextError("move text: " + std::to_string(n) + " moves, at most " + std::to_string(MaxMoves));
}

// One seven-byte record of a mark text.
TMarkRecord ReadMarkRecord(const char* r) {
  TMarkRecord m;
  m.Code = StrToInt(std::string_view(r, 3));
  ReadPoint(m, r + 4);
  return m;
}

}  // namespace

std::size_t RecordCount(const std::string& text, std::size_t size) {
  return text.empty() ? 0 : (text.size() - 1) / size;
}

std::vector<TStoneRecord> ParseStoneText(const std::string& text, std::uint8_t firstColor) {
  std::uint8_t color = firstColor;
  const std::size_t n = RecordCount(text, 5);
  std::vector<TStoneRecord> out(n);
  for (std::size_t i = 0; i < n; ++i) {
    const char* r = text.data() + 5 * i;
    if (r[0] == 'B')
      color = scBlack;
    else if (r[0] == 'W')
      color = scWhite;
    out[i].Color = color;
    ReadPoint(out[i], r + 2);
  }
  return out;
}

std::vector<TMarkRecord> ParseMarkText(const std::string& text) {
  const std::size_t n = RecordCount(text, 7);
  std::vector<TMarkRecord> out;
  out.reserve(n);
  for (std::size_t i = 0; i < n; ++i) out.push_back(ReadMarkRecord(text.data() + 7 * i));
  return out;
}

std::string StonesText(const TGrid& stones) {
  std::string out;
  for (std::int32_t Y = 1; Y <= 19; ++Y)
    for (std::int32_t X = 1; X <= 19; ++X) {
      const std::int32_t c = stones[GridIndex(X, Y)];
      if (c != 1 && c != 2) continue;
      out += c == 1 ? 'B' : 'W';
      AppendPoint(out, X, Y);
    }
  return out + ";";
}

std::string MarksText(const TGrid& marks) {
  std::string out;
  for (std::int32_t Y = 1; Y <= 19; ++Y)
    for (std::int32_t X = 1; X <= 19; ++X) {
      const std::int32_t c = marks[GridIndex(X, Y)];
      if (c == 0) continue;
      // No leading zeros: a code below 100 makes a record shorter than the reader's seven
      // characters, as the pages that read these texts expect.
      out += std::to_string(c);
      AppendPoint(out, X, Y);
    }
  return out + ";";
}

void PlayStoredMove(TGoBoard& board, const TMoveRec& m) {
  if (board.GetTurn() != m.Color) board.SwapTurn();
  board.PlayMove(m.X, m.Y);
}

void TQnaRecord::PutSetupStone(std::int32_t X, std::int32_t Y, std::uint8_t Color, bool Record) {
  if (!OnGrid(X, Y)) return;
  if (Record) {
    FStones[GridIndex(X, Y)] = Color;
    FOrigStones[GridIndex(X, Y)] = Color;
    view_.DrawMark(X, Y, 0, true);
    view_.SetStone(Color, X, Y, 0);
  }
  board_.SetColorRaw(X, Y, Color);
}

void TQnaRecord::ApplySetupText(bool Record, const std::string& Text) {
  // Its own copy: the stored setup text keeps its value.
  const std::string text = Text;
  for (const TStoneRecord& r : ParseStoneText(text, board_.GetTurn()))
    if (r.OnBoard) PutSetupStone(r.X, r.Y, r.Color, Record);
}

void TQnaRecord::ApplyMoveText(bool Record) {
  CheckMoveText(FSeq);
  const std::vector<TStoneRecord> records = ParseStoneText(FSeq, board_.GetTurn());
  // Read records leave the stored text; what was not read stays.
  FSeq.erase(0, 5 * records.size());
  std::vector<TMoveRec> moves;
  for (const TStoneRecord& r : records)
    if (r.OnBoard) moves.push_back({static_cast<std::uint8_t>(r.X), static_cast<std::uint8_t>(r.Y), r.Color});
  PlayLoadedMoves(moves, Record);
  if (Record) return;
  // A reply page: the final position as setup stones, no moves, black to move.
  std::string text;
  for (std::int32_t Y = 1; Y <= 19; ++Y)
    for (std::int32_t X = 1; X <= 19; ++X) {
      const std::uint8_t c = board_.GetColorAt(X, Y);
      if (c != scBlack && c != scWhite) continue;
      text += c == scBlack ? 'B' : 'W';
      AppendPoint(text, X, Y);
    }
  text += ";";
  ClearAll();
  if (text != ";") ApplySetupText(true, text);
}

void TQnaRecord::ApplyMarkText() {
  // Record by record: a bad code raises with the records before it applied and consumed.
  for (std::size_t n = RecordCount(FMark, 7); n > 0; --n) {
    const TMarkRecord m = ReadMarkRecord(FMark.data());
    FMark.erase(0, 7);
    if (!m.OnBoard) continue;
    FMarks[GridIndex(m.X, m.Y)] = m.Code;
    FOrigMarks[GridIndex(m.X, m.Y)] = m.Code;
    view_.DrawMark(m.X, m.Y, 0, true);
    if (m.Code != 0) view_.DrawMark(m.X, m.Y, ViewMarkCode(m.Code), true);
  }
}

void TQnaRecord::ClearAll() {
  FStones.fill(0);
  FMarks.fill(0);
  FOrigStones.fill(0);
  FOrigMarks.fill(0);
  FMoveCount = 0;
  FOrigMoveCount = 0;
  board_.Reset(19);
  view_.ClearPosition();
  board_.CanRedo = false;
}

void TQnaRecord::TakeMovesFromModel() {
  const std::int32_t n = std::min<std::int32_t>(board_.GetMoveCount(), MaxMoves);
  for (std::int32_t i = 1; i <= n; ++i) {
    const TMoveEntry& e = board_.Moves[static_cast<std::size_t>(i)];
    FMoves[static_cast<std::size_t>(i)] = {static_cast<std::uint8_t>(e.X), static_cast<std::uint8_t>(e.Y), e.Color};
  }
  FMoveCount = n;
}

void TQnaRecord::PlayLoadedMoves(const std::vector<TMoveRec>& Moves, bool Record) {
  const std::int32_t n = static_cast<std::int32_t>(std::min<std::size_t>(Moves.size(), MaxMoves));
  for (std::int32_t i = 1; i <= n; ++i) {
    const TMoveRec& m = Moves[static_cast<std::size_t>(i - 1)];
    // Recorded as read, also when the rules refuse it.
    if (Record) {
      FMoves[static_cast<std::size_t>(i)] = m;
      FOrigMoves[static_cast<std::size_t>(i)] = m;
    }
    PlayStoredMove(board_, m);
  }
  if (!Record) return;
  FMoveCount = n;
  FOrigMoveCount = n;
}

void TQnaRecord::Load(const std::string& webPage) {
  FWebPage = webPage;
  const bool record = FWebPage != "reply";
  const auto filled = [](const std::string& t) { return !t.empty() && t != ";"; };
  if (filled(FSeq)) CheckMoveText(FSeq);

  if (filled(FNonSeq)) ApplySetupText(record, FNonSeq);
  if (filled(FSeq))
    ApplyMoveText(record);
  else
    ApplySetupText(true, FNonSeq);
  if (filled(FMark)) ApplyMarkText();
}

}  // namespace Qna
