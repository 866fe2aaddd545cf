// The registry as text, in the registry-editor layout, for people and tests.

#include <cstdio>
#include <optional>

#include "platform/registry/Registry.h"
#include "platform/registry/RegistryDb.h"
#include "platform/text/CodePage.h"
#include "platform/text/Trim.h"

using regdb::Db;
using regdb::KeyId;

namespace {

// Must be the first line that is neither blank nor a comment on import, and is written first on
// export.
const char* const kHeader = "Windows Registry Editor Version 5.00";

std::optional<KeyId> RootId(std::string_view name) {
  std::string f = regdb::Fold(name);
  // Root names are matched in any ASCII case, and the short forms are accepted too.
  if (f == "hkey_current_user" || f == "hkcu") return regdb::kCurrentUser;
  if (f == "hkey_classes_root" || f == "hkcr") return regdb::kClassesRoot;
  return std::nullopt;
}

const char* RootName(KeyId id) {
  // Any id other than the classes root is named HKEY_CURRENT_USER. Callers pass only root ids.
  return id == regdb::kClassesRoot ? "HKEY_CLASSES_ROOT" : "HKEY_CURRENT_USER";
}

std::string Quote(std::string_view s) {
  std::string out = "\"";
  for (char c : s) {
    // Escapes exactly the two characters that Unquote accepts after a backslash.
    if (c == '\\' || c == '"') out.push_back('\\');
    out.push_back(c);
  }
  return out + "\"";
}

// Text as UTF-16LE bytes with the terminating zero, in rows of hex pairs.
std::string HexText(DWORD type, std::string_view utf8, std::size_t lead) {
  // Example for REG_SZ "A": u"A\0" gives bytes 41,00,00,00, written as "hex(1):41,00,00,00".
  std::u16string u = Utf8ToUtf16(utf8);
  u.push_back(0);
  std::string out = "hex(" + std::to_string(type) + "):";
  // Starts at lead, the width of the name= part, so the first row wraps at the same width as the
  // rows after it.
  std::size_t col = lead + out.size();
  char b[4];
  for (std::size_t i = 0; i < u.size() * 2; ++i) {
    // Even i takes the low byte and odd i the high byte, which is little-endian order.
    unsigned byte = (u[i / 2] >> (i % 2 ? 8 : 0)) & 0xFF;
    std::snprintf(b, sizeof b, "%02x", byte);
    if (i) {
      out += ",";
      ++col;
      // Once a row passes 76 columns, a backslash, a line break and two blanks start the next row,
      // and the count restarts at 2.
      if (col > 76) {
        out += "\\\n  ";
        col = 2;
      }
    }
    out += b;
    col += 2;
  }
  return out;
}

void ExportKey(Db& db, KeyId id, const std::string& path, std::string& out) {
  out += "\n[" + path + "]\n";
  for (const auto& v : db.Values(id)) {
    // The unnamed default value is written as @.
    std::string line = v.name.empty() ? "@=" : Quote(v.name) + "=";
    if (v.type == REG_DWORD) {
      char b[16];
      std::snprintf(b, sizeof b, "dword:%08x", v.number);
      line += b;
    } else if (v.type == REG_SZ && v.text.find_first_of("\r\n") == std::string::npos) {
      line += Quote(v.text);
    } else {
      // Line breaks cannot stand inside a quoted text; expandable texts are hex by custom.
      line += HexText(v.type, v.text, line.size());
    }
    out += line + "\n";
  }
  // Depth-first, with subkeys in folded-name order and paths built from the stored spellings.
  for (const auto& [child, name] : db.Subkeys(id)) ExportKey(db, child, path + "\\" + name, out);
}

[[noreturn]] void ParseError(std::size_t line, const std::string& what) {
  throw ERegistryException("registry text, line " + std::to_string(line) + ": " + what);
}

// Value ops copy the enclosing key op's root and parts. The import writes them to the id of the
// last created key.
struct Op {
  enum Kind { CreateKey, DeleteKey, SetValue, DeleteValue } kind;
  KeyId root;
  std::vector<std::string> parts;
  regdb::Value value;
};

// Accepts s only when converting it to UTF-32 and back gives back the same bytes.
bool ValidUtf8(std::string_view s) { return Utf32ToUtf8(Utf8ToUtf32(s)) == s; }

// Blanks around a line's parts, and the CR of a CR LF line end.
constexpr std::string_view kBlanks = " \t";
constexpr std::string_view kLineEndBlanks = " \t\r";

// A quoted text at the start of s; s is left after the closing quote.
std::optional<std::string> Unquote(std::string_view& s) {
  // Example: "a\"b" x yields a"b and leaves s at " x". Any other escape, or a missing closing
  // quote, fails.
  if (s.empty() || s[0] != '"') return std::nullopt;
  std::string out;
  for (std::size_t i = 1; i < s.size(); ++i) {
    char c = s[i];
    if (c == '"') {
      s.remove_prefix(i + 1);
      return out;
    }
    if (c == '\\') {
      if (i + 1 >= s.size() || (s[i + 1] != '\\' && s[i + 1] != '"')) return std::nullopt;
      c = s[++i];
    }
    out.push_back(c);
  }
  return std::nullopt;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The lines of the text (a UTF-8 byte order mark dropped), each without its blanks and CR
// on the right.
std::vector<std::string_view> SplitLines(std::string_view text) {
  // A leading UTF-8 byte order mark is dropped before splitting.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  std::vector<std::string_view> lines;
  // The <= also yields the part after the last newline. Text ending in a newline gives a final
  // empty line, which Parse skips.
  for (std::size_t i = 0; i <= text.size();) {
    std::size_t j = text.find('\n', i);
    if (j == std::string_view::npos) j = text.size();
    lines.push_back(TrimRight(text.substr(i, j - i), kLineEndBlanks));
    i = j + 1;
  }
  return lines;
}

// "[ROOT\path]" creates the key, "[-ROOT\path]" deletes it.
Op ParseKeyLine(std::string_view line, std::size_t lineNo) {
  // Parse calls this only for lines starting with '[', so the line is never empty.
  if (line.back() != ']') ParseError(lineNo, "key line without ']'");
  std::string_view path = line.substr(1, line.size() - 2);
  const bool remove = !path.empty() && path[0] == '-';
  if (remove) path.remove_prefix(1);
  auto parts = regdb::SplitPath(path);
  auto root = parts.empty() ? std::nullopt : RootId(parts[0]);
  if (!root) ParseError(lineNo, "unknown root key");
  // Drops the root part, leaving only the path below the root.
  parts.erase(parts.begin());
  for (const auto& p : parts)
    if (Utf8ToCp949(p).size() > 255) ParseError(lineNo, "key name too long");
  if (remove && parts.empty()) ParseError(lineNo, "a root key cannot be deleted");
  return Op{remove ? Op::DeleteKey : Op::CreateKey, *root, parts, {}};
}

DWORD ParseDword(std::string_view digits, std::size_t lineNo) {
  // At most 8 hex digits fit a DWORD, so the shifts cannot overflow. "0000002a" gives 42.
  if (digits.empty() || digits.size() > 8) ParseError(lineNo, "bad dword");
  DWORD v = 0;
  for (char c : digits) {
    const int d = HexDigit(c);
    if (d < 0) ParseError(lineNo, "bad dword");
    v = v << 4 | static_cast<DWORD>(d);
  }
  return v;
}

// The text of hex(1): or hex(2): data: comma-separated bytes of UTF-16LE, continued on the
// next line after a trailing "\" (n moves past the continuation lines), cut at its first zero.
std::string ParseHexText(std::string_view first, const std::vector<std::string_view>& lines, std::size_t& n,
                         std::size_t lineNo) {
  std::string hex(first);
  // Each trailing backslash pulls in the next line with its left blanks trimmed. A missing or
  // blank continuation line is an error.
  while (!hex.empty() && hex.back() == '\\') {
    hex.pop_back();
    if (++n >= lines.size() || TrimLeft(lines[n], kBlanks).empty()) ParseError(lineNo, "hex data cut short");
    hex += TrimLeft(lines[n], kBlanks);
  }
  std::string bytes;
  std::size_t i = 0;
  while (i < hex.size()) {
    while (i < hex.size() && (hex[i] == ' ' || hex[i] == '\t')) ++i;
    if (i + 1 >= hex.size() || HexDigit(hex[i]) < 0 || HexDigit(hex[i + 1]) < 0) ParseError(lineNo, "bad hex data");
    bytes.push_back(static_cast<char>(HexDigit(hex[i]) * 16 + HexDigit(hex[i + 1])));
    i += 2;
    while (i < hex.size() && (hex[i] == ' ' || hex[i] == '\t')) ++i;
    // A comma must separate bytes and may not end the data, so "41,00," is rejected.
    if (i < hex.size() && (hex[i++] != ',' || i == hex.size())) ParseError(lineNo, "bad hex data");
  }
  if (bytes.size() % 2) ParseError(lineNo, "hex text of an odd length");
  std::u16string u;
  for (std::size_t k = 0; k + 1 < bytes.size(); k += 2)
    u.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[k]) | static_cast<unsigned char>(bytes[k + 1]) << 8));
  // Example: 41,00,00,00,42,00 gives "A", because everything from the first zero unit onward is
  // dropped.
  return Utf16ToUtf8(u.substr(0, u.find(char16_t{0})));
}

// A value line of key: @= or "name"= followed by -, a quoted text, dword: or hex(1|2):. n
// moves past the line's continuation lines.
Op ParseValueLine(const Op& key, std::string_view line, const std::vector<std::string_view>& lines, std::size_t& n,
                  std::size_t lineNo) {
  Op op = key;
  std::string_view rest = line;
  // The caller skips empty lines, so rest[0] exists. @ means the default value with the empty
  // name.
  if (rest[0] == '@') {
    rest.remove_prefix(1);
  } else {
    auto name = Unquote(rest);
    if (!name) ParseError(lineNo, "bad value name");
    op.value.name = *name;
  }
  rest = TrimLeft(rest, kBlanks);
  if (rest.empty() || rest[0] != '=') ParseError(lineNo, "'=' expected");
  rest = TrimLeft(rest.substr(1), kBlanks);
  if (rest == "-") {
    op.kind = Op::DeleteValue;
  } else if (!rest.empty() && rest[0] == '"') {
    auto data = Unquote(rest);
    // Only blanks may follow the closing quote.
    if (!data || !TrimLeft(rest, kBlanks).empty()) ParseError(lineNo, "bad quoted text");
    op.kind = Op::SetValue;
    op.value.type = REG_SZ;
    op.value.text = *data;
  } else if (rest.substr(0, 6) == "dword:") {
    op.kind = Op::SetValue;
    op.value.type = REG_DWORD;
    op.value.number = ParseDword(rest.substr(6), lineNo);
  } else if (rest.substr(0, 7) == "hex(1):" || rest.substr(0, 7) == "hex(2):") {
    op.kind = Op::SetValue;
    // rest[4] is the digit inside "hex(n):".
    op.value.type = rest[4] == '1' ? REG_SZ : REG_EXPAND_SZ;
    op.value.text = ParseHexText(rest.substr(7), lines, n, lineNo);
  } else {
    ParseError(lineNo, "unsupported value");
  }
  // The limit is counted in code page 949 bytes. It is checked after the data is parsed, so it
  // also applies to deletions.
  if (Utf8ToCp949(op.value.name).size() > 16383) ParseError(lineNo, "value name too long");
  return op;
}

// The whole text is parsed before anything is written, so a syntax error leaves the database
// untouched.
std::vector<Op> Parse(std::string_view text) {
  const std::vector<std::string_view> lines = SplitLines(text);
  std::vector<Op> ops;
  bool header = false;
  // The key that value lines belong to (a flag beside a plain Op: gcc 12 at -O3 reports the
  // optional's copy as uninitialised).
  Op key{};
  bool haveKey = false;
  for (std::size_t n = 0; n < lines.size(); ++n) {
    const std::size_t lineNo = n + 1;
    const std::string_view line = TrimLeft(lines[n], kBlanks);
    if (line.empty() || line[0] == ';') continue;
    if (!ValidUtf8(line)) ParseError(lineNo, "not UTF-8 text");
    if (!header) {
      if (line != kHeader) ParseError(lineNo, std::string("expected \"") + kHeader + "\"");
      header = true;
      continue;
    }
    if (line[0] == '[') {
      ops.push_back(ParseKeyLine(line, lineNo));
      // A delete-key line ends the current key, so value lines after it are rejected until the
      // next key-creating line.
      haveKey = ops.back().kind == Op::CreateKey;
      if (haveKey) key = ops.back();
      continue;
    }
    if (!haveKey) ParseError(lineNo, "value outside a key");
    // n may advance past continuation lines consumed by ParseHexText.
    ops.push_back(ParseValueLine(key, line, lines, n, lineNo));
  }
  if (!header) ParseError(1, std::string("expected \"") + kHeader + "\"");
  return ops;
}

}  // namespace

std::string RegExportText(const std::string& keyPath) {
  auto parts = regdb::SplitPath(keyPath);
  auto root = parts.empty() ? std::nullopt : RootId(parts[0]);
  // The root is checked before any database access, so a bad path never waits on the lock.
  if (!root) throw ERegistryException("unknown root key in '" + keyPath + "'");
  try {
    return regdb::WithDb([&](Db& db) {
      std::string path = RootName(*root);
      KeyId id = *root;
      for (std::size_t i = 1; i < parts.size(); ++i) {
        auto c = db.Child(id, parts[i]);
        // This error is not a DbError, so WithDb passes it through without retrying.
        if (!c) throw ERegistryException("no key '" + keyPath + "'");
        id = *c;
        // The output path uses the stored spellings. For example, "hkcu\software" exports as
        // HKEY_CURRENT_USER\Software when the key is stored that way.
        path += "\\" + db.Name(id);
      }
      std::string out(kHeader);
      out += '\n';
      ExportKey(db, id, path, out);
      return out;
    });
  } catch (const regdb::DbError& e) {
    throw ERegistryException(e.what());
  }
}

void RegImportText(std::string_view text) {
  // Parsing happens outside WithDb, so a busy retry reruns only the writes. The Txn rolled back on
  // each failed attempt, so each retry starts clean.
  std::vector<Op> ops = Parse(text);
  try {
    regdb::WithDb([&](Db& db) {
      Db::Txn txn(db);
      // Parse places a key-creating line before any value op, so current is always set by the time
      // a value is written.
      KeyId current = 0;
      for (const auto& op : ops) {
        switch (op.kind) {
          case Op::CreateKey: current = db.Create(op.root, op.parts, nullptr); break;
          case Op::DeleteKey:
            // Deleting a key that does not exist is silently a no-op.
            if (auto id = db.Find(op.root, op.parts)) db.DeleteTree(*id, false);
            break;
          case Op::SetValue: db.SetValue(current, op.value); break;
          case Op::DeleteValue: db.DeleteValue(current, op.value.name); break;
        }
      }
      txn.Commit();
    });
  } catch (const regdb::DbError& e) {
    throw ERegistryException(e.what());
  }
}
