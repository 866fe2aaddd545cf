#include "platform/text/AsciiCase.h"

#include <gtest/gtest.h>

namespace {

// Only A-Z fold: the punctuation 32 places away ('[' and '{', '@' and '`') stays apart, and
// so do bytes above 127, which in one code page are a letter pair and in another half of a
// two-byte character.
TEST(AsciiCaseTest, OnlyAsciiLettersFold) {
  const struct { const char* a; const char* b; bool same; } rows[] = {
      {"Left", "LEFT", true},      {"onClick", "ONCLICK", true}, {"", "", true},
      {"left", "lef", false},      {"[", "{", false},            {"@", "`", false},
      {"\xC0", "\xE0", false},     {"\xB0\xA1", "\xB0\xA1", true}, {"A1", "a2", false},
  };
  for (const auto& r : rows) EXPECT_EQ(SameTextAscii(r.a, r.b), r.same) << r.a << " / " << r.b;
  EXPECT_EQ(AsciiLowerText("Mixed CASE [9] \xC0\xB0"), "mixed case [9] \xC0\xB0");
}

}  // namespace
