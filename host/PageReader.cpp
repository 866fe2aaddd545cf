#include "host/PageReader.h"


#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <optional>

#include "platform/system/FileRead.h"
#include "platform/text/AsciiCase.h"
#include "platform/text/CodePage.h"
#include "platform/text/Trim.h"

namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f'; }

constexpr std::string_view kBlanks = " \t\r\n\f";

// Position of needle in text from 'from' on, compared without regard to ASCII case.
std::size_t FindNoCase(std::string_view text, std::string_view needle, std::size_t from) {
  if (needle.empty() || text.size() < needle.size()) return std::string_view::npos;
  for (std::size_t i = from; i + needle.size() <= text.size(); ++i) {
    std::size_t k = 0;
    while (k < needle.size() && AsciiLower(text[i + k]) == needle[k]) ++k;
    if (k == needle.size()) return i;
  }
  return std::string_view::npos;
}

void AppendUtf8(std::string& out, std::uint32_t cp) {
  if (cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
  out += Utf32ToUtf8(std::u32string(1, static_cast<char32_t>(cp)));
}

// Entities the pages use; an unknown or malformed one stays as written.
std::string DecodeEntities(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    if (s[i] != '&') {
      out += s[i++];
      continue;
    }
    const std::size_t semi = s.find(';', i);
    if (semi == std::string_view::npos || semi - i > 10) {
      out += s[i++];
      continue;
    }
    const std::string_view name = s.substr(i + 1, semi - i - 1);
    std::optional<std::uint32_t> cp;
    if (name == "amp") cp = '&';
    else if (name == "lt") cp = '<';
    else if (name == "gt") cp = '>';
    else if (name == "quot") cp = '"';
    else if (name == "apos") cp = '\'';
    else if (name == "nbsp") cp = 0xA0;
    else if (name.size() >= 2 && name[0] == '#') {
      const bool hex = name[1] == 'x' || name[1] == 'X';
      const std::string_view digits = name.substr(hex ? 2 : 1);
      std::uint32_t v = 0;
      bool ok = !digits.empty();
      for (char c : digits) {
        int d = -1;
        if (c >= '0' && c <= '9') d = c - '0';
        else if (hex && c >= 'a' && c <= 'f') d = c - 'a' + 10;
        else if (hex && c >= 'A' && c <= 'F') d = c - 'A' + 10;
        if (d < 0 || v > 0x10FFFF) {
          ok = false;
          break;
        }
        v = v * (hex ? 16 : 10) + static_cast<std::uint32_t>(d);
      }
      if (ok && v <= 0x10FFFF) cp = v;
    }
    if (!cp) {
      out += s[i++];
      continue;
    }
    AppendUtf8(out, *cp);
    i = semi + 1;
  }
  return out;
}

struct TTag {
  std::string Name;  // lower case
  std::vector<std::pair<std::string, std::string>> Attributes;  // names lower case
  const std::string* Get(std::string_view name) const {
    for (const auto& a : Attributes)
      if (a.first == name) return &a.second;
    return nullptr;
  }
};

bool IsKoreanCharset(std::string_view charset) {
  const std::string c = AsciiLowerText(Trim(charset, kBlanks));
  return c == "euc-kr" || c == "ks_c_5601-1987" || c == "cp949" || c == "x-windows-949" ||
         c == "windows-949" || c == "uhc";
}

bool IsHex(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }

// "clsid:GUID" with or without braces, as "{GUID}" in upper case.
std::optional<std::string> ClassIdGuid(std::string_view v) {
  v = Trim(v, kBlanks);
  if (v.size() < 6 || AsciiLowerText(v.substr(0, 6)) != "clsid:") return std::nullopt;
  v.remove_prefix(6);
  if (v.size() >= 2 && v.front() == '{' && v.back() == '}') v = v.substr(1, v.size() - 2);
  if (v.size() != 36) return std::nullopt;
  std::string out = "{";
  for (std::size_t i = 0; i < v.size(); ++i) {
    const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
    if (dash ? v[i] != '-' : !IsHex(v[i])) return std::nullopt;
    out += AsciiUpper(v[i]);
  }
  return out + "}";
}

bool IsBlockTag(std::string_view n) {
  static const char* const kBlocks[] = {"br", "p", "div", "table", "tr", "hr", "li", "ul",
                                        "ol", "center", "h1", "h2", "h3", "h4", "h5", "h6",
                                        "form", "body"};
  for (const char* b : kBlocks)
    if (n == b) return true;
  return false;
}

bool IsIdentChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_' || c == '$';
}

class TReader {
 public:
  explicit TReader(std::string_view html) : s_(html) {}

  TPage Read() {
    while (pos_ < s_.size()) {
      const std::size_t lt = s_.find('<', pos_);
      if (lt == std::string_view::npos) break;
      Advance(lt);
      ReadMarkup();
    }
    if (inObject_) CloseObject();
    return std::move(page_);
  }

 private:
  [[noreturn]] void Fail(const std::string& message) const { throw EPageError(line_, message); }

  // Moves to 'to', counting the lines passed.
  void Advance(std::size_t to) {
    line_ += static_cast<int>(std::count(s_.begin() + static_cast<std::ptrdiff_t>(pos_),
                                         s_.begin() + static_cast<std::ptrdiff_t>(to), '\n'));
    pos_ = to;
  }

  void ReadMarkup() {
    const std::string_view rest = s_.substr(pos_);
    if (rest.substr(0, 4) == "<!--") {
      const std::size_t end = s_.find("-->", pos_ + 4);
      if (end == std::string_view::npos) Fail("unterminated comment");
      Advance(end + 3);
      return;
    }
    if (rest.size() >= 2 && (rest[1] == '!' || rest[1] == '?')) {
      SkipPast('>', "unterminated declaration");
      return;
    }
    if (rest.size() >= 2 && rest[1] == '/') {
      TTag tag = ReadTag(pos_ + 2);
      if (tag.Name == "object" && inObject_) CloseObject();
      if (IsBlockTag(tag.Name)) newLine_ = !page_.Objects.empty();
      return;
    }
    if (rest.size() < 2 || !std::isalpha(static_cast<unsigned char>(rest[1]))) {
      Advance(pos_ + 1);  // a lone '<' in text
      return;
    }
    const int line = line_;
    TTag tag = ReadTag(pos_ + 1);
    if (tag.Name == "object") OpenObject(tag, line);
    else if (tag.Name == "param") AddParam(tag);
    else if (tag.Name == "script") ReadScript(tag, line);
    else if (tag.Name == "style") SkipRaw("style");
    else if (tag.Name == "title") page_.Title = std::string(Trim(DecodeEntities(RawText("title")), kBlanks));
    else if (tag.Name == "meta") { /* the charset was looked at before reading */ }
    else if (IsBlockTag(tag.Name)) newLine_ = !page_.Objects.empty();
  }

  void SkipPast(char c, const char* what) {
    const std::size_t end = s_.find(c, pos_);
    if (end == std::string_view::npos) Fail(what);
    Advance(end + 1);
  }

  // A tag from its name at 'from' to its closing '>', quoted values may hold '>'.
  TTag ReadTag(std::size_t from) {
    TTag tag;
    std::size_t i = from;
    while (i < s_.size() && !IsSpace(s_[i]) && s_[i] != '>' && s_[i] != '/') tag.Name += AsciiLower(s_[i++]);
    for (;;) {
      while (i < s_.size() && (IsSpace(s_[i]) || s_[i] == '/')) ++i;
      if (i >= s_.size()) Fail("unterminated tag <" + tag.Name + ">");
      if (s_[i] == '>') break;
      std::string name;
      while (i < s_.size() && !IsSpace(s_[i]) && s_[i] != '>' && s_[i] != '=' && s_[i] != '/')
        name += AsciiLower(s_[i++]);
      while (i < s_.size() && IsSpace(s_[i])) ++i;
      std::string value;
      if (i < s_.size() && s_[i] == '=') {
        ++i;
        while (i < s_.size() && IsSpace(s_[i])) ++i;
        if (i < s_.size() && (s_[i] == '"' || s_[i] == '\'')) {
          const char q = s_[i++];
          const std::size_t end = s_.find(q, i);
          if (end == std::string_view::npos) Fail("unterminated attribute value in <" + tag.Name + ">");
          value = DecodeEntities(s_.substr(i, end - i));
          i = end + 1;
        } else {
          const std::size_t start = i;
          while (i < s_.size() && !IsSpace(s_[i]) && s_[i] != '>') ++i;
          value = DecodeEntities(s_.substr(start, i - start));
        }
      }
      if (!name.empty()) tag.Attributes.emplace_back(std::move(name), std::move(value));
    }
    Advance(i + 1);
    return tag;
  }

  // The text up to </name>, which is passed over; raises when it never comes.
  std::string_view RawText(const char* name) {
    const std::string close = std::string("</") + name;
    const std::size_t end = FindNoCase(s_, close, pos_);
    if (end == std::string_view::npos) Fail(std::string("unterminated <") + name + ">");
    const std::string_view text = s_.substr(pos_, end - pos_);
    Advance(end);
    SkipPast('>', "unterminated tag");
    return text;
  }
  void SkipRaw(const char* name) { (void)RawText(name); }

  void OpenObject(const TTag& tag, int line) {
    if (inObject_) Fail("an <object> inside another <object>");
    TPageObject o;
    o.Line = line;
    const std::string* id = tag.Get("id");
    if (!id || Trim(*id, kBlanks).empty()) Fail("<object> without an id");
    o.Id = std::string(Trim(*id, kBlanks));
    if (page_.FindObject(o.Id)) Fail("two objects with the id \"" + o.Id + "\"");
    const std::string* cls = tag.Get("classid");
    if (!cls) Fail("<object id=\"" + o.Id + "\"> without a classid");
    const auto guid = ClassIdGuid(*cls);
    if (!guid) Fail("<object id=\"" + o.Id + "\">: classid \"" + *cls + "\" is not clsid: and a GUID");
    o.ClassId = *guid;
    o.Width = Dimension(tag, "width", o.Id);
    o.Height = Dimension(tag, "height", o.Id);
    o.NewLine = newLine_;
    newLine_ = false;
    page_.Objects.push_back(std::move(o));
    page_.Order.push_back({TPageItem::Object, page_.Objects.size() - 1});
    inObject_ = true;
  }

  int Dimension(const TTag& tag, const char* name, const std::string& id) const {
    const std::string* v = tag.Get(name);
    if (!v) return 0;
    std::string_view t = Trim(*v, kBlanks);
    if (t.size() > 2 && AsciiLowerText(t.substr(t.size() - 2)) == "px") t.remove_suffix(2);
    int n = 0;
    // Five digits at most, checked before any is added up, so the sum cannot overflow.
    bool ok = !t.empty() && t.size() <= 5;
    for (std::size_t i = 0; ok && i < t.size(); ++i) {
      if (t[i] < '0' || t[i] > '9') ok = false;
      else n = n * 10 + (t[i] - '0');
    }
    if (!ok || n > kMaxPageDimension)
      Fail("<object id=\"" + id + "\">: " + name + " \"" + *v + "\" is not a number of pixels up to " +
           std::to_string(kMaxPageDimension));
    return n;
  }

  void AddParam(const TTag& tag) {
    if (!inObject_) return;  // a <param> outside an object means nothing to the page
    const std::string* name = tag.Get("name");
    if (!name || Trim(*name, kBlanks).empty()) Fail("<param> without a name");
    const std::string* value = tag.Get("value");
    page_.Objects.back().Params.push_back({std::string(Trim(*name, kBlanks)), value ? *value : std::string()});
  }

  void CloseObject() { inObject_ = false; }

  void ReadScript(const TTag& tag, int line) {
    for (const char* attr : {"language", "type"}) {
      const std::string* v = tag.Get(attr);
      if (!v) continue;
      const std::string t = AsciiLowerText(Trim(*v, kBlanks));
      if (!t.empty() && t.find("javascript") == std::string::npos && t != "jscript" &&
          t != "text/jscript" && t != "module")
        Fail("script " + std::string(attr) + " \"" + *v + "\": only JavaScript runs here");
    }
    TPageScript sc;
    sc.Line = line;
    const std::string* forId = tag.Get("for");
    const std::string* event = tag.Get("event");
    if (!!forId != !!event) Fail("<script> needs both for and event, or neither");
    if (forId) {
      sc.For = std::string(Trim(*forId, kBlanks));
      if (sc.For.empty()) Fail("<script for>: no object id");
      ReadEventSignature(*event, sc);
    }
    const std::string* src = tag.Get("src");
    if (src) {
      if (forId) Fail("<script for> with a src: an event handler is written in the page");
      sc.Src = ScriptSource(*src);
    }
    sc.Code = std::string(RawText("script"));
    if (src) {
      // A browser passes over the text of a script that has a src; here it is a mistake.
      if (!Trim(sc.Code, kBlanks).empty()) throw EPageError(line, "<script src=\"" + *src + "\"> holds code of its own");
      sc.Code.clear();
    }
    page_.Scripts.push_back(std::move(sc));
    page_.Order.push_back({TPageItem::Script, page_.Scripts.size() - 1});
  }

  // A src as a path below the page's folder: not an address, not absolute, and no ".." that
  // climbs above the folder.
  std::string ScriptSource(const std::string& written) const {
    const std::string_view src = Trim(written, kBlanks);
    const std::string quoted = "<script src=\"" + written + "\">";
    if (src.empty()) Fail(quoted + ": no file named");
    if (src.find(':') != std::string_view::npos || src.substr(0, 2) == "//")
      Fail(quoted + ": an address is not loaded, only a file beside the page");
    if (src.find('\\') != std::string_view::npos) Fail(quoted + ": a path is written with /");
    if (src.front() == '/') Fail(quoted + ": the file is outside the page's folder");
    int depth = 0;
    for (std::size_t at = 0; at <= src.size();) {
      const std::size_t slash = std::min(src.find('/', at), src.size());
      const std::string_view part = src.substr(at, slash - at);
      if (part == "..") --depth;
      else if (!part.empty() && part != ".") ++depth;
      if (depth < 0) Fail(quoted + ": the file is outside the page's folder");
      at = slash + 1;
    }
    return std::string(src);
  }

  // "NAME" or "NAME(A, B)"
  void ReadEventSignature(std::string_view text, TPageScript& sc) const {
    std::string_view t = Trim(text, kBlanks);
    const std::size_t open = t.find('(');
    sc.Event = std::string(Trim(t.substr(0, open), kBlanks));
    const bool nameOk = !sc.Event.empty() &&
                        std::all_of(sc.Event.begin(), sc.Event.end(), IsIdentChar);
    if (!nameOk) Fail("event \"" + std::string(text) + "\" is not NAME(ARGS)");
    if (open == std::string_view::npos) return;
    if (t.back() != ')') Fail("event \"" + std::string(text) + "\" is not NAME(ARGS)");
    std::string_view args = t.substr(open + 1, t.size() - open - 2);
    if (Trim(args, kBlanks).empty()) return;
    for (;;) {
      const std::size_t comma = args.find(',');
      const std::string_view a = Trim(args.substr(0, comma), kBlanks);
      if (a.empty() || !std::all_of(a.begin(), a.end(), IsIdentChar))
        Fail("event \"" + std::string(text) + "\": bad argument name");
      sc.Args.emplace_back(a);
      if (comma == std::string_view::npos) break;
      args.remove_prefix(comma + 1);
    }
  }

  std::string_view s_;
  std::size_t pos_ = 0;
  int line_ = 1;
  bool inObject_ = false;
  bool newLine_ = false;
  TPage page_;
};

// The charset a <meta> names, if any, looked for before the page is read.
bool PageIsKorean(std::string_view html) {
  std::size_t at = 0;
  while ((at = FindNoCase(html, "<meta", at)) != std::string_view::npos) {
    const std::size_t end = html.find('>', at);
    if (end == std::string_view::npos) break;
    const std::string tag = AsciiLowerText(html.substr(at, end - at));
    const std::size_t cs = tag.find("charset=");
    if (cs != std::string::npos) {
      std::size_t b = cs + 8;
      if (b < tag.size() && (tag[b] == '"' || tag[b] == '\'')) ++b;
      std::size_t e = b;
      while (e < tag.size() && tag[e] != '"' && tag[e] != '\'' && tag[e] != ';' && !IsSpace(tag[e]) && tag[e] != '/')
        ++e;
      return IsKoreanCharset(tag.substr(b, e - b));
    }
    at = end;
  }
  return false;
}

}  // namespace

EPageError::EPageError(int line, const std::string& message)
    : std::runtime_error("line " + std::to_string(line) + ": " + message), line_(line) {}

const TPageObject* TPage::FindObject(std::string_view id) const {
  for (const auto& o : Objects)
    if (o.Id == id) return &o;
  return nullptr;
}

TPage ReadPage(std::string_view html) {
  if (html.size() > kMaxPageBytes)
    throw EPageError(1, "the page is larger than " + std::to_string(kMaxPageBytes) + " bytes");
  if (html.substr(0, 3) == "\xEF\xBB\xBF") html.remove_prefix(3);
  if (PageIsKorean(html)) {
    const std::string utf8 = Cp949ToUtf8(html);
    TPage page = TReader(utf8).Read();
    page.Cp949 = true;
    return page;
  }
  return TReader(html).Read();
}

std::string ReadPageFile(const std::string& path, const std::string& name) {
  Platform::TFileRead r = Platform::ReadFileWithin(path, kMaxPageBytes);
  switch (r.Fault) {
    case Platform::TFileRead::None: return std::move(r.Text);
    case Platform::TFileRead::CannotOpen:
      if (r.Error == ENOENT || r.Error == ENOTDIR) throw EPageFileError("no file " + name);
      break;
    case Platform::TFileRead::Folder: throw EPageFileError(name + " is a folder, not a file");
    case Platform::TFileRead::NotRegular: throw EPageFileError(name + " is not a regular file");
    case Platform::TFileRead::TooLarge:
      throw EPageFileError(name + " is larger than " + std::to_string(kMaxPageBytes) + " bytes");
    case Platform::TFileRead::CannotRead: break;
  }
  throw EPageFileError("cannot read " + name + ": " + std::strerror(r.Error));
}
