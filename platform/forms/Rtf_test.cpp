#include "platform/forms/Rtf.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "platform/text/CodePage.h"

namespace {

const std::string kGa = "\xB0\xA1";  // 가 in code page 949
const std::string kNa = "\xB3\xAA";  // 나

// One paragraph per "|"-separated part; each run as "<text>" followed by its format marks:
// b i u, s<half points>, c<rrggbb> when not automatic, f<face> when named.
std::string Describe(const TRtfDocument& d) {
  std::string out;
  for (std::size_t i = 0; i < d.Paragraphs.size(); ++i) {
    if (i) out += "|";
    for (const auto& r : d.Paragraphs[i].Runs) {
      out += "<" + r.Text + ">";
      const auto& f = r.Format;
      if (f.Bold) out += "b";
      if (f.Italic) out += "i";
      if (f.Underline) out += "u";
      out += "s" + std::to_string(f.HalfPoints);
      if (f.Color != clDefault) {
        char buf[8];
        std::snprintf(buf, sizeof buf, "%02x%02x%02x", GetRValue(f.Color), GetGValue(f.Color),
                      GetBValue(f.Color));
        out += std::string("c") + buf;
      }
      if (!f.FontName.empty()) out += "f" + f.FontName;
    }
  }
  return out;
}

struct TextCase {
  const char* Name;
  std::string Rtf;
  std::string Plain;  // paragraphs joined by CR LF
};

class RtfText : public ::testing::TestWithParam<TextCase> {};

TEST_P(RtfText, ReadsPlainText) {
  const auto& c = GetParam();
  EXPECT_EQ(ReadRtf(c.Rtf).PlainText(), c.Plain) << c.Rtf;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RtfText,
    ::testing::Values(
        TextCase{"simple", "{\\rtf1 Hello world}", "Hello world"},
        TextCase{"paragraphs", "{\\rtf1 one\\par two\\par}", "one\r\ntwo"},
        TextCase{"empty_paragraph_kept", "{\\rtf1 a\\par\\par b}", "a\r\n\r\nb"},
        TextCase{"line_and_tab", "{\\rtf1 a\\line b\\tab c}", "a\nb\tc"},
        TextCase{"source_line_ends_ignored", "{\\rtf1 a\r\nb}", "ab"},
        TextCase{"backslash_newline_is_par", "{\\rtf1 a\\\nb}", "a\r\nb"},
        TextCase{"escaped_symbols", "{\\rtf1 \\{x\\}\\\\}", "{x}\\"},
        TextCase{"nbsp_hyphens", "{\\rtf1 a\\~b\\-c\\_d}", "a bc-d"},
        TextCase{"word_delimiter_space_eaten", "{\\rtf1 \\b  x}", " x"},
        TextCase{"hex_korean_pair", "{\\rtf1 \\'b0\\'a1\\'b3\\'aa}", kGa + kNa},
        TextCase{"hex_upper_case", "{\\rtf1 \\'B0\\'A1}", kGa},
        TextCase{"raw_korean_bytes", "{\\rtf1 " + kGa + "}", kGa},
        TextCase{"lone_lead_byte", "{\\rtf1 \\'b0!}", "?!"},
        TextCase{"lead_before_par", "{\\rtf1 \\'b0\\par y}", "?\r\ny"},
        TextCase{"unicode_with_fallback", "{\\rtf1 \\u44032?\\u45208?}", kGa + kNa},
        TextCase{"unicode_negative", "{\\rtf1 \\u-21504?}", kGa},  // 44032 - 65536
        TextCase{"uc2_skips_hex_pair", "{\\rtf1\\uc2 \\u44032\\'b0\\'a1!}", kGa + "!"},
        TextCase{"uc0_no_fallback", "{\\rtf1\\uc0 \\u44032x}", kGa + "x"},
        TextCase{"uc_scoped_to_group", "{\\rtf1 {\\uc2 a}\\u44032?b}", "a" + kGa + "b"},
        TextCase{"unicode_not_in_code_page", "{\\rtf1 \\u9731?x}", "?x"},
        TextCase{"unicode_control_char_dropped", "{\\rtf1 a\\u1?b}", "ab"},
        TextCase{"surrogate_pair", "{\\rtf1 \\u-10179?\\u-8704?z}", "?z"},
        TextCase{"star_destination", "{\\rtf1 a{\\*\\generator Writer;}b}", "ab"},
        TextCase{"unknown_star_destination", "{\\rtf1 a{\\*\\foo {x} y}b}", "ab"},
        TextCase{"stylesheet_info_skipped",
                 "{\\rtf1{\\stylesheet{\\s0 Normal;}}{\\info{\\title T}{\\author A}}x}", "x"},
        TextCase{"pict_with_binary_braces", "{\\rtf1 a{\\pict\\bin4 }}{{b}c}", "ac"},
        TextCase{"field_result_shown",
                 "{\\rtf1 {\\field{\\*\\fldinst HYPERLINK \"u\"}{\\fldrslt link}}}", "link"},
        TextCase{"unknown_words_ignored", "{\\rtf1\\ansi\\ansicpg949\\deflang1042\\viewkind4 x}",
                 "x"},
        TextCase{"named_quotes", "{\\rtf1 \\lquote a\\rquote}", "\xA1\xAE" "a\xA1\xAF"},
        TextCase{"text_after_document_ignored", "{\\rtf1 a}b", "a"},
        TextCase{"missing_closing_braces", "{\\rtf1 a{\\b b", "ab"},
        TextCase{"extra_closing_brace", "{\\rtf1 a}}}x", "a"},
        TextCase{"truncated_hex", "{\\rtf1 a\\'b", "a"},
        TextCase{"truncated_hex_no_digit", "{\\rtf1 a\\'", "a"},
        TextCase{"backslash_at_end", "{\\rtf1 a\\", "a"},
        TextCase{"truncated_unicode", "{\\rtf1 a\\u", "a"},
        TextCase{"control_word_cut_at_32_letters",
                 "{\\rtf1 \\aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa x}",
                 "x"},
        TextCase{"bin_longer_than_input", "{\\rtf1 a\\bin99999999999 bcd}", "a"}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(Rtf, CharacterFormatsAndGroups) {
  const std::string rtf =
      "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fnil\\fcharset129 \\'b1\\'bc\\'b8\\'b2;}"
      "{\\f1\\fswiss Arial;}}"
      "{\\colortbl ;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}"
      "\\fs18 plain {\\b bold {\\i both}} \\ul under\\ulnone  \\cf1 red\\cf2 blue\\cf0 auto"
      "\\par\\f1\\fs24\\b\\i\\ul x\\plain y\\b z}";
  const std::string gulim = "\xB1\xBC\xB8\xB2";  // 굴림
  EXPECT_EQ(Describe(ReadRtf(rtf)),
            "<plain >s18f" + gulim + "<bold >bs18f" + gulim + "<both>bis18f" + gulim +
                "< >s18f" + gulim + "<under>us18f" + gulim + "< >s18f" + gulim +
                "<red>s18cff0000f" + gulim + "<blue>s18c0000fff" + gulim + "<auto>s18f" +
                gulim + "|<x>bius24fArial" + "<y>s24f" + gulim + "<z>bs24f" + gulim);
}

TEST(Rtf, FormatTable) {
  struct Case {
    std::string Body;
    std::string Expected;
  };
  const Case cases[] = {
      {"\\b x\\b0 y", "<x>bs24<y>s24"},
      {"\\i1 x\\i0 y", "<x>is24<y>s24"},
      {"\\ul x\\ul0 y", "<x>us24<y>s24"},
      {"\\fs0 x", "<x>s2"},                          // clamped up
      {"\\fs99999999999999 x", "<x>s400"},           // clamped down, no overflow
      {"\\fs-30 x", "<x>s2"},
      {"\\cf7 x", "<x>s24"},                         // no such colour: automatic
      {"\\cf-1 x", "<x>s24"},
      {"\\f9 x", "<x>s24"},                          // no such font: the default face
      {"{\\b {\\i {\\ul x}} y} z", "<x>bius24< y>bs24< z>s24"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Describe(ReadRtf("{\\rtf1 " + c.Body + "}")), c.Expected) << c.Body;
}

TEST(Rtf, ColourTableEntriesAndClamping) {
  const std::string rtf =
      "{\\rtf1{\\colortbl;\\red300\\green-5\\blue16;;\\blue200;}"
      "\\cf1 a\\cf2 b\\cf3 c}";
  // Entry 1 clamps its components; entry 2 is empty (automatic); entry 3 is blue only.
  EXPECT_EQ(Describe(ReadRtf(rtf)), "<a>s24cff0010<b>s24<c>s24c0000c8");
}

TEST(Rtf, FontTableWithoutInnerGroups) {
  const std::string rtf = "{\\rtf1{\\fonttbl\\f0\\froman Times;\\f1\\fswiss Helv;}\\f1 a\\f0 b}";
  EXPECT_EQ(Describe(ReadRtf(rtf)), "<a>s24fHelv<b>s24fTimes");
}

TEST(Rtf, DeepNestingIsReadUpToTheLimitAndSkippedBeyond) {
  std::string rtf = "{\\rtf1 a";
  for (int i = 0; i < 5000; ++i) rtf += "{";
  rtf += "deep";
  for (int i = 0; i < 5000; ++i) rtf += "}";
  rtf += "b}";
  EXPECT_EQ(ReadRtf(rtf).PlainText(), "ab");

  std::string shallow = "{\\rtf1 a";
  for (int i = 0; i < MaxGroupDepth - 2; ++i) shallow += "{";
  shallow += "in";
  for (int i = 0; i < MaxGroupDepth - 2; ++i) shallow += "}";
  shallow += "b}";
  EXPECT_EQ(ReadRtf(shallow).PlainText(), "ainb");
}

TEST(Rtf, KoreanSampleAsAWordProcessorWritesIt) {
  const std::string rtf =
      "{\\rtf1\\ansi\\ansicpg949\\deff0\\deflang1033\\deflangfe1042"
      "{\\fonttbl{\\f0\\fnil\\fcharset129 \\'b1\\'bc\\'b8\\'b2;}}\r\n"
      "{\\colortbl ;\\red255\\green0\\blue0;}\r\n"
      "{\\*\\generator Msftedit 5.41.15.1507;}\\viewkind4\\uc1\\pard\\lang1042\\f0\\fs18 "
      "\\'c8\\'e6\\'c0\\'cc \\cf1\\b\\'bc\\'b1\\'bc\\'f6\\cf0\\b0  \\uc2\\u44032\\'b0\\'a1\\par\r\n}";
  const TRtfDocument d = ReadRtf(rtf);
  ASSERT_EQ(d.Paragraphs.size(), 1u);
  EXPECT_EQ(Cp949ToUtf8(d.PlainText()), "흑이 선수 가");
  ASSERT_EQ(d.Paragraphs[0].Runs.size(), 3u);
  EXPECT_EQ(Cp949ToUtf8(d.Paragraphs[0].Runs[1].Text), "선수");
  EXPECT_EQ(d.Paragraphs[0].Runs[1].Format.Color, RGB(255, 0, 0));
  EXPECT_TRUE(d.Paragraphs[0].Runs[1].Format.Bold);
  EXPECT_EQ(Cp949ToUtf8(d.Paragraphs[0].Runs[0].Format.FontName), "굴림");
}

TEST(Rtf, IsRtfTable) {
  EXPECT_TRUE(IsRtf("{\\rtf1 x}"));
  EXPECT_TRUE(IsRtf("\r\n  {\\rtf"));
  EXPECT_FALSE(IsRtf("plain {\\rtf1}"));
  EXPECT_FALSE(IsRtf("{\\rt"));
  EXPECT_FALSE(IsRtf(""));
}

}  // namespace
