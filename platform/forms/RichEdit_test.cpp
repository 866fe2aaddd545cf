// The rich edit painted without a window: RTF in Korean with its colours, plain text in the
// default attributes, word wrap, lines and files, and scrolling by bar and wheel.
#include "platform/forms/RichEdit.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/forms/FormReader.h"
#include "platform/forms/FormsTestSupport.h"
#include "platform/text/CodePage.h"

namespace {

const TColor kBack = RGB(233, 247, 246);
const TColor kGrey = RGB(101, 101, 101);

// A rich edit filling a form of its size, as the lecture's commentary box is set up.
class RichEditTest : public TFilledFormFixture<TRichEdit> {
 protected:
  TRichEdit& edit = control;

  void Make(int w = 173, int h = 207) {
    Fill(w, h);
    edit.SetColor(kBack);
    edit.Font()->SetName(Utf8ToCp949("굴림"));
    edit.Font()->SetHeight(-12);
    edit.Font()->SetColor(kGrey);
    edit.SetScrollBars(ssVertical);
    edit.SetBorderStyle(bsNone);
    form.Show();
  }
};

std::string Lines(int n) {
  std::string s;
  for (int i = 1; i <= n; ++i) s += "line " + std::to_string(i) + "\r\n";
  return s;
}

TEST_F(RichEditTest, KoreanRtfPaintsEachRunInItsColour) {
  Make();
  edit.Lines().LoadFromString(
      "{\\rtf1\\ansi\\ansicpg949\\deff0{\\fonttbl{\\f0\\fnil\\fcharset129 \\'b1\\'bc\\'b8\\'b2;}}"
      "{\\colortbl ;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}"
      "\\f0\\fs24 \\'c8\\'e6\\'c0\\'cc \\cf1\\'bc\\'b1\\'bc\\'f6\\cf0\\par"
      "\\cf2\\b\\u44032?\\u45208?\\b0\\par}");
  ASSERT_EQ(edit.Lines().Count(), 2);
  EXPECT_EQ(Cp949ToUtf8(edit.Lines()[0]), "흑이 선수");
  EXPECT_EQ(Cp949ToUtf8(edit.Lines()[1]), "가나");

  const TBitmap& s = Paint();
  const TRect all{0, 0, 173, 207};
  const TRect grey = InkBounds(s, kGrey, all);
  const TRect red = InkBounds(s, clRed, all);
  const TRect blue = InkBounds(s, clBlue, all);
  ASSERT_FALSE(grey.IsEmpty());
  ASSERT_FALSE(red.IsEmpty());
  ASSERT_FALSE(blue.IsEmpty());
  // The automatic colour is the control's font colour; the red word follows the grey one
  // on the same line, and the blue line lies below both.
  EXPECT_GE(red.Left, grey.Right);
  EXPECT_LT(red.Top, grey.Bottom);
  EXPECT_GE(blue.Top, std::max(grey.Bottom, red.Bottom) - 1);
  EXPECT_LT(blue.Left, red.Left);
  // 12 points is 16 pixels: the Korean glyphs are taller than the 12-pixel default text.
  EXPECT_GE(red.Height(), 12);
  EXPECT_EQ(PixelAt(s, 170, 200), kBack);
  EXPECT_FALSE(edit.ScrollBarShown());
}

TEST_F(RichEditTest, DefaultAttributesSizeAppliesToPlainTextOnly) {
  Make();
  edit.Lines().SetText("abc");
  edit.DefAttributes().SetSize(20);
  const int big = edit.Flow().Lines()[0].TextHeight;
  edit.DefAttributes().SetSize(1);
  edit.DefAttributes().SetSize(9);
  const int small = edit.Flow().Lines()[0].TextHeight;
  EXPECT_LT(small, big);
  EXPECT_GE(small, 10);  // 9 points: 12 pixels of character height

  edit.Lines().LoadFromString("{\\rtf1\\fs40 abc}");
  const int rtf = edit.Flow().Lines()[0].TextHeight;
  edit.DefAttributes().SetSize(1);
  edit.DefAttributes().SetSize(9);
  EXPECT_EQ(edit.Flow().Lines()[0].TextHeight, rtf);
  EXPECT_GT(rtf, small);
}

TEST_F(RichEditTest, SingleBorderFramesAndInsetsTheText) {
  Make(120, 60);
  edit.Lines().SetText("WWW");
  const TRect noBorder = InkBounds(Paint(), kGrey, {0, 0, 120, 60});
  edit.SetBorderStyle(bsSingle);
  const TBitmap& s = Paint();
  EXPECT_EQ(PixelAt(s, 0, 0), ColorToRGB(clBtnShadow));
  EXPECT_EQ(PixelAt(s, 1, 1), ColorToRGB(cl3DDkShadow));
  EXPECT_EQ(PixelAt(s, 119, 59), ColorToRGB(clBtnHighlight));
  const TRect framed = InkBounds(s, kGrey, {0, 0, 120, 60});
  EXPECT_EQ(framed.Left, noBorder.Left + 2);
  EXPECT_EQ(framed.Top, noBorder.Top + 2);
}

TEST_F(RichEditTest, BadRtfShowsWhatCanBeRead) {
  Make(173, 100);
  std::string deep = "{\\rtf1 ok";
  for (int i = 0; i < 3000; ++i) deep += "{\\b";
  const std::string samples[] = {
      "{\\rtf1 ok{\\fs999999999999 \\'b0",    // huge size, cut in a character
      "{\\rtf1 ok}}}}{{{",                        // unbalanced braces
      "{\\rtf1 ok\\u",                           // cut in an escape
      "{\\rtf1 ok\\bin999999999999",             // binary data longer than the text
      deep,
  };
  for (const auto& rtf : samples) {
    edit.Lines().LoadFromString(rtf);
    ASSERT_GE(edit.Lines().Count(), 1) << rtf.substr(0, 40);
    EXPECT_EQ(edit.Lines()[0].substr(0, 2), "ok") << rtf.substr(0, 40);
    EXPECT_FALSE(InkBounds(Paint(), kGrey, {0, 0, 173, 100}).IsEmpty()) << rtf.substr(0, 40);
  }
}

TEST_F(RichEditTest, PlainTextPaintsInTheFontColour) {
  Make();
  edit.Lines().LoadFromString("plain {\\b text}");  // not RTF: shown as it stands
  EXPECT_EQ(edit.Lines()[0], "plain {\\b text}");
  const TBitmap& s = Paint();
  EXPECT_FALSE(InkBounds(s, kGrey, {0, 0, 173, 207}).IsEmpty());
  EXPECT_TRUE(InkBounds(s, clBlack, {0, 0, 173, 207}).IsEmpty());
}

TEST_F(RichEditTest, WordWrapKeepsLinesInsideTheWidthAndKoreanCharactersWhole) {
  Make(100, 300);
  std::string words, korean;
  for (int i = 0; i < 20; ++i) words += "word ";
  for (int i = 0; i < 30; ++i) korean += "\xB0\xA1";  // one 30-character word
  edit.Lines().SetText(words + "\r\n" + korean);
  const auto& lines = edit.Flow().Lines();
  ASSERT_GT(lines.size(), 4u);
  for (const auto& l : lines)
    for (const auto& p : l.Pieces) {
      if (p.Text.find_first_not_of(' ') == std::string::npos) continue;  // hanging blanks
      EXPECT_LE(p.X + p.Width, 99) << p.Text;
      if (l.Paragraph == 1) {
        ASSERT_EQ(p.Text.size() % 2, 0u);
        for (std::size_t i = 0; i < p.Text.size(); i += 2) EXPECT_EQ(p.Text.substr(i, 2), "\xB0\xA1");
      }
    }
  // Wrapped lines still make two paragraphs.
  EXPECT_EQ(edit.Lines().Count(), 2);
  // Without word wrap each paragraph is one line.
  edit.SetWordWrap(false);
  EXPECT_EQ(edit.LineCount(), 2);
}

TEST_F(RichEditTest, LinesAddClearTextAndLineBreaks) {
  Make();
  edit.Lines().Add("one\r\ntwo");
  edit.Lines().Add("");
  EXPECT_EQ(edit.Lines().Count(), 3);
  EXPECT_EQ(edit.Text(), "one\r\ntwo\r\n\r\n");
  EXPECT_THROW(edit.Lines()[3], std::out_of_range);
  edit.Lines().LoadFromString("{\\rtf1 a\\line b}");
  EXPECT_EQ(edit.Lines().Count(), 1);
  EXPECT_EQ(edit.LineCount(), 2);  // the line break starts a second line
  edit.Lines().Clear();
  EXPECT_EQ(edit.Lines().Count(), 0);
  EXPECT_EQ(edit.Text(), "");
}

TEST_F(RichEditTest, LoadFromFileTakesRtfOrPlainTextAndKeepsLinesOnError) {
  const auto dir = std::filesystem::temp_directory_path() / "richedit_test";
  std::filesystem::create_directories(dir);
  const auto rtf = (dir / "c.ctf").string();
  const auto txt = (dir / "p.ctf").string();
  std::ofstream(rtf, std::ios::binary) << "{\\rtf1 {\\b bold}\\par x}\r\n";
  std::ofstream(txt, std::ios::binary) << "first\r\nsecond\r\n";
  Make();
  edit.Lines().LoadFromFile(rtf);
  ASSERT_EQ(edit.Lines().Count(), 2);
  EXPECT_TRUE(edit.Document().Paragraphs[0].Runs[0].Format.Bold);
  edit.Lines().LoadFromFile(txt);
  EXPECT_EQ(edit.Text(), "first\r\nsecond\r\n");
  EXPECT_THROW(edit.Lines().LoadFromFile((dir / "missing").string()), std::runtime_error);
  EXPECT_EQ(edit.Text(), "first\r\nsecond\r\n");
  std::filesystem::remove_all(dir);
}

TEST_F(RichEditTest, ScrollsByBarArrowsTrackThumbAndWheel) {
  Make(120, 80);
  edit.Lines().SetText(Lines(30));
  ASSERT_TRUE(edit.ScrollBarShown());
  const int h = edit.Flow().Lines()[0].Height;
  const int visible = 80 / h;
  const int maxTop = 30 - visible;
  EXPECT_EQ(edit.TopLine(), 0);

  // The bar is painted in button colours over the right 16 pixels.
  const TBitmap& s = Paint();
  EXPECT_NE(PixelAt(s, 112, 40), kBack);
  EXPECT_NE(PixelAt(s, 112, 40), PixelAt(s, 113, 40));  // the track's checker
  EXPECT_EQ(PixelAt(s, 100, 78), kBack);

  struct Step {
    const char* What;
    std::function<void()> Do;
    int Top;
  };
  const Step steps[] = {
      {"down arrow", [&] { edit.HandleMouseDown(mbLeft, {}, 112, 75); edit.HandleMouseUp(mbLeft, {}, 112, 75); }, 1},
      {"wheel down", [&] { edit.MouseWheel(-120); }, 4},
      {"up arrow", [&] { edit.HandleMouseDown(mbLeft, {}, 112, 3); edit.HandleMouseUp(mbLeft, {}, 112, 3); }, 3},
      {"track below the thumb", [&] { edit.HandleMouseDown(mbLeft, {}, 112, 62); edit.HandleMouseUp(mbLeft, {}, 112, 62); }, 3 + (30 - maxTop)},
      {"wheel far up", [&] { edit.MouseWheel(120 * 50); }, 0},
      {"scroll far down", [&] { edit.ScrollBy(1000); }, maxTop},
  };
  for (const auto& st : steps) {
    st.Do();
    EXPECT_EQ(edit.TopLine(), st.Top) << st.What;
  }

  // Dragging the thumb to the top and back to the bottom.
  edit.SetTopLine(maxTop);
  Paint();
  // The thumb: the rows of the track that are plain button face across the middle.
  int thumbTop = -1;
  for (int y = 16; y < 64 && thumbTop < 0; ++y) {
    bool face = true;
    for (int x = 107; x < 117; ++x) face = face && PixelAt(shot_, x, y) == ColorToRGB(clBtnFace);
    if (face) thumbTop = y;
  }
  ASSERT_GT(thumbTop, 16);
  edit.HandleMouseDown(mbLeft, {}, 112, thumbTop + 1);
  edit.HandleMouseMove({ssLeft}, 112, 0);
  EXPECT_EQ(edit.TopLine(), 0);
  edit.HandleMouseMove({ssLeft}, 112, 79);
  EXPECT_EQ(edit.TopLine(), maxTop);
  edit.HandleMouseUp(mbLeft, {}, 112, 79);

  // Scrolled to the end the last line is painted at the bottom: its ink lies in the last
  // line's band and nothing is drawn over the bar.
  const TBitmap& end = Paint();
  const TRect ink = InkBounds(end, kGrey, {0, 0, 104, 80});
  ASSERT_FALSE(ink.IsEmpty());
  EXPECT_GE(ink.Bottom, 80 - h - 2);
  EXPECT_LE(ink.Right, 104);

  // A held arrow repeats after a pause, and stops where the pointer leaves it.
  edit.SetTopLine(0);
  const TPoint down = edit.ClientToScreen({112, 75});
  sys_->InjectMouseMove(down.X, down.Y);
  sys_->InjectMouseDown(down.X, down.Y);
  sys_->RunFor(300);
  EXPECT_EQ(edit.TopLine(), 1);  // the press itself
  sys_->RunFor(200);  // repeats at 400, 450 and 500 ms
  EXPECT_EQ(edit.TopLine(), 4);
  sys_->InjectMouseMove(down.X, down.Y - 40);  // off the arrow, still held
  sys_->RunFor(500);
  EXPECT_EQ(edit.TopLine(), 4);
  sys_->InjectMouseUp(down.X, down.Y - 40);
  sys_->RunFor(500);
  EXPECT_EQ(edit.TopLine(), 4);

  // With the focus the keys scroll.
  edit.SetFocus();
  auto press = [&](std::initializer_list<unsigned> keys) {
    for (unsigned k : keys) {
      sys_->InjectKeyDown(k);
      sys_->InjectKeyUp(k);
    }
    sys_->ProcessMessages();
  };
  press({VK_HOME, VK_DOWN, VK_DOWN});
  EXPECT_EQ(edit.TopLine(), 2);
  press({VK_NEXT});
  EXPECT_EQ(edit.TopLine(), 2 + (30 - maxTop));
  press({VK_END, VK_UP});
  EXPECT_EQ(edit.TopLine(), maxTop - 1);
}

TEST_F(RichEditTest, FormTextSetsTheBoxAndRefusesAnEditableOne) {
  const TClassRegistry classes = StandardClassesWith(RegisterRichEdit);
  TForm f(nullptr);
  TRichEdit* e = ReadOneComponent<TRichEdit>(f, classes, "CommentM", "TRichEdit",
                                             "    BorderStyle = bsNone\n    ReadOnly = True\n"
                                             "    ScrollBars = ssVertical\n    Lines.Strings = ('a' 'b')\n");
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->ScrollBars(), ssVertical);
  EXPECT_EQ(e->BorderStyle(), bsNone);
  EXPECT_EQ(e->Text(), "a\r\nb\r\n");

  EXPECT_THROW(ReadIntoOwnForm(classes, OneComponentForm("E", "TRichEdit", "    ReadOnly = False\n")),
               EFormReadError);
}

}  // namespace
