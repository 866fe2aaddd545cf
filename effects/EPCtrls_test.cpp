// The wallpaper panel: tiles and their seams, the two-colour bevels, the caption's band and
// the wallpaper reference across forms.
#include "effects/EPCtrls.h"

#include <gtest/gtest.h>

#include "effects/EffectsTestSupport.h"
#include "platform/forms/FormsTestSupport.h"

namespace {

const TLegend kPanel{{clRed, 'r'}, {clBlue, 'b'}, {clLime, 'g'}, {clWhite, '.'}, {clBlack, '#'},
                     {clGray, '-'}, {clYellow, 'L'}, {clNavy, 'D'}, {clSilver, 'c'}};

// A 3 x 2 tile whose seams show: a red corner, a blue pixel, white else.
TepBitmap* Tile(TComponent* owner) {
  auto* t = new TepBitmap(owner);
  t->Bitmap()->SetBitmap(FromMap({"rb.", "..."}, kPanel));
  return t;
}

// What the panel paints over a grey picture of its size.
TBitmap Shot(TepImagePanel& p) {
  TBitmap b = Filled(p.Width(), p.Height(), clGray);
  p.PaintWindow(*b.Canvas());
  return b;
}

struct Panel {
  TComponent form{nullptr};
  TepImagePanel* p = new TepImagePanel(&form);
  Panel(int w, int h) {
    p->SetBounds(0, 0, w, h);
    p->SetBevelOuter(bvNone);
    p->SetColor(clSilver);
    p->SetBevelInnerColor(clYellow);
    p->SetBevelOuterColor(clNavy);
  }
};

TEST(ImagePanel, CreatedAsTheFormsExpect) {
  TepImagePanel p(nullptr);
  EXPECT_EQ(p.Width(), 100);
  EXPECT_EQ(p.Height(), 100);
  EXPECT_EQ(p.BevelInnerColor(), clBtnHighlight);
  EXPECT_EQ(p.BevelOuterColor(), clBtnShadow);
  EXPECT_EQ(p.Wallpaper(), nullptr);
}

TEST(ImagePanel, TilesFromTheTopLeftCutAtTheEdges) {
  Panel s(8, 5);
  s.p->SetWallpaper(Tile(&s.form));
  EXPECT_EQ(MapOf(Shot(*s.p), kPanel), (TPixelMap{
                                           "rb.rb.rb",
                                           "........",
                                           "rb.rb.rb",
                                           "........",
                                           "rb.rb.rb",
                                       }));
}

TEST(ImagePanel, BevelsInTheirOwnTwoColoursOverTheTiles) {
  // Outer lowered (dark top-left), a border of 1, inner raised (light top-left).
  Panel s(8, 7);
  s.p->SetWallpaper(Tile(&s.form));
  s.p->SetBevelOuter(bvLowered);
  s.p->SetBorderWidth(1);
  s.p->SetBevelInner(bvRaised);
  EXPECT_EQ(MapOf(Shot(*s.p), kPanel), (TPixelMap{
                                           "DDDDDDDL",
                                           "D......L",
                                           "DbLLLDrL",
                                           "D.L..D.L",
                                           "DbDDDDrL",
                                           "D......L",
                                           "LLLLLLLL",
                                       }));
}

TEST(ImagePanel, WithoutOuterBevelTheInnerSitsOnTheEdgeAndBorderIsIgnored) {
  Panel s(4, 3);
  s.p->SetBorderWidth(2);
  s.p->SetBevelInner(bvLowered);
  EXPECT_EQ(MapOf(Shot(*s.p), kPanel), (TPixelMap{"DDDL", "DccL", "LLLL"}));
}

TEST(ImagePanel, GroundIsColorWithoutAPicture) {
  struct Case {
    const char* what;
    bool holder;
    TBitmap picture;
  } cases[] = {{"no wallpaper", false, {}}, {"empty picture", true, {}}, {"no columns", true, TBitmap(0, 4)}};
  for (const Case& k : cases) {
    Panel s(3, 2);
    if (k.holder) {
      auto* t = new TepBitmap(&s.form);
      t->Bitmap()->SetBitmap(k.picture);
      s.p->SetWallpaper(t);
    }
    SCOPED_TRACE(k.what);
    EXPECT_EQ(MapOf(Shot(*s.p), kPanel), (TPixelMap{"ccc", "ccc"}));
  }
}

TEST(ImagePanel, WallpaperOnAnotherFormIsDroppedWhenFreed) {
  Panel s(3, 2);
  auto* other = new TComponent(nullptr);
  TepBitmap* t = Tile(other);
  s.p->SetWallpaper(t);
  EXPECT_EQ(MapOf(Shot(*s.p), kPanel), (TPixelMap{"rb.", "..."}));
  delete other;
  EXPECT_EQ(s.p->Wallpaper(), nullptr);
  EXPECT_EQ(MapOf(Shot(*s.p), kPanel), (TPixelMap{"ccc", "ccc"}));
  // The same on the panel's own form; and a panel freed first leaves the holder clean.
  t = Tile(&s.form);
  s.p->SetWallpaper(t);
  delete t;
  EXPECT_EQ(s.p->Wallpaper(), nullptr);
  auto* third = new TComponent(nullptr);
  s.p->SetWallpaper(Tile(third));
  delete s.p;
  delete third;
}

// The rows that hold ink of the given colour.
std::pair<int, int> InkRows(const TBitmap& b, TColor ink) {
  int first = -1, last = -1;
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x)
      if (At(b, x, y) == ink) {
        if (first < 0) first = y;
        last = y;
      }
  return {first, last};
}

TEST(ImagePanel, CaptionCentredOnTheHeightOfW) {
  Panel s(60, 40);
  s.p->SetBevelOuter(bvRaised);
  s.p->SetBevelWidth(3);
  s.p->SetBorderWidth(2);
  s.p->Font()->SetColor(clBlack);
  s.p->SetCaption("W");
  const TBitmap shot = Shot(*s.p);
  // The same letter written where the band of "W"'s height lies in the middle of the
  // rectangle left inside the bevel, (5, 5)-(55, 35).
  TBitmap reference = Filled(60, 40, clSilver);
  reference.Canvas()->Font->Assign(*s.p->Font());
  const int h = reference.Canvas()->TextHeight("W");
  reference.Canvas()->Brush->Style = bsClear;
  reference.Canvas()->TextOut(0, (40 - h) / 2, "W");
  const auto rows = InkRows(shot, clBlack);
  EXPECT_EQ(rows, InkRows(reference, clBlack));
  EXPECT_GT(rows.first, 5);
  // An empty caption writes nothing.
  s.p->SetCaption("");
  EXPECT_EQ(InkRows(Shot(*s.p), clBlack), std::make_pair(-1, -1));
}

using ImagePanelOnForm = TOnFormFixture<TepImagePanel>;

TEST_F(ImagePanelOnForm, TilesOnItsWindow) {
  auto* p = Place(20, 10, clGreen, Bounds(2, 2, 8, 5));
  p->SetBevelOuter(bvNone);
  p->SetWallpaper(Tile(&form));
  ShowForm();
  EXPECT_EQ(Probe(form, 2, 2), clRed);
  EXPECT_EQ(Probe(form, 3, 2), clBlue);
  EXPECT_EQ(Probe(form, 9, 6), clBlue);  // the last tile cut at (7, 4) in the panel
  EXPECT_EQ(Probe(form, 10, 2), clGreen);
}

}  // namespace

namespace {

TEST(ImagePanel, ReadFromAFormWithTheHolderItNames) {
  TTestModule res;
  res.Add("tile", FromMap({"rb.", "..."}, kPanel));
  TForm form(nullptr);
  ReadEffectsForm(form, R"(object Header: TForm
  object epImagePanel1: TepImagePanel
    Left = 6
    Top = 4
    Width = 417
    Height = 30
    BevelInner = bvLowered
    BevelOuter = bvLowered
    BevelInnerColor = clYellow
    BevelOuterColor = clNavy
    Wallpaper = epBitmap1
  end
  object epBitmap1: TepBitmap
    Bitmap.Resource = 'TILE'
  end
end
)", res.Handle());
  auto* p = dynamic_cast<TepImagePanel*>(form.FindComponent("epImagePanel1"));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->Wallpaper(), form.FindComponent("epBitmap1"));
  EXPECT_EQ(p->BoundsRect(), Bounds(6, 4, 417, 30));
  const TBitmap shot = Shot(*p);
  // 140 x 16 tiles cover 417 x 30; inside the two lowered bevels the tiles show, seams
  // every 3 columns and 2 rows.
  EXPECT_EQ(MapOf(shot, kPanel, Rect(0, 0, 9, 5)), (TPixelMap{
                                                       "DDDDDDDDD",
                                                       "DDDDDDDDD",
                                                       "DD.rb.rb.",
                                                       "DD.......",
                                                       "DD.rb.rb.",
                                                   }));
  EXPECT_EQ(MapOf(shot, kPanel, Rect(411, 25, 417, 30)), (TPixelMap{
                                                            "....LL",
                                                            "rb.rLL",
                                                            "....LL",
                                                            "LLLLLL",
                                                            "LLLLLL",
                                                        }));
}

TEST(ImagePanel, WallpaperMustNameAPictureHolder) {
  TForm form(nullptr);
  EXPECT_THROW(ReadEffectsForm(form, R"(object Header: TForm
  object P: TepImagePanel
    Wallpaper = Q
  end
  object Q: TepImagePanel
  end
end
)", nullptr),
               EFormReadError);
}

}  // namespace
