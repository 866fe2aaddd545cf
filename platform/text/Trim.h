#pragma once
// A text without the given bytes at its ends. Each reader names the blanks it drops: a file
// mask only spaces, a page the HTML blanks, a registry text spaces and tabs (and the CR of a
// CR LF line end on the right).

#include <string_view>

constexpr std::string_view TrimLeft(std::string_view text, std::string_view blanks) {
  const std::size_t from = text.find_first_not_of(blanks);
  return from == std::string_view::npos ? std::string_view() : text.substr(from);
}

constexpr std::string_view TrimRight(std::string_view text, std::string_view blanks) {
  const std::size_t last = text.find_last_not_of(blanks);
  return last == std::string_view::npos ? std::string_view() : text.substr(0, last + 1);
}

constexpr std::string_view Trim(std::string_view text, std::string_view blanks) {
  return TrimRight(TrimLeft(text, blanks), blanks);
}
