#include "controls/question/QnaRecord.h"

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

// The records of a text of Size-byte records: ReadOwn(record, bytes, index) reads what is
// the record's own, then its point is read from the two letters at PointAt.
template <class TRecord, class ReadOwn>
std::vector<TRecord> ReadRecords(const std::string& text, std::size_t size, std::size_t pointAt, ReadOwn readOwn) {
  const std::size_t n = RecordCount(text, size);
  std::vector<TRecord> out;
  out.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    const char* r = text.data() + size * i;
    TRecord& record = out.emplace_back();
    readOwn(record, r, i);
    record.X = Letter(r[pointAt]);
    record.Y = Letter(r[pointAt + 1]);
    record.OnBoard = OnGrid(record.X, record.Y);
  }
  return out;
}

}  // namespace

std::size_t RecordCount(const std::string& text, std::size_t size) {
  return text.empty() ? 0 : (text.size() - 1) / size;
}

std::vector<TStoneRecord> ParseStoneText(const std::string& text, std::uint8_t firstColor) {
  std::uint8_t color = firstColor;
  return ReadRecords<TStoneRecord>(text, 5, 2, [&color](TStoneRecord& s, const char* r, std::size_t) {
    if (r[0] == 'B')
      color = scBlack;
    else if (r[0] == 'W')
      color = scWhite;
    s.Color = color;
  });
}

std::vector<TMarkRecord> ParseMarkText(const std::string& text) {
  return ReadRecords<TMarkRecord>(text, 7, 4, [](TMarkRecord& m, const char* r, std::size_t i) {
    for (int k = 0; k < 3; ++k) {
      if (r[k] < '0' || r[k] > '9')
        throw ETextError("mark text: record " + std::to_string(i + 1) + " (\"" + std::string(r, 7) +
                         "\") does not start with a three-digit code");
      m.Code = m.Code * 10 + (r[k] - '0');
    }
  });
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
      if (c <= 0 || c > 999) continue;  // only what a mark text can carry
      const std::string digits = std::to_string(c);
      out += std::string(3 - digits.size(), '0') + digits;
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
  const std::vector<TStoneRecord> records = ParseStoneText(FSeq, board_.GetTurn());
  if (records.size() > static_cast<std::size_t>(MaxMoves))
    throw ETextError("move text: " + std::to_string(records.size()) + " moves, at most " + std::to_string(MaxMoves));
  // Read records leave the stored text; what was not read stays.
  FSeq.erase(0, 5 * records.size());
  for (const TStoneRecord& r : records) {
    if (!r.OnBoard) continue;
    const TMoveRec m{static_cast<std::uint8_t>(r.X), static_cast<std::uint8_t>(r.Y), r.Color};
    // Recorded as read, also when the rules refuse it.
    if (Record) AddLoadedMove(m);
    PlayStoredMove(board_, m);
  }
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
  const std::vector<TMarkRecord> records = ParseMarkText(FMark);
  FMark.erase(0, 7 * records.size());
  for (const TMarkRecord& m : records) {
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

void TQnaRecord::AddLoadedMove(const TMoveRec& m) {
  if (FMoveCount >= 0 && FMoveCount < MaxMoves) FMoves[static_cast<std::size_t>(++FMoveCount)] = m;
  if (FOrigMoveCount >= 0 && FOrigMoveCount < MaxMoves) FOrigMoves[static_cast<std::size_t>(++FOrigMoveCount)] = m;
}

void TQnaRecord::Load(const std::string& webPage) {
  FWebPage = webPage;
  const bool record = FWebPage != "reply";
  const auto filled = [](const std::string& t) { return !t.empty() && t != ";"; };
  // Checked whole first: a text that cannot be loaded changes nothing.
  if (filled(FSeq) && RecordCount(FSeq, 5) > static_cast<std::size_t>(MaxMoves))
    throw ETextError("move text: " + std::to_string(RecordCount(FSeq, 5)) + " moves, at most " +
                     std::to_string(MaxMoves));
  if (filled(FMark)) (void)ParseMarkText(FMark);
  if (record && filled(FSeq)) {
    std::size_t moves = 0;
    for (const TStoneRecord& r : ParseStoneText(FSeq, board_.GetTurn())) moves += r.OnBoard;
    if (!RoomForLoadedMoves(moves))
      throw ETextError("move text: " + std::to_string(moves) + " moves after the " + std::to_string(FOrigMoveCount) +
                       " loaded before, at most " + std::to_string(MaxMoves) + " in all");
  }

  if (filled(FNonSeq)) ApplySetupText(record, FNonSeq);
  if (filled(FSeq))
    ApplyMoveText(record);
  else
    ApplySetupText(true, FNonSeq);
  if (filled(FMark)) ApplyMarkText();
}

}  // namespace Qna
