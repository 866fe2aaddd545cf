// The IDL reader: text to LibraryDescription. A hand-written scanner and recursive-descent
// reader over a flat grammar (no nesting beyond library { type { member } }), so its depth
// is bounded whatever the input.

#include <charconv>
#include <map>
#include <set>

#include "platform/com/TypeLib.h"
#include "platform/text/AsciiCase.h"

namespace {

// End is also the default kind, so a default-constructed Token reads as end of text.
enum class Tok { End, Ident, Number, String, Punct };

struct Token {
  Tok kind = Tok::End;
  std::string text;
  // The line where the token begins; every error message the reader raises about this token uses
  // it.
  int line = 1;
};

// Only ASCII letters and underscore can start an identifier; any other byte is reported by Advance
// as unexpected.
bool IsIdentStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool IsIdentChar(char c) { return IsIdentStart(c) || (c >= '0' && c <= '9'); }

// Keeps one token of lookahead: the constructor already reads the first token, Peek shows it, and
// Take returns it and reads the next. s_ is a view, so the text must outlive the scanner.
class Scanner {
 public:
  explicit Scanner(std::string_view text) : s_(text) { Advance(); }

  const Token& Peek() const { return tok_; }
  Token Take() {
    Token t = tok_;
    Advance();
    return t;
  }

  // The raw text up to the next ')' (the current token must be the '(' before it); used for
  // uuid(...) and version(...), whose contents are not ordinary tokens.
  std::string RawUntilParen() {
    if (!(tok_.kind == Tok::Punct && tok_.text == "("))
      throw EIdlError(tok_.line, "expected '(', found " + Describe(tok_));
    // Advance left pos_ just past the '(', so the raw contents start right after it.
    std::size_t start = pos_;
    while (pos_ < s_.size() && s_[pos_] != ')' && s_[pos_] != '\n') ++pos_;
    if (pos_ >= s_.size() || s_[pos_] != ')') throw EIdlError(line_, "expected ')'");
    std::string raw(s_.substr(start, pos_ - start));
    // Steps over the ')' before Advance reads the next ordinary token.
    ++pos_;
    Advance();
    // Blanks and quotes around the contents are allowed.
    auto trim = [](std::string& r) {
      while (!r.empty() && (r.front() == ' ' || r.front() == '\t' || r.front() == '"')) r.erase(0, 1);
      while (!r.empty() && (r.back() == ' ' || r.back() == '\t' || r.back() == '"')) r.pop_back();
    };
    // For example, version( "1.2" ) yields the text 1.2.
    trim(raw);
    return raw;
  }

  // String tokens are described but not quoted back into messages; other tokens show their text,
  // such as '{'.
  static std::string Describe(const Token& t) {
    switch (t.kind) {
      case Tok::End: return "end of text";
      case Tok::String: return "a string";
      default: return "'" + t.text + "'";
    }
  }

 private:
  // Counts every newline in line_, including those inside block comments, so later tokens keep
  // correct line numbers. A // comment stops before its newline, which the next round of the loop
  // counts.
  void SkipBlanks() {
    for (;;) {
      if (pos_ >= s_.size()) return;
      char c = s_[pos_];
      if (c == '\n') {
        ++line_;
        ++pos_;
      } else if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v') {
        ++pos_;
      } else if (c == '/' && pos_ + 1 < s_.size() && s_[pos_ + 1] == '/') {
        while (pos_ < s_.size() && s_[pos_] != '\n') ++pos_;
      } else if (c == '/' && pos_ + 1 < s_.size() && s_[pos_ + 1] == '*') {
        int startLine = line_;
        pos_ += 2;
        for (;;) {
          if (pos_ + 1 >= s_.size()) throw EIdlError(startLine, "comment without its end");
          if (s_[pos_] == '*' && s_[pos_ + 1] == '/') {
            pos_ += 2;
            break;
          }
          if (s_[pos_] == '\n') ++line_;
          ++pos_;
        }
      } else {
        return;
      }
    }
  }

  // At end of text the token stays of kind End, so further calls to Take keep returning End
  // tokens.
  void Advance() {
    SkipBlanks();
    tok_ = Token{};
    tok_.line = line_;
    if (pos_ >= s_.size()) return;
    char c = s_[pos_];
    if (IsIdentStart(c)) {
      std::size_t start = pos_;
      while (pos_ < s_.size() && IsIdentChar(s_[pos_])) ++pos_;
      tok_.kind = Tok::Ident;
      tok_.text = std::string(s_.substr(start, pos_ - start));
    } else if (c >= '0' && c <= '9') {
      std::size_t start = pos_;
      while (pos_ < s_.size() && (IsIdentChar(s_[pos_]) || s_[pos_] == '.')) ++pos_;
      tok_.kind = Tok::Number;
      tok_.text = std::string(s_.substr(start, pos_ - start));
    } else if (c == '"') {
      ++pos_;
      std::string text;
      for (;;) {
        if (pos_ >= s_.size() || s_[pos_] == '\n') throw EIdlError(line_, "string without its end");
        char d = s_[pos_++];
        if (d == '"') break;
        if (d == '\\') {
          if (pos_ >= s_.size()) throw EIdlError(line_, "string without its end");
          char e = s_[pos_++];
          if (e == 'n') text.push_back('\n');
          else if (e == 't') text.push_back('\t');
          else if (e == '"' || e == '\\') text.push_back(e);
          else throw EIdlError(line_, std::string("unknown escape '\\") + e + "' in a string");
        } else {
          text.push_back(d);
        }
      }
      tok_.kind = Tok::String;
      tok_.text = std::move(text);
    } else if (std::string_view("[](){};,:*=-").find(c) != std::string_view::npos) {
      ++pos_;
      tok_.kind = Tok::Punct;
      tok_.text = std::string(1, c);
    } else {
      unsigned char u = static_cast<unsigned char>(c);
      char buf[48];
      // Printable ASCII is shown as the character itself and any other byte in hex, so the message
      // stays readable whatever the input holds.
      if (u >= 0x20 && u < 0x7F) std::snprintf(buf, sizeof buf, "unexpected character '%c'", c);
      else std::snprintf(buf, sizeof buf, "unexpected byte 0x%02X", u);
      throw EIdlError(line_, buf);
    }
  }

  std::string_view s_;
  std::size_t pos_ = 0;
  int line_ = 1;
  Token tok_;
};

struct Attribute {
  std::string name;  // lower case
  // Raw text for uuid and version, the string for helpstring and helpfile, decimal text for id,
  // lcid and helpcontext, and empty for flag attributes.
  std::string value;
  int line = 0;
};

// Works in two passes: the constructor prescans type names, then Read parses the text once into
// lib_, and Resolve checks the references that could point ahead. Read moves lib_ out, so each
// Reader yields one result.
class Reader {
 public:
  explicit Reader(std::string_view text) : sc_(text) { Prescan(text); }

  LibraryDescription Read() {
    auto attrs = Attributes();
    // Attributes come before the keyword; line is taken at the keyword so that a missing uuid is
    // reported there.
    int line = sc_.Peek().line;
    Keyword("library");
    lib_.name = Identifier("a library name");
    ApplyLibraryAttributes(attrs, line);
    Expect("{");
    while (!IsPunct("}")) LibraryItem();
    Expect("}");
    // The semicolon after the library's closing brace is optional.
    if (IsPunct(";")) sc_.Take();
    if (sc_.Peek().kind != Tok::End)
      throw EIdlError(sc_.Peek().line, "text after the library: " + Scanner::Describe(sc_.Peek()));
    Resolve();
    return std::move(lib_);
  }

 private:
  // Types may be used before their declaration (the interfaces come before the
  // enumerations they use), so the names of enumerations and interfaces are collected
  // first. Anything malformed is left for the real pass to report.
  void Prescan(std::string_view text) {
    try {
      PrescanNames(text);
    } catch (const EIdlError&) {
    }
  }
  // A token-only pass with no grammar. An identifier after interface or dispinterface is recorded
  // as an interface, and one after enum as an enumeration. For "typedef enum { A, B } Color;" it
  // skips to the '}' and also records Color. inTypedef resets at each ';', and comments never
  // match because the Scanner skips them.
  void PrescanNames(std::string_view text) {
    Scanner sc(text);
    bool inTypedef = false;
    while (sc.Peek().kind != Tok::End) {
      Token t = sc.Take();
      if (t.kind != Tok::Ident) {
        if (t.kind == Tok::Punct && t.text == ";") inTypedef = false;
        continue;
      }
      if (t.text == "typedef") inTypedef = true;
      if ((t.text == "interface" || t.text == "dispinterface") && sc.Peek().kind == Tok::Ident) {
        declaredInterfaces_.insert(sc.Peek().text);
      } else if (t.text == "enum") {
        if (sc.Peek().kind == Tok::Ident) declaredEnums_.insert(sc.Peek().text);
        if (inTypedef) {
          // The type name follows the closing brace.
          while (sc.Peek().kind != Tok::End && !(sc.Peek().kind == Tok::Punct && sc.Peek().text == "}"))
            sc.Take();
          if (sc.Peek().kind != Tok::End) sc.Take();
          if (sc.Peek().kind == Tok::Ident) declaredEnums_.insert(sc.Peek().text);
        }
      }
    }
  }

  // --- tokens ---
  bool IsPunct(std::string_view p) const {
    return sc_.Peek().kind == Tok::Punct && sc_.Peek().text == p;
  }
  bool IsIdent(std::string_view word) const {
    return sc_.Peek().kind == Tok::Ident && sc_.Peek().text == word;
  }
  [[noreturn]] void Fail(const std::string& what) {
    // Reports the problem at the line of the token that failed to match.
    throw EIdlError(sc_.Peek().line, "expected " + what + ", found " + Scanner::Describe(sc_.Peek()));
  }
  void Expect(std::string_view p) {
    if (!IsPunct(p)) Fail("'" + std::string(p) + "'");
    sc_.Take();
  }
  void Keyword(std::string_view word) {
    if (!IsIdent(word)) Fail("'" + std::string(word) + "'");
    sc_.Take();
  }
  std::string Identifier(const std::string& what) {
    if (sc_.Peek().kind != Tok::Ident) Fail(what);
    return sc_.Take().text;
  }
  std::string StringLiteral() {
    if (sc_.Peek().kind != Tok::String) Fail("a string");
    return sc_.Take().text;
  }
  // Accepts a decimal or 0x-hexadecimal number with an optional minus sign. For example,
  // 0xFFFFFFFF gives -1, -1 gives -1, and -2147483648 is the lowest decimal value allowed.
  std::int64_t Integer() {
    bool negative = false;
    if (IsPunct("-")) {
      sc_.Take();
      negative = true;
    }
    if (sc_.Peek().kind != Tok::Number) Fail("a number");
    Token t = sc_.Take();
    std::string_view s = t.text;
    int base = 10;
    // The size check keeps a bare "0x" in base 10, where parsing stops after the 0 and the text is
    // rejected as a bad number.
    if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
      base = 16;
      s.remove_prefix(2);
    }
    std::uint64_t v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v, base);
    // An overflow of 64 bits and a value above 32 bits get the same message; for example,
    // 0x100000000 fails here.
    if (ec == std::errc::result_out_of_range || (ec == std::errc() && v > 0xFFFFFFFFull))
      throw EIdlError(t.line, "number '" + t.text + "' outside 32 bits");
    if (ec != std::errc() || p != s.data() + s.size())
      throw EIdlError(t.line, "bad number '" + t.text + "'");
    // Hexadecimal values are 32-bit patterns (0x80000000 is negative), as DISPIDs are.
    std::int64_t value = base == 16 ? static_cast<std::int32_t>(static_cast<std::uint32_t>(v))
                                    : static_cast<std::int64_t>(v);
    // Decimal values may reach 2147483647, or 2147483648 when negated, so -2147483648 is accepted
    // and 2147483648 is not.
    if (base == 10 && v > (negative ? 0x80000000ull : 0x7FFFFFFFull))
      throw EIdlError(t.line, "number '" + t.text + "' outside 32 bits");
    return negative ? -value : value;
  }

  // --- attributes ---
  std::vector<Attribute> Attributes() {
    std::vector<Attribute> out;
    if (!IsPunct("[")) return out;
    sc_.Take();
    for (;;) {
      Attribute a;
      a.line = sc_.Peek().line;
      a.name = AsciiLowerText(Identifier("an attribute"));
      if (a.name == "uuid" || a.name == "version") {
        a.value = sc_.RawUntilParen();
      } else if (a.name == "helpstring" || a.name == "helpfile") {
        Expect("(");
        a.value = StringLiteral();
        Expect(")");
      } else if (a.name == "id" || a.name == "lcid" || a.name == "helpcontext") {
        Expect("(");
        // The parsed value is stored as decimal text and read back later with stoll, so
        // id(0x80000000) is stored as -2147483648.
        a.value = std::to_string(Integer());
        Expect(")");
      } else if (IsPunct("(")) {
        throw EIdlError(a.line, "unknown attribute '" + a.name + "'");
      }
      for (const Attribute& b : out)
        if (b.name == a.name) throw EIdlError(a.line, "attribute '" + a.name + "' given twice");
      out.push_back(std::move(a));
      if (IsPunct(",")) {
        sc_.Take();
        continue;
      }
      Expect("]");
      return out;
    }
  }

  // Fails on the first attribute not in the list. Names are already lower case, so the list must
  // be written in lower case.
  static void CheckAllowed(const std::vector<Attribute>& attrs, std::initializer_list<const char*> allowed,
                           const char* where) {
    for (const Attribute& a : attrs) {
      bool ok = false;
      for (const char* n : allowed) ok = ok || a.name == n;
      if (!ok) throw EIdlError(a.line, "attribute '" + a.name + "' not allowed on " + where);
    }
  }
  static const Attribute* Find(const std::vector<Attribute>& attrs, const char* name) {
    for (const Attribute& a : attrs)
      if (a.name == name) return &a;
    return nullptr;
  }
  // A missing uuid is reported at the declaration's line, and a malformed one at the attribute's
  // own line.
  static GUID Uuid(const std::vector<Attribute>& attrs, int line, const std::string& what) {
    const Attribute* a = Find(attrs, "uuid");
    if (!a) throw EIdlError(line, what + " needs a uuid");
    auto g = GuidFromString(a->value);
    if (!g) throw EIdlError(a->line, "bad uuid '" + a->value + "'");
    return *g;
  }
  // Expects major.minor, each from 0 to 65535, with a missing minor read as 0: "2" gives 2.0,
  // while "1.2.3" and ".5" are rejected. Without the attribute, the fields keep their values.
  static void Version(const std::vector<Attribute>& attrs, WORD& major, WORD& minor) {
    const Attribute* a = Find(attrs, "version");
    if (!a) return;
    std::string_view v = a->value;
    auto dot = v.find('.');
    std::string_view ma = v.substr(0, dot), mi = dot == v.npos ? "0" : v.substr(dot + 1);
    unsigned x = 0, y = 0;
    auto r1 = std::from_chars(ma.data(), ma.data() + ma.size(), x);
    auto r2 = std::from_chars(mi.data(), mi.data() + mi.size(), y);
    if (ma.empty() || mi.empty() || r1.ec != std::errc() || r1.ptr != ma.data() + ma.size() ||
        r2.ec != std::errc() || r2.ptr != mi.data() + mi.size() || x > 0xFFFF || y > 0xFFFF)
      throw EIdlError(a->line, "bad version '" + a->value + "'");
    major = static_cast<WORD>(x);
    minor = static_cast<WORD>(y);
  }
  static std::string Help(const std::vector<Attribute>& attrs) {
    const Attribute* a = Find(attrs, "helpstring");
    return a ? a->value : std::string();
  }

  void ApplyLibraryAttributes(const std::vector<Attribute>& attrs, int line) {
    CheckAllowed(attrs, {"uuid", "version", "helpstring", "lcid", "control", "helpfile"}, "a library");
    lib_.libid = Uuid(attrs, line, "the library");
    Version(attrs, lib_.majorVersion, lib_.minorVersion);
    lib_.helpString = Help(attrs);
    // The value is decimal text written by Attributes, so stoll can read it back.
    if (const Attribute* a = Find(attrs, "lcid")) lib_.lcid = static_cast<LCID>(std::stoll(a->value));
    if (Find(attrs, "control")) lib_.flags |= LIBFLAG_FCONTROL;
  }

  // --- library items ---
  void LibraryItem() {
    int line = sc_.Peek().line;
    if (IsIdent("importlib")) {
      sc_.Take();
      Expect("(");
      std::string file = StringLiteral();
      Expect(")");
      Expect(";");
      if (AsciiLowerText(file) != "stdole2.tlb") throw EIdlError(line, "unknown type library '" + file + "'");
      lib_.imports.push_back(file);
      return;
    }
    if (IsIdent("typedef")) {
      sc_.Take();
      auto attrs = Attributes();
      EnumDeclaration(attrs, sc_.Peek().line, true);
      return;
    }
    auto attrs = Attributes();
    line = sc_.Peek().line;
    if (IsIdent("interface") || IsIdent("dispinterface")) {
      bool disp = sc_.Take().text == "dispinterface";
      std::string name = Identifier("an interface name");
      // A declaration is treated as a forward one only when it has no attributes. "[uuid(...)]
      // interface I;" goes on to the full reader, which then fails expecting ':' or '{'.
      if (IsPunct(";") && attrs.empty()) {  // forward declaration
        sc_.Take();
        // Kept so that Resolve can demand a definition later in the text.
        forward_.push_back({name, line});
        return;
      }
      if (disp) DispInterface(attrs, name, line);
      else Interface(attrs, name, line);
      return;
    }
    if (IsIdent("coclass")) {
      sc_.Take();
      CoClass(attrs, line);
      return;
    }
    if (IsIdent("enum")) {
      EnumDeclaration(attrs, line, false);
      return;
    }
    Fail("a type declaration");
  }

  // Also rejects a type that shares the library's name, ignoring case. The returned reference
  // stays valid only until the next type is added, which is why callers switch to an index while
  // reading members.
  TypeDescription& NewType(TypeKind kind, const std::string& name, int line) {
    if (lib_.FindType(name) != nullptr || AsciiLowerText(name) == AsciiLowerText(lib_.name))
      throw EIdlError(line, "'" + name + "' declared twice");
    lib_.types.emplace_back();
    TypeDescription& t = lib_.types.back();
    t.kind = kind;
    t.name = name;
    return t;
  }

  // The type is already in the list, so it is skipped by address; otherwise its uuid must differ
  // from the library's and from every other type's.
  void CheckGuid(const TypeDescription& t, int line) {
    if (t.guid == lib_.libid) throw EIdlError(line, "uuid of '" + t.name + "' is the library's");
    for (const TypeDescription& o : lib_.types)
      if (&o != &t && o.guid == t.guid)
        throw EIdlError(line, "uuid of '" + t.name + "' already used by '" + o.name + "'");
  }

  // dual implies oleautomation and dispatchable and requires an IDispatch base. Members are read
  // in the dual shape, where each returns HRESULT and the value comes back through [retval].
  void Interface(const std::vector<Attribute>& attrs, const std::string& name, int line) {
    CheckAllowed(attrs, {"uuid", "version", "helpstring", "dual", "oleautomation", "hidden",
                         "nonextensible", "helpcontext"}, "an interface");
    TypeDescription& t = NewType(TypeKind::Interface, name, line);
    t.guid = Uuid(attrs, line, "interface '" + name + "'");
    CheckGuid(t, line);
    Version(attrs, t.majorVersion, t.minorVersion);
    t.helpString = Help(attrs);
    if (Find(attrs, "dual")) t.flags |= TYPEFLAG_FDUAL | TYPEFLAG_FOLEAUTOMATION | TYPEFLAG_FDISPATCHABLE;
    if (Find(attrs, "oleautomation")) t.flags |= TYPEFLAG_FOLEAUTOMATION;
    if (Find(attrs, "hidden")) t.flags |= TYPEFLAG_FHIDDEN;
    if (Find(attrs, "nonextensible")) t.flags |= TYPEFLAG_FNONEXTENSIBLE;
    Expect(":");
    int baseLine = sc_.Peek().line;
    t.base = Identifier("a base interface");
    // An IDispatch base makes the interface dispatchable, which Resolve requires of any interface
    // used as a type.
    if (t.base == "IDispatch") t.flags |= TYPEFLAG_FDISPATCHABLE;
    else if (t.base != "IUnknown")
      throw EIdlError(baseLine, "base interface must be IDispatch or IUnknown, not '" + t.base + "'");
    if ((t.flags & TYPEFLAG_FDUAL) && t.base != "IDispatch")
      throw EIdlError(baseLine, "a dual interface derives from IDispatch");
    Expect("{");
    // Members are appended through this index instead of through t.
    std::size_t index = lib_.types.size() - 1;
    while (!IsPunct("}")) Member(index, true);
    Expect("}");
    if (IsPunct(";")) sc_.Take();
    CheckMembers(lib_.types[index]);
  }

  // Always dispatchable, with IDispatch as its base. The properties section must come before
  // methods, and either may be missing, so "{}" is a valid body. Methods are read in the plain
  // shape, where they return their value directly.
  void DispInterface(const std::vector<Attribute>& attrs, const std::string& name, int line) {
    CheckAllowed(attrs, {"uuid", "version", "helpstring", "hidden", "nonextensible", "helpcontext"},
                 "a dispinterface");
    TypeDescription& t = NewType(TypeKind::DispInterface, name, line);
    t.guid = Uuid(attrs, line, "dispinterface '" + name + "'");
    CheckGuid(t, line);
    Version(attrs, t.majorVersion, t.minorVersion);
    t.helpString = Help(attrs);
    t.flags |= TYPEFLAG_FDISPATCHABLE;
    if (Find(attrs, "hidden")) t.flags |= TYPEFLAG_FHIDDEN;
    if (Find(attrs, "nonextensible")) t.flags |= TYPEFLAG_FNONEXTENSIBLE;
    t.base = "IDispatch";
    std::size_t index = lib_.types.size() - 1;
    Expect("{");
    if (IsIdent("properties")) {
      sc_.Take();
      Expect(":");
      while (!IsIdent("methods") && !IsPunct("}")) Property(index);
    }
    if (IsIdent("methods")) {
      sc_.Take();
      Expect(":");
      while (!IsPunct("}")) Member(index, false);
    }
    Expect("}");
    if (IsPunct(";")) sc_.Take();
    CheckMembers(lib_.types[index]);
  }

  static unsigned MemberFlags(const std::vector<Attribute>& attrs) {
    unsigned f = 0;
    if (Find(attrs, "hidden")) f |= FUNCFLAG_FHIDDEN;
    if (Find(attrs, "bindable")) f |= FUNCFLAG_FBINDABLE;
    if (Find(attrs, "requestedit")) f |= FUNCFLAG_FREQUESTEDIT;
    if (Find(attrs, "displaybind")) f |= FUNCFLAG_FDISPLAYBIND;
    if (Find(attrs, "defaultbind")) f |= FUNCFLAG_FDEFAULTBIND;
    if (Find(attrs, "nonbrowsable")) f |= FUNCFLAG_FNONBROWSABLE;
    if (Find(attrs, "restricted")) f |= FUNCFLAG_FRESTRICTED;
    return f;
  }

  // Every member needs an id; the value is the decimal text stored by Attributes.
  static MEMBERID MemberId(const std::vector<Attribute>& attrs, int line, const std::string& name) {
    const Attribute* id = Find(attrs, "id");
    if (!id) throw EIdlError(line, "member '" + name + "' needs an id");
    return static_cast<MEMBERID>(std::stoll(id->value));
  }

  // A property of a dispinterface: a get and, unless read-only, a put.
  void Property(std::size_t typeIndex) {
    auto attrs = Attributes();
    int line = sc_.Peek().line;
    CheckAllowed(attrs, {"id", "readonly", "hidden", "bindable", "requestedit", "displaybind",
                         "defaultbind", "nonbrowsable", "restricted", "helpstring", "helpcontext"},
                 "a property");
    TypeRef type = Type(false);
    std::string name = Identifier("a property name");
    Expect(";");
    // A property needs a plain value type: no pointer, no void and no HRESULT.
    if (type.byRef || type.vt == VT_VOID || type.vt == VT_HRESULT)
      throw EIdlError(line, "property '" + name + "' has no value type");
    FuncDescription get;
    get.name = name;
    get.id = MemberId(attrs, line, name);
    get.invkind = DISPATCH_PROPERTYGET;
    get.flags = MemberFlags(attrs);
    get.helpString = Help(attrs);
    get.line = line;
    get.result = type;
    TypeDescription& t = lib_.types[typeIndex];
    t.funcs.push_back(get);
    if (!Find(attrs, "readonly")) {
      // The put copies the get's name, id, flags and help, so both accessors share one id, as
      // CheckMembers requires. Its single parameter has no name.
      FuncDescription put = get;
      put.invkind = DISPATCH_PROPERTYPUT;
      put.result = TypeRef{VT_VOID, false, "void"};
      put.params.push_back({"", type, PARAMFLAG_FIN});
      put.argCount = put.requiredCount = 1;
      t.funcs.push_back(put);
    }
  }

  // dualStyle is true for interface members. At most one of propget, propput and propputref may be
  // given; with none, invkind keeps the FuncDescription default.
  void Member(std::size_t typeIndex, bool dualStyle) {
    auto attrs = Attributes();
    int line = sc_.Peek().line;
    CheckAllowed(attrs, {"id", "propget", "propput", "propputref", "hidden", "bindable",
                         "requestedit", "displaybind", "defaultbind", "nonbrowsable", "restricted",
                         "helpstring", "helpcontext"},
                 "a member");
    FuncDescription f;
    f.line = line;
    TypeRef ret = Type(false);
    f.name = Identifier("a member name");
    f.id = MemberId(attrs, line, f.name);
    int kinds = 0;
    if (Find(attrs, "propget")) f.invkind = DISPATCH_PROPERTYGET, ++kinds;
    if (Find(attrs, "propput")) f.invkind = DISPATCH_PROPERTYPUT, ++kinds;
    if (Find(attrs, "propputref")) f.invkind = DISPATCH_PROPERTYPUTREF, ++kinds;
    if (kinds > 1) throw EIdlError(line, "member '" + f.name + "' has more than one property kind");
    f.flags = MemberFlags(attrs);
    f.helpString = Help(attrs);
    Expect("(");
    // "(void)" means no parameters; void followed by anything but ')' is rejected.
    if (IsIdent("void")) {
      sc_.Take();
      if (!IsPunct(")")) {  // "void" was the start of a parameter type after all
        throw EIdlError(line, "parameter of type void in '" + f.name + "'");
      }
    }
    while (!IsPunct(")")) {
      // Parameters are separated by commas; a trailing comma makes Param fail when it finds ')'
      // where a type should be.
      if (!f.params.empty()) Expect(",");
      f.params.push_back(Param(f.name));
    }
    Expect(")");
    Expect(";");
    Shape(f, ret, dualStyle);
    lib_.types[typeIndex].funcs.push_back(std::move(f));
  }

  ParamDescription Param(const std::string& member) {
    int line = sc_.Peek().line;
    auto attrs = Attributes();
    CheckAllowed(attrs, {"in", "out", "retval", "optional"}, "a parameter");
    ParamDescription p;
    if (Find(attrs, "in")) p.flags |= PARAMFLAG_FIN;
    if (Find(attrs, "out")) p.flags |= PARAMFLAG_FOUT;
    if (Find(attrs, "retval")) p.flags |= PARAMFLAG_FRETVAL;
    if (Find(attrs, "optional")) p.flags |= PARAMFLAG_FOPT;
    // A parameter with neither [in] nor [out] is taken as [in].
    if (!(p.flags & (PARAMFLAG_FIN | PARAMFLAG_FOUT))) p.flags |= PARAMFLAG_FIN;
    p.type = Type(true);
    // The parameter name is optional.
    if (sc_.Peek().kind == Tok::Ident) p.name = sc_.Take().text;
    if (p.type.vt == VT_VOID || p.type.vt == VT_HRESULT)
      throw EIdlError(line, "parameter of '" + member + "' cannot be " + p.type.name);
    if ((p.flags & PARAMFLAG_FOUT) && !p.type.byRef)
      throw EIdlError(line, "[out] parameter of '" + member + "' must be a pointer");
    if ((p.flags & PARAMFLAG_FRETVAL) && !(p.flags & PARAMFLAG_FOUT))
      throw EIdlError(line, "[retval] parameter of '" + member + "' must also be [out]");
    if ((p.flags & PARAMFLAG_FRETVAL) && (p.flags & PARAMFLAG_FOPT))
      throw EIdlError(line, "[retval] parameter of '" + member + "' cannot be optional");
    return p;
  }

  // Checks the parameter layout and fills the derived fields.
  void Shape(FuncDescription& f, const TypeRef& ret, bool dualStyle) {
    const int line = f.line;
    // The [retval] parameter must be the last one. Names are compared ignoring case, and unnamed
    // parameters are never counted as duplicates.
    for (std::size_t i = 0; i < f.params.size(); ++i) {
      if (f.params[i].flags & PARAMFLAG_FRETVAL) {
        if (i + 1 != f.params.size())
          throw EIdlError(line, "[retval] must be the last parameter of '" + f.name + "'");
        f.retvalIndex = static_cast<int>(i);
      }
      for (std::size_t j = 0; j < i; ++j)
        if (!f.params[i].name.empty() && AsciiLowerText(f.params[i].name) == AsciiLowerText(f.params[j].name))
          throw EIdlError(line, "parameter '" + f.params[i].name + "' of '" + f.name + "' given twice");
    }
    if (dualStyle) {
      if (ret.vt != VT_HRESULT) throw EIdlError(line, "member '" + f.name + "' must return HRESULT");
      // For example, HRESULT Count([out, retval] long* n) gets the result long, with byRef
      // cleared, and argCount 0.
      if (f.retvalIndex >= 0) {
        f.result = f.params[f.retvalIndex].type;
        f.result.byRef = false;
      } else {
        f.result = TypeRef{VT_VOID, false, "void"};
      }
    } else {
      if (f.retvalIndex >= 0)
        throw EIdlError(line, "[retval] only in an interface's members, not in '" + f.name + "'");
      if (ret.byRef) throw EIdlError(line, "member '" + f.name + "' returns a pointer");
      f.result = ret;
      // In the plain shape, an HRESULT return is recorded as VT_ERROR, keeping HRESULT as its
      // name.
      if (f.result.vt == VT_HRESULT) f.result = TypeRef{VT_ERROR, false, "HRESULT"};
    }
    // argCount leaves out the [retval] parameter, and requiredCount counts the leading
    // non-optional ones. (long a, [optional] VARIANT b, [out, retval] long* r) gives argCount 2
    // and requiredCount 1.
    f.argCount = static_cast<unsigned>(f.params.size()) - (f.retvalIndex >= 0 ? 1 : 0);
    bool optionalSeen = false;
    for (unsigned i = 0; i < f.argCount; ++i) {
      if (f.params[i].flags & PARAMFLAG_FOPT) {
        optionalSeen = true;
      } else {
        if (optionalSeen)
          throw EIdlError(line, "optional parameters of '" + f.name + "' must come last");
        ++f.requiredCount;
      }
    }
    switch (f.invkind) {
      case DISPATCH_PROPERTYGET:
        if (f.result.vt == VT_VOID) throw EIdlError(line, "property get '" + f.name + "' gives no value");
        break;
      case DISPATCH_PROPERTYPUT:
      case DISPATCH_PROPERTYPUTREF:
        // A put must return nothing and take at least one argument, and its last argument must be
        // neither [out] nor optional.
        if (f.result.vt != VT_VOID || f.argCount == 0 ||
            (f.params[f.argCount - 1].flags & (PARAMFLAG_FOUT | PARAMFLAG_FOPT)))
          throw EIdlError(line, "property put '" + f.name + "' takes its value as the last [in] parameter");
        break;
      default:
        break;
    }
  }

  // Names are compared ignoring case. A name may repeat only when both members are property
  // accessors with the same id and different kinds, and an id may be shared only by members of the
  // same name. For example, propget Value id(1) with propput Value id(1) passes; a method Value
  // beside them fails, and so does propget Size id(1).
  void CheckMembers(const TypeDescription& t) {
    std::map<std::string, const FuncDescription*> byName;
    std::map<MEMBERID, const FuncDescription*> byId;
    for (const FuncDescription& f : t.funcs) {
      std::string key = AsciiLowerText(f.name);
      auto n = byName.find(key);
      if (n != byName.end()) {
        const FuncDescription& o = *n->second;
        bool property = f.invkind != DISPATCH_METHOD && o.invkind != DISPATCH_METHOD;
        if (!property)
          throw EIdlError(f.line, "'" + f.name + "' declared twice in '" + t.name + "'");
        if (o.id != f.id)
          throw EIdlError(f.line, "accessors of '" + f.name + "' have different ids");
        // byName keeps only the first member of each name, so earlier members are scanned again to
        // catch a second accessor of the same kind.
        for (const FuncDescription& g : t.funcs) {
          if (&g == &f) break;
          if (AsciiLowerText(g.name) == key && g.invkind == f.invkind)
            throw EIdlError(f.line, "'" + f.name + "' declared twice in '" + t.name + "'");
        }
      } else {
        byName[key] = &f;
      }
      auto d = byId.find(f.id);
      if (d != byId.end() && AsciiLowerText(d->second->name) != key)
        throw EIdlError(f.line, "id " + std::to_string(f.id) + " of '" + f.name +
                                    "' already used by '" + d->second->name + "'");
      byId.emplace(f.id, &f);
    }
  }

  // A coclass can be created unless marked noncreatable. Its interfaces are only names at this
  // point; Resolve looks them up, and implLines_ remembers where each entry is so errors can name
  // its line.
  void CoClass(const std::vector<Attribute>& attrs, int line) {
    CheckAllowed(attrs, {"uuid", "version", "helpstring", "control", "noncreatable", "hidden",
                         "appobject", "helpcontext"}, "a coclass");
    std::string name = Identifier("a coclass name");
    TypeDescription& t = NewType(TypeKind::CoClass, name, line);
    t.guid = Uuid(attrs, line, "coclass '" + name + "'");
    CheckGuid(t, line);
    Version(attrs, t.majorVersion, t.minorVersion);
    t.helpString = Help(attrs);
    if (!Find(attrs, "noncreatable")) t.flags |= TYPEFLAG_FCANCREATE;
    if (Find(attrs, "control")) t.flags |= TYPEFLAG_FCONTROL;
    if (Find(attrs, "hidden")) t.flags |= TYPEFLAG_FHIDDEN;
    if (Find(attrs, "appobject")) t.flags |= TYPEFLAG_FAPPOBJECT;
    std::size_t index = lib_.types.size() - 1;
    Expect("{");
    while (!IsPunct("}")) {
      int itemLine = sc_.Peek().line;
      auto ia = Attributes();
      CheckAllowed(ia, {"default", "source"}, "an implemented interface");
      if (!IsIdent("interface") && !IsIdent("dispinterface")) Fail("'interface' or 'dispinterface'");
      sc_.Take();
      ImplementedInterface impl;
      impl.name = Identifier("an interface name");
      Expect(";");
      if (Find(ia, "default")) impl.flags |= IMPLTYPEFLAG_FDEFAULT;
      if (Find(ia, "source")) impl.flags |= IMPLTYPEFLAG_FSOURCE;
      for (const ImplementedInterface& o : lib_.types[index].interfaces) {
        if (AsciiLowerText(o.name) == AsciiLowerText(impl.name))
          throw EIdlError(itemLine, "'" + impl.name + "' listed twice in '" + name + "'");
        // Two entries conflict only when both are default and their flags are equal, so one
        // default incoming and one default source interface may coexist.
        if ((impl.flags & IMPLTYPEFLAG_FDEFAULT) && o.flags == impl.flags)
          throw EIdlError(itemLine, "coclass '" + name + "' has two default" +
                                        std::string(impl.flags & IMPLTYPEFLAG_FSOURCE ? " source" : "") +
                                        " interfaces");
      }
      implLines_.push_back({index, lib_.types[index].interfaces.size(), itemLine});
      lib_.types[index].interfaces.push_back(std::move(impl));
    }
    Expect("}");
    if (IsPunct(";")) sc_.Take();
  }

  // Values count up from 0 and from each explicit value: {A, B = 5, C} gives 0, 5 and 6, and a
  // trailing comma is allowed. Value names must be unique across every enumeration in the library.
  // The typedef form takes its name after the '}' and may omit the tag; the plain form needs the
  // tag.
  void EnumDeclaration(const std::vector<Attribute>& attrs, int line, bool typedefForm) {
    CheckAllowed(attrs, {"uuid", "version", "helpstring", "public", "hidden", "helpcontext"}, "an enumeration");
    Keyword("enum");
    std::string tag;
    if (sc_.Peek().kind == Tok::Ident) tag = sc_.Take().text;
    if (!typedefForm && tag.empty()) Fail("an enumeration name");
    std::vector<EnumValue> values;
    Expect("{");
    std::int64_t next = 0;
    while (!IsPunct("}")) {
      int valueLine = sc_.Peek().line;
      auto va = Attributes();
      CheckAllowed(va, {"helpstring", "helpcontext"}, "an enumeration value");
      EnumValue v;
      v.name = Identifier("an enumeration value");
      if (IsPunct("=")) {
        sc_.Take();
        next = Integer();
      }
      // The implicit increment can leave 32 bits: a value that follows 2147483647 without its own
      // '=' is rejected here.
      if (next < INT32_MIN || next > INT32_MAX)
        throw EIdlError(valueLine, "value of '" + v.name + "' outside 32 bits");
      v.value = static_cast<LONG>(next);
      ++next;
      if (!enumNames_.insert(AsciiLowerText(v.name)).second)
        throw EIdlError(valueLine, "enumeration value '" + v.name + "' declared twice");
      values.push_back(std::move(v));
      if (!IsPunct(",")) break;
      sc_.Take();
    }
    Expect("}");
    std::string name = tag;
    if (typedefForm) name = Identifier("the enumeration's type name");
    Expect(";");
    TypeDescription& t = NewType(TypeKind::Enum, name, line);
    // A uuid is optional for enumerations, so its uniqueness is checked only when one is given.
    t.guid = Find(attrs, "uuid") ? Uuid(attrs, line, name) : GUID{};
    if (Find(attrs, "uuid")) CheckGuid(t, line);
    Version(attrs, t.majorVersion, t.minorVersion);
    t.helpString = Help(attrs);
    if (Find(attrs, "hidden")) t.flags |= TYPEFLAG_FHIDDEN;
    t.values = std::move(values);
  }

  // --- types ---
  TypeRef Type(bool parameter) {
    int line = sc_.Peek().line;
    TypeRef t;
    std::string word = Identifier("a type");
    if (word == "unsigned") {
      std::string inner = Identifier("a type after 'unsigned'");
      if (inner != "char" && inner != "short" && inner != "long" && inner != "int")
        throw EIdlError(line, "'unsigned " + inner + "' is not a type");
      word = "unsigned " + inner;
    }
    t.name = word;
    int pointers = 0;
    while (IsPunct("*")) {
      sc_.Take();
      ++pointers;
    }
    bool isInterface = false;
    static const std::map<std::string, VARTYPE> kBasic = {
        {"long", VT_I4}, {"short", VT_I2}, {"int", VT_INT}, {"char", VT_I1},
        {"unsigned char", VT_UI1}, {"byte", VT_UI1}, {"unsigned short", VT_UI2},
        {"unsigned long", VT_UI4}, {"unsigned int", VT_UINT}, {"float", VT_R4},
        {"double", VT_R8}, {"BSTR", VT_BSTR}, {"VARIANT_BOOL", VT_BOOL}, {"VARIANT", VT_VARIANT},
        {"SCODE", VT_ERROR}, {"HRESULT", VT_HRESULT}, {"void", VT_VOID},
        {"IDispatch", VT_DISPATCH}, {"IUnknown", VT_UNKNOWN}};
    auto b = kBasic.find(word);
    if (b != kBasic.end()) {
      t.vt = b->second;
      isInterface = t.vt == VT_DISPATCH || t.vt == VT_UNKNOWN;
    } else if (word == "OLE_COLOR" || word == "IFontDisp") {
      // stdole2.tlb is the only import accepted, so a non-empty list means it was imported, and it
      // must come before any use of these types.
      if (lib_.imports.empty())
        throw EIdlError(line, "'" + word + "' needs importlib(\"stdole2.tlb\")");
      t.vt = word == "OLE_COLOR" ? VT_UI4 : VT_DISPATCH;
      isInterface = word == "IFontDisp";
    } else if (declaredEnums_.count(word)) {
      t.vt = VT_I4;
    } else if (declaredInterfaces_.count(word)) {
      // Whether the interface is defined and dispatchable is checked only in Resolve, since its
      // definition may come later in the text.
      pendingTypes_.push_back({word, line});  // must turn out dispatchable
      t.vt = VT_DISPATCH;
      isInterface = true;
    } else {
      throw EIdlError(line, "unknown type '" + word + "'");
    }
    if (isInterface) {
      if (pointers == 0) throw EIdlError(line, "interface type '" + word + "' needs '*'");
      --pointers;
    }
    // void and HRESULT never take a star.
    if (t.vt == VT_VOID || t.vt == VT_HRESULT) {
      if (pointers > 0) throw EIdlError(line, "'" + word + "*' is not an automation type");
    }
    if (pointers > 1) throw EIdlError(line, "too many '*' after '" + word + "'");
    if (pointers == 1 && !parameter) throw EIdlError(line, "'" + word + "*' cannot be returned");
    t.byRef = pointers == 1;
    return t;
  }

  // Checks what could only be checked once the whole library was read.
  void Resolve() {
    // Every interface used as a type must be defined somewhere in the library and be dispatchable.
    for (const auto& [name, line] : pendingTypes_) {
      const TypeDescription* d = lib_.FindType(name);
      if (!d) throw EIdlError(line, "interface '" + name + "' declared but never defined");
      if (!(d->flags & TYPEFLAG_FDISPATCHABLE))
        throw EIdlError(line, "interface '" + name + "' is not dispatchable");
    }
    // Each forward declaration must be matched by an interface or dispinterface definition.
    for (const auto& [name, line] : forward_) {
      const TypeDescription* d = lib_.FindType(name);
      if (!d || (d->kind != TypeKind::Interface && d->kind != TypeKind::DispInterface))
        throw EIdlError(line, "interface '" + name + "' declared but never defined");
    }
    // Each coclass entry gets its iid from the definition, and its name is replaced with the
    // definition's spelling.
    for (const auto& il : implLines_) {
      ImplementedInterface& impl = lib_.types[il.type].interfaces[il.index];
      const TypeDescription* d = lib_.FindType(impl.name);
      if (!d || (d->kind != TypeKind::Interface && d->kind != TypeKind::DispInterface))
        throw EIdlError(il.line, "unknown interface '" + impl.name + "'");
      impl.iid = d->guid;
      impl.name = d->name;
    }
  }

  // Locates a coclass entry by type index and interface index, together with its source line. It
  // holds indices, not pointers, because lib_.types keeps growing while reading.
  struct ImplLine {
    std::size_t type, index;
    int line;
  };

  Scanner sc_;
  LibraryDescription lib_;
  // Lower-cased value names from every enumeration, so each value name can appear only once in the
  // whole library.
  std::set<std::string> enumNames_;
  // Filled by Prescan before the real pass, so that Type can recognise names declared further
  // down.
  std::set<std::string> declaredEnums_, declaredInterfaces_;
  std::vector<std::pair<std::string, int>> pendingTypes_;
  std::vector<std::pair<std::string, int>> forward_;
  std::vector<ImplLine> implLines_;
};

}  // namespace

// Either returns the whole description or throws an EIdlError naming the line of the first
// problem; nothing partial is returned.
LibraryDescription ParseIdl(std::string_view text) { return Reader(text).Read(); }
