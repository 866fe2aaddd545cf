#include "platform/forms/Rtf.h"

#include <algorithm>
#include <cstdint>
#include <map>

#include "platform/text/CodePage.h"

std::string TRtfParagraph::PlainText() const {
  std::string s;
  for (const auto& r : Runs) s += r.Text;
  return s;
}

std::string TRtfDocument::PlainText() const {
  std::string s;
  for (std::size_t i = 0; i < Paragraphs.size(); ++i) {
    if (i) s += "\r\n";
    s += Paragraphs[i].PlainText();
  }
  return s;
}

std::size_t TRtfDocument::TextBytes() const {
  std::size_t n = 0;
  for (const auto& p : Paragraphs)
    for (const auto& r : p.Runs) n += r.Text.size();
  return n;
}

bool IsRtf(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r' || text[i] == '\n'))
    ++i;
  return text.substr(i).starts_with("{\\rtf");
}

namespace {

enum class Dest { Text, Skip, FontTable, ColorTable };

struct GroupState {
  Dest Where = Dest::Text;
  int Font = -1;  // font number; -1: the document's default font
  int HalfPoints = 24;
  bool Bold = false, Italic = false, Underline = false;
  int ColorIndex = 0;  // 0: automatic
  int UnicodeSkip = 1;  // \ucN
};

bool IsCp949Trail(unsigned char b) {
  return (b >= 0x41 && b <= 0x5A) || (b >= 0x61 && b <= 0x7A) || (b >= 0x81 && b <= 0xFE);
}

// Destinations whose text is never shown.
bool IsSkippedDestination(std::string_view w) {
  static constexpr std::string_view kWords[] = {
      "stylesheet", "info", "pict", "object", "header", "headerl", "headerr", "headerf",
      "footer", "footerl", "footerr", "footerf", "footnote", "fldinst", "listtable",
      "listoverridetable", "rsidtbl", "revtbl", "filetbl", "pn", "nonshppict", "xmlnstbl",
      "themedata", "colorschememapping", "latentstyles", "datastore", "generator", "template",
      "annotation", "atnid", "atnauthor", "bkmkstart", "bkmkend", "txe", "xe", "tc", "shp",
      "shpinst", "do", "mmathPr", "userprops", "docvar", "ftnsep", "ftnsepc", "ftncn",
      "aftnsep", "aftnsepc", "aftncn", "background", "pgdsctbl", "wgrffmtfilter", "falt",
      "panose", "private", "objdata", "blipuid"};
  return std::find(std::begin(kWords), std::end(kWords), w) != std::end(kWords);
}

class Reader {
 public:
  explicit Reader(std::string_view in) : in_(in) {}

  TRtfDocument Run() {
    while (pos_ < in_.size() && !ended_) Step();
    FlushLead();
    if (!paragraph_.Runs.empty()) doc_.Paragraphs.push_back(std::move(paragraph_));
    return std::move(doc_);
  }

 private:
  void Step() {
    const char c = in_[pos_++];
    if (skipDepth_ > 0) {  // inside a group nested too deep: only braces and \bin count
      if (c == '{') ++skipDepth_;
      else if (c == '}') --skipDepth_;
      else if (c == '\\') SkipOverDeepEscape();
      return;
    }
    switch (c) {
      case '{': OpenGroup(); break;
      case '}': CloseGroup(); break;
      case '\\': Escape(); break;
      case '\r': case '\n': break;
      case '\t': Special("\t"); break;
      default: TextByte(static_cast<unsigned char>(c)); break;
    }
  }

  void OpenGroup() {
    FlushLead();
    unicodeFallback_ = 0;
    CommitFont();
    if (static_cast<int>(stack_.size()) >= MaxGroupDepth) {
      skipDepth_ = 1;
      return;
    }
    stack_.push_back(state_);
  }

  void CloseGroup() {
    FlushLead();
    unicodeFallback_ = 0;
    CommitFont();
    if (stack_.empty()) {  // the document's own group ends the text
      ended_ = true;
      return;
    }
    state_ = stack_.back();
    stack_.pop_back();
    if (stack_.empty()) ended_ = true;
  }

  void SkipOverDeepEscape() {
    if (pos_ >= in_.size()) return;
    const char c = in_[pos_];
    if (!IsLetter(c)) {
      ++pos_;  // "\{" and "\}" are no braces
      return;
    }
    std::string word;
    long long n = 0;
    bool hasNumber = false;
    ReadWord(word, n, hasNumber);
    if (word == "bin" && hasNumber) SkipBinary(n);
  }

  static bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
  static bool IsDigit(char c) { return c >= '0' && c <= '9'; }

  // A control word after the backslash: letters, an optional signed number clamped to 32
  // bits, and the blank that may end it.
  void ReadWord(std::string& word, long long& n, bool& hasNumber) {
    while (pos_ < in_.size() && IsLetter(in_[pos_]) && word.size() < 32) word += in_[pos_++];
    while (pos_ < in_.size() && IsLetter(in_[pos_])) ++pos_;  // an over-long word: cut
    bool negative = false;
    if (pos_ < in_.size() && in_[pos_] == '-' && pos_ + 1 < in_.size() && IsDigit(in_[pos_ + 1])) {
      negative = true;
      ++pos_;
    }
    n = 0;
    hasNumber = false;
    while (pos_ < in_.size() && IsDigit(in_[pos_])) {
      hasNumber = true;
      n = std::min<long long>(n * 10 + (in_[pos_++] - '0'), 0x7FFFFFFFLL);
    }
    if (negative) n = -n;
    if (pos_ < in_.size() && in_[pos_] == ' ') ++pos_;
  }

  void SkipBinary(long long n) {
    const auto left = static_cast<long long>(in_.size() - pos_);
    pos_ += static_cast<std::size_t>(std::clamp<long long>(n, 0, left));
  }

  void Escape() {
    if (pos_ >= in_.size()) return;  // a backslash at the very end
    const char c = in_[pos_];
    if (IsLetter(c)) {
      std::string word;
      long long n = 0;
      bool hasNumber = false;
      ReadWord(word, n, hasNumber);
      ControlWord(word, static_cast<int>(n), hasNumber);
      return;
    }
    ++pos_;
    switch (c) {
      case '\'': HexByte(); break;
      case '\\': case '{': case '}': TextByte(static_cast<unsigned char>(c)); break;
      case '~': Special(" "); break;
      case '_': Special("-"); break;
      case '-': CountFallback(); break;  // optional hyphen: never shown
      case '*': starPending_ = true; break;
      case '\r': case '\n': ControlWord("par", 0, false); break;
      default: CountFallback(); break;
    }
  }

  void HexByte() {
    int v = 0, digits = 0;
    while (digits < 2 && pos_ < in_.size()) {
      const char h = in_[pos_];
      int d;
      if (h >= '0' && h <= '9') d = h - '0';
      else if (h >= 'a' && h <= 'f') d = h - 'a' + 10;
      else if (h >= 'A' && h <= 'F') d = h - 'A' + 10;
      else break;
      v = v * 16 + d;
      ++digits;
      ++pos_;
    }
    if (digits == 0) {  // "\'" with no hex digit: nothing to show
      CountFallback();
      return;
    }
    TextByte(static_cast<unsigned char>(v));
  }

  // One character of a \uN fallback is used up; true when this one was such a character.
  bool CountFallback() {
    if (unicodeFallback_ > 0) {
      --unicodeFallback_;
      return true;
    }
    return false;
  }

  void ControlWord(const std::string& w, int n, bool hasNumber) {
    const bool star = starPending_;
    starPending_ = false;
    if (state_.Where == Dest::Skip) {
      if (w == "bin" && hasNumber) SkipBinary(n);
      return;
    }
    if (w == "bin") {
      if (hasNumber) SkipBinary(n);
      return;
    }
    if (w == "fonttbl") { Enter(Dest::FontTable); return; }
    if (w == "colortbl") { Enter(Dest::ColorTable); return; }
    if (IsSkippedDestination(w) || (star && w != "fldrslt")) { Enter(Dest::Skip); return; }
    if (w == "uc") {
      state_.UnicodeSkip = std::clamp(hasNumber ? n : 1, 0, 16);
      return;
    }
    if (w == "u" && hasNumber) {
      Unicode(n);
      return;
    }
    if (CountFallback()) return;

    if (state_.Where == Dest::FontTable) {
      if (w == "f") {
        CommitFont();
        fontNumber_ = hasNumber ? n : 0;
      }
      return;
    }
    if (state_.Where == Dest::ColorTable) {
      const int v = std::clamp(hasNumber ? n : 0, 0, 255);
      if (w == "red") { red_ = v; colorSet_ = true; }
      else if (w == "green") { green_ = v; colorSet_ = true; }
      else if (w == "blue") { blue_ = v; colorSet_ = true; }
      return;
    }

    const bool on = !hasNumber || n != 0;
    if (w == "par" || w == "sect" || w == "page") EndParagraph();
    else if (w == "line") Special("\n");
    else if (w == "tab") Special("\t");
    else if (w == "b") state_.Bold = on;
    else if (w == "i") state_.Italic = on;
    else if (w == "ul") state_.Underline = on;
    else if (w == "ulnone") state_.Underline = false;
    else if (w == "fs") state_.HalfPoints = std::clamp(hasNumber ? n : 24, MinHalfPoints, MaxHalfPoints);
    else if (w == "f") state_.Font = hasNumber ? n : 0;
    else if (w == "cf") state_.ColorIndex = hasNumber ? n : 0;
    else if (w == "deff") defaultFont_ = hasNumber ? n : 0;
    else if (w == "plain") Plain();
    else if (w == "emdash") Named(0x2014);
    else if (w == "endash") Named(0x2013);
    else if (w == "bullet") Named(0x2022);
    else if (w == "lquote") Named(0x2018);
    else if (w == "rquote") Named(0x2019);
    else if (w == "ldblquote") Named(0x201C);
    else if (w == "rdblquote") Named(0x201D);
  }

  void Enter(Dest d) {
    FlushLead();
    CommitFont();
    state_.Where = d;
  }

  void Plain() {
    state_.Font = -1;
    state_.HalfPoints = 24;
    state_.Bold = state_.Italic = state_.Underline = false;
    state_.ColorIndex = 0;
  }

  void Named(char32_t c) {
    if (CountFallback()) return;
    FlushLead();
    Emit(Utf8ToCp949(Utf32ToUtf8(std::u32string(1, c))));
  }

  void Unicode(int n) {
    char32_t c = static_cast<char32_t>(n < 0 ? n + 65536 : n);
    FlushLead();
    if (c >= 0xD800 && c <= 0xDBFF) {  // the first half of a pair: wait for the second
      highSurrogate_ = c;
      unicodeFallback_ = state_.UnicodeSkip;
      return;
    }
    if (c >= 0xDC00 && c <= 0xDFFF) {
      if (highSurrogate_ == 0) c = 0xFFFD;
      else c = 0x10000 + ((highSurrogate_ - 0xD800) << 10) + (c - 0xDC00);
    }
    highSurrogate_ = 0;
    unicodeFallback_ = state_.UnicodeSkip;
    if (c < 0x20) return;  // control characters show nothing
    std::string bytes = Utf8ToCp949(Utf32ToUtf8(std::u32string(1, c)));
    if (bytes.empty()) bytes.push_back('?');
    Emit(bytes);
  }

  // A byte of text (code page 949), from the text itself or from "\'hh".
  void TextByte(unsigned char b) {
    if (CountFallback()) return;
    if (lead_ != 0) {
      if (IsCp949Trail(b)) {
        std::string pair;
        pair.push_back(static_cast<char>(lead_));
        pair.push_back(static_cast<char>(b));
        lead_ = 0;
        Emit(pair);
        return;
      }
      FlushLead();
    }
    if (IsCp949LeadByte(b)) {
      lead_ = b;
      return;
    }
    if (b < 0x20) return;
    Emit(std::string(1, static_cast<char>(b)));
  }

  // Tabs, line breaks and the special characters.
  void Special(const char* text) {
    if (CountFallback()) return;
    FlushLead();
    Emit(text);
  }

  // A lead byte without its second byte shows as '?'.
  void FlushLead() {
    if (lead_ == 0) return;
    lead_ = 0;
    Emit("?");
  }

  void Emit(const std::string& bytes) {
    switch (state_.Where) {
      case Dest::FontTable:
        for (char ch : bytes) {
          if (ch == ';') CommitFont();
          else fontName_ += ch;
        }
        return;
      case Dest::ColorTable:
        for (char ch : bytes)
          if (ch == ';') CommitColor();
        return;
      case Dest::Skip:
        return;
      case Dest::Text:
        break;
    }
    TRtfCharFormat f = CurrentFormat();
    if (!paragraph_.Runs.empty() && paragraph_.Runs.back().Format == f) {
      paragraph_.Runs.back().Text += bytes;
    } else {
      paragraph_.Runs.push_back({bytes, std::move(f)});
    }
  }

  TRtfCharFormat CurrentFormat() const {
    TRtfCharFormat f;
    const int font = state_.Font >= 0 ? state_.Font : defaultFont_;
    if (auto it = fonts_.find(font); it != fonts_.end()) f.FontName = it->second;
    f.HalfPoints = state_.HalfPoints;
    f.Bold = state_.Bold;
    f.Italic = state_.Italic;
    f.Underline = state_.Underline;
    if (state_.ColorIndex > 0 && state_.ColorIndex < static_cast<int>(colors_.size()))
      f.Color = colors_[static_cast<std::size_t>(state_.ColorIndex)];
    return f;
  }

  void EndParagraph() {
    FlushLead();
    doc_.Paragraphs.push_back(std::move(paragraph_));
    paragraph_ = {};
  }

  void CommitFont() {
    if (state_.Where != Dest::FontTable) return;
    auto b = fontName_.find_first_not_of(' ');
    auto e = fontName_.find_last_not_of(' ');
    if (b != std::string::npos && fontNumber_ >= 0 && !fonts_.contains(fontNumber_))
      fonts_[fontNumber_] = fontName_.substr(b, e - b + 1);
    fontName_.clear();
  }

  void CommitColor() {
    // An entry with no component is the automatic colour (always so for entry 0).
    colors_.push_back(colorSet_ ? RGB(red_, green_, blue_) : clDefault);
    red_ = green_ = blue_ = 0;
    colorSet_ = false;
  }

  std::string_view in_;
  std::size_t pos_ = 0;
  bool ended_ = false;
  int skipDepth_ = 0;
  bool starPending_ = false;
  GroupState state_;
  std::vector<GroupState> stack_;
  int unicodeFallback_ = 0;
  char32_t highSurrogate_ = 0;
  unsigned char lead_ = 0;
  int defaultFont_ = 0;
  std::map<int, std::string> fonts_;
  int fontNumber_ = -1;
  std::string fontName_;
  std::vector<TColor> colors_;
  int red_ = 0, green_ = 0, blue_ = 0;
  bool colorSet_ = false;
  TRtfDocument doc_;
  TRtfParagraph paragraph_;
};

}  // namespace

TRtfDocument ReadRtf(std::string_view rtf) { return Reader(rtf).Run(); }
