// The effect control bases: the off-screen paint, transparency over the parent's image,
// effects, the opaque repaint, repaint on move, swallowed erasing, paint failures reported
// once; the button layout routine; the button base's glyph frames, click rule and sounds.

#include "effects/VCLBase.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "effects/ButtonsTestSupport.h"
#include "effects/wavctrl.h"

namespace {

// An effect control whose content and effect the test chooses, over the graphic or the
// windowed base.
template <class TBase>
class TProbe : public TBase {
 public:
  using TBase::TBase;
  std::function<void(TBitmap&)> Content;
  std::function<void(TEffectBmp&)> Effect;
  bool UseEffect = false;
  int Paints = 0;
  TSize Seen;

 protected:
  void PaintContent() override {
    ++Paints;
    Seen = {this->PaintBitmap->Width(), this->PaintBitmap->Height()};
    if (UseEffect) this->RunEffect();
    if (Content) Content(*this->PaintBitmap);
  }
  void ApplyEffect() override {
    if (Effect) Effect(*this->EffectBitmap);
  }
};

class TProbeG : public TProbe<TEffectGControl> {
 public:
  using TProbe::TProbe;
  using TEffectGControl::RepaintOpaque;
};
using TProbeC = TProbe<TEffectCControl>;

// A plain graphic control filling its area with one colour, counting its paints.
class TBlock : public TGraphicControl {
 public:
  TBlock(TComponent* owner, TColor c) : TGraphicControl(owner), colour(c) {}
  TColor colour;
  int Paints = 0;

 protected:
  void Paint() override {
    ++Paints;
    Canvas()->Brush->Style = bsSolid;
    Canvas()->Brush->Color = colour;
    Canvas()->FillRect(ClientRect());
  }
};

// The button base with its glyph drawn at (0, 0) on a black face.
class TGlyphButton : public TButtonCControl {
 public:
  using TButtonCControl::TButtonCControl;

 protected:
  void PaintContent() override { DrawGlyph(); }
};

class VCLBaseTest : public ButtonsFixture {};

TEST_F(VCLBaseTest, PaintsOffScreenOnePixelLargerAndShowsOnlyTheControl) {
  auto* g = new TProbeG(form_.get());
  g->SetParent(form_.get());
  g->SetBounds(10, 10, 20, 12);
  g->SetColor(kBlue);
  // A red line in the extra column and row: computed, never shown.
  g->Content = [](TBitmap& b) {
    b.Canvas()->Brush->Color = kRed;
    b.Canvas()->FillRect(Rect(b.Width() - 1, 0, b.Width(), b.Height()));
    b.Canvas()->FillRect(Rect(0, b.Height() - 1, b.Width(), b.Height()));
  };
  sys_->ProcessMessages();
  EXPECT_EQ(g->Seen.cx, 21);
  EXPECT_EQ(g->Seen.cy, 13);
  EXPECT_EQ(Shown(*g, 0, 0), kBlue);
  EXPECT_EQ(Shown(*g, 19, 11), kBlue);
  EXPECT_EQ(Shown(*g, 20, 5), RGB(200, 200, 200));  // the form beside it
  EXPECT_EQ(Shown(*g, 5, 12), RGB(200, 200, 200));

  auto* c = new TProbeC(form_.get());
  c->SetParent(form_.get());
  c->SetBounds(40, 10, 7, 5);
  c->SetColor(kGreen);
  sys_->ProcessMessages();
  EXPECT_EQ(c->Seen.cx, 8);
  EXPECT_EQ(c->Seen.cy, 6);
  EXPECT_EQ(Shown(*c, 6, 4), kGreen);
}

TEST_F(VCLBaseTest, TransparentControlsShowTheParentAndTheSiblingsBelow) {
  // A red block under the left half of both controls; a blue one above the graphic control.
  auto* below = new TBlock(form_.get(), kRed);
  below->SetParent(form_.get());
  below->SetBounds(0, 0, 20, 60);
  auto* g = new TProbeG(form_.get());
  g->SetParent(form_.get());
  g->SetBounds(10, 10, 20, 10);
  g->SetColor(kGreen);
  g->SetTransparent(true);
  auto* above = new TBlock(form_.get(), kBlue);
  above->SetParent(form_.get());
  above->SetBounds(25, 0, 40, 5);
  auto* c = new TProbeC(form_.get());
  c->SetParent(form_.get());
  c->SetBounds(10, 30, 20, 10);
  c->SetColor(kGreen);
  c->SetTransparent(true);
  sys_->ProcessMessages();

  EXPECT_FALSE(g->ControlStyle() & csOpaque);
  EXPECT_TRUE(c->ControlStyle() & csOpaque);  // the windowed base keeps its style
  for (TControl* t : {static_cast<TControl*>(g), static_cast<TControl*>(c)}) {
    SCOPED_TRACE(t->ClassName());
    EXPECT_EQ(Shown(*t, 2, 2), kRed);                // the sibling below
    EXPECT_EQ(Shown(*t, 15, 2), RGB(200, 200, 200));  // the parent's own drawing
  }
  // Transparent off: Color again, and the graphic control opaque.
  g->SetTransparent(false);
  EXPECT_TRUE(g->ControlStyle() & csOpaque);
  EXPECT_EQ(Shown(*g, 2, 2), kGreen);
}

TEST_F(VCLBaseTest, RunEffectWorksOnTheImageUnderTheControl) {
  form_->SetColor(kBlack);
  auto* g = new TProbeG(form_.get());
  g->SetParent(form_.get());
  g->SetBounds(10, 10, 6, 4);
  g->UseEffect = true;
  g->Effect = [](TEffectBmp& e) {
    EXPECT_EQ(e.Width(), 7);  // the effect sees the extra column and row
    EXPECT_EQ(e.Height(), 5);
    e.BlendColor(kWhite);
  };
  g->SetTransparent(true);
  auto* c = new TProbeC(form_.get());
  c->SetParent(form_.get());
  c->SetBounds(30, 10, 6, 4);
  c->SetColor(kRed);
  c->UseEffect = true;
  c->Effect = [](TEffectBmp& e) { e.BlendColor(kBlue); };
  sys_->ProcessMessages();
  EXPECT_EQ(Shown(*g, 3, 2), RGB(127, 127, 127));
  EXPECT_EQ(Shown(*c, 3, 2), RGB(127, 0, 127));
}

TEST_F(VCLBaseTest, RepaintOpaquePaintsStraightOntoTheParent) {
  auto* below = new TBlock(form_.get(), kRed);
  below->SetParent(form_.get());
  below->SetBounds(0, 0, 50, 50);
  auto* g = new TProbeG(form_.get());
  g->SetParent(form_.get());
  g->SetBounds(10, 10, 20, 10);
  g->SetTransparent(true);
  sys_->ProcessMessages();

  // The plain repaint of a transparent control goes through the parent: the block below
  // paints on the parent and again into the control's copy of the parent's image.
  int before = below->Paints, mine = g->Paints;
  g->Repaint();
  EXPECT_EQ(below->Paints - before, 2);
  EXPECT_EQ(g->Paints - mine, 1);
  // The opaque path paints the control alone; the block paints only into its copy.
  before = below->Paints;
  mine = g->Paints;
  g->RepaintOpaque();
  EXPECT_EQ(below->Paints - before, 1);
  EXPECT_EQ(g->Paints - mine, 1);
  EXPECT_FALSE(g->ControlStyle() & csOpaque);
  EXPECT_EQ(Shown(*g, 5, 5), kRed);
}

TEST_F(VCLBaseTest, TransparentControlsRepaintWithTheImageOfTheirNewPlace) {
  // The form: red on the left, blue on the right of x = 100.
  form_->OnPaint = [this](TObject*) {
    TCanvas* cv = form_->Canvas();
    cv->Brush->Style = bsSolid;
    cv->Brush->Color = kRed;
    cv->FillRect(Rect(0, 0, 100, 160));
    cv->Brush->Color = kBlue;
    cv->FillRect(Rect(100, 0, 240, 160));
  };
  form_->Invalidate();
  auto* c = new TProbeC(form_.get());
  c->SetParent(form_.get());
  c->SetBounds(10, 10, 20, 10);
  c->SetTransparent(true);
  auto* g = new TProbeG(form_.get());
  g->SetParent(form_.get());
  g->SetBounds(10, 40, 20, 10);
  g->SetTransparent(true);
  sys_->ProcessMessages();
  ASSERT_EQ(Shown(*c, 5, 5), kRed);
  ASSERT_EQ(Shown(*g, 5, 5), kRed);

  // Moved, and looked at before any queued paint runs.
  const int cPaints = c->Paints, gPaints = g->Paints;
  c->SetLeft(150);
  g->SetLeft(150);
  EXPECT_GT(c->Paints, cPaints);
  EXPECT_GT(g->Paints, gPaints);
  EXPECT_EQ(Shown(*c, 5, 5), kBlue);
  EXPECT_EQ(Shown(*g, 5, 5), kBlue);
}

TEST_F(VCLBaseTest, TheWindowedBaseNeverErasesItsBackground) {
  auto* c = new TProbeC(form_.get());
  c->SetParent(form_.get());
  c->SetBounds(10, 10, 20, 10);
  c->SetColor(kGreen);
  sys_->ProcessMessages();
  sys_->Surface(c->Handle()).ScanLine(3)[3] = ColorToPixel(kRed);
  TRect all = c->ClientRect();
  EXPECT_EQ(sys_->SendMessage(c->Handle(), WM_ERASEBKGND, 0, reinterpret_cast<LPARAM>(&all)), 1);
  EXPECT_EQ(PixelToColor(sys_->Surface(c->Handle()).ScanLine(3)[3]), kRed);
}

TEST_F(VCLBaseTest, APaintThatThrowsIsReportedOnceUntilItSucceedsAgain) {
  auto* g = new TProbeG(form_.get());
  g->SetParent(form_.get());
  g->SetBounds(10, 10, 20, 10);
  bool fail = true;
  g->Content = [&fail](TBitmap&) {
    if (fail) throw std::runtime_error("no paint");
  };
  sys_->ProcessMessages();
  g->Repaint();
  g->Repaint();
  EXPECT_EQ(errors_, std::vector<std::string>{"no paint"});
  EXPECT_TRUE(g->PaintFailed());
  fail = false;
  g->Repaint();
  EXPECT_FALSE(g->PaintFailed());
  fail = true;
  g->Repaint();
  EXPECT_EQ(errors_.size(), 2u);  // a new failure after a good paint is news again
}

// ---------------------------------------------------------------------------------------
// The layout routine

struct LayoutCase {
  TLayout Layout;
  int TextW, Margin;
  int GlyphX, GlyphY, TextX, TextY;
};

TEST(CalcButtonLayout, PlacesGlyphAndCaptionByLayoutAndMargin) {
  // R = (0, 0, 75, 25), glyph 16 x 16, caption TextW x 13, Spacing 4: centre (37, 12).
  const LayoutCase cases[] = {
      {blGlyphLeft, 30, -1, 12, 4, 32, 6},
      {blGlyphRight, 30, -1, 46, 4, 12, 6},
      {blGlyphTop, 30, -1, 29, -4, 22, 15},
      {blGlyphBottom, 30, -1, 29, 12, 22, -4},
      {blGlyphLeft, 30, 3, 3, 4, 23, 6},
      {blGlyphRight, 30, 3, 56, 4, 22, 6},
      {blGlyphTop, 30, 3, 29, 3, 22, 23},
      {blGlyphBottom, 30, 3, 29, 6, 22, -11},
      // An odd sum: caption and glyph one pixel closer than Spacing.
      {blGlyphLeft, 31, -1, 12, 4, 31, 6},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "layout " << int(c.Layout) << " margin " << c.Margin << " text " << c.TextW);
    int tx = 0, ty = 0, gx = 0, gy = 0;
    CalcButtonLayout(c.Layout, Rect(0, 0, 75, 25), 16, 16, c.TextW, 13, 4, c.Margin, tx, ty, gx, gy);
    EXPECT_EQ(gx, c.GlyphX);
    EXPECT_EQ(gy, c.GlyphY);
    EXPECT_EQ(tx, c.TextX);
    EXPECT_EQ(ty, c.TextY);
  }
  int tx = 1, ty = 2, gx = 3, gy = 4;
  CalcButtonLayout(static_cast<TLayout>(7), Rect(0, 0, 75, 25), 16, 16, 30, 13, 4, -1, tx, ty, gx, gy);
  EXPECT_EQ(tx + ty * 10 + gx * 100 + gy * 1000, 4321);
}

// ---------------------------------------------------------------------------------------
// The button base

// A strip of four 4 x 3 frames in red, green, blue and white; each frame's bottom-left pixel
// black, its key.
TBitmap FourFrames() {
  TBitmap b(16, 3);
  const TColor colours[] = {kRed, kGreen, kBlue, kWhite};
  for (int f = 0; f < 4; ++f) {
    b.Canvas()->Brush->Color = colours[f];
    b.Canvas()->FillRect(Rect(f * 4, 0, f * 4 + 4, 3));
    b.Canvas()->Pixels(f * 4, 2) = kBlack;
  }
  return b;
}

TEST_F(VCLBaseTest, TheGlyphFrameFollowsTheStateAndTheFrameCount) {
  auto* b = new TGlyphButton(form_.get());
  b->SetParent(form_.get());
  b->SetBounds(20, 20, 30, 20);
  b->SetColor(kBlack);
  struct Case {
    int Count;
    TColor Normal, Hovered, Pressed, Disabled;
  };
  // Frames 1..4 are red, green, blue, white.
  const Case cases[] = {
      {1, kRed, kRed, kRed, kRed},
      {2, kRed, kRed, kRed, kGreen},
      {3, kRed, kGreen, kGreen, kBlue},
      {4, kRed, kGreen, kBlue, kWhite},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Count);
    TBitmap strip = FourFrames();
    strip.SetWidth(4 * c.Count);
    b->SetGlyph(strip);
    b->SetNumGlyphs(c.Count);
    Away();
    b->SetEnabled(true);
    sys_->ProcessMessages();
    EXPECT_EQ(Shown(*b, 1, 0), c.Normal);
    EXPECT_EQ(Shown(*b, 0, 2), kBlack);  // the key pixel shows the face
    MoveTo(*b, 10, 10);
    EXPECT_TRUE(b->Hover());
    EXPECT_EQ(Shown(*b, 1, 0), c.Hovered);
    Press(*b, 10, 10);
    EXPECT_TRUE(b->Pressed());
    EXPECT_EQ(Shown(*b, 1, 0), c.Pressed);
    Release(*b, 10, 10);
    Away();
    b->SetEnabled(false);
    sys_->ProcessMessages();
    EXPECT_EQ(Shown(*b, 1, 0), c.Disabled);
  }
}

TEST_F(VCLBaseTest, OutOfRangeSettingsAreIgnored) {
  auto* b = new TGlyphButton(form_.get());
  b->SetNumGlyphs(3);
  for (int n : {0, 5, -1}) b->SetNumGlyphs(n);
  EXPECT_EQ(b->NumGlyphs(), 3);
  b->SetMargin(2);
  b->SetMargin(-2);
  EXPECT_EQ(b->Margin(), 2);
  b->SetMargin(-1);
  EXPECT_EQ(b->Margin(), -1);
  b->SetSpacing(-3);
  EXPECT_EQ(b->Spacing(), -3);
}

TEST_F(VCLBaseTest, IsInsideLeavesOutTheTopAndLeftLinesAndTheFarEdges) {
  auto* b = new TGlyphButton(form_.get());
  b->SetBounds(0, 0, 10, 8);
  struct P {
    int X, Y;
    bool In;
  };
  for (P p : {P{0, 4, false}, P{4, 0, false}, P{1, 1, true}, P{9, 7, true}, P{10, 4, false}, P{4, 8, false}}) {
    SCOPED_TRACE(testing::Message() << p.X << "," << p.Y);
    EXPECT_EQ(b->IsInside(p.X, p.Y), p.In);
  }
}

TEST_F(VCLBaseTest, ClicksAreLeftReleasesOverTheButton) {
  auto* b = new TGlyphButton(form_.get());
  b->SetParent(form_.get());
  b->SetBounds(20, 20, 40, 20);
  b->OnClick = Note("click");
  b->OnMouseDown = NoteMouse("down");
  b->OnMouseUp = NoteMouse("up");
  sys_->ProcessMessages();

  struct Case {
    const char* Name;
    std::function<void()> Act;
    std::vector<std::string> Want;
  };
  const Case cases[] = {
      {"inside", [&] { Click(*b, 10, 10); }, {"down left", "up left", "click"}},
      {"out and back",
       [&] {
         Press(*b, 10, 10);
         MoveTo(*b, 60, 10);
         EXPECT_FALSE(b->Hover());
         EXPECT_TRUE(b->Pressed());
         MoveTo(*b, 12, 10);
         Release(*b, 12, 10);
       },
       {"down left", "up left", "click"}},
      // Released outside: nothing, not even OnMouseUp.
      {"released outside",
       [&] {
         Press(*b, 10, 10);
         Release(*b, 70, 10);
       },
       {"down left"}},
      // A press on the left or top pixel line is not taken (nothing looks pressed), but a
      // left release over the button clicks whatever press came before it.
      {"press on the left line",
       [&] {
         MoveTo(*b, 5, 5);
         Press(*b, 0, 5);
         EXPECT_FALSE(b->Pressed());
         Release(*b, 5, 5);
       },
       {"down left", "up left", "click"}},
      {"press on the top line",
       [&] {
         MoveTo(*b, 5, 5);
         Press(*b, 5, 0);
         EXPECT_FALSE(b->Pressed());
         Release(*b, 5, 5);
       },
       {"down left", "up left", "click"}},
      // Hover came from the pointer entering; a button disabled as the pointer came in never
      // got it, so the release clicks nothing and reports nothing.
      {"press on the edge without hover",
       [&] {
         b->SetEnabled(false);
         MoveTo(*b, 0, 5);
         b->SetEnabled(true);
         Press(*b, 0, 5);
         EXPECT_FALSE(b->Hover());
         Release(*b, 0, 5);
       },
       {"down left"}},
      // A press that loses the capture ends without a click.
      {"capture taken away",
       [&] {
         Press(*b, 10, 10);
         sys_->SetCapture(form_->Handle());
         EXPECT_FALSE(b->Pressed());
         sys_->ReleaseCapture();
         Release(*b, 10, 10);
       },
       {"down left", "up left"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Away();
    log_.clear();
    c.Act();
    EXPECT_EQ(log_, c.Want);
    EXPECT_FALSE(b->Pressed());
  }
  // The right button: OnMouseDown only.
  Away();
  log_.clear();
  Press(*b, 10, 10, ibRight);
  Release(*b, 10, 10, ibRight);
  EXPECT_EQ(log_, std::vector<std::string>{"down right"});
  EXPECT_FALSE(b->Pressed());
}

TEST_F(VCLBaseTest, ClickAndEnterSoundsPlayThroughTheirPlayers) {
  auto* b = new TGlyphButton(form_.get());
  b->SetParent(form_.get());
  b->SetBounds(20, 20, 40, 20);
  auto load = [](TepWavePlayer* p, const std::vector<std::uint8_t>& bytes) {
    TMemoryStream m;
    m.Write(bytes.data(), static_cast<std::int64_t>(bytes.size()));
    m.SetPosition(0);
    p->Wave()->LoadFromStream(m);
  };
  auto* click = new TepWavePlayer(form_.get());
  load(click, MakeWave(100, 0x11));
  auto* enter = new TepWavePlayer(form_.get());
  load(enter, MakeWave(40, 0x22));
  enter->SetOptions(OptionBit(wpoAsync));
  b->SetClickSound(click);
  b->SetActiveSound(enter);
  TMillis clickedAt = -1;
  b->OnClick = [&](TObject*) { clickedAt = sys_->Now(); };
  sys_->ProcessMessages();

  const TMillis t0 = sys_->Now();
  MoveTo(*b, 10, 10);  // asynchronous: no time passes
  EXPECT_EQ(sys_->Now(), t0);
  Press(*b, 10, 10);
  Release(*b, 10, 10);  // synchronous: the click waits the sound out
  EXPECT_EQ(clickedAt, t0 + 100);
  auto plays = Plays();
  ASSERT_EQ(plays.size(), 2u);
  EXPECT_EQ(plays[0].Bytes, MakeWave(40, 0x22));
  EXPECT_FALSE(plays[0].Sync);
  EXPECT_EQ(plays[1].Bytes, MakeWave(100, 0x11));
  EXPECT_TRUE(plays[1].Sync);
  EXPECT_EQ(plays[1].At, t0);
}

TEST_F(VCLBaseTest, PlayersOfAnotherFormAreLetGoWhenFreed) {
  auto* b = new TGlyphButton(form_.get());
  b->SetParent(form_.get());
  b->SetBounds(20, 20, 40, 20);
  auto other = std::make_unique<TForm>(nullptr);
  auto* p = new TepWavePlayer(other.get());
  b->SetClickSound(p);
  b->SetActiveSound(p);
  int clicks = 0;
  b->OnClick = [&](TObject*) { ++clicks; };
  other.reset();
  EXPECT_EQ(b->ClickSound(), nullptr);
  EXPECT_EQ(b->ActiveSound(), nullptr);
  Click(*b, 10, 10);
  EXPECT_EQ(clicks, 1);
  EXPECT_TRUE(Plays().empty());

  // And a button freed first leaves nothing behind in the player.
  auto* q = new TepWavePlayer(nullptr);
  b->SetClickSound(q);
  delete b;
  delete q;
}

}  // namespace
