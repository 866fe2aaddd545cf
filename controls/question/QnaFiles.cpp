#include "controls/question/QnaFiles.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "platform/registry/Registry.h"
#include "platform/system/Paths.h"

using namespace ZudGoBase;

namespace Qna {

namespace {

constexpr std::uintmax_t kMaxFileBytes = 1 << 20;
constexpr std::size_t kLineChars = 255;
const char* const kClientKey = "\\Software\\Quil2000\\DirPath Info";

class TLines {
 public:
  TLines(const std::vector<std::string>& lines, const std::string& name) : lines_(lines), name_(name) {}

  [[noreturn]] void Fail(std::size_t line, const std::string& what) const {
    throw ENgfError(name_ + " line " + std::to_string(line) + ": " + what);
  }
  // Line n (1-based); a line past the end is a fault.
  const std::string& At(std::size_t n) const {
    if (n > lines_.size())
      Fail(n, "missing (the file ends after line " + std::to_string(lines_.size()) + ")");
    return lines_[n - 1];
  }
  std::int32_t Count(std::size_t n, std::int32_t max) const {
    const std::string& s = At(n);
    std::size_t b = s.find_first_not_of(' '), e = s.find_last_not_of(' ');
    if (b == std::string::npos) Fail(n, "a count is expected, the line is empty");
    std::int64_t v = 0;
    for (std::size_t i = b; i <= e; ++i) {
      if (s[i] < '0' || s[i] > '9') Fail(n, "\"" + s + "\" is not a count");
      v = v * 10 + (s[i] - '0');
      if (v > max) Fail(n, "count " + s + " is above " + std::to_string(max));
    }
    return static_cast<std::int32_t>(v);
  }
  // A move line: character 5 the colour, 6 and 7 the letters.
  TMoveRec Move(std::size_t n) const {
    const std::string& s = At(n);
    if (s.size() < 7) Fail(n, "a move needs a colour and two letters at characters 5 to 7");
    TMoveRec m;
    m.Color = s[4] == 'B' ? scBlack : scWhite;
    m.X = static_cast<std::uint8_t>(static_cast<unsigned char>(s[5]) - 65);
    m.Y = static_cast<std::uint8_t>(static_cast<unsigned char>(s[6]) - 65);
    return m;
  }

 private:
  const std::vector<std::string>& lines_;
  const std::string& name_;
};

// Game record name line: the nickname before the first blank, the grade characters 10..19.
void SplitPlayer(const std::string& line, std::string& nick, std::string& grade) {
  const std::size_t blank = line.find(' ');
  nick = blank == std::string::npos ? std::string() : line.substr(0, blank);
  grade = line.size() >= 10 ? line.substr(9, 10) : std::string();
}

}  // namespace

std::vector<std::string> ReadNgfLines(const std::string& path) {
  std::error_code ec;
  const std::string shown = Platform::FileSystemPathText(path);
  const auto size = std::filesystem::file_size(path, ec);
  if (ec) throw ENgfError(shown + ": cannot be read (" + ec.message() + ")");
  if (size > kMaxFileBytes) throw ENgfError(shown + ": larger than 1 MB, not a game record");
  std::ifstream in(path, std::ios::binary);
  if (!in) throw ENgfError(shown + ": cannot be opened");
  const std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) throw ENgfError(shown + ": read error");
  return SplitNgfLines(data);
}

std::vector<std::string> SplitNgfLines(const std::string& data) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < data.size()) {
    std::size_t end = data.find('\n', start);
    if (end == std::string::npos) end = data.size();
    std::string line = data.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() > kLineChars) line.resize(kLineChars);
    lines.push_back(std::move(line));
    start = end + 1;
  }
  return lines;
}

TNgfRecord ParseClientRecord(const std::vector<std::string>& lines, const std::string& name) {
  const TLines l(lines, name);
  TNgfRecord r;
  r.WNick = l.At(1);
  r.WGlvl = l.At(2);
  r.BNick = l.At(3);
  r.BGlvl = l.At(4);
  std::int32_t h = l.Count(5, PointCount);
  if (h == 1) h = 0;
  std::size_t n = 6;
  for (std::int32_t i = 0; i < h; ++i, ++n) {
    const std::string& s = l.At(n);
    if (s.size() < 7) l.Fail(n, "a stone needs two letters at characters 6 and 7");
    const TNgfPoint p{static_cast<unsigned char>(s[5]) - 65, static_cast<unsigned char>(s[6]) - 65};
    if (OnGrid(p.X, p.Y)) r.Stones.push_back(p);
  }
  const std::int32_t m = l.Count(n++, MaxMoves);
  for (std::int32_t i = 0; i < m; ++i) r.Moves.push_back(l.Move(n++));
  return r;
}

TNgfRecord ParseGameRecord(const std::vector<std::string>& lines, const std::string& name) {
  const TLines l(lines, name);
  TNgfRecord r;
  SplitPlayer(l.At(3), r.WNick, r.WGlvl);
  SplitPlayer(l.At(4), r.BNick, r.BGlvl);
  r.Handicap = l.Count(6, PointCount);
  const std::int32_t m = l.Count(12, MaxMoves);
  for (std::int32_t i = 0; i < m; ++i) r.Moves.push_back(l.Move(13 + static_cast<std::size_t>(i)));
  return r;
}

void ApplyClientRecord(TQnaRecord& rec, const TNgfRecord& r) {
  for (const TNgfPoint& p : r.Stones) rec.PutSetupStone(p.X, p.Y, scBlack, true);
  rec.PlayLoadedMoves(r.Moves, true);
}

void ApplyGameRecord(TQnaRecord& rec, const TNgfRecord& r) {
  TGoBoard& b = rec.Board();
  const TColorBoard before = b.Colors;
  b.PlaceHandicap(r.Handicap, 1);
  // Recorded as exactly what the model placed, so the board, the setup text and NewBtn agree.
  for (std::int32_t Y = 1; Y <= 19; ++Y)
    for (std::int32_t X = 1; X <= 19; ++X) {
      const std::size_t k = GridIndex(X, Y);
      if (before[k] == scEmpty && b.Colors[k] == scBlack) {
        rec.FStones[k] = scBlack;
        rec.FOrigStones[k] = scBlack;
      }
    }
  rec.PlayLoadedMoves(r.Moves, true);
}

namespace {

// A text value of the client's key, empty when the key or the value is missing.
std::string ClientSetting(const char* name) {
  TRegistry reg;
  reg.SetRootKey(HKEY_CURRENT_USER);
  if (!reg.OpenKeyReadOnly(kClientKey)) return {};
  const std::string value = reg.ValueExists(name) ? reg.ReadString(name) : std::string();
  reg.CloseKey();
  return value;
}

}  // namespace

std::string ClientRecordPath() {
  const std::string folder = ClientSetting("quilpath");
  // No folder, no exchange file: "\qna.NGF" alone would name a file at the drive's root that
  // belongs to no client.
  if (folder.empty()) return {};
  return Platform::MapWindowsPath(folder + "\\qna.NGF");
}

std::string RecordFolder() { return ClientSetting("gibodir"); }

std::string SgfText(const std::string& moveText) { return "(\r\n" + moveText + "\r\n)\r\n"; }

std::string SgfPath() { return Platform::MapWindowsPath("C:\\velmar.sgf"); }

void WriteSgfFile(const std::string& moveText) {
  const std::string path = SgfPath();
  const std::string tmp = path + ".tmp" + std::to_string(::getpid());
  const std::string text = SgfText(moveText);
  // A few attempts at most: a folder that cannot take the file reports, never hangs.
  std::string why;
  for (int attempt = 0; attempt < 3; ++attempt) {
    FILE* f = std::fopen(tmp.c_str(), "wb");
    if (!f) {
      why = "cannot be created";
      continue;
    }
    const bool written = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    const bool closed = std::fclose(f) == 0;
    if (written && closed && std::rename(tmp.c_str(), path.c_str()) == 0) return;
    std::remove(tmp.c_str());
    why = "cannot be written";
  }
  throw std::runtime_error(Platform::FileSystemPathText(path) + ": " + why);
}

}  // namespace Qna
