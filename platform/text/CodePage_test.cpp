// Code page 949 to and from Unicode, with invalid input.
#include <gtest/gtest.h>

#include "platform/text/CodePage.h"

namespace {

TEST(CodePage, KoreanRoundTrips) {
  const std::string utf8 = "알림: 가나다 △Ⅹ○□ abc 123";
  const std::string cp = Utf8ToCp949(utf8);
  EXPECT_EQ(cp.substr(0, 4), "\xBE\xCB\xB8\xB2");  // 알림
  EXPECT_EQ(Cp949ToUtf8(cp), utf8);
  EXPECT_EQ(Utf16ToCp949(Cp949ToUtf16(cp)), cp);
  EXPECT_EQ(Cp949ToUtf16(cp), Utf8ToUtf16(utf8));
  EXPECT_EQ(Utf16ToUtf8(Utf8ToUtf16(utf8)), utf8);
  EXPECT_EQ(Utf32ToUtf8(Cp949ToUtf32(cp)), utf8);
  // The extended syllables of the code page (not in the older Korean standard) too.
  EXPECT_EQ(Cp949ToUtf8(Utf8ToCp949("똠방각하 햏")), "똠방각하 햏");
}

TEST(CodePage, InvalidBytesBecomeReplacementCharacters) {
  struct Case {
    std::string cp949, utf8;
  } cases[] = {
      {"a\x80z", "a\xEF\xBF\xBDz"},                  // a byte that starts nothing
      {"a\xFF", "a\xEF\xBF\xBD"},                    // ditto at the end
      {"\xB0", "\xEF\xBF\xBD"},                      // a lead byte cut off
      {"\xB0\x0A" "b", "\xEF\xBF\xBD\nb"},           // a lead byte before a line end keeps it
      {"\xC9\xA1", "\xEF\xBF\xBD\xEF\xBF\xBD"},      // an unassigned pair
      {std::string("x\0y", 3), std::string("x\0y", 3)},  // NUL passes through
  };
  for (const Case& k : cases) EXPECT_EQ(Cp949ToUtf8(k.cp949), k.utf8) << k.cp949;
}

TEST(CodePage, UnrepresentableAndInvalidUnicodeBecomeQuestionMarks) {
  EXPECT_EQ(Utf8ToCp949("a\xF0\x9F\x98\x80" "b"), "a?b");   // an emoji
  EXPECT_EQ(Utf8ToCp949("\xC3\x28"), "?(");                 // broken UTF-8
  EXPECT_EQ(Utf8ToCp949("\xED\xA0\x80"), "???");            // an encoded surrogate
  EXPECT_EQ(Utf8ToCp949("\xC0\xAF"), "??");                 // overlong
  EXPECT_EQ(Utf16ToCp949(u"\xD800x"), "?x");                // a lone surrogate
  EXPECT_EQ(Utf16ToUtf8(u"\U0001F600"), "\xF0\x9F\x98\x80");
}

}  // namespace
