// The progress panel: limits and whole percentages, the bar of each kind, the frame, the two
// text colours either side of the bar's edge, and the inner redraw on a change of Progress.
#include "effects/StCtrls.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "effects/EffectsTestSupport.h"
#include "platform/forms/FormsTestSupport.h"

namespace {

const TLegend kBar{{clWhite, '.'}, {clNavy, 'b'}, {clGray, '-'}, {clYellow, 'L'}, {clMaroon, 'D'},
                   {clRed, 'r'},   {clLime, 'g'}, {clBlack, '#'}, {clFuchsia, 'm'}};

// A panel without a parent paints on a picture of its own: what Repaint leaves there.
struct Panel {
  TepStatusProgressPanel p{nullptr};
  Panel(int w, int h) {
    p.SetBounds(0, 0, w, h);
    p.SetColor(clGray);
    p.SetBarColor(clNavy);
    p.SetPanelColor(clWhite);
    p.SetShowProgressInfo(false);
    p.SetFrameInnerColor(clYellow);
    p.SetFrameOuterColor(clMaroon);
  }
  TPixelMap Map() { return MapOf(*p.Surface(), kBar); }
  TPixelMap Painted() {
    p.Repaint();
    return Map();
  }
};

TEST(ProgressPanel, CreatedAsTheFormsExpect) {
  TepStatusProgressPanel p(nullptr);
  EXPECT_EQ(p.Width(), 65);
  EXPECT_EQ(p.Height(), 17);
  EXPECT_TRUE(p.ControlStyle() & csOpaque);
  EXPECT_EQ(p.FrameInnerColor(), clBtnHighlight);
  EXPECT_EQ(p.FrameOuterColor(), clBtnShadow);
  EXPECT_EQ(p.FrameKind(), fkNone);
  EXPECT_EQ(p.BarColor(), 0x800000);
  EXPECT_EQ(p.PanelColor(), 0xFFFFFF);
  EXPECT_EQ(p.BarTextColor(), 0xFFFFFF);
  EXPECT_EQ(p.FrameOffset(), 0);
  EXPECT_EQ(p.Progress(), 0);
  EXPECT_EQ(p.MinValue(), 0);
  EXPECT_EQ(p.MaxValue(), 100);
  EXPECT_TRUE(p.ShowProgressInfo());
  EXPECT_TRUE(p.BarGlyph()->Empty());
  EXPECT_EQ(p.BarKind(), bkBar);
  EXPECT_EQ(p.Kind(), pkHorizontalBar);
  EXPECT_EQ(p.Text(), "");
  EXPECT_EQ(p.InnerWidth(), 0);
}

TEST(ProgressPanel, LimitsAndWholePercentages) {
  struct Case {
    int min, max, progress;
    int stored, percent, barLength;  // bar length at an inner width of 130
  } cases[] = {
      {0, 100, 57, 57, 57, 74},    {0, 100, 53, 53, 53, 68},  {0, 100, 59, 59, 59, 76},
      {0, 3, 2, 2, 66, 85},        {0, 100, 150, 100, 100, 130}, {0, 100, -5, 0, 0, 0},
      {-50, 50, 0, 0, 50, 65},     {10, 10, 10, 10, 0, 0},    {10, 10, 99, 10, 0, 0},
      {20, 10, 15, 10, 100, 130},  {-2147483647 - 1, 2147483647, 0, 0, 50, 65},
  };
  for (const Case& k : cases) {
    TepStatusProgressPanel p(nullptr);
    p.SetBounds(0, 0, 130, 10);
    p.SetMaxValue(k.max);
    p.SetMinValue(k.min);
    p.SetProgress(k.progress);
    p.Repaint();
    SCOPED_TRACE(std::to_string(k.progress) + " of " + std::to_string(k.min) + ".." + std::to_string(k.max));
    EXPECT_EQ(p.Progress(), k.stored);
    EXPECT_EQ(p.Percent(), k.percent);
    EXPECT_EQ(p.BarLength(), k.barLength);
  }
}

TEST(ProgressPanel, MovingALimitPastProgressTakesItAlong) {
  TepStatusProgressPanel p(nullptr);
  p.SetProgress(70);
  p.SetMaxValue(40);
  EXPECT_EQ(p.Progress(), 40);
  p.SetMinValue(-10);
  p.SetMinValue(45);
  EXPECT_EQ(p.Progress(), 45);
}

TEST(ProgressPanel, BarKindsAndFrames) {
  struct Case {
    const char* what;
    int w, h;
    std::function<void(TepStatusProgressPanel&)> setup;
    TPixelMap expected;
  } cases[] = {
      {"horizontal", 10, 3, [](auto& p) { p.SetProgress(30); }, {"bbb.......", "bbb.......", "bbb......."}},
      {"vertical", 3, 5, [](auto& p) { p.SetKind(pkVerticalBar); p.SetProgress(40); },
       {"...", "...", "...", "bbb", "bbb"}},
      {"empty and full", 4, 1, [](auto& p) { p.SetProgress(100); }, {"bbbb"}},
      {"lowered frame set in by 1", 10, 6,
       [](auto& p) { p.SetFrameKind(fkLowered); p.SetFrameOffset(1); p.SetProgress(50); },
       {"----------", "-DDDDDDDL-", "-Dbbb...L-", "-Dbbb...L-", "-LLLLLLLL-", "----------"}},
      {"raised frame", 6, 4, [](auto& p) { p.SetFrameKind(fkRaised); p.SetProgress(50); },
       {"LLLLLD", "Lbb..D", "Lbb..D", "DDDDDD"}},
      {"3-D bar longer than 3 has a raised frame", 8, 4,
       [](auto& p) { p.SetBarKind(bk3DBar); p.SetProgress(50); },
       {"LLLD....", "LbbD....", "LbbD....", "DDDD...."}},
      {"3-D bar of 3 has none", 6, 3, [](auto& p) { p.SetBarKind(bk3DBar); p.SetProgress(50); },
       {"bbb...", "bbb...", "bbb..."}},
      {"vertical 3-D bar", 3, 8,
       [](auto& p) { p.SetKind(pkVerticalBar); p.SetBarKind(bk3DBar); p.SetProgress(50); },
       {"...", "...", "...", "...", "LLD", "LbD", "LbD", "DDD"}},
      {"glyph bar tiles from the bar's corner", 7, 3,
       [](auto& p) {
         p.SetBarGlyph(FromMap({"rg", "g#"}, kBar));
         p.SetBarKind(bkGlyphBar);
         p.SetProgress(72);
       },
       {"rgrgr..", "g#g#g..", "rgrgr.."}},
      {"glyph bar without a glyph is a plain bar", 4, 2,
       [](auto& p) { p.SetBarKind(bkGlyphBar); p.SetProgress(50); }, {"bb..", "bb.."}},
      // An offset too large leaves no inside and no bar; the frame's one ring, on the
      // inverted rectangle, crosses over (effects/testdata/effect_figures.py).
      {"offset past the middle", 6, 4,
       [](auto& p) { p.SetFrameKind(fkLowered); p.SetFrameOffset(5); p.SetProgress(50); },
       {"L----D", "L----D", "L----D", "L----D"}},
  };
  for (const Case& k : cases) {
    Panel s(k.w, k.h);
    k.setup(s.p);
    SCOPED_TRACE(k.what);
    EXPECT_EQ(s.Painted(), k.expected);
  }
}

TEST(ProgressPanel, FrameOffsetTwoSetsTheInsideInByThree) {
  Panel s(20, 12);
  s.p.SetFrameKind(fkLowered);
  s.p.SetFrameOffset(2);
  s.p.Repaint();
  EXPECT_EQ(s.p.InnerWidth(), 14);
  EXPECT_EQ(s.p.InnerHeight(), 6);
  EXPECT_EQ(At(*s.p.Surface(), 3, 3), clWhite);
  EXPECT_EQ(At(*s.p.Surface(), 2, 3), clMaroon);
  EXPECT_EQ(At(*s.p.Surface(), 16, 8), clWhite);
  EXPECT_EQ(At(*s.p.Surface(), 17, 8), clYellow);
}

// Which colours a column of the picture holds.
std::set<TColor> ColumnColours(const TBitmap& b, int x) {
  std::set<TColor> out;
  for (int y = 0; y < b.Height(); ++y) out.insert(At(b, x, y));
  return out;
}

TEST(ProgressPanel, TextChangesColourAtTheBarsEdge) {
  Panel s(60, 20);
  s.p.Font()->SetColor(clBlack);
  s.p.SetBarTextColor(clYellow);
  s.p.SetText("WWWWWWW");
  s.p.SetProgress(50);  // the edge at x = 30, through the middle of the text
  s.p.Repaint();
  const TBitmap& b = *s.p.Surface();
  bool barInk = false, restInk = false;
  for (int x = 0; x < 60; ++x) {
    const std::set<TColor> col = ColumnColours(b, x);
    const std::set<TColor> allowed = x < 30 ? std::set<TColor>{clNavy, clYellow} : std::set<TColor>{clWhite, clBlack};
    for (TColor c : col) EXPECT_TRUE(allowed.count(c)) << "column " << x << " colour " << c;
    if (x >= 26 && x < 30) barInk = barInk || col.count(clYellow);
    if (x >= 30 && x < 34) restInk = restInk || col.count(clBlack);
  }
  EXPECT_TRUE(barInk);
  EXPECT_TRUE(restInk);
}

TEST(ProgressPanel, PercentFollowsTheText) {
  Panel plain(60, 20), info(60, 20);
  for (Panel* s : {&plain, &info}) {
    s->p.Font()->SetColor(clBlack);
    s->p.SetText("W");
    s->p.SetProgress(0);
  }
  info.p.SetShowProgressInfo(true);
  // "W" alone is narrower than "W0%": the ink reaches further left with the percentage.
  auto firstInk = [](Panel& s) {
    s.p.Repaint();
    for (int x = 0; x < 60; ++x)
      if (ColumnColours(*s.p.Surface(), x).count(clBlack)) return x;
    return -1;
  };
  const int a = firstInk(plain), b = firstInk(info);
  EXPECT_GT(a, 0);
  EXPECT_GT(b, 0);
  EXPECT_LT(b, a);
}

// The 3-D bar writes its text one pixel up and left of where the plain bar writes it, with
// the bar's raised frame and without it (a bar of 3 pixels), and inside a panel frame too.
// Letters of straight strokes: a diagonal stroke would look the same moved along itself.
TEST(ProgressPanel, TheThreeDBarsTextStandsOnePixelUpAndLeft) {
  struct Case {
    const char* what;
    int w, h, progress;
    const char* text;
    TFrameKind frame;
    int frameOffset;
    TRect compared;  // in the inner picture: where the 3-D text is matched against the plain
  } cases[] = {
      // The whole inside is bar; its ring is the 3-D frame, so only the ring's inside counts.
      {"full bar with its frame", 40, 20, 100, "HEH", fkNone, 0, Rect(1, 1, 38, 18)},
      // 10 % of 30 is a bar of 3 pixels: no frame; a text wider than the panel reaches it
      // with the bars of an E.
      {"bar of 3 without a frame", 30, 20, 10, "EEEEEEEEEE", fkNone, 0, Rect(0, 0, 2, 19)},
      {"inside a lowered panel frame", 44, 24, 100, "HEH", fkLowered, 1, Rect(1, 1, 38, 18)},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Panel plain(k.w, k.h), raised(k.w, k.h);
    for (Panel* s : {&plain, &raised}) {
      s->p.Font()->SetColor(clBlack);
      s->p.Font()->SetHeight(16);
      s->p.SetBarTextColor(clLime);
      s->p.SetText(k.text);
      s->p.SetFrameKind(k.frame);
      s->p.SetFrameOffset(static_cast<std::uint8_t>(k.frameOffset));
      s->p.SetProgress(k.progress);
    }
    raised.p.SetBarKind(bk3DBar);
    plain.p.Repaint();
    raised.p.Repaint();
    const int at = k.frame == fkNone ? 0 : k.frameOffset + 1;
    auto ink = [at](Panel& s, int x, int y) { return At(*s.p.Surface(), at + x, at + y) == clLime; };
    int inked = 0, differing = 0, unmatched = 0;
    std::string first;
    for (int y = k.compared.Top; y < k.compared.Bottom; ++y)
      for (int x = k.compared.Left; x < k.compared.Right; ++x) {
        if (ink(raised, x, y) != ink(plain, x + 1, y + 1) && unmatched++ == 0)
          first = std::to_string(x) + "," + std::to_string(y);
        inked += ink(raised, x, y);
        differing += ink(raised, x, y) != ink(plain, x, y);
      }
    EXPECT_EQ(unmatched, 0) << "first at " << first;
    EXPECT_GT(inked, 4);
    EXPECT_GT(differing, 0);  // the text did move
  }
}

TEST(ProgressPanel, ProgressRedrawsTheInsideOnlyAndOnlyOnChange) {
  Panel s(8, 4);
  s.p.SetFrameKind(fkLowered);
  EXPECT_EQ(s.Painted(), (TPixelMap{"DDDDDDDL", "D......L", "D......L", "LLLLLLLL"}));
  TCanvas& c = *s.p.Surface()->Canvas();
  c.SetPixel(0, 0, clRed);  // on the frame
  c.SetPixel(5, 2, clRed);  // inside, right of any bar
  s.p.SetProgress(0);       // no change: nothing drawn
  EXPECT_EQ(s.Map(), (TPixelMap{"rDDDDDDL", "D......L", "D....r.L", "LLLLLLLL"}));
  s.p.SetProgress(50);
  EXPECT_EQ(s.Map(), (TPixelMap{"rDDDDDDL", "Dbbb...L", "Dbbb...L", "LLLLLLLL"}));
}

TEST(ProgressPanel, ProgressBeforeTheFirstPaintDrawsNothingThenPaintShowsTheBar) {
  Panel s(4, 1);
  s.p.SetProgress(50);
  EXPECT_EQ(s.p.BarLength(), 0);
  EXPECT_EQ(s.Painted(), (TPixelMap{"bb.."}));
}

using ProgressPanelOnForm = TOnFormFixture<TepStatusProgressPanel>;

TEST_F(ProgressPanelOnForm, HiddenPanelDoesNotDrawOnItsParent) {
  auto* p = Place(30, 20, clGreen, Bounds(2, 2, 20, 10));
  p->SetShowProgressInfo(false);
  ShowForm();
  EXPECT_EQ(Probe(form, 3, 3), clWhite);  // the panel colour, no bar yet
  p->SetProgress(50);                       // drawn at once, no paint needed
  EXPECT_EQ(Probe(form, 3, 3), 0x800000);
  p->Hide();
  sys_->ProcessMessages();
  EXPECT_EQ(Probe(form, 3, 3), clGreen);
  p->SetProgress(20);
  EXPECT_EQ(Probe(form, 3, 3), clGreen);
  p->Show();
  sys_->ProcessMessages();
  EXPECT_EQ(Probe(form, 3, 3), 0x800000);
  EXPECT_EQ(Probe(form, 8, 3), clWhite);  // 20 % of 20 pixels
}

}  // namespace

namespace {

TEST(ProgressPanel, ReadFromAForm) {
  TTestModule res;
  res.Add("STRIPES", FromMap({"rg"}, kBar));
  TForm form(nullptr);
  ReadEffectsForm(form, R"(object Test: TForm
  object TimePBar: TepStatusProgressPanel
    Left = 2
    Top = 3
    Width = 120
    Height = 9
    Visible = False
    BarGlyph.Resource = 'STRIPES'
    BarKind = bkGlyphBar
    Kind = pkVerticalBar
    MinValue = 10
    MaxValue = 20
    Progress = 15
    ShowProgressInfo = False
    BarTextColor = clRed
    BarColor = clLime
    FrameOffset = 2
    PanelColor = clBlack
    Text = 'Time '
    FrameKind = fkRaised
    FrameInnerColor = clWhite
    FrameOuterColor = clGray
  end
end
)", res.Handle());
  auto* p = dynamic_cast<TepStatusProgressPanel*>(form.FindComponent("TimePBar"));
  ASSERT_NE(p, nullptr);
  EXPECT_FALSE(p->Visible());
  EXPECT_EQ(p->BarGlyph()->Width(), 2);
  EXPECT_EQ(p->BarKind(), bkGlyphBar);
  EXPECT_EQ(p->Kind(), pkVerticalBar);
  EXPECT_EQ(p->MinValue(), 10);
  EXPECT_EQ(p->MaxValue(), 20);
  EXPECT_EQ(p->Progress(), 15);
  EXPECT_FALSE(p->ShowProgressInfo());
  EXPECT_EQ(p->BarTextColor(), clRed);
  EXPECT_EQ(p->BarColor(), clLime);
  EXPECT_EQ(p->FrameOffset(), 2);
  EXPECT_EQ(p->PanelColor(), clBlack);
  EXPECT_EQ(p->Text(), "Time ");
  EXPECT_EQ(p->Caption(), "");
  EXPECT_EQ(p->FrameKind(), fkRaised);
  EXPECT_EQ(p->FrameInnerColor(), clWhite);
  EXPECT_EQ(p->FrameOuterColor(), clGray);
}

TEST(ProgressPanel, FormValuesOutOfRangeAreRefused) {
  for (const char* line : {"FrameOffset = 256", "FrameOffset = -1", "BarKind = bkRound"}) {
    TForm form(nullptr);
    const std::string text = std::string("object Test: TForm\n  object P: TepStatusProgressPanel\n    ") + line +
                             "\n  end\nend\n";
    SCOPED_TRACE(line);
    EXPECT_THROW(ReadEffectsForm(form, text, nullptr), EFormReadError);
  }
}

}  // namespace
