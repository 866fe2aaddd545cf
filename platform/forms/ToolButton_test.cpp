// The grouped tool buttons as the question board's tool strip uses them.
#include "platform/forms/ToolButton.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/forms/FormReader.h"
#include "platform/forms/FormsTestSupport.h"

namespace {

// The tool strip: buttons on a form, clicked through the window system.
struct Strip {
  TWindowSystem& sys;
  TForm panel{nullptr};
  std::vector<TLMDSpeedButton*> buttons;
  std::vector<std::string> clicks;

  explicit Strip(TWindowSystem& s) : sys(s) {
    panel.SetBounds(0, 0, 428, 61);
    panel.Show();
  }

  TLMDSpeedButton& Add(const std::string& name, int left, int width, int group) {
    auto* b = new TLMDSpeedButton(&panel);
    b->SetName(name);
    b->SetParent(&panel);
    b->SetBounds(left, 37, width, 20);
    b->SetGroupIndex(group);
    b->OnClick = [this, name](TObject*) { clicks.push_back(name); };
    buttons.push_back(b);
    return *b;
  }

  void Click(TLMDSpeedButton& b) {
    const TPoint p = b.ClientToScreen({5, 5});
    sys.InjectClick(p.X, p.Y);
    sys.RunFor(1000);  // no double clicks
  }

  std::string Down() const {
    std::string s;
    for (const auto* b : buttons)
      if (b->Pressed()) s += (s.empty() ? "" : ",") + b->Name();
    return s;
  }

  TColor At(int x, int y) {
    sys.ProcessMessages();
    TBitmap shot;
    sys.ComposeWindow(panel.Handle(), shot);
    return PixelToColor(shot.ScanLine(y)[x]);
  }
};

class ToolButton : public FormsFixture {};

TEST_F(ToolButton, GroupKeepsExactlyOneDown) {
  Strip s(*sys_);
  auto& open = s.Add("Open", 6, 22, 0);
  auto& bw = s.Add("BW", 63, 27, 1);
  auto& black = s.Add("B", 90, 22, 1);
  auto& white = s.Add("W", 112, 22, 1);
  auto& tri = s.Add("Tri", 269, 22, 1);
  bw.SetPressed(true);
  EXPECT_EQ(s.Down(), "BW");

  const struct {
    TLMDSpeedButton* Button;
    const char* Down;
  } steps[] = {
      {&black, "B"},   {&black, "B"},  // a second click leaves it down
      {&tri, "Tri"},   {&white, "W"},
      {&open, "W"},                    // a button outside the group does not touch it
      {&bw, "BW"},
  };
  for (const auto& st : steps) {
    s.Click(*st.Button);
    EXPECT_EQ(s.Down(), st.Down) << st.Button->Name();
  }
  EXPECT_EQ(s.clicks, (std::vector<std::string>{"B", "B", "Tri", "W", "Open", "BW"}));
  // Raising the group's pressed button by code is refused without AllowAllUp.
  bw.SetPressed(false);
  EXPECT_EQ(s.Down(), "BW");
}

TEST_F(ToolButton, AllowAllUpLetsTheGroupRiseAndIsSharedByTheGroup) {
  Strip s(*sys_);
  auto& a = s.Add("A", 0, 22, 2);
  auto& b = s.Add("B", 30, 22, 2);
  auto& other = s.Add("O", 60, 22, 3);
  a.SetAllowAllUp(true);
  EXPECT_TRUE(b.AllowAllUp());
  EXPECT_FALSE(other.AllowAllUp());
  s.Click(b);
  s.Click(b);
  EXPECT_EQ(s.Down(), "");
  s.Click(a);
  s.Click(other);
  EXPECT_EQ(s.Down(), "A,O");  // another group index is another group
}

TEST_F(ToolButton, GroupsAreCountedPerParent) {
  Strip s1(*sys_), s2(*sys_);
  auto& a = s1.Add("A", 0, 22, 1);
  auto& b = s2.Add("B", 0, 22, 1);
  a.SetPressed(true);
  b.SetPressed(true);
  EXPECT_TRUE(a.Pressed());
  EXPECT_TRUE(b.Pressed());
}

TEST_F(ToolButton, PlainButtonClicksOnlyOnReleaseOverIt) {
  Strip s(*sys_);
  auto& open = s.Add("Open", 6, 22, 0);
  open.SetPressed(true);  // group 0 never stays down
  EXPECT_FALSE(open.Pressed());
  const TPoint in = open.ClientToScreen({5, 5}), out = open.ClientToScreen({40, 5});
  sys_->InjectMouseMove(in.X, in.Y);
  sys_->InjectMouseDown(in.X, in.Y);
  sys_->InjectMouseMove(out.X, out.Y);
  sys_->InjectMouseUp(out.X, out.Y);  // released outside
  sys_->RunFor(1000);
  sys_->InjectClick(in.X, in.Y, ibRight);  // the right button
  sys_->RunFor(1000);
  EXPECT_TRUE(s.clicks.empty());
  s.Click(open);
  EXPECT_EQ(s.clicks, std::vector<std::string>{"Open"});
  EXPECT_FALSE(open.Pressed());
}

TEST_F(ToolButton, PaintsTheGlyphCentredAndShiftedWhenDown) {
  Strip s(*sys_);
  s.panel.SetColor(RGB(232, 231, 232));
  auto& b = s.Add("B", 90, 22, 1);
  TBitmap glyph(18, 18);
  glyph.Canvas()->Brush->Color = clFuchsia;  // the transparent colour (bottom-left pixel)
  glyph.Canvas()->FillRect({0, 0, 18, 18});
  glyph.Canvas()->Brush->Color = clBlack;
  glyph.Canvas()->FillRect({4, 4, 14, 14});
  b.SetGlyph(glyph);
  b.SetHint("hint");
  b.SetShowHint(true);

  auto at = [&](int x, int y) { return s.At(90 + x, 37 + y); };
  // Glyph at (2, 1) in a 22 x 20 button: black from 6 to 15 across, 5 to 14 down.
  EXPECT_EQ(at(6, 5), clBlack);
  EXPECT_EQ(at(15, 14), clBlack);
  EXPECT_EQ(at(16, 15), RGB(232, 231, 232));
  EXPECT_EQ(at(3, 2), RGB(232, 231, 232));  // the fuchsia frame of the glyph is transparent
  EXPECT_EQ(at(0, 0), RGB(232, 231, 232));  // flat: no frame while not pointed at
  const TPoint over = b.ClientToScreen({10, 10});
  sys_->InjectMouseMove(over.X, over.Y);
  EXPECT_EQ(at(0, 0), ColorToRGB(clBtnHighlight));  // raised while pointed at
  EXPECT_EQ(at(21, 19), ColorToRGB(clBtnShadow));
  sys_->InjectMouseMove(over.X, over.Y + 100);
  EXPECT_EQ(at(0, 0), RGB(232, 231, 232));

  b.SetPressed(true);
  EXPECT_EQ(at(16, 15), clBlack);  // moved one pixel right and down
  EXPECT_NE(at(6, 5), clBlack);
  EXPECT_EQ(at(0, 0), ColorToRGB(clBtnShadow));  // sunken frame
  EXPECT_EQ(at(21, 19), ColorToRGB(clBtnHighlight));
}

TEST_F(ToolButton, FormTextSetsTheGroupAfterEveryButtonExists) {
  const TClassRegistry classes = StandardClassesWith(RegisterSpeedButton);
  TForm form(nullptr);
  TLMDSpeedButton *bw = nullptr, *black = nullptr;
  TFormBindings b;
  b.Field("BWBtn", bw);
  b.Field("BBtn", black);
  TFormReader reader(form, b, classes, "TEST", nullptr);
  reader.Read(
      "object F: TF\n"
      "  object BWBtn: TLMDSpeedButton\n    GroupIndex = 1\n    Down = True\n"
      "    Hint = 'alternate'\n    ShowHint = True\n    ParentShowHint = False\n    CtlXP = False\n  end\n"
      "  object BBtn: TLMDSpeedButton\n    GroupIndex = 1\n  end\n"
      "end\n");
  EXPECT_TRUE(bw->Pressed());
  EXPECT_FALSE(black->Pressed());
  EXPECT_FALSE(bw->CtlXP);
  EXPECT_EQ(bw->Hint(), "alternate");

  EXPECT_THROW(ReadIntoOwnForm(classes, OneComponentForm("X", "TLMDSpeedButton", "    Glyph.Resource = 'none'\n")),
               EFormReadError);
}

}  // namespace
