// Pixel probes of the board view on an off-screen paint box, with pictures made here: a
// wood picture whose every pixel is distinct from the drawing colours, an edge picture
// whose pixels encode their own position, and plain disc stones with their masks.
#include "board/GoPBUnit.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/forms/PaintBox.h"
#include "platform/text/CodePage.h"

using namespace GoPBUnit;

namespace {

constexpr TColor kTan = 0xA2DAFB;
constexpr TColor kBlackStoneInk = 0x282828;  // the disc of the test's black stone picture
constexpr TColor kWhiteStoneInk = 0xE8E8E8;

TColor WoodAt(int x, int y) { return RGB(150 + x % 60, 110 + y % 90, 40 + (x + 2 * y) % 50); }

TBitmap MakeWood() {
  TBitmap b(65, 243);
  for (int y = 0; y < 243; ++y)
    for (int x = 0; x < 65; ++x) b.ScanLine(y)[x] = ColorToPixel(WoodAt(x, y));
  return b;
}

// Edge pixel (x, y) is RGB(10 + x, 20 + y, 99): a probe tells which source pixel it shows.
TColor EdgeAt(int x, int y) { return RGB(10 + x, 20 + y, 99); }
TBitmap MakeEdge(int w = 9, int h = 12) {
  TBitmap b(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) b.ScanLine(y)[x] = ColorToPixel(EdgeAt(x, y));
  return b;
}

bool InDisc(int x, int y, int size) {
  const double r = size / 2.0 - 0.5, cx = (size - 1) / 2.0;
  return (x - cx) * (x - cx) + (y - cx) * (y - cx) <= r * r;
}

// A stone picture: the disc in ink on black; its mask: black disc on white.
void MakeStone(TBitmap& stone, TBitmap& mask, int size, TColor ink) {
  stone.SetSize(size, size);
  mask.SetSize(size, size);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      const bool in = InDisc(x, y, size);
      stone.ScanLine(y)[x] = ColorToPixel(in ? ink : clBlack);
      mask.ScanLine(y)[x] = ColorToPixel(in ? clBlack : clWhite);
    }
}

struct Board {
  TBitmap wood = MakeWood();
  TBitmap edge = MakeEdge();
  TPaintBox box{nullptr};
  std::unique_ptr<TQuilGoPB> view;

  explicit Board(TBoardKind kind, int lines = 19, int stoneSize = 0) {
    view = std::make_unique<TQuilGoPB>(kind, &box, &wood, &edge, lines);
    if (stoneSize > 0) {
      MakeStone(view->BlackStone(), view->BlackMask(), stoneSize, kBlackStoneInk);
      MakeStone(view->WhiteStone(), view->WhiteMask(), stoneSize, kWhiteStoneInk);
    }
  }
  TColor Px(int x, int y) { return box.Canvas()->GetPixel(x, y); }
  int Cell() const { return view->CellSize(); }
  int PX(int X) const { return (X - 1) * view->CellSize() + view->HalfCell(); }
  // Pixels of a point's cell box, row by row.
  std::vector<TColor> CellPixels(int X, int Y) {
    std::vector<TColor> v;
    const int c = Cell();
    for (int y = (Y - 1) * c; y < Y * c; ++y)
      for (int x = (X - 1) * c; x < X * c; ++x) v.push_back(Px(x, y));
    return v;
  }
  int CountInCell(int X, int Y, TColor color) {
    int n = 0;
    for (TColor p : CellPixels(X, Y)) n += p == color;
    return n;
  }
  bool CellIsWood(int X, int Y) {
    const int c = Cell();
    for (int y = (Y - 1) * c; y < Y * c; ++y)
      for (int x = (X - 1) * c; x < X * c; ++x)
        if (Px(x, y) != WoodAt(x % 65, y % 243)) return false;
    return true;
  }
  // Point (X, Y)'s navy glyph against text drawn alone in navy on a white cell, centred and
  // moved down by offset: the reference's ink pixels and the pixels where the two differ.
  struct GlyphMatch { int ink = 0, wrong = 0; };
  GlyphMatch MatchGlyph(int X, int Y, const std::string& text, const std::string& font, int size,
                        TFontCharset charset, int offset) {
    TCanvas m(nullptr);
    m.Font->SetName(font);
    m.Font->SetSize(size);
    const TSize ext = m.TextExtent(text);
    const int c = Cell();
    return MatchGlyphAt(X, Y, text, font, size, charset, (X - 1) * c + (c - ext.cx) / 2,
                        (Y - 1) * c + (c - ext.cy) / 2 + offset);
  }
  // The same with the text drawn at (x, y) on the board.
  GlyphMatch MatchGlyphAt(int X, int Y, const std::string& text, const std::string& font, int size,
                          TFontCharset charset, int x, int y) {
    const int c = Cell();
    TBitmap ref(c, c);
    TCanvas* rc = ref.Canvas();
    rc->Brush->Color = clWhite;
    rc->FillRect(Rect(0, 0, c, c));
    rc->Font->SetName(font);
    rc->Font->SetSize(size);
    rc->Font->SetCharset(charset);
    rc->Font->SetColor(clNavy);
    rc->Brush->Style = bsClear;
    rc->TextOut(x - (X - 1) * c, y - (Y - 1) * c, text);
    GlyphMatch m;
    for (int y = 0; y < c; ++y)
      for (int x = 0; x < c; ++x) {
        const bool refInk = rc->GetPixel(x, y) == clNavy;
        m.ink += refInk;
        m.wrong += refInk != (Px((X - 1) * c + x, (Y - 1) * c + y) == clNavy);
      }
    return m;
  }
};

struct Click {
  int count = 0, col = 0, row = 0;
  TObject* sender = nullptr;
  TMouseButton button = mbLeft;
  TShiftState shift;
};

void Listen(TQuilGoPB& view, Click& click) {
  view.OnBoardMouseDown = [&click](TObject* s, TMouseButton b, TShiftState sh, int c, int r) {
    ++click.count;
    click.sender = s;
    click.button = b;
    click.shift = sh;
    click.col = c;
    click.row = r;
  };
}

}  // namespace

TEST(GoPBUnitLayout, NineteenLinesAt399) {
  Board b(TBoardKind::Mentorview, 19, 21);
  b.view->SetBoardPixels(399, 19);
  EXPECT_EQ(b.view->CellSize(), 21);
  EXPECT_EQ(b.view->HalfCell(), 10);
  EXPECT_EQ(b.box.Width(), 399);
  EXPECT_EQ(b.box.Height(), 399);
  // E = 388: the last lines reach it but, with an odd cell, not their crossing.
  EXPECT_EQ(b.Px(10, 10), clBlack);
  EXPECT_EQ(b.Px(387, 388), clBlack);
  EXPECT_EQ(b.Px(388, 387), clBlack);
  EXPECT_NE(b.Px(388, 388), clBlack);
  EXPECT_NE(b.Px(389, 10), clBlack);
  EXPECT_EQ(b.Px(9, 10), WoodAt(9, 10));

  Click click;
  Listen(*b.view, click);
  b.box.HandleMouseDown(mbRight, {ssShift}, 0, 0);
  EXPECT_EQ(click.count, 1);
  EXPECT_EQ(click.sender, b.view.get());
  EXPECT_EQ(click.button, mbRight);
  EXPECT_TRUE(click.shift.Contains(ssShift));
  EXPECT_EQ(click.col, 1);
  EXPECT_EQ(click.row, 1);
  b.box.HandleMouseDown(mbLeft, {}, 398, 398);
  EXPECT_EQ(click.col, 19);
  EXPECT_EQ(click.row, 19);
  // Moves and releases do nothing.
  b.box.HandleMouseMove({}, 50, 50);
  b.box.HandleMouseUp(mbLeft, {}, 50, 50);
  EXPECT_EQ(click.count, 2);
}

TEST(GoPBUnitLayout, FixedNineteenWithCoordinatesAt418) {
  Board b(TBoardKind::Askgrid, 19, 22);
  b.view->SetBoardPixels(418);
  EXPECT_EQ(b.view->CoordMargin(), 20);
  EXPECT_EQ(b.box.Width(), 438);
  EXPECT_EQ(b.box.Height(), 438);
  EXPECT_EQ(b.view->CellSize(), 22);
  EXPECT_EQ(b.Px(407, 407), clBlack);  // even cell: the last crossing is painted
  EXPECT_NE(b.Px(408, 407), clBlack);

  Click click;
  Listen(*b.view, click);
  b.box.HandleMouseDown(mbLeft, {}, 410, 30);
  EXPECT_EQ(click.col, 19);
  b.box.HandleMouseDown(mbLeft, {}, 420, 30);
  EXPECT_EQ(click.col, 20);  // the margin: the control tests the point
  EXPECT_EQ(click.row, 2);
}

TEST(GoPBUnitLayout, UnchangedSideDoesNothingEvenWithOtherLines) {
  Board b(TBoardKind::Mentorview, 19);
  b.view->SetBoardPixels(399, 19);
  b.view->SetBoardPixels(399, 13);
  EXPECT_EQ(b.view->Lines(), 19);
  EXPECT_EQ(b.view->CellSize(), 21);
  b.view->SetBoardPixels(0, 13);
  b.view->SetBoardPixels(-5, 13);
  EXPECT_EQ(b.view->CellSize(), 21);
  b.view->SetBoardPixels(403, 13);
  EXPECT_EQ(b.view->Lines(), 13);
  EXPECT_EQ(b.view->CellSize(), 31);
}

TEST(GoPBUnitLayout, NoLayoutYetIgnoresClicksAndFirst190Lays) {
  Board b(TBoardKind::Mentorview, 19, 10);
  Click click;
  Listen(*b.view, click);
  b.box.HandleMouseDown(mbLeft, {}, 10, 10);  // cell size 0: no point to report
  EXPECT_EQ(click.count, 0);
  b.view->SetStone(scBlack, 3, 3, 0);  // stored now, shown by the first layout
  EXPECT_EQ(b.view->BoardPixels(), 190);
  b.view->SetBoardPixels(190, 19);  // the first layout takes effect at the initial side too
  EXPECT_EQ(b.view->CellSize(), 10);
  b.box.HandleMouseDown(mbLeft, {}, 25, 5);
  EXPECT_EQ(click.count, 1);
  EXPECT_EQ(click.col, 3);
  EXPECT_EQ(b.Px(25, 25), kBlackStoneInk);
}

TEST(GoPBUnitLayout, SideBelowLineCountGivesNoUsableCell) {
  Board b(TBoardKind::Mentorview, 19);
  Click click;
  Listen(*b.view, click);
  b.view->SetBoardPixels(10, 19);
  EXPECT_EQ(b.view->CellSize(), 0);
  EXPECT_EQ(b.view->BoardPixels(), 19);
  b.box.HandleMouseDown(mbLeft, {}, 5, 5);
  EXPECT_EQ(click.count, 0);
  b.view->SetStone(scBlack, 1, 1, 5);
  b.view->DrawMark(2, 2, 600, false);
  EXPECT_EQ(b.view->PointMark(2, 2), 600);
}

TEST(GoPBUnitLayout, LineCountsOutsideTheTablesAreRejected) {
  TBitmap wood = MakeWood(), edge = MakeEdge();
  TPaintBox box(nullptr);
  EXPECT_THROW(TQuilGoPB(TBoardKind::Mentorview, &box, &wood, &edge, 0), std::invalid_argument);
  EXPECT_THROW(TQuilGoPB(TBoardKind::Dawnpuzzle, &box, &wood, &edge, 20), std::invalid_argument);
  EXPECT_THROW(TQuilGoPB(TBoardKind::Askgrid, &box, &wood, &edge, 13), std::invalid_argument);
  EXPECT_THROW(TQuilGoPB(TBoardKind::Askgrid, &box, nullptr, &edge), std::invalid_argument);

  Board a(TBoardKind::Mentorview, 19);
  a.view->SetBoardPixels(399, 19);
  EXPECT_THROW(a.view->SetBoardPixels(400, 20), std::invalid_argument);
  EXPECT_THROW(a.view->SetPosition(TPointColors{}, 0), std::invalid_argument);
  EXPECT_EQ(a.view->Lines(), 19);
  EXPECT_EQ(a.view->BoardPixels(), 399);
  Board g(TBoardKind::Tempotrial);
  EXPECT_THROW(g.view->SetBoardPixels(475, 13), std::invalid_argument);
}

TEST(GoPBUnitLayout, FontsFitTheCell) {
  Board b(TBoardKind::Mentorview, 19);
  b.view->SetBoardPixels(399, 19);
  EXPECT_GT(b.view->Size3Digits(), 0);
  EXPECT_GT(b.view->Size2Digits(), b.view->Size3Digits() - 10);
  EXPECT_GT(b.view->SizeLetter(), 0);
  EXPECT_GT(b.view->SizeHangul(), 0);
  TFont* f = b.box.Canvas()->Font;
  f->SetName("Impact");
  f->SetSize(b.view->Size3Digits());
  EXPECT_LE(b.box.Canvas()->TextWidth("000"), 21 - 7);

  Board tiny(TBoardKind::Mentorview, 19);
  tiny.view->SetBoardPixels(57, 19);  // cell 3: even the smallest "000" is too wide
  EXPECT_EQ(tiny.view->Size3Digits(), 0);
}

// Star points by line count: a diamond row just above the centre marks one.
TEST(GoPBUnitBackground, StarPointsByLineCount) {
  struct Case { TBoardKind kind; int lines, pixels; std::vector<std::pair<int, int>> stars; };
  const Case cases[] = {
      {TBoardKind::Mentorview, 19, 399,
       {{4, 4}, {10, 4}, {16, 4}, {4, 10}, {10, 10}, {16, 10}, {4, 16}, {10, 16}, {16, 16}}},
      {TBoardKind::Dawnpuzzle, 13, 338, {{4, 4}, {10, 4}, {4, 10}, {10, 10}}},
      {TBoardKind::Dawnpuzzle, 13, 195, {{4, 4}, {10, 4}, {4, 10}, {10, 10}}},  // cell 15
      {TBoardKind::Mentorview, 9, 405, {{5, 5}}},
      {TBoardKind::Askgrid, 19, 418,
       {{4, 4}, {10, 4}, {16, 4}, {4, 10}, {10, 10}, {16, 10}, {4, 16}, {10, 16}, {16, 16}}},
  };
  for (const auto& c : cases) {
    Board b(c.kind, c.lines);
    b.view->SetBoardPixels(c.pixels, c.lines);
    for (int Y = 1; Y <= c.lines; ++Y)
      for (int X = 1; X <= c.lines; ++X) {
        const bool star =
            std::find(c.stars.begin(), c.stars.end(), std::make_pair(X, Y)) != c.stars.end();
        EXPECT_EQ(b.Px(b.PX(X) + 1, b.PX(Y) - 1) == clBlack, star)
            << c.lines << " lines at " << c.pixels << ", point " << X << "," << Y;
      }
  }
  // The two diamond shapes: rows 3-5-7-5-3 from a 20-pixel cell, 3-5-3 below it.
  Board big(TBoardKind::Mentorview, 19);
  big.view->SetBoardPixels(399, 19);
  const int p = big.PX(4);
  EXPECT_EQ(big.Px(p - 1, p - 2), clBlack);
  EXPECT_NE(big.Px(p - 2, p - 2), clBlack);
  EXPECT_EQ(big.Px(p - 3, p + 1), WoodAt((p - 3) % 65, p + 1));
  EXPECT_EQ(big.Px(p + 2, p + 1), clBlack);
  EXPECT_NE(big.Px(p + 1, p - 3), clBlack);
  Board small(TBoardKind::Dawnpuzzle, 13);
  small.view->SetBoardPixels(195, 13);
  const int q = small.PX(4);
  EXPECT_EQ(small.Px(q + 1, q - 1), clBlack);
  EXPECT_NE(small.Px(q + 2, q - 1), clBlack);
  EXPECT_NE(small.Px(q + 1, q - 2), clBlack);
}

TEST(GoPBUnitBackground, TanLinesAndEdgePiecesByKind) {
  Board lecture(TBoardKind::Mentorview, 19);
  lecture.view->SetBoardPixels(399, 19);
  EXPECT_EQ(lecture.Px(0, 0), kTan);
  EXPECT_EQ(lecture.Px(398, 0), kTan);
  EXPECT_EQ(lecture.Px(0, 398), kTan);
  EXPECT_EQ(lecture.Px(1, 1), WoodAt(1, 1));
  EXPECT_EQ(lecture.Px(70, 250), WoodAt(70 % 65, 250 % 243));  // tiled

  Board question(TBoardKind::Askgrid);
  question.view->SetBoardPixels(418);
  EXPECT_EQ(question.Px(5, 0), WoodAt(5, 0));  // tiles only
  EXPECT_EQ(question.Px(0, 5), WoodAt(0, 5));
  EXPECT_NE(question.Px(418, 5), EdgeAt(3, 0));

  // The rank test shows the edge pieces in its coordinate margin.
  Board rank(TBoardKind::Tempotrial);
  rank.view->SetBoardPixels(475);
  const int B = 475;
  EXPECT_EQ(rank.Px(5, 0), kTan);
  EXPECT_EQ(rank.Px(B, 0), EdgeAt(3, 0));
  EXPECT_EQ(rank.Px(B + 2, 100), EdgeAt(5, 4));
  EXPECT_EQ(rank.Px(0, B), EdgeAt(0, 5));
  EXPECT_EQ(rank.Px(100, B + 3), EdgeAt(2, 8));
  EXPECT_EQ(rank.Px(B + 1, B + 1), EdgeAt(4, 6));
  // The pieces' last column lies past a 9-pixel edge picture: its last column repeats.
  EXPECT_EQ(rank.Px(B + 6, 0), EdgeAt(8, 0));
  EXPECT_EQ(rank.Px(B + 6, 200), EdgeAt(8, 4));
  EXPECT_EQ(rank.Px(B + 6, B + 6), EdgeAt(8, 11));

  // A new edge picture shows at the next repaint, not before.
  TBitmap teal = MakeEdge(10, 12);
  for (int y = 0; y < 12; ++y) teal.ScanLine(y)[9] = ColorToPixel(RGB(1, 2, 3));
  rank.view->SetEdgeBitmap(&teal, clWhite);
  EXPECT_EQ(rank.view->CoordColor(), clWhite);
  EXPECT_EQ(rank.Px(B + 6, 200), EdgeAt(8, 4));
  rank.box.Repaint();
  EXPECT_EQ(rank.Px(B + 6, 200), RGB(1, 2, 3));
  EXPECT_EQ(rank.view->CoordColor(), clBlack);  // the repaint drew coordinates
}

// A coordinate label in the margin, compared with the same text drawn alone where it
// belongs. At cell 22 the labels are Times New Roman at 7 points: a cell 10 pixels high
// (ascent 8, descent 2), "A" 7 pixels wide, "I" 3 and "S" 5. Rows sit at x = 418 + 4 and
// y = i * 22 + (22 - 10) div 2 + 1; columns at y = 418 + 6 and
// x = i * 22 + (22 - width) div 2 + 3.
TEST(GoPBUnitBackground, CoordinatesAlwaysBlackInOrder) {
  Board b(TBoardKind::Askgrid);
  b.view->SetBoardPixels(418);
  b.view->SetEdgeBitmap(&b.edge, clWhite);
  b.box.Repaint();
  // The label's ink in area against text drawn alone at (x, y).
  auto same = [&](const std::string& text, int x, int y, const TRect& area) {
    TBitmap ref(438, 438);
    TCanvas* rc = ref.Canvas();
    rc->Brush->Color = clWhite;
    rc->FillRect(Rect(0, 0, 438, 438));
    rc->Font->SetName("Times New Roman");
    rc->Font->SetSize(7);
    rc->Font->SetColor(clBlack);
    rc->Brush->Style = bsClear;
    rc->TextOut(x, y, text);
    int ink = 0;
    for (int yy = area.Top; yy < area.Bottom; ++yy)
      for (int xx = area.Left; xx < area.Right; ++xx) {
        const bool refInk = rc->GetPixel(xx, yy) == clBlack;
        if (refInk != (b.Px(xx, yy) == clBlack)) return false;
        ink += refInk;
      }
    return ink > 0;
  };
  auto rowArea = [](int i) { return Rect(419, i * 22, 438, (i + 1) * 22); };
  auto colArea = [](int i) { return Rect(i * 22, 419, (i + 1) * 22, 438); };
  EXPECT_TRUE(same(" 1", 422, 7, rowArea(0))) << "row 1 at the top";
  EXPECT_TRUE(same(" 9", 422, 183, rowArea(8)));
  EXPECT_TRUE(same("19", 422, 403, rowArea(18)));
  EXPECT_TRUE(same("A", 10, 424, colArea(0)));
  EXPECT_TRUE(same("I", 188, 424, colArea(8)));
  EXPECT_TRUE(same("S", 407, 424, colArea(18)));
  EXPECT_FALSE(same("19", 422, 402, rowArea(18))) << "the comparison sees a pixel's shift";
  EXPECT_EQ(b.view->CoordColor(), clBlack);

  Board a(TBoardKind::Mentorview);
  a.view->SetBoardPixels(399, 19);
  EXPECT_EQ(a.box.Width(), 399);  // no margin, no coordinates
}

TEST(GoPBUnitStones, PicturesInsideTheLimitsCirclesOutside) {
  struct Case { int cell; bool pictures; };
  for (const Case& k : {Case{9, false}, Case{10, true}, Case{59, true}, Case{60, false}}) {
    Board b(TBoardKind::Mentorview, 19, k.cell);
    b.view->SetBoardPixels(19 * k.cell, 19);
    ASSERT_EQ(b.Cell(), k.cell);
    b.view->SetStone(scBlack, 3, 3, 0);
    b.view->SetStone(scWhite, 4, 3, 0);
    const int cy = b.PX(3);
    EXPECT_EQ(b.Px(b.PX(3), cy), k.pictures ? kBlackStoneInk : clBlack) << k.cell;
    EXPECT_EQ(b.Px(b.PX(4), cy), k.pictures ? kWhiteStoneInk : clWhite) << k.cell;
    // The corners of the cell keep the wood.
    const int x0 = 2 * k.cell, y0 = 2 * k.cell;
    EXPECT_EQ(b.Px(x0, y0), WoodAt(x0 % 65, y0 % 243)) << k.cell;
    EXPECT_EQ(b.view->PointColor(3, 3), scBlack);
  }
}

TEST(GoPBUnitStones, PicturesSmallerThanTheCellAreReadInBounds) {
  Board b(TBoardKind::Dawnpuzzle, 13, 26);  // the 26 set, used whatever the cell
  b.view->SetBoardPixels(13 * 40, 13);
  b.view->SetStone(scBlack, 2, 2, 0);
  EXPECT_EQ(b.Px(40 + 13, 40 + 13), kBlackStoneInk);
  EXPECT_EQ(b.Px(40 + 30, 40 + 30), WoodAt(70 % 65, 70));  // beyond the picture: untouched
}

TEST(GoPBUnitStones, EmptyPointRestoresWoodGridStarAndTan) {
  Board b(TBoardKind::Mentorview, 9, 45);
  b.view->SetBoardPixels(405, 9);
  const auto before55 = b.CellPixels(5, 5), before12 = b.CellPixels(1, 2);
  const auto before81 = b.CellPixels(8, 1), before95 = b.CellPixels(9, 5);
  for (auto [X, Y] : {std::pair{5, 5}, {1, 2}, {8, 1}, {9, 5}}) {
    b.view->SetStone(scWhite, X, Y, 12);
    b.view->SetStone(scEmpty, X, Y, 0);
  }
  EXPECT_EQ(b.CellPixels(5, 5), before55);  // star point back; cell 45 wraps the wood
  EXPECT_EQ(b.CellPixels(1, 2), before12);  // the tan line on column 1
  EXPECT_EQ(b.CellPixels(8, 1), before81);  // and on row 1
  EXPECT_EQ(b.CellPixels(9, 5), before95);  // the grid stops at the edge

  Board q(TBoardKind::Askgrid, 19, 22);
  q.view->SetBoardPixels(418);
  q.view->SetStone(scBlack, 3, 1, 0);
  q.view->SetStone(scEmpty, 3, 1, 0);
  EXPECT_EQ(q.Px(50, 0), WoodAt(50, 0));  // no tan line on this board
}

TEST(GoPBUnitStones, WipingCellsWiderThanTheWood) {
  Board b(TBoardKind::Dawnpuzzle, 13);
  b.view->SetBoardPixels(13 * 100, 13);  // cells of 100 over a 65-pixel-wide picture
  b.view->SetStone(scBlack, 2, 3, 0);
  b.view->DrawMark(2, 3, 0, true);
  b.view->SetStone(scEmpty, 2, 3, 0);
  EXPECT_EQ(b.Px(100 + 1, 200 + 1), WoodAt(101 % 65, 201));
  EXPECT_EQ(b.Px(100 + 99, 200 + 98), WoodAt(199 % 65, 298 % 243));
}

TEST(GoPBUnitStones, PointsOffTheTablesAreIgnored) {
  Board b(TBoardKind::Mentorview, 9, 45);
  b.view->SetBoardPixels(405, 9);
  for (auto [X, Y] : {std::pair{0, 1}, {1, 0}, {20, 5}, {5, 20}, {-3, -3}, {1000000, 1}}) {
    b.view->SetStone(scBlack, X, Y, 7);
    b.view->DrawMark(X, Y, 600, false);
    b.view->DrawMark(X, Y, 0, true);
    EXPECT_EQ(b.view->PointColor(X, Y), 0);
    EXPECT_EQ(b.view->PointMark(X, Y), 0);
  }
  // Inside the tables but beyond the line count: stored, not drawn.
  b.view->SetStone(scBlack, 12, 12, 9);
  EXPECT_EQ(b.view->PointColor(12, 12), scBlack);
  EXPECT_EQ(b.view->PointMark(12, 12), 9);
  b.view->DrawMark(19, 19, 600, false);
  EXPECT_EQ(b.view->PointMark(19, 19), 600);
  EXPECT_EQ(b.Px(11 * 45 + 20, 11 * 45 + 20), clNone);  // outside the 405-pixel box
}

// Text marks: the glyph's colour follows the point, an empty point is wiped first.
TEST(GoPBUnitMarks, TextColoursAndWipes) {
  struct Case { int code; std::uint8_t color; TColor ink; };
  const Case cases[] = {
      {7, scBlack, clWhite},    {7, scWhite, clBlack},   {7, scEmpty, clNavy},
      {123, scBlack, clWhite},  {500, scWhite, clBlack}, {600, scEmpty, clNavy},
      {675, scBlack, clWhite},  {680, scEmpty, clNavy},  {688, scWhite, clBlack},
      {690, scEmpty, clNavy},   {691, scBlack, clWhite}, {692, scWhite, clBlack},
      {693, scEmpty, clNavy},
  };
  for (TBoardKind kind : {TBoardKind::Mentorview, TBoardKind::Dawnpuzzle, TBoardKind::Askgrid,
                          TBoardKind::Tempotrial}) {
    for (const Case& k : cases) {
      Board b(kind, kind == TBoardKind::Dawnpuzzle ? 13 : 19, 31);
      b.view->SetBoardPixels(kind == TBoardKind::Dawnpuzzle ? 338 : 475,
                             kind == TBoardKind::Dawnpuzzle ? 13 : 19);
      if (k.color != scEmpty) b.view->SetStone(k.color, 5, 6, 0);
      b.view->DrawMark(5, 6, k.code, false);
      EXPECT_EQ(b.view->PointMark(5, 6), k.code);
      EXPECT_GT(b.CountInCell(5, 6, k.ink), 0) << int(kind) << " code " << k.code;
      if (k.color == scEmpty) {
        // Wiped: the grid line no longer reaches the cell's top edge.
        const int x = b.PX(5);
        EXPECT_EQ(b.Px(x, 5 * b.Cell()), WoodAt(x % 65, (5 * b.Cell()) % 243)) << k.code;
      }
    }
  }
}

TEST(GoPBUnitMarks, GlyphlessCodesWipeAnEmptyPointOnly) {
  Board b(TBoardKind::Mentorview, 19, 21);
  b.view->SetBoardPixels(399, 19);
  for (int code : {501, 630, 643, 626, 700, 749}) {
    b.view->SetStone(scEmpty, 3, 3, 0);
    b.view->DrawMark(3, 3, code, false);
    EXPECT_TRUE(b.CellIsWood(3, 3)) << code;  // also the last-move marker, drawn then wiped
  }
  for (int code : {752, 9999}) {
    b.view->SetStone(scEmpty, 3, 3, 0);
    const auto before = b.CellPixels(3, 3);
    b.view->DrawMark(3, 3, code, false);
    EXPECT_EQ(b.CellPixels(3, 3), before) << code;
    EXPECT_EQ(b.view->PointMark(3, 3), code);
  }
}

TEST(GoPBUnitMarks, LastMoveMarker) {
  Board b(TBoardKind::Mentorview, 19, 21);
  b.view->SetBoardPixels(399, 19);
  b.view->SetStone(scBlack, 4, 5, mkLastMove);
  b.view->SetStone(scWhite, 6, 5, mkLastMove);
  const int cx = b.PX(4), cy = b.PX(5);  // odd cell: the marker centres on the point
  // Five rows from cy - 3 to cy + 1, the widest 9 pixels.
  EXPECT_EQ(b.Px(cx, cy - 3), clYellow);
  EXPECT_NE(b.Px(cx, cy - 4), clYellow);
  EXPECT_NE(b.Px(cx - 1, cy - 3), clYellow);
  EXPECT_EQ(b.Px(cx - 4, cy + 1), clYellow);
  EXPECT_EQ(b.Px(cx + 4, cy + 1), clYellow);
  EXPECT_NE(b.Px(cx + 5, cy + 1), clYellow);
  EXPECT_NE(b.Px(cx, cy + 2), clYellow);
  EXPECT_EQ(b.CountInCell(4, 5, clYellow), 1 + 3 + 5 + 7 + 9);
  EXPECT_EQ(b.CountInCell(6, 5, clNavy), 25);

  Board even(TBoardKind::Askgrid, 19, 22);
  even.view->SetBoardPixels(418);
  even.view->SetStone(scBlack, 2, 2, mkLastMove);
  const int ex = even.PX(2) - 1, ey = even.PX(2) - 1;  // f = 7: six rows from ey - 3
  EXPECT_EQ(even.Px(ex, ey - 3), clYellow);
  EXPECT_EQ(even.Px(ex - 5, ey + 2), clYellow);
  EXPECT_NE(even.Px(ex, ey - 4), clYellow);

  Board tiny(TBoardKind::Mentorview, 19);
  tiny.view->SetBoardPixels(19 * 6, 19);  // f = 1: no marker
  tiny.view->SetStone(scBlack, 2, 2, mkLastMove);
  EXPECT_EQ(tiny.CountInCell(2, 2, clYellow), 0);
}

TEST(GoPBUnitMarks, WhiteBox) {
  Board b(TBoardKind::Askgrid, 19, 22);
  b.view->SetBoardPixels(418);
  b.view->SetStone(scBlack, 3, 3, 750);
  const int px = b.PX(3), py = b.PX(3), a = 11 / 3 - 1;
  EXPECT_EQ(b.Px(px, py), clWhite);
  EXPECT_EQ(b.Px(px - a - 1, py), clWhite);
  EXPECT_EQ(b.Px(px - a - 2, py), clGray);
  EXPECT_EQ(b.Px(px + a + 1, py), clGray);
  EXPECT_EQ(b.Px(px + a + 2, py), kBlackStoneInk);
  EXPECT_EQ(b.Px(px, py - a - 2), clGray);
  EXPECT_EQ(b.Px(px, py + a + 1), clGray);
  b.view->DrawMark(8, 8, 751, false);  // on the wood, without wiping
  EXPECT_EQ(b.Px(b.PX(8), b.PX(8)), clWhite);
  EXPECT_EQ(b.Px(b.PX(8), b.PX(8) - 9), clBlack);  // the grid line outside the box stays
}

TEST(GoPBUnitMarks, ToggleErasesTheMarkAlreadyThere) {
  Board b(TBoardKind::Mentorview, 19, 21);
  b.view->SetBoardPixels(399, 19);
  const auto plain = b.CellPixels(7, 7);
  b.view->DrawMark(7, 7, 650, false);
  EXPECT_NE(b.CellPixels(7, 7), plain);
  b.view->DrawMark(7, 7, 600, true);  // erases "a", does not draw "A"
  EXPECT_EQ(b.view->PointMark(7, 7), 0);
  EXPECT_EQ(b.CellPixels(7, 7), plain);
  b.view->DrawMark(7, 7, 0, true);  // no mark: nothing
  EXPECT_EQ(b.CellPixels(7, 7), plain);
  EXPECT_EQ(b.view->PointMark(7, 7), 0);

  b.view->SetStone(scBlack, 8, 8, 0);
  const auto stone = b.CellPixels(8, 8);
  b.view->DrawMark(8, 8, 650, false);
  const auto lower = b.CellPixels(8, 8);
  b.view->DrawMark(8, 8, 600, false);  // on a stone: "A" over "a", both visible
  const auto both = b.CellPixels(8, 8);
  EXPECT_EQ(b.view->PointMark(8, 8), 600);
  int fromLower = 0, added = 0;
  for (std::size_t i = 0; i < both.size(); ++i) {
    fromLower += lower[i] == clWhite && both[i] == clWhite;
    added += lower[i] != clWhite && both[i] == clWhite;
  }
  EXPECT_EQ(fromLower, b.CountInCell(8, 8, clWhite) - added);
  EXPECT_GT(added, 0);
  b.view->DrawMark(8, 8, 0, true);
  EXPECT_EQ(b.CellPixels(8, 8), stone);
}

TEST(GoPBUnitMarks, StyleSizesAndOffsets) {
  {  // mentorview at cell 21: numbers in 9 and 8 points
    Board b(TBoardKind::Mentorview, 19, 21);
    b.view->SetBoardPixels(399, 19);
    TFont* f = b.box.Canvas()->Font;
    b.view->SetStone(scBlack, 1, 1, 42);
    EXPECT_EQ(f->Size(), 9);
    EXPECT_EQ(f->Name(), "Times New Roman");
    b.view->SetStone(scBlack, 1, 1, 142);
    EXPECT_EQ(f->Size(), 8);
    EXPECT_EQ(f->Name(), "MS Sans Serif");
    b.view->DrawMark(2, 2, 600, false);
    EXPECT_EQ(f->Size(), b.view->SizeLetter() + 2);
    b.view->DrawMark(3, 3, mkCross, false);
    EXPECT_EQ(f->Size(), b.view->SizeLetter() + 5);
    EXPECT_EQ(f->Charset(), HANGEUL_CHARSET);
  }
  {  // askgrid at cell 22
    Board b(TBoardKind::Askgrid, 19, 22);
    b.view->SetBoardPixels(418);
    TFont* f = b.box.Canvas()->Font;
    b.view->SetStone(scWhite, 1, 1, 42);
    EXPECT_EQ(f->Size(), b.view->Size2Digits() - 3);
    b.view->SetStone(scWhite, 1, 1, 142);
    EXPECT_EQ(f->Size(), b.view->Size3Digits() + 1);
  }
  {  // tempotrial and dawnpuzzle: the plain fitted sizes in "MS Sans Serif"
    Board b(TBoardKind::Tempotrial, 19, 25);
    b.view->SetBoardPixels(475);
    TFont* f = b.box.Canvas()->Font;
    b.view->SetStone(scWhite, 1, 1, 42);
    EXPECT_EQ(f->Size(), b.view->Size2Digits());
    EXPECT_EQ(f->Name(), "MS Sans Serif");
    Board d(TBoardKind::Dawnpuzzle, 13, 26);
    d.view->SetBoardPixels(338, 13);
    d.view->SetStone(scWhite, 1, 1, 42);
    EXPECT_EQ(d.box.Canvas()->Font->Size(), d.view->Size2Digits() - 3);
  }
  // Mentorview lowers the text one pixel and raises the shapes one; the others centre. At
  // cell 25 the letter size is 12 ("H" in Times New Roman: 17 pixels high at 12 points, 19
  // at 13, against 25 - 25 div 3 = 17). Point (3, 3)'s cell starts at (50, 50), and a text
  // of w x h sits at x = 50 + (25 - w) div 2, y = 50 + (25 - h) div 2 + offset:
  //   "B", Times New Roman 14 (12 + 2): 12 x 21, offset +1  -> (56, 53)
  //   "○", 굴림 15 (12 + 3):            19 x 23, offset -1  -> (53, 50)
  //   "B", Times New Roman 12:           10 x 17             -> (57, 54)
  //   "○", 굴림 12:                      15 x 19             -> (55, 53)
  struct Look { TBoardKind kind; int code; std::string font, text; int size, x, y; };
  const Look looks[] = {
      {TBoardKind::Mentorview, 601, "Times New Roman", "B", 14, 56, 53},
      {TBoardKind::Mentorview, 692, Utf8ToCp949("굴림"), Utf8ToCp949("○"), 15, 53, 50},
      {TBoardKind::Askgrid, 601, "Times New Roman", "B", 12, 57, 54},
      {TBoardKind::Askgrid, 692, Utf8ToCp949("굴림"), Utf8ToCp949("○"), 12, 55, 53},
  };
  for (const Look& k : looks) {
    Board b(k.kind, 19, 31);
    b.view->SetBoardPixels(475, 19);
    ASSERT_EQ(b.view->SizeLetter(), 12);
    b.view->DrawMark(3, 3, k.code, false);
    const auto [ink, wrong] = b.MatchGlyphAt(3, 3, k.text, k.font, k.size, DEFAULT_CHARSET, k.x, k.y);
    EXPECT_GT(ink, 0) << k.code;
    EXPECT_EQ(wrong, 0) << int(k.kind) << " code " << k.code;
    const auto shifted = b.MatchGlyphAt(3, 3, k.text, k.font, k.size, DEFAULT_CHARSET, k.x, k.y + 1);
    EXPECT_GT(shifted.wrong, 0) << "the comparison sees a pixel's shift";
  }
}

// Every text mark's font in each control's style, at cells on both sides of each switch:
// the base font changes at 20 pixels, two-digit numbers leave their fixed size after 22 and
// three-digit numbers after 21. With the project's fonts the fitted two-digit size less 3 is
// still 9 at 23, so 26 is where mentorview's fitted size first differs from its fixed one.
// The font left on the canvas shows what the view chose; a reference glyph drawn with the
// expected font at the expected offset shows the text was drawn with it.
TEST(GoPBUnitMarks, FontByStyleCellAndCode) {
  using K = TBoardKind;
  constexpr int kAnyCell = 1000;
  // The style's base font, for numbers 1..99 and the letters.
  struct BaseRow { K kind; int cellMin, cellMax; std::string font; };
  const BaseRow bases[] = {
      {K::Mentorview, 1, 19, "MS Serif"},   {K::Mentorview, 20, kAnyCell, "Times New Roman"},
      {K::Dawnpuzzle, 1, kAnyCell, "MS Sans Serif"},
      {K::Askgrid, 1, 19, "MS Serif"},      {K::Askgrid, 20, kAnyCell, "Times New Roman"},
      {K::Tempotrial, 1, kAnyCell, "MS Sans Serif"},
  };
  // Size: the fitted size named by fit plus `plus`, or `plus` alone for Fit::None.
  enum class Fit { None, TwoDigits, ThreeDigits, Letter, Hangul };
  struct Row {
    K kind;
    int cellMin, cellMax;
    std::vector<std::pair<int, int>> codes;  // inclusive ranges
    std::string font;                        // empty: the base font
    Fit fit;
    int plus;
    bool hangulCharset;
    int offset;
  };
  const std::string sans = "MS Sans Serif", gulimChe = Utf8ToCp949("굴림체"),
                    gulim = Utf8ToCp949("굴림"), dotum = Utf8ToCp949("돋음");
  const std::vector<std::pair<int, int>> numbers{{1, 99}}, bigNumbers{{100, 500}},
      letters{{600, 625}, {650, 675}}, noText{{630, 643}}, korean{{680, 688}},
      shapes{{690, 690}, {692, 693}}, cross{{691, 691}};
  const Row rows[] = {
      {K::Mentorview, 1, 22, numbers, "", Fit::None, 9, false, 1},
      {K::Mentorview, 23, kAnyCell, numbers, "", Fit::TwoDigits, -3, false, 1},
      {K::Mentorview, 1, 21, bigNumbers, sans, Fit::None, 8, false, 1},
      {K::Mentorview, 22, kAnyCell, bigNumbers, sans, Fit::ThreeDigits, 1, false, 1},
      {K::Mentorview, 1, kAnyCell, letters, "", Fit::Letter, 2, false, 1},
      {K::Mentorview, 1, kAnyCell, noText, gulimChe, Fit::Hangul, 2, false, 1},
      {K::Mentorview, 1, kAnyCell, korean, gulimChe, Fit::Letter, 2, false, 1},
      {K::Mentorview, 1, kAnyCell, shapes, gulim, Fit::Letter, 3, true, -1},
      {K::Mentorview, 1, kAnyCell, cross, dotum, Fit::Letter, 5, true, -1},

      {K::Dawnpuzzle, 1, 22, numbers, "", Fit::None, 8, false, 0},
      {K::Dawnpuzzle, 23, kAnyCell, numbers, "", Fit::TwoDigits, -3, false, 0},
      {K::Dawnpuzzle, 1, 21, bigNumbers, sans, Fit::None, 8, false, 0},
      {K::Dawnpuzzle, 22, kAnyCell, bigNumbers, sans, Fit::ThreeDigits, 1, false, 0},
      {K::Dawnpuzzle, 1, kAnyCell, letters, "", Fit::Letter, 0, false, 0},
      {K::Dawnpuzzle, 1, kAnyCell, noText, gulimChe, Fit::Hangul, 0, false, 0},
      {K::Dawnpuzzle, 1, kAnyCell, korean, gulimChe, Fit::Letter, 0, false, 0},
      {K::Dawnpuzzle, 1, kAnyCell, shapes, gulim, Fit::Letter, 0, true, 0},
      {K::Dawnpuzzle, 1, kAnyCell, cross, dotum, Fit::Letter, 0, true, 0},

      {K::Askgrid, 1, kAnyCell, numbers, "", Fit::TwoDigits, -3, false, 0},
      {K::Askgrid, 1, kAnyCell, bigNumbers, sans, Fit::ThreeDigits, 1, false, 0},
      {K::Askgrid, 1, kAnyCell, letters, "", Fit::Letter, 0, false, 0},
      {K::Askgrid, 1, kAnyCell, noText, gulimChe, Fit::Hangul, 0, false, 0},
      {K::Askgrid, 1, kAnyCell, korean, gulimChe, Fit::Letter, 0, false, 0},
      {K::Askgrid, 1, kAnyCell, shapes, gulim, Fit::Letter, 0, true, 0},
      {K::Askgrid, 1, kAnyCell, cross, dotum, Fit::Letter, 0, true, 0},

      {K::Tempotrial, 1, kAnyCell, numbers, "", Fit::TwoDigits, 0, false, 0},
      {K::Tempotrial, 1, kAnyCell, bigNumbers, sans, Fit::ThreeDigits, 0, false, 0},
      {K::Tempotrial, 1, kAnyCell, letters, "", Fit::Letter, 0, false, 0},
      {K::Tempotrial, 1, kAnyCell, noText, gulimChe, Fit::Hangul, 0, false, 0},
      {K::Tempotrial, 1, kAnyCell, korean, gulimChe, Fit::Letter, 0, false, 0},
      {K::Tempotrial, 1, kAnyCell, shapes, gulim, Fit::Letter, 0, true, 0},
      {K::Tempotrial, 1, kAnyCell, cross, dotum, Fit::Letter, 0, true, 0},
  };
  const int probeCodes[] = {1,   9,   42,  99,  100, 123, 500, 600, 625, 650,
                            675, 630, 643, 680, 684, 688, 690, 691, 692, 693};
  const char* hangul[9] = {"가", "나", "다", "라", "마", "바", "사", "아", "자"};
  const char* shapeGlyphs[4] = {"△", "Ⅹ", "○", "□"};
  auto glyph = [&](int code) -> std::string {
    if (code <= 500) return std::to_string(code);
    if (code >= 600 && code <= 625) return std::string(1, static_cast<char>('A' + code - 600));
    if (code >= 650 && code <= 675) return std::string(1, static_cast<char>('a' + code - 650));
    if (code >= 680 && code <= 688) return Utf8ToCp949(hangul[code - 680]);
    if (code >= 690 && code <= 693) return Utf8ToCp949(shapeGlyphs[code - 690]);
    return "";
  };
  auto in = [](int v, int lo, int hi) { return v >= lo && v <= hi; };

  for (K kind : {K::Mentorview, K::Dawnpuzzle, K::Askgrid, K::Tempotrial}) {
    for (int c : {12, 19, 20, 21, 22, 23, 26}) {
      Board b(kind);
      b.view->SetBoardPixels(19 * c);
      ASSERT_EQ(b.Cell(), c);
      const std::string where = "kind " + std::to_string(int(kind)) + " cell " + std::to_string(c);
      std::string base;
      int baseRows = 0;
      for (const BaseRow& r : bases)
        if (r.kind == kind && in(c, r.cellMin, r.cellMax)) base = r.font, ++baseRows;
      ASSERT_EQ(baseRows, 1) << where;
      TFont* f = b.box.Canvas()->Font;
      for (int code : probeCodes) {
        const Row* row = nullptr;
        int matches = 0;
        for (const Row& r : rows) {
          if (r.kind != kind || !in(c, r.cellMin, r.cellMax)) continue;
          for (auto [lo, hi] : r.codes)
            if (in(code, lo, hi)) row = &r, ++matches;
        }
        ASSERT_EQ(matches, 1) << where << " code " << code;
        const int fitted = row->fit == Fit::TwoDigits     ? b.view->Size2Digits()
                           : row->fit == Fit::ThreeDigits ? b.view->Size3Digits()
                           : row->fit == Fit::Letter      ? b.view->SizeLetter()
                           : row->fit == Fit::Hangul      ? b.view->SizeHangul()
                                                          : 0;
        const int size = fitted + row->plus;
        const std::string font = row->font.empty() ? base : row->font;
        ASSERT_GT(size, 0) << where << " code " << code;  // else nothing is drawn to compare

        // A font unlike every expectation, so that each attribute must be set by the mark.
        f->SetName("Courier New");
        f->SetSize(77);
        f->SetStyle(fsBold | fsItalic);
        f->SetCharset(ANSI_CHARSET);
        f->SetColor(clRed);
        b.view->DrawMark(3, 3, code, false);
        const std::string at = where + " code " + std::to_string(code);
        EXPECT_EQ(f->Name(), font) << at;
        EXPECT_EQ(f->Size(), size) << at;
        EXPECT_EQ(f->Style(), 0) << at;
        EXPECT_EQ(f->Charset(), row->hangulCharset ? HANGEUL_CHARSET : ANSI_CHARSET) << at;
        EXPECT_EQ(f->Color(), clNavy) << at;  // an empty point

        const std::string text = glyph(code);
        if (text.empty()) {
          EXPECT_TRUE(b.CellIsWood(3, 3)) << at;
          continue;
        }
        const auto [ink, wrong] =
            b.MatchGlyph(3, 3, text, font, size, row->hangulCharset ? HANGEUL_CHARSET : ANSI_CHARSET,
                         row->offset);
        EXPECT_GT(ink, 0) << at;
        EXPECT_EQ(wrong, 0) << at;
      }
    }
  }
}

TEST(GoPBUnitBoard, SetPositionClearsEveryMarkAndRepaints) {
  Board b(TBoardKind::Mentorview, 9, 45);
  b.view->SetBoardPixels(405, 9);
  b.view->DrawMark(3, 3, 600, false);
  b.view->DrawMark(15, 15, 601, false);  // beyond 9 lines: stored only
  TPointColors colors{};
  colors[(2 - 1) * 19 + (4 - 1)] = scBlack;  // (4, 2)
  colors[(9 - 1) * 19 + (9 - 1)] = scWhite;
  b.view->SetPosition(colors, 9);
  EXPECT_EQ(b.view->PointMark(3, 3), 0);
  EXPECT_EQ(b.view->PointMark(15, 15), 0);
  EXPECT_EQ(b.Px(b.PX(4), b.PX(2)), kBlackStoneInk);
  EXPECT_EQ(b.Px(b.PX(9), b.PX(9)), kWhiteStoneInk);
  EXPECT_EQ(b.CountInCell(3, 3, clNavy), 0);

  // A new line count keeps the cell until the next layout.
  b.view->SetPosition(TPointColors{}, 13);
  EXPECT_EQ(b.view->Lines(), 13);
  EXPECT_EQ(b.view->CellSize(), 45);
  b.view->SetBoardPixels(403, 13);
  EXPECT_EQ(b.view->CellSize(), 31);
}

TEST(GoPBUnitBoard, NumbersBelow500AreMoveNumbers) {
  Board b(TBoardKind::Askgrid, 19, 22);
  b.view->SetBoardPixels(418);
  auto at = [](int X, int Y) { return (Y - 1) * 19 + (X - 1); };
  b.view->SetStone(scBlack, 1, 1, 499);
  b.view->SetStone(scBlack, 2, 1, 500);
  b.view->SetStone(scWhite, 3, 1, mkLastMove);
  b.view->DrawMark(4, 1, 600, false);
  b.view->SetStone(scWhite, 5, 1, 12);
  TPointNumbers numbers{};
  numbers[at(1, 1)] = 3;
  numbers[at(2, 1)] = 4;
  numbers[at(3, 1)] = 5;
  numbers[at(4, 1)] = 6;
  numbers[at(5, 1)] = 0;
  const auto shown12 = b.CellPixels(5, 1);
  b.view->SetNumbers(numbers);
  EXPECT_EQ(b.view->PointMark(1, 1), 3);
  EXPECT_EQ(b.view->PointMark(2, 1), 500);
  EXPECT_EQ(b.view->PointMark(3, 1), mkLastMove);
  EXPECT_EQ(b.view->PointMark(4, 1), 600);
  EXPECT_EQ(b.view->PointMark(5, 1), 0);
  EXPECT_EQ(b.CellPixels(5, 1), shown12);  // "12" stays on the screen until repainted

  b.view->ClearMoveNumbers();
  EXPECT_EQ(b.view->PointMark(1, 1), 0);
  EXPECT_EQ(b.view->PointMark(2, 1), 500);
  EXPECT_EQ(b.view->PointMark(3, 1), mkLastMove);
  EXPECT_EQ(b.view->PointMark(4, 1), 600);
  EXPECT_EQ(b.CountInCell(1, 1, clWhite), 0);  // the stone redrawn plain
  EXPECT_GT(b.CountInCell(2, 1, clWhite), 0);  // "500" kept with its glyph

  b.view->ClearMarks();
  for (int X = 1; X <= 5; ++X) EXPECT_EQ(b.view->PointMark(X, 1), 0);
  EXPECT_EQ(b.CountInCell(2, 1, clWhite), 0);
  EXPECT_GT(b.CountInCell(4, 1, clNavy), 0);  // "A" on the wood stays until a repaint
  b.box.Repaint();
  EXPECT_EQ(b.CountInCell(4, 1, clNavy), 0);
}

TEST(GoPBUnitBoard, RepaintRedrawsFromTheTables) {
  Board b(TBoardKind::Tempotrial, 19, 25);
  b.view->SetBoardPixels(475);
  b.view->SetStone(scBlack, 10, 10, 1);
  b.view->SetStone(scWhite, 11, 10, 2);
  b.view->DrawMark(12, 10, 682, false);
  const auto s1 = b.CellPixels(10, 10), s2 = b.CellPixels(11, 10), s3 = b.CellPixels(12, 10);
  b.box.Canvas()->Brush->Color = clRed;
  b.box.Canvas()->FillRect(Rect(0, 0, 495, 495));
  b.box.Repaint();
  EXPECT_EQ(b.CellPixels(10, 10), s1);
  EXPECT_EQ(b.CellPixels(11, 10), s2);
  EXPECT_EQ(b.CellPixels(12, 10), s3);
}

TEST(GoPBUnitLifecycle, DestroyedViewLeavesThePaintBoxHarmless) {
  TBitmap wood = MakeWood(), edge = MakeEdge();
  TPaintBox box(nullptr);
  {
    TQuilGoPB view(TBoardKind::Mentorview, &box, &wood, &edge, 19);
    view.SetBoardPixels(399, 19);
  }
  box.Repaint();
  box.HandleMouseDown(mbLeft, {}, 30, 30);
  EXPECT_FALSE(static_cast<bool>(box.OnPaint));
}
