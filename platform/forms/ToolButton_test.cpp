// The grouped tool buttons as the question board's tool strip uses them.
#include "platform/forms/ToolButton.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

struct Strip {
  TWinControl panel{nullptr};
  std::vector<std::unique_ptr<TLMDSpeedButton>> buttons;
  std::vector<std::string> clicks;

  Strip() { panel.SetBounds(0, 0, 428, 61); }

  TLMDSpeedButton& Add(const std::string& name, int left, int width, int group) {
    auto b = std::make_unique<TLMDSpeedButton>(nullptr);
    b->SetName(name);
    b->SetParent(&panel);
    b->SetBounds(left, 37, width, 20);
    b->SetGroupIndex(group);
    b->OnClick = [this, name](TObject*) { clicks.push_back(name); };
    buttons.push_back(std::move(b));
    return *buttons.back();
  }

  void Click(TLMDSpeedButton& b) {
    panel.HandleMouseDown(mbLeft, {}, b.Left() + 5, b.Top() + 5);
    panel.HandleMouseUp(mbLeft, {}, b.Left() + 5, b.Top() + 5);
  }

  std::string Down() const {
    std::string s;
    for (const auto& b : buttons)
      if (b->Pressed()) s += (s.empty() ? "" : ",") + b->Name();
    return s;
  }
};

TEST(ToolButton, GroupKeepsExactlyOneDown) {
  Strip s;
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

TEST(ToolButton, AllowAllUpLetsTheGroupRiseAndIsSharedByTheGroup) {
  Strip s;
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

TEST(ToolButton, GroupsAreCountedPerParent) {
  Strip s1, s2;
  auto& a = s1.Add("A", 0, 22, 1);
  auto& b = s2.Add("B", 0, 22, 1);
  a.SetPressed(true);
  b.SetPressed(true);
  EXPECT_TRUE(a.Pressed());
  EXPECT_TRUE(b.Pressed());
}

TEST(ToolButton, PlainButtonClicksOnlyOnReleaseOverIt) {
  Strip s;
  auto& open = s.Add("Open", 6, 22, 0);
  open.SetPressed(true);  // group 0 never stays down
  EXPECT_FALSE(open.Pressed());
  open.HandleMouseDown(mbLeft, {}, 5, 5);
  open.HandleMouseMove({ssLeft}, 40, 5);
  open.HandleMouseUp(mbLeft, {}, 40, 5);  // released outside
  open.HandleMouseDown(mbRight, {}, 5, 5);
  open.HandleMouseUp(mbRight, {}, 5, 5);  // the right button
  EXPECT_TRUE(s.clicks.empty());
  s.Click(open);
  EXPECT_EQ(s.clicks, std::vector<std::string>{"Open"});
  EXPECT_FALSE(open.Pressed());
}

TEST(ToolButton, PaintsTheGlyphCentredAndShiftedWhenDown) {
  Strip s;
  s.panel.SetColor(RGB(232, 231, 232));
  auto& b = s.Add("B", 90, 22, 1);
  TBitmap glyph(18, 18);
  glyph.Canvas()->Brush->Color = clFuchsia;  // the transparent colour (bottom-left pixel)
  glyph.Canvas()->FillRect({0, 0, 18, 18});
  glyph.Canvas()->Brush->Color = clBlack;
  glyph.Canvas()->FillRect({4, 4, 14, 14});
  b.SetGlyph(glyph);
  b.Hint = "hint";
  b.ShowHint = true;

  auto at = [&](int x, int y) { return PixelToColor(s.panel.Surface()->ScanLine(37 + y)[90 + x]); };
  s.panel.Repaint();
  // Glyph at (2, 1) in a 22 x 20 button: black from 6 to 15 across, 5 to 14 down.
  EXPECT_EQ(at(6, 5), clBlack);
  EXPECT_EQ(at(15, 14), clBlack);
  EXPECT_EQ(at(16, 15), RGB(232, 231, 232));
  EXPECT_EQ(at(3, 2), RGB(232, 231, 232));  // the fuchsia frame of the glyph is transparent
  EXPECT_EQ(at(0, 0), RGB(232, 231, 232));  // flat: no frame while not pointed at

  b.SetPressed(true);
  s.panel.Repaint();
  EXPECT_EQ(at(16, 15), clBlack);  // moved one pixel right and down
  EXPECT_NE(at(6, 5), clBlack);
  EXPECT_EQ(at(0, 0), ColorToRGB(clBtnShadow));  // sunken frame
  EXPECT_EQ(at(21, 19), ColorToRGB(clBtnHighlight));
}

}  // namespace
