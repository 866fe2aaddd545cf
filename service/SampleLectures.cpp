#include "service/SampleLectures.h"

#include <algorithm>

#include "platform/text/CodePage.h"

namespace sample {

namespace {

const char* const kCrLf = "\r\n";

std::string Point(int x, int y) {
  std::string p;
  p += static_cast<char>('a' + x - 1);
  p += static_cast<char>('a' + y - 1);
  return p;
}

// Code page 949 text as RTF escapes, so the commentary survives any transport.
std::string RtfEscaped(const std::string& utf8) {
  const std::string cp = Utf8ToCp949(utf8);
  static const char* const kHex = "0123456789abcdef";
  std::string out;
  for (const char c : cp) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x80 && c != '\\' && c != '{' && c != '}') {
      out += c;
    } else {
      out += "\\'";
      out += kHex[b >> 4];
      out += kHex[b & 15];
    }
  }
  return out;
}

struct TDiagram {
  std::string Title;    // UTF-8
  std::string Comment;  // UTF-8 plain text, or RTF already in code page 949 when Rtf
  bool Rtf = false;
  std::vector<std::pair<int, std::string>> Setup;  // code, point
  std::vector<std::string> Moves;                  // "B[dp]"
};

// Without a size line a lecture is read as 19 lines.
std::string Lecture(int size, const std::vector<TDiagram>& diagrams, bool sizeLine = true) {
  std::string t;
  if (sizeLine) t += "//" + std::to_string(size) + kCrLf;
  t += std::to_string(diagrams.size()) + kCrLf;
  for (const auto& d : diagrams) {
    t += Utf8ToCp949(d.Title) + kCrLf;
    // The comment block's first byte is not read; a blank keeps it out of the comment.
    t += " ";
    t += d.Rtf ? d.Comment : Utf8ToCp949(d.Comment);
    t += "#";
    t += kCrLf;
    t += "-";  // the line after the comment is not read
    t += kCrLf;
    for (const auto& [code, point] : d.Setup) t += std::to_string(code) + "[" + point + "]" + kCrLf;
    t += ")";
    t += kCrLf;
    t += std::to_string(d.Moves.size()) + kCrLf;
    for (const auto& m : d.Moves) t += m + kCrLf;
  }
  return t;
}

std::string Rtf(const std::string& boldUtf8, const std::string& redUtf8, const std::string& restUtf8) {
  return "{\\rtf1\\ansi\\ansicpg949\\deff0{\\fonttbl{\\f0\\fnil\\fcharset129 " + RtfEscaped("굴림") +
         ";}}{\\colortbl ;\\red192\\green0\\blue0;}\\f0\\fs20 \\b " + RtfEscaped(boldUtf8) +
         "\\b0\\par \\cf1 " + RtfEscaped(redUtf8) + "\\cf0\\par " + RtfEscaped(restUtf8) + "\\par}";
}

}  // namespace

std::vector<TSampleFile> SampleLectures() {
  std::vector<TSampleFile> files;
  {
    TDiagram d1{"참고도 1: 화점에 걸침",
                Rtf("화점 정석", "흑 1로 걸치면 백 2로 받는 것이 보통입니다.", "이어서 흑 3, 5로 자리를 잡습니다."),
                true,
                {{1, "dp"}, {2, "pd"}, {5, "pp"}, {65, "dd"}, {130, "qf"}},
                {"B[qc]", "W[pc]", "B[qd]", "W[qe]", "B[re]", "W[qf]", "B[rf]"}};
    TDiagram d2{"참고도 2: 변화",
                Rtf("다른 변화", "백이 손을 빼면 흑이 귀를 차지합니다.", "패스 뒤에 흑이 둡니다."),
                true,
                {{1, "dp"}, {2, "pd"}, {690, "cc"}},
                {"B[qc]", "W[`a]", "B[pc]", "W[od]", "B[ob]"}};
    TDiagram d3{"참고도 3: 빈 설명", "", false, {}, {}};
    files.push_back({"basic19.ctf", Lecture(19, {d1, d2, d3}, false)});
  }
  {
    TDiagram d1{"13줄 참고도", "작은 바둑판에서는 변이 가깝습니다.\r\n두 줄로 된 설명입니다.", false,
                {{1, "dd"}, {2, "jj"}, {97, "gg"}},
                {"B[dj]", "W[jd]", "B[gd]"}};
    files.push_back({"korean13.ctf", Lecture(13, {d1})});
  }
  {
    TDiagram d1{"9줄 사활", "흑이 먼저 두어 백을 잡습니다.", false,
                {{1, "cc"}, {1, "dc"}, {2, "cd"}, {2, "dd"}, {6, "ed"}},
                {"B[ce]", "W[de]", "B[be]"}};
    files.push_back({"small9.ctf", Lecture(9, {d1})});
  }
  {
    TDiagram d1{"한글 이름의 강의", "파일 이름이 한글입니다.", false, {{1, "dp"}}, {"W[pd]"}};
    files.push_back({Utf8ToCp949("한글강의.ctf"), Lecture(19, {d1})});
  }
  return files;
}

std::string MakeLecture(int diagrams, int moves, int size) {
  moves = std::clamp(moves, 0, 400);
  diagrams = std::max(diagrams, 0);
  std::vector<TDiagram> list;
  list.reserve(static_cast<std::size_t>(diagrams));
  for (int i = 0; i < diagrams; ++i) {
    TDiagram d{"참고도 " + std::to_string(i + 1), "설명 " + std::to_string(i + 1), false, {}, {}};
    d.Setup.push_back({1, Point(4, 4)});
    // Points visited in a fixed order; moves past the board's room become passes.
    for (int k = 0; k < moves; ++k) {
      const int p = (k * 7 + i) % (size * size);
      const std::string colour = k % 2 == 0 ? "B" : "W";
      d.Moves.push_back(k < size * size ? colour + "[" + Point(p % size + 1, p / size + 1) + "]"
                                        : colour + "[`a]");
    }
    list.push_back(std::move(d));
  }
  return Lecture(size, list);
}

}  // namespace sample
