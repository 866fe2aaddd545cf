#include "platform/text/Convert.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ConvertTest, StrToIntAcceptsSignAndDigitsOnly) {
  const struct { std::string text; int32_t value; } good[] = {
      {"0", 0},          {"19", 19},         {"+7", 7},
      {"-12", -12},      {"007", 7},         {"2147483647", 2147483647},
      {"-2147483648", INT32_MIN},
  };
  for (const auto& c : good) EXPECT_EQ(StrToInt(c.text), c.value) << c.text;

  const std::string bad[] = {"",  "-",   "+",      " 1",  "1 ",   "1\r",       "0x10", "$10",
                             "1.0", "--1", "12a",  "\xb0\xa1", "2147483648", "-2147483649",
                             "99999999999999999999"};
  for (const auto& text : bad) EXPECT_THROW(StrToInt(text), EConvertError) << text;
}

TEST(ConvertTest, ErrorMessageNamesTheText) {
  try {
    StrToInt("<html>");
    FAIL();
  } catch (const EConvertError& e) {
    EXPECT_EQ(std::string(e.what()), "'<html>' is not a valid integer value");
  }
  // A long text is cut, never inside a two-byte character.
  std::string longText(63, 'x');
  longText += "\xb0\xa1" + std::string(100, 'y');
  try {
    StrToInt(longText);
    FAIL();
  } catch (const EConvertError& e) {
    EXPECT_EQ(std::string(e.what()), "'" + std::string(63, 'x') + "...' is not a valid integer value");
  }
}

TEST(ConvertTest, FloatToStrGeneralForm) {
  const struct { double value; const char* text; } cases[] = {
      {0.0, "0"},
      {1.0, "1"},
      {-0.5, "-0.5"},
      {0.1, "0.1"},
      {0.30151134457776363, "0.301511344577764"},
      {123456789012345.0, "123456789012345"},
      {1234567890123456.0, "1.23456789012346E15"},
      {0.00001, "0.00001"},
      {0.0000015, "1.5E-6"},
      {-0.000123, "-0.000123"},
      {2.5e20, "2.5E20"},
  };
  for (const auto& c : cases) EXPECT_EQ(FloatToStr(c.value), c.text) << c.text;
}

}  // namespace
