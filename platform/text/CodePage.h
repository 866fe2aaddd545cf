#pragma once
// The system code page (949, Korean) and its conversions to Unicode.
//
// Strings inside the system are std::string holding code page 949 bytes; they are converted
// only at the edges (drawing, COM strings, files the user names). Korean literals in the
// source are UTF-8 and go through Utf8ToCp949 once, e.g.
//   static const std::string kNotice = Utf8ToCp949("알림");
//
// The conversions never throw and never lose the rest of a string: a byte sequence that is
// not valid in the source encoding becomes U+FFFD when decoding, and a character that the
// code page cannot hold becomes '?' when encoding.

#include <cstddef>
#include <string>
#include <string_view>

std::string Cp949ToUtf8(std::string_view cp949);
std::string Utf8ToCp949(std::string_view utf8);
std::u16string Cp949ToUtf16(std::string_view cp949);
std::string Utf16ToCp949(std::u16string_view utf16);
std::u32string Cp949ToUtf32(std::string_view cp949);

// Between the Unicode forms; invalid input (bad UTF-8, lone surrogates) becomes U+FFFD.
std::u16string Utf8ToUtf16(std::string_view utf8);
std::string Utf16ToUtf8(std::u16string_view utf16);
std::u32string Utf8ToUtf32(std::string_view utf8);
std::string Utf32ToUtf8(std::u32string_view utf32);

// True when the byte starts a two-byte character of code page 949 (0x81..0xFE).
constexpr bool IsCp949LeadByte(unsigned char b) { return b >= 0x81 && b <= 0xFE; }

// Bytes of the character that starts at byte i of a code page 949 text: two for a lead byte
// with a byte after it, else one. i must be inside the text.
constexpr std::size_t Cp949CharLength(std::string_view s, std::size_t i) {
  return IsCp949LeadByte(static_cast<unsigned char>(s[i])) && i + 1 < s.size() ? 2 : 1;
}

// The longest start of the text, at most maxBytes long, that ends between two characters.
constexpr std::size_t Cp949FitLength(std::string_view s, std::size_t maxBytes) {
  std::size_t n = 0;
  while (n < s.size() && n + Cp949CharLength(s, n) <= maxBytes) n += Cp949CharLength(s, n);
  return n;
}

// Where the last character of the first `end` bytes starts, reading from the text's start
// (a trail byte can look like any other byte, so only a walk from the start tells). 0 for 0.
constexpr std::size_t Cp949LastCharStart(std::string_view s, std::size_t end) {
  std::size_t at = 0;
  for (std::size_t i = 0; i < end && i < s.size(); i += Cp949CharLength(s, i)) at = i;
  return at;
}
