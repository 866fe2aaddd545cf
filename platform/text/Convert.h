#pragma once
// The platform's number conversions.
//
// StrToInt is strict: an optional sign and decimal digits, nothing else. Blanks, an empty
// text, hexadecimal forms and values outside 32 bits all raise EConvertError, whose message
// quotes the offending text, so a reader that hits a bad field says which one.
//
// FloatToStr writes the general floating-point text: up to 15 significant digits, trailing
// zeros dropped, scientific form ("1.5E-6") below 0.00001 or from 10^15 up; the decimal
// separator is always ".", whatever the user's locale.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

class EConvertError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

int32_t StrToInt(std::string_view text);
std::string FloatToStr(double value);
