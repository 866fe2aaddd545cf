#include "platform/forms/FormReader.h"

#include <cctype>
#include <limits>
#include <strings.h>

#include "platform/text/AsciiCase.h"

namespace {
bool IdentStart(char ch) { return std::isalpha(static_cast<unsigned char>(ch)) || ch == '_'; }
bool IdentChar(char ch) { return std::isalnum(static_cast<unsigned char>(ch)) || ch == '_' || ch == '.'; }
}  // namespace

// ---- bindings and registry ----

std::string TFormBindings::Lower(std::string s) { return AsciiLowerText(s); }

const std::any* TFormBindings::FindHandler(const std::string& name) const {
  auto it = handlers_.find(Lower(name));
  return it == handlers_.end() ? nullptr : &it->second;
}

TComponentClass& TClassRegistry::Register(const std::string& name, const std::string& base,
                                          std::function<TComponent*(TComponent*)> create) {
  TComponentClass& k = classes_[AsciiLowerText(name)];
  k.Name = name;
  k.Base = base;
  k.Create = std::move(create);
  return k;
}

void TClassRegistry::Property(const std::string& className, const std::string& property,
                              TPropertySetter setter) {
  auto it = classes_.find(AsciiLowerText(className));
  if (it == classes_.end())
    throw std::invalid_argument("TClassRegistry: no class " + className + " to add " + property + " to");
  it->second.Properties[AsciiLowerText(property)] = std::move(setter);
}

const TComponentClass* TClassRegistry::Find(const std::string& name) const {
  auto it = classes_.find(AsciiLowerText(name));
  if (it != classes_.end()) return &it->second;
  return inherited_ ? inherited_->Find(name) : nullptr;
}

const TPropertySetter* TClassRegistry::FindProperty(const std::string& className,
                                                    const std::string& property) const {
  const std::string key = AsciiLowerText(property);
  int guard = 0;
  for (const TComponentClass* k = Find(className); k && guard < 64; k = k->Base.empty() ? nullptr : Find(k->Base), ++guard) {
    auto it = k->Properties.find(key);
    if (it != k->Properties.end()) return &it->second;
  }
  return nullptr;
}

// ---- the lexer ----

struct TFormReader::Token {
  enum Kind { End, Name, Integer, String, Symbol, NewLine };
  Kind Type = End;
  std::string Text;
  std::int64_t Int = 0;
  int Line = 1;
};

class TFormReader::Lexer {
 public:
  Lexer(std::string_view text, const TFormReader& r) : s_(text), r_(r) { Next(); }
  const Token& Peek() const { return tok_; }
  Token Take() {
    Token t = tok_;
    Next();
    return t;
  }
  void SkipNewLines() {
    while (tok_.Type == Token::NewLine) Next();
  }
  [[noreturn]] void Fail(const std::string& what) const {
    TFormValue v;
    v.Line = tok_.Line;
    r_.Fail(v, what);
  }

 private:
  void Next() {
    // Blanks and comments; a line end is a token of its own.
    for (;;) {
      while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\t' || s_[i_] == '\r')) ++i_;
      if (i_ + 1 < s_.size() && s_[i_] == '/' && s_[i_ + 1] == '/') {
        while (i_ < s_.size() && s_[i_] != '\n') ++i_;
        continue;
      }
      break;
    }
    tok_ = Token{};
    tok_.Line = line_;
    if (i_ >= s_.size()) return;
    const char ch = s_[i_];
    if (ch == '\n') {
      ++i_;
      ++line_;
      tok_.Type = Token::NewLine;
      return;
    }
    if (IdentStart(ch)) {
      std::size_t b = i_;
      while (i_ < s_.size() && IdentChar(s_[i_])) ++i_;
      tok_.Type = Token::Name;
      tok_.Text = std::string(s_.substr(b, i_ - b));
      return;
    }
    if (std::isdigit(static_cast<unsigned char>(ch)) || ch == '$' ||
        (ch == '-' && i_ + 1 < s_.size() && (std::isdigit(static_cast<unsigned char>(s_[i_ + 1])) || s_[i_ + 1] == '$'))) {
      ReadNumber();
      return;
    }
    if (ch == '\'' || ch == '#') {
      ReadString();
      return;
    }
    tok_.Type = Token::Symbol;
    tok_.Text = std::string(1, ch);
    ++i_;
  }

  void ReadNumber() {
    bool neg = false;
    if (s_[i_] == '-') {
      neg = true;
      ++i_;
    }
    int base = 10;
    if (i_ < s_.size() && s_[i_] == '$') {
      base = 16;
      ++i_;
    }
    std::uint64_t v = 0;
    std::size_t digits = 0;
    while (i_ < s_.size() && std::isxdigit(static_cast<unsigned char>(s_[i_]))) {
      const char c = s_[i_];
      if (base == 10 && !std::isdigit(static_cast<unsigned char>(c))) break;
      const int d = std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : std::tolower(c) - 'a' + 10;
      if (v > (std::numeric_limits<std::uint64_t>::max() >> 4)) Fail("number too large");
      v = v * static_cast<unsigned>(base) + static_cast<unsigned>(d);
      ++digits;
      ++i_;
    }
    if (digits == 0) Fail("a number has no digits");
    if (v > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) Fail("number too large");
    tok_.Type = Token::Integer;
    tok_.Int = neg ? -static_cast<std::int64_t>(v) : static_cast<std::int64_t>(v);
  }

  void ReadString() {
    std::string out;
    while (i_ < s_.size() && (s_[i_] == '\'' || s_[i_] == '#')) {
      if (s_[i_] == '#') {
        ++i_;
        int v = 0, digits = 0;
        while (i_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[i_])) && digits < 4) {
          v = v * 10 + (s_[i_] - '0');
          ++i_;
          ++digits;
        }
        if (digits == 0 || v > 255) Fail("a #byte needs a number from 0 to 255");
        out += static_cast<char>(v);
        continue;
      }
      ++i_;
      for (;;) {
        if (i_ >= s_.size() || s_[i_] == '\n') Fail("a string is not closed on its line");
        if (s_[i_] == '\'') {
          if (i_ + 1 < s_.size() && s_[i_ + 1] == '\'') {
            out += '\'';
            i_ += 2;
            continue;
          }
          ++i_;
          break;
        }
        out += s_[i_++];
      }
    }
    tok_.Type = Token::String;
    tok_.Text = std::move(out);
  }

  std::string_view s_;
  const TFormReader& r_;
  std::size_t i_ = 0;
  int line_ = 1;
  Token tok_;
};

// ---- the reader ----

TFormReader::TFormReader(TCustomForm& form, const TFormBindings& bindings, const TClassRegistry& classes,
                         std::string sourceName, HMODULE module)
    : form_(form), bindings_(bindings), classes_(classes), source_(std::move(sourceName)), module_(module) {}

void TFormReader::Fail(const TFormValue& v, const std::string& what) const {
  throw EFormReadError("form " + source_ + (v.Line > 0 ? " line " + std::to_string(v.Line) : std::string()) +
                       ": " + what);
}

void TFormReader::Read(std::string_view text) {
  // On failure the components made so far go with the form, still marked as loading.
  form_.SetLoading(true);
  Lexer lx(text, *this);
  lx.SkipNewLines();
  ReadObject(lx, nullptr, true);
  lx.SkipNewLines();
  if (lx.Peek().Type != Token::End) lx.Fail("text after the form's last 'end'");

  for (auto& [line, f] : deferred_) {
    try {
      f();
    } catch (const EFormReadError&) {
      throw;
    } catch (const std::exception& e) {
      TFormValue where;
      where.Line = line;
      Fail(where, e.what());
    }
  }
  for (const auto& field : bindings_.fields_) {
    TComponent* c = form_.FindComponent(field.Name);
    TFormValue where;
    if (!c) Fail(where, "field '" + field.Name + "' has no component in the form");
    if (!field.Bind(c)) Fail(where, "component '" + field.Name + "' is a " + c->ClassName() + ", not the field's class");
  }
  for (TComponent* c : created_) c->SetLoading(false);
  form_.SetLoading(false);
}

namespace {
constexpr int kMaxDepth = 64;
struct DepthScope {
  int& depth;
  DepthScope(int& d, const TFormReader& r, int line) : depth(d) {
    if (++depth > kMaxDepth) {
      TFormValue where;
      where.Line = line;
      --depth;
      r.Fail(where, "objects or lists nested too deeply");
    }
  }
  ~DepthScope() { --depth; }
};
}  // namespace

void TFormReader::ReadObject(Lexer& lx, TComponent* parent, bool root) {
  DepthScope scope(depth_, *this, lx.Peek().Line);
  Token kw = lx.Take();
  if (kw.Type != Token::Name || strcasecmp(kw.Text.c_str(), "object") != 0) lx.Fail("'object' expected");
  Token name = lx.Take();
  if (name.Type != Token::Name) lx.Fail("a component name expected after 'object'");
  if (lx.Take().Text != ":") lx.Fail("':' expected after the component name");
  Token cls = lx.Take();
  if (cls.Type != Token::Name) lx.Fail("a class name expected");
  TFormValue where;
  where.Line = kw.Line;

  TComponent* c = nullptr;
  std::string className;
  if (root) {
    c = &form_;
    className = dynamic_cast<TActiveForm*>(&form_) ? "TActiveForm" : "TForm";
    try {
      form_.SetName(name.Text);
    } catch (const std::exception& e) {
      Fail(where, e.what());
    }
  } else {
    const TComponentClass* k = classes_.Find(cls.Text);
    if (!k) Fail(where, "unknown component class '" + cls.Text + "'");
    if (!k->Create) Fail(where, "class '" + cls.Text + "' cannot be made from a form");
    className = k->Name;
    c = k->Create(&form_);
    c->SetLoading(true);
    created_.push_back(c);
    try {
      c->SetName(name.Text);
    } catch (const std::exception& e) {
      Fail(where, e.what());
    }
    if (auto* control = dynamic_cast<TControl*>(c)) {
      auto* p = dynamic_cast<TWinControl*>(parent);
      if (!p) Fail(where, "control '" + name.Text + "' is inside '" + (parent ? parent->Name() : std::string()) +
                              "', which holds no controls");
      control->SetParent(p);
    }
  }

  for (;;) {
    lx.SkipNewLines();
    const Token& t = lx.Peek();
    if (t.Type == Token::End) lx.Fail("'end' missing for '" + name.Text + "'");
    if (t.Type != Token::Name) lx.Fail("a property name, 'object' or 'end' expected");
    if (strcasecmp(t.Text.c_str(), "end") == 0) {
      lx.Take();
      return;
    }
    if (strcasecmp(t.Text.c_str(), "object") == 0) {
      ReadObject(lx, c, false);
      continue;
    }
    Token prop = lx.Take();
    if (lx.Take().Text != "=") lx.Fail("'=' expected after '" + prop.Text + "'");
    TFormValue v;
    ReadValue(lx, v);
    Token endOfLine = lx.Peek();
    if (endOfLine.Type != Token::NewLine && endOfLine.Type != Token::End) lx.Fail("one value per line");
    SetProperty(*c, className, prop.Text, v);
  }
}

void TFormReader::ReadValue(Lexer& lx, TFormValue& out) {
  DepthScope scope(depth_, *this, lx.Peek().Line);
  Token t = lx.Take();
  out.Line = t.Line;
  switch (t.Type) {
    case Token::Integer:
      out.Type = TFormValue::Integer;
      out.Int = t.Int;
      return;
    case Token::String:
      out.Type = TFormValue::String;
      out.Str = t.Text;
      // Pieces joined with +.
      while (lx.Peek().Type == Token::Symbol && lx.Peek().Text == "+") {
        lx.Take();
        Token more = lx.Take();
        if (more.Type != Token::String) lx.Fail("a string expected after '+'");
        out.Str += more.Text;
      }
      return;
    case Token::Name:
      out.Type = TFormValue::Ident;
      out.Str = t.Text;
      return;
    case Token::Symbol:
      if (t.Text == "[") {
        out.Type = TFormValue::Set;
        for (;;) {
          Token e = lx.Take();
          if (e.Type == Token::Symbol && e.Text == "]") return;
          if (e.Type == Token::Symbol && e.Text == "," && !out.Items.empty()) continue;
          if (e.Type != Token::Name) lx.Fail("a name expected in a set");
          TFormValue item;
          item.Type = TFormValue::Ident;
          item.Str = e.Text;
          item.Line = e.Line;
          out.Items.push_back(item);
        }
      }
      if (t.Text == "(") {
        out.Type = TFormValue::List;
        for (;;) {
          lx.SkipNewLines();
          if (lx.Peek().Type == Token::Symbol && lx.Peek().Text == ")") {
            lx.Take();
            return;
          }
          if (lx.Peek().Type == Token::End) lx.Fail("')' missing");
          TFormValue item;
          ReadValue(lx, item);
          out.Items.push_back(std::move(item));
        }
      }
      break;
    default:
      break;
  }
  lx.Fail("a value expected");
}

void TFormReader::SetProperty(TComponent& c, const std::string& className, const std::string& name,
                              const TFormValue& v) {
  const TPropertySetter* s = classes_.FindProperty(className, name);
  if (!s) Fail(v, "unknown property '" + name + "' of " + className + " (" + c.Name() + ")");
  try {
    (*s)(c, v, *this);
  } catch (const EFormReadError&) {
    throw;
  } catch (const std::exception& e) {
    Fail(v, name + " of " + c.Name() + ": " + e.what());
  }
}

// ---- value helpers ----

int TFormReader::AsInt(const TFormValue& v) const {
  if (v.Type != TFormValue::Integer) Fail(v, "a number expected");
  if (v.Int < std::numeric_limits<int>::min() || v.Int > std::numeric_limits<int>::max())
    Fail(v, "number out of range");
  return static_cast<int>(v.Int);
}

bool TFormReader::AsBool(const TFormValue& v) const {
  if (v.Type == TFormValue::Ident) {
    if (strcasecmp(v.Str.c_str(), "True") == 0) return true;
    if (strcasecmp(v.Str.c_str(), "False") == 0) return false;
  }
  Fail(v, "True or False expected");
}

const std::string& TFormReader::AsString(const TFormValue& v) const {
  if (v.Type != TFormValue::String) Fail(v, "a string expected");
  return v.Str;
}

const std::string& TFormReader::AsIdent(const TFormValue& v) const {
  if (v.Type != TFormValue::Ident) Fail(v, "a name expected");
  return v.Str;
}

int TFormReader::AsEnum(const TFormValue& v, std::initializer_list<const char*> names) const {
  const std::string& s = AsIdent(v);
  int i = 0;
  for (const char* n : names) {
    if (strcasecmp(n, s.c_str()) == 0) return i;
    ++i;
  }
  Fail(v, "unknown value '" + s + "'");
}

unsigned TFormReader::AsSet(const TFormValue& v, std::initializer_list<const char*> names) const {
  if (v.Type != TFormValue::Set) Fail(v, "a set [..] expected");
  unsigned bits = 0;
  for (const TFormValue& item : v.Items) bits |= 1u << AsEnum(item, names);
  return bits;
}

std::vector<std::string> TFormReader::AsStrings(const TFormValue& v) const {
  if (v.Type != TFormValue::List) Fail(v, "a list (..) of strings expected");
  std::vector<std::string> out;
  for (const TFormValue& item : v.Items) out.push_back(AsString(item));
  return out;
}

TColor TFormReader::AsColor(const TFormValue& v) const {
  if (v.Type == TFormValue::Integer) {
    if (v.Int < std::numeric_limits<std::int32_t>::min() || v.Int > 0xFFFFFFFFLL) Fail(v, "colour out of range");
    return static_cast<TColor>(static_cast<std::uint32_t>(v.Int));
  }
  static const std::pair<const char*, TColor> names[] = {
      {"clBlack", clBlack}, {"clMaroon", clMaroon}, {"clGreen", clGreen}, {"clOlive", clOlive},
      {"clNavy", clNavy}, {"clPurple", clPurple}, {"clTeal", clTeal}, {"clGray", clGray},
      {"clSilver", clSilver}, {"clRed", clRed}, {"clLime", clLime}, {"clYellow", clYellow},
      {"clBlue", clBlue}, {"clFuchsia", clFuchsia}, {"clAqua", clAqua}, {"clWhite", clWhite},
      {"clNone", clNone}, {"clDefault", clDefault}, {"clScrollBar", clScrollBar},
      {"clBackground", clBackground}, {"clActiveCaption", clActiveCaption},
      {"clInactiveCaption", clInactiveCaption}, {"clMenu", clMenu}, {"clWindow", clWindow},
      {"clWindowFrame", clWindowFrame}, {"clMenuText", clMenuText}, {"clWindowText", clWindowText},
      {"clCaptionText", clCaptionText}, {"clActiveBorder", clActiveBorder},
      {"clInactiveBorder", clInactiveBorder}, {"clAppWorkSpace", clAppWorkSpace},
      {"clHighlight", clHighlight}, {"clHighlightText", clHighlightText}, {"clBtnFace", clBtnFace},
      {"clBtnShadow", clBtnShadow}, {"clGrayText", clGrayText}, {"clBtnText", clBtnText},
      {"clInactiveCaptionText", clInactiveCaptionText}, {"clBtnHighlight", clBtnHighlight},
      {"cl3DDkShadow", cl3DDkShadow}, {"cl3DLight", cl3DLight}, {"clInfoText", clInfoText},
      {"clInfoBk", clInfoBk}};
  const std::string& s = AsIdent(v);
  for (const auto& [n, c] : names)
    if (strcasecmp(n, s.c_str()) == 0) return c;
  Fail(v, "unknown colour '" + s + "'");
}

TComponent* TFormReader::Component(const TFormValue& v) const {
  const std::string& n = AsIdent(v);
  TComponent* c = form_.FindComponent(n);
  if (!c) Fail(v, "no component named '" + n + "'");
  return c;
}

void InitFormFromResource(TCustomForm& form, HMODULE module, const std::string& name,
                          const TFormBindings& bindings, const TClassRegistry& classes) {
  auto bytes = LoadResourceBytes(module, name, RT_RCDATA);
  TFormReader reader(form, bindings, classes, name, module);
  reader.Read(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  form.DoCreate();
}
