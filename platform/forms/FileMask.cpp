#include "platform/forms/FileMask.h"

#include "platform/text/CodePage.h"
#include "platform/text/Trim.h"

namespace {

// The characters of a name: one byte each, two for a code page 949 pair.
std::vector<std::string_view> Chars(std::string_view s) {
  std::vector<std::string_view> out;
  for (std::size_t i = 0; i < s.size();) {
    const std::size_t n = Cp949CharLength(s, i);
    out.push_back(s.substr(i, n));
    i += n;
  }
  return out;
}

char Fold(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool Same(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  if (a.size() == 1) return Fold(a[0]) == Fold(b[0]);
  return a == b;
}

}  // namespace

bool MatchesMask(std::string_view name, std::string_view mask) {
  mask = Trim(mask, " ");
  if (mask == "*.*") return true;
  const auto n = Chars(name), m = Chars(mask);
  // The usual two-pointer match: on a mismatch, let the last star take one more character.
  std::size_t i = 0, j = 0, star = std::string_view::npos, mark = 0;
  while (i < n.size()) {
    if (j < m.size() && m[j] == "*") {
      star = j++;
      mark = i;
    } else if (j < m.size() && (m[j] == "?" || Same(m[j], n[i]))) {
      ++i;
      ++j;
    } else if (star != std::string_view::npos) {
      j = star + 1;
      i = ++mark;
    } else {
      return false;
    }
  }
  while (j < m.size() && m[j] == "*") ++j;
  return j == m.size();
}

bool MatchesPattern(std::string_view name, std::string_view pattern) {
  while (true) {
    const auto semi = pattern.find(';');
    const auto mask = Trim(pattern.substr(0, semi), " ");
    if (!mask.empty() && MatchesMask(name, mask)) return true;
    if (semi == std::string_view::npos) return false;
    pattern.remove_prefix(semi + 1);
  }
}

std::vector<TFilterEntry> ParseFilter(std::string_view filter) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start <= filter.size()) {
    const auto bar = filter.find('|', start);
    if (bar == std::string_view::npos) {
      parts.emplace_back(filter.substr(start));
      break;
    }
    parts.emplace_back(filter.substr(start, bar - start));
    start = bar + 1;
  }
  std::vector<TFilterEntry> out;
  for (std::size_t i = 0; i + 1 < parts.size(); i += 2) out.push_back({parts[i], parts[i + 1]});
  return out;
}
