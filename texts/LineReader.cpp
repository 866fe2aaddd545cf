#include "texts/LineReader.h"

#include <cstring>

#include "platform/text/CodePage.h"
#include "platform/text/Convert.h"

namespace {

[[noreturn]] void Fail(const std::string& text) { throw ETextFormatError(text); }

// A piece of the text for a message: at most 40 bytes, never half a Korean character.
std::string Shown(std::string_view text) {
  std::size_t n = 0;
  while (n < text.size() && n < 40) n += IsCp949LeadByte(static_cast<unsigned char>(text[n])) ? 2 : 1;
  if (n > 40) n -= 2;
  std::string out = "\"";
  out.append(text.substr(0, n));
  out += n < text.size() ? "...\"" : "\"";
  return out;
}

}  // namespace

std::string_view TLineReader::ReadLine() {
  const std::size_t cr = FText.find('\r', FPos);
  if (cr == std::string_view::npos) {
    if (FPos >= FText.size()) Fail("the text ends where a line was expected");
    Fail("the text ends inside a line (no CR after " + Shown(FText.substr(FPos)) + ")");
  }
  const std::string_view line = FText.substr(FPos, cr - FPos);
  FPos = cr + 2 <= FText.size() ? cr + 2 : FText.size();
  return line;
}

int32_t TLineReader::ReadInt() { return StrToInt(ReadLine()); }

int32_t TLineReader::ReadCount(const char* what, int32_t min, int32_t max) {
  const int32_t value = ReadInt();
  if (value < min || value > max)
    Fail(std::string(what) + " " + std::to_string(value) + " lies outside " +
         std::to_string(min) + ".." + std::to_string(max));
  return value;
}

void TLineReader::SkipByte(const char* what) {
  if (FPos >= FText.size()) Fail(std::string("the text ends before ") + what);
  ++FPos;
}

std::string_view TLineReader::ReadUntil(char delimiter, const char* what) {
  const std::size_t at = FText.find(delimiter, FPos);
  if (at == std::string_view::npos)
    Fail(std::string("the text ends inside ") + what + " (no closing \"" +
         std::string(1, delimiter) + "\")");
  const std::string_view part = FText.substr(FPos, at - FPos);
  FPos = at + 1;
  return part;
}

std::string_view TLineReader::ReadNested(const char* what) {
  int depth = 1;
  const char* const begin = FText.data() + FPos;
  const char* const end = FText.data() + FText.size();
  // The next "[" at or after P (End when none is left). It is searched again only once P has
  // passed it, so a run of "]" after the last "[" does not rescan the rest of the text for
  // every one of them.
  auto nextOpen = [end](const char* from) {
    if (from >= end) return end;
    const void* at = std::memchr(from, '[', static_cast<std::size_t>(end - from));
    return at ? static_cast<const char*>(at) : end;
  };
  const char* open = nextOpen(begin);
  for (const char* p = begin; p < end;) {
    if (open < p) open = nextOpen(p);
    const char* close = static_cast<const char*>(std::memchr(p, ']', open - p));
    if (close) {
      if (--depth == 0) {
        const std::string_view part(begin, close - begin);
        FPos = static_cast<std::size_t>(close + 1 - FText.data());
        return part;
      }
      p = close + 1;
    } else if (open < end) {
      ++depth;
      p = open + 1;
    } else {
      break;
    }
  }
  Fail(std::string("the text ends inside ") + what + " (its brackets never close)");
}

std::string_view TLineReader::ReadBracketComment(const char* what) {
  const bool empty = PeekIs(']');
  SkipByte(what);
  return empty ? std::string_view() : ReadUntil(']', what);
}

void TLineReader::Drop(std::size_t count) {
  FPos = count <= FText.size() - FPos ? FPos + count : FText.size();
}

TMovePoint ReadMoveLine(std::string_view line, int base, const char* what) {
  if (line.size() < 4)
    Fail(std::string(what) + ": move line " + Shown(line) + " is shorter than 4 bytes");
  TMovePoint m;
  m.Color = line[0] == 'B' ? 1 : 2;
  m.X = static_cast<uint8_t>(static_cast<unsigned char>(line[2]) - base);
  m.Y = static_cast<uint8_t>(static_cast<unsigned char>(line[3]) - base);
  return m;
}

int32_t ReadMoves(TLineReader& r, std::vector<TMovePoint>& moves, int32_t max, int base) {
  const int32_t count = r.ReadCount("move count", 0, max);
  moves.clear();
  moves.reserve(static_cast<std::size_t>(count));
  for (int k = 0; k < count; ++k) moves.push_back(ReadMoveLine(r.ReadLine(), base, "move"));
  return count;
}

TSetupPoint ReadSetupLine(std::string_view line, int base, const char* what) {
  const std::size_t bracket = line.find('[');
  TSetupPoint p;
  // Without "[" the code is the empty text: the conversion error names it.
  p.Code = StrToInt(bracket == std::string_view::npos ? std::string_view() : line.substr(0, bracket));
  if (line.size() - bracket < 3)
    Fail(std::string(what) + ": setup line " + Shown(line) + " has no point after its \"[\"");
  p.Column = static_cast<unsigned char>(line[bracket + 1]) - base;
  p.Row = static_cast<unsigned char>(line[bracket + 2]) - base;
  if (p.Column < 1 || p.Column > 19 || p.Row < 1 || p.Row > 19)
    Fail(std::string(what) + ": setup line " + Shown(line) + " names a point off the 19 x 19 grid");
  return p;
}

int32_t TSetupPoints::At(int column, int row) const {
  for (const TEntry& e : FPoints)
    if (e.Column == column && e.Row == row) return e.Code;
  return 0;
}

void TSetupPoints::Set(int column, int row, int32_t code) {
  if (column < 1 || column > 19 || row < 1 || row > 19)
    Fail("setup point (" + std::to_string(column) + ", " + std::to_string(row) +
         ") lies off the 19 x 19 grid");
  // At most 361 distinct points, so the search stays short.
  for (TEntry& e : FPoints) {
    if (e.Column == column && e.Row == row) {
      e.Code = code;
      return;
    }
  }
  FPoints.push_back(TEntry{code, static_cast<uint8_t>(column), static_cast<uint8_t>(row)});
}

TSetupGrid TSetupPoints::Grid() const {
  TSetupGrid grid{};
  for (const TEntry& e : FPoints) grid[e.Row - 1][e.Column - 1] = e.Code;
  return grid;
}

void ReadSetupLines(TLineReader& r, TSetupPoints& points, int base) {
  for (std::string_view line = r.ReadLine(); line != ")"; line = r.ReadLine()) {
    const TSetupPoint p = ReadSetupLine(line, base, "setup");
    points.Set(p.Column, p.Row, p.Code);
  }
  points.Trim();
}

void RethrowWithPrefix(const std::string& prefix) {
  try {
    throw;
  } catch (const EConvertError& e) {
    throw EConvertError(prefix + e.what());
  } catch (const ETextFormatError& e) {
    throw ETextFormatError(prefix + e.what());
  }
}
