#include "platform/text/Convert.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/text/CodePage.h"

namespace {

// The offending text as the message shows it: whole when short, else its first bytes
// (never half a Korean character) followed by "...".
std::string Quoted(std::string_view text) {
  constexpr std::size_t kMaxShown = 64;
  if (text.size() <= kMaxShown) return "'" + std::string(text) + "'";
  return "'" + std::string(text.substr(0, Cp949FitLength(text, kMaxShown))) + "...'";
}

[[noreturn]] void NotAnInteger(std::string_view text) {
  throw EConvertError(Quoted(text) + " is not a valid integer value");
}

}  // namespace

int32_t StrToInt(std::string_view text) {
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  if (i == text.size()) NotAnInteger(text);
  // Accumulate as a negative number so that -2147483648 fits.
  int64_t value = 0;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c < '0' || c > '9') NotAnInteger(text);
    value = value * 10 - (c - '0');
    if (value < INT32_MIN) NotAnInteger(text);
  }
  if (!negative) {
    if (value < -static_cast<int64_t>(INT32_MAX)) NotAnInteger(text);
    value = -value;
  }
  return static_cast<int32_t>(value);
}

std::string FloatToStr(double value) {
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value > 0 ? "INF" : "-INF";
  if (value == 0) return "0";

  // 15 significant digits and the decimal exponent of the first one. "%e" never uses the
  // locale's separator for anything but the point, which we skip.
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.14e", value);
  std::string digits;
  const char* p = buf;
  const bool negative = *p == '-';
  if (negative) ++p;
  for (; *p != 'e'; ++p)
    if (*p >= '0' && *p <= '9') digits += *p;
  const int exponent = std::atoi(p + 1);
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();

  std::string out = negative ? "-" : "";
  if (exponent >= -5 && exponent < 15) {
    if (exponent < 0) {
      out += "0.";
      out.append(static_cast<std::size_t>(-exponent - 1), '0');
      out += digits;
    } else if (digits.size() <= static_cast<std::size_t>(exponent) + 1) {
      out += digits;
      out.append(static_cast<std::size_t>(exponent) + 1 - digits.size(), '0');
    } else {
      out += digits.substr(0, static_cast<std::size_t>(exponent) + 1);
      out += '.';
      out += digits.substr(static_cast<std::size_t>(exponent) + 1);
    }
  } else {
    out += digits[0];
    if (digits.size() > 1) {
      out += '.';
      out += digits.substr(1);
    }
    out += 'E';
    out += std::to_string(exponent);
  }
  return out;
}
