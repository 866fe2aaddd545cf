// The read-only memo: its lines, word wrap and scrolling, painted without a window.
#include "platform/forms/Memo.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/forms/FormReader.h"
#include "platform/forms/FormsTestSupport.h"
#include "platform/text/CodePage.h"

namespace {

const TColor kBack = RGB(229, 229, 229);

class MemoTest : public TFilledFormFixture<TPlusMemoU> {
 protected:
  TPlusMemoU& memo = control;

  void Make(int w, int h) {
    Fill(w, h);
    memo.SetColor(kBack);
    memo.Font()->SetName(Utf8ToCp949("굴림체"));
    memo.Font()->SetHeight(-12);
    memo.Font()->SetColor(clBlack);
    memo.SetBorderStyle(bsNone);
    form.Show();
  }
};

TEST_F(MemoTest, AddSplitsAtLineEndsAndClearEmpties) {
  Make(186, 82);
  const std::string verdict = Utf8ToCp949("정답입니다.");
  memo.Lines().Add(verdict + "\r\n" + "comment line\r\nlast");
  memo.Lines().Add("");
  const struct {
    int Index;
    std::string Text;
  } expected[] = {{0, verdict}, {1, "comment line"}, {2, "last"}, {3, ""}};
  ASSERT_EQ(memo.Lines().Count(), 4);
  for (const auto& e : expected) EXPECT_EQ(memo.Lines().Strings(e.Index), e.Text);
  EXPECT_EQ(memo.Text(), verdict + "\r\ncomment line\r\nlast\r\n\r\n");
  EXPECT_THROW(memo.Lines().Strings(4), EStringListError);
  EXPECT_THROW(memo.Lines().Strings(-1), EStringListError);

  EXPECT_GT(CountInk(Paint(), clBlack, {0, 0, 186, 82}), 20);
  memo.Lines().Clear();
  EXPECT_EQ(memo.Lines().Count(), 0);
  EXPECT_EQ(CountInk(Paint(), clBlack, {0, 0, 186, 82}), 0);
  EXPECT_EQ(CountInk(shot_, kBack, {0, 0, 186, 82}), 186 * 82);
}

TEST_F(MemoTest, SetTextReplacesTheLines) {
  Make(100, 50);
  memo.Lines().Add("old");
  memo.Lines().SetText("a\nb\rc\r\n");
  EXPECT_EQ(memo.Text(), "a\r\nb\r\nc\r\n");
}

TEST_F(MemoTest, WordWrapOnByDefaultAndOff) {
  Make(80, 200);
  memo.Lines().Add("several short words that need more than one line");
  EXPECT_GT(memo.LineCount(), 2);
  memo.SetWordWrap(false);
  EXPECT_EQ(memo.LineCount(), 1);
}

TEST_F(MemoTest, VerticalScrollBarOnlyWhenAskedAndNeeded) {
  Make(120, 60);
  for (int i = 0; i < 12; ++i) memo.Lines().Add("line " + std::to_string(i));
  // No scroll bar (the daily problem's boxes): the text is cut, nothing scrolls by bar.
  EXPECT_FALSE(memo.ScrollBarShown());
  EXPECT_EQ(CountInk(Paint(), kBack, {105, 0, 120, 60}), 15 * 60);

  memo.SetScrollBars(ssVertical);
  EXPECT_TRUE(memo.ScrollBarShown());
  memo.HandleMouseDown(mbLeft, {}, 112, 55);  // the down arrow
  memo.HandleMouseUp(mbLeft, {}, 112, 55);
  EXPECT_EQ(memo.TopLine(), 1);
  memo.MouseWheel(-240);
  EXPECT_EQ(memo.TopLine(), 7);
  // Clearing goes back to the top; a short text needs no bar.
  memo.Lines().Clear();
  memo.Lines().Add("one");
  EXPECT_EQ(memo.TopLine(), 0);
  EXPECT_FALSE(memo.ScrollBarShown());
}

TEST_F(MemoTest, FormTextSetsTheMemo) {
  const TClassRegistry classes = StandardClassesWith(RegisterPlusMemo);
  TForm f(nullptr);
  TPlusMemoU* m = ReadOneComponent<TPlusMemoU>(f, classes, "QTitleM", "TPlusMemoU",
                                                "    BorderStyle = bsNone\n    ScrollBars = ssVertical\n"
                                                "    DisplayOnly = True\n    ReadOnly = True\n    Lines.Strings = ('x')\n");
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->ScrollBars(), ssVertical);
  EXPECT_EQ(m->Text(), "x\r\n");
  EXPECT_THROW(ReadIntoOwnForm(classes, OneComponentForm("M", "TPlusMemoU", "    DisplayOnly = False\n")),
               EFormReadError);
}

}  // namespace
