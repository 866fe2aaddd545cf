#pragma once
// A small model of the registry and of its text layout, for the import's fuzz target: what a
// text in the registry-editor layout does to two roots of keys and values, written from the
// layout's rules and apart from the importer, so that the registry after an import can be
// compared with what the text told it to do.
//
// The rules it keeps: a text is UTF-8 lines (an optional byte order mark first), each trimmed
// of blanks at both ends and of carriage returns at its end; blank lines and lines opening
// with ';' say nothing; the first line that says something is the header. "[ROOT\A\B]" makes
// the key and whatever is missing above it and names the key the value lines below it
// belong to; "[-ROOT\A]" deletes that key with all below it when it is there, and no value
// line may follow it. Path levels are split at "\", empty levels left out; the roots are
// HKEY_CURRENT_USER (HKCU) and HKEY_CLASSES_ROOT (HKCR). Value lines: @ or a quoted name
// ("" is the default value too), "=", and then "-" (delete), a quoted text (\\ and \" the
// only escapes), dword: with one to eight hex digits, or hex(1): / hex(2): with bytes of
// UTF-16LE text in pairs of hex digits between commas, continued on the next line after a
// trailing "\" (the text ends at its first zero). Key and value names compare without
// regard to ASCII letter case and keep the spelling they were first written with; a value
// keeps its place among its key's values when it is written again, a new one goes last.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text/CodePage.h"

namespace regimport_model {

constexpr std::uint32_t kText = 1, kExpandText = 2, kNumber = 4;

struct Value {
  std::string name;
  std::uint32_t type = 0;
  std::string data;  // the text, or the number in decimal
};

struct Key {
  std::string name;
  std::vector<Value> values;
  std::map<std::string, std::unique_ptr<Key>> subkeys;  // by folded name
};

struct Registry {
  Key user, classes;
};

inline std::string Fold(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

namespace detail {

inline bool Blank(char c) { return c == ' ' || c == '\t'; }

inline std::string_view SkipBlanks(std::string_view s) {
  while (!s.empty() && Blank(s.front())) s.remove_prefix(1);
  return s;
}

inline int Hex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A quoted text at the start of s, s then after its closing quote; false when s holds none.
inline bool Quoted(std::string_view& s, std::string& out) {
  if (s.empty() || s.front() != '"') return false;
  out.clear();
  std::size_t i = 1;
  for (; i < s.size() && s[i] != '"'; ++i) {
    if (s[i] == '\\') {
      if (++i == s.size() || (s[i] != '\\' && s[i] != '"')) return false;
    }
    out += s[i];
  }
  if (i == s.size()) return false;
  s.remove_prefix(i + 1);
  return true;
}

// "aa,bb, cc" as bytes; an empty text holds none.
inline bool HexBytes(std::string_view s, std::string& out) {
  out.clear();
  if (s.empty()) return true;
  while (true) {
    const std::size_t comma = s.find(',');
    std::string_view pair = s.substr(0, comma);
    while (!pair.empty() && Blank(pair.front())) pair.remove_prefix(1);
    while (!pair.empty() && Blank(pair.back())) pair.remove_suffix(1);
    if (pair.size() != 2 || Hex(pair[0]) < 0 || Hex(pair[1]) < 0) return false;
    out += static_cast<char>(Hex(pair[0]) * 16 + Hex(pair[1]));
    if (comma == std::string_view::npos) return true;
    s.remove_prefix(comma + 1);
  }
}

inline Key* RootOf(Registry& r, std::string_view name) {
  const std::string f = Fold(name);
  if (f == "hkey_current_user" || f == "hkcu") return &r.user;
  if (f == "hkey_classes_root" || f == "hkcr") return &r.classes;
  return nullptr;
}

inline std::vector<std::string_view> Levels(std::string_view path) {
  std::vector<std::string_view> out;
  std::size_t from = 0;
  while (from <= path.size()) {
    std::size_t to = path.find('\\', from);
    if (to == std::string_view::npos) to = path.size();
    if (to > from) out.push_back(path.substr(from, to - from));
    from = to + 1;
  }
  return out;
}

inline void SetValue(Key& key, Value v) {
  for (Value& old : key.values) {
    if (Fold(old.name) == Fold(v.name)) {
      old.type = v.type;
      old.data = std::move(v.data);
      return;
    }
  }
  key.values.push_back(std::move(v));
}

inline void DeleteValue(Key& key, std::string_view name) {
  for (auto it = key.values.begin(); it != key.values.end(); ++it) {
    if (Fold(it->name) == Fold(name)) {
      key.values.erase(it);
      return;
    }
  }
}

}  // namespace detail

// Applies a text to the model; false, with the line and why, when the text is not in the
// layout (the model may then be changed part way).
inline bool Apply(std::string_view text, Registry& reg, std::string& why) {
  using namespace detail;
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  std::vector<std::string_view> lines;
  for (std::size_t from = 0; from <= text.size();) {
    std::size_t to = text.find('\n', from);
    if (to == std::string_view::npos) to = text.size();
    std::string_view line = text.substr(from, to - from);
    while (!line.empty() && (Blank(line.back()) || line.back() == '\r')) line.remove_suffix(1);
    lines.push_back(SkipBlanks(line));
    from = to + 1;
  }
  bool header = false;
  Key* current = nullptr;
  for (std::size_t n = 0; n < lines.size(); ++n) {
    const std::string at = "line " + std::to_string(n + 1) + ": ";
    std::string_view line = lines[n];
    if (line.empty() || line.front() == ';') continue;
    if (!header) {
      if (line != "Windows Registry Editor Version 5.00") return why = at + "no header", false;
      header = true;
      continue;
    }
    if (line.front() == '[') {
      if (line.back() != ']' || line.size() < 2) return why = at + "a key line without ']'", false;
      std::string_view path = line.substr(1, line.size() - 2);
      const bool remove = path.starts_with('-');
      if (remove) path.remove_prefix(1);
      const std::vector<std::string_view> levels = Levels(path);
      Key* key = levels.empty() ? nullptr : RootOf(reg, levels[0]);
      if (key == nullptr) return why = at + "no root", false;
      if (remove && levels.size() == 1) return why = at + "a root deleted", false;
      for (std::size_t i = 1; key != nullptr && i < levels.size(); ++i) {
        const std::string folded = Fold(levels[i]);
        auto it = key->subkeys.find(folded);
        if (remove && (it == key->subkeys.end() || i + 1 == levels.size())) {
          if (it != key->subkeys.end()) key->subkeys.erase(it);
          key = nullptr;
          break;
        }
        if (it == key->subkeys.end()) {
          it = key->subkeys.emplace(folded, std::make_unique<Key>()).first;
          it->second->name = std::string(levels[i]);
        }
        key = it->second.get();
      }
      current = remove ? nullptr : key;
      continue;
    }
    if (current == nullptr) return why = at + "a value outside a key", false;
    std::string_view rest = line;
    Value v;
    if (rest.front() == '@') {
      rest.remove_prefix(1);
    } else if (!Quoted(rest, v.name)) {
      return why = at + "no value name", false;
    }
    rest = SkipBlanks(rest);
    if (!rest.starts_with('=')) return why = at + "no '='", false;
    rest = SkipBlanks(rest.substr(1));
    if (rest == "-") {
      DeleteValue(*current, v.name);
      continue;
    }
    if (rest.starts_with('"')) {
      if (!Quoted(rest, v.data) || !SkipBlanks(rest).empty()) return why = at + "a broken quoted text", false;
      v.type = kText;
    } else if (rest.starts_with("dword:")) {
      const std::string_view digits = rest.substr(6);
      if (digits.empty() || digits.size() > 8) return why = at + "a dword of no or too many digits", false;
      std::uint32_t number = 0;
      for (char c : digits) {
        if (Hex(c) < 0) return why = at + "a dword with a non-hex digit", false;
        number = number * 16 + static_cast<std::uint32_t>(Hex(c));
      }
      v.type = kNumber;
      v.data = std::to_string(number);
    } else if (rest.starts_with("hex(1):") || rest.starts_with("hex(2):")) {
      v.type = rest[4] == '1' ? kText : kExpandText;
      std::string hex(rest.substr(7));
      while (hex.ends_with('\\')) {
        hex.pop_back();
        if (++n == lines.size() || lines[n].empty()) return why = at + "hex data cut short", false;
        hex += lines[n];
      }
      std::string bytes;
      if (!HexBytes(hex, bytes) || bytes.size() % 2 != 0) return why = at + "broken hex data", false;
      std::u16string units;
      for (std::size_t i = 0; i < bytes.size(); i += 2) {
        const char16_t u = static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                                 static_cast<unsigned char>(bytes[i + 1]) << 8);
        if (u == 0) break;
        units += u;
      }
      v.data = Utf16ToUtf8(units);
    } else {
      return why = at + "a value of no known kind", false;
    }
    SetValue(*current, std::move(v));
  }
  if (!header) return why = "no header", false;
  return true;
}

// The first place where two keys differ, or empty when they hold the same.
inline std::string Difference(const Key& expected, const Key& actual, const std::string& path) {
  if (expected.name != actual.name) return path + ": spelt '" + actual.name + "', not '" + expected.name + "'";
  for (std::size_t i = 0; i < expected.values.size() || i < actual.values.size(); ++i) {
    if (i == expected.values.size()) return path + ": a value '" + actual.values[i].name + "' no one wrote";
    if (i == actual.values.size()) return path + ": the value '" + expected.values[i].name + "' is missing";
    const Value &e = expected.values[i], &a = actual.values[i];
    if (e.name != a.name || e.type != a.type || e.data != a.data)
      return path + ": value " + std::to_string(i) + " is '" + a.name + "' (" + std::to_string(a.type) + ") \"" +
             a.data + "\", not '" + e.name + "' (" + std::to_string(e.type) + ") \"" + e.data + "\"";
  }
  auto e = expected.subkeys.begin(), a = actual.subkeys.begin();
  for (; e != expected.subkeys.end() && a != actual.subkeys.end(); ++e, ++a) {
    if (e->first != a->first) break;
    std::string d = Difference(*e->second, *a->second, path + "\\" + e->second->name);
    if (!d.empty()) return d;
  }
  if (e != expected.subkeys.end() && (a == actual.subkeys.end() || e->first < a->first))
    return path + ": the key '" + e->second->name + "' is missing";
  if (a != actual.subkeys.end()) return path + ": a key '" + a->second->name + "' no one made";
  return {};
}

inline std::string Difference(const Registry& expected, const Registry& actual) {
  std::string d = Difference(expected.user, actual.user, "HKEY_CURRENT_USER");
  return d.empty() ? Difference(expected.classes, actual.classes, "HKEY_CLASSES_ROOT") : d;
}

}  // namespace regimport_model
