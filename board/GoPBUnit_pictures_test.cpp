// Boards of every control's look, painted with the pictures the libraries carry (the
// asset generator's output: BADUK_ASSET_DIR, else assets/generated in this build folder).
// Every build makes those pictures, so a missing one fails the test.
//
//  - SamplesOfEveryLook: a short game with marks of every kind on each look, probed where
//    the wood, a grid line, a star point, the two stone colours, a number's ink and the tan
//    line must show. With BADUK_BOARD_PICTURES set to a folder each sample is also written
//    there as a PNG (scripts/board-pictures.sh does so).
//  - TextFreeCornersMatchTheirReferences: the top-left corner of each look and stone size,
//    with stones, the last-move marker and the white box but no text, against the reference
//    pictures in board/golden. After an intended change of the look, write new references
//    with BADUK_UPDATE_GOLDEN=1 and look at them before committing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "board/GoPBUnit.h"
#include "platform/forms/PaintBox.h"

using namespace GoPBUnit;
namespace fs = std::filesystem;

namespace {

constexpr TColor kTan = 0xA2DAFB;

fs::path AssetDir() {
  if (const char* d = std::getenv("BADUK_ASSET_DIR")) return d;
  return fs::path(BADUK_BINARY_DIR) / "assets" / "generated";
}

fs::path GoldenDir() { return fs::path(BADUK_SOURCE_DIR) / "board" / "golden"; }

struct Sample {
  std::string name;
  TBoardKind kind;
  int lines, pixels;
  std::string suffix;
  bool trialEdge = false;
};

// The look of each control at its usual size, with the stone set it loads.
const std::vector<Sample>& Looks() {
  static const std::vector<Sample> looks = {
      {"mentorview-19", TBoardKind::Mentorview, 19, 399, "21"},
      {"mentorview-13", TBoardKind::Mentorview, 13, 403, "31"},
      {"mentorview-9", TBoardKind::Mentorview, 9, 405, "45"},
      {"dawnpuzzle-13", TBoardKind::Dawnpuzzle, 13, 338, "26"},
      {"askgrid-19", TBoardKind::Askgrid, 19, 418, "22"},
      {"tempotrial-19", TBoardKind::Tempotrial, 19, 475, "25"},
  };
  return looks;
}

struct Pictures {
  TBitmap baseb, bedge, gedge;
  bool Load(const fs::path& dir) {
    if (!fs::exists(dir / "baseb.bmp")) return false;
    baseb.LoadFromFile((dir / "baseb.bmp").string());
    bedge.LoadFromFile((dir / "bedge.bmp").string());
    gedge.LoadFromFile((dir / "gedge.bmp").string());
    return true;
  }
};

// A view of the sample's look on its own paint box, laid out, stones loaded.
struct View {
  TPaintBox box{nullptr};
  TQuilGoPB view;
  View(const Sample& s, Pictures& p, const fs::path& assets)
      : view(s.kind, &box, &p.baseb, &p.bedge, s.lines) {
    box.SetColor(RGB(64, 128, 128));
    view.BlackStone().LoadFromFile((assets / ("bs" + s.suffix + ".bmp")).string());
    view.WhiteStone().LoadFromFile((assets / ("ws" + s.suffix + ".bmp")).string());
    view.BlackMask().LoadFromFile((assets / ("bm" + s.suffix + ".bmp")).string());
    view.WhiteMask().LoadFromFile((assets / ("wm" + s.suffix + ".bmp")).string());
    view.SetBoardPixels(s.pixels, s.lines);
  }
  TColor Px(int x, int y) { return box.Canvas()->GetPixel(x, y); }
};

// A short game on the board's own size, then marks of every kind around it.
struct Move { int x, y; };
const std::vector<Move>& Moves19() {
  static const std::vector<Move> m = {
      {16, 4}, {4, 16}, {17, 16}, {4, 4}, {15, 17}, {3, 10}, {10, 3}, {6, 17}, {17, 10},
      {14, 3}, {13, 4}, {15, 3}, {16, 3}, {14, 4}, {14, 5}, {13, 3}, {12, 4}, {12, 3}};
  return m;
}
const std::vector<Move>& Moves13() {
  static const std::vector<Move> m = {{10, 4}, {4, 10}, {10, 10}, {4, 4}, {7, 3}, {3, 7},
                                      {11, 7}, {9, 11}, {10, 9}, {7, 11}, {3, 5}, {5, 3}};
  return m;
}
const std::vector<Move>& Moves9() {
  static const std::vector<Move> m = {{5, 5}, {3, 7}, {7, 3}, {3, 3}, {7, 7}, {4, 5}, {6, 4}};
  return m;
}
const std::vector<Move>& Moves(int lines) {
  return lines == 19 ? Moves19() : lines == 13 ? Moves13() : Moves9();
}

void PaintSample(TQuilGoPB& view, int lines, bool full) {
  TPointColors colors{};
  view.SetPosition(colors, lines);
  if (full) {
    // Every point held and numbered: the 3-digit fitting at its worst.
    int n = 0;
    for (int y = 1; y <= lines; ++y)
      for (int x = 1; x <= lines; ++x, ++n)
        view.SetStone(n % 2 == 0 ? scBlack : scWhite, x, y, n + 1);
    return;
  }
  const auto& moves = Moves(lines);
  for (std::size_t i = 0; i < moves.size(); ++i) {
    const bool last = i + 1 == moves.size();
    view.SetStone(i % 2 == 0 ? scBlack : scWhite, moves[i].x, moves[i].y,
                  last ? mkLastMove : static_cast<int>(i + 1));
  }
  // Letters, Korean letters and shapes on empty points and stones.
  const int far = lines - 1;
  view.DrawMark(2, far, 600, true);      // A
  view.DrawMark(3, far, 601, true);      // B
  view.DrawMark(4, far, 652, true);      // c
  view.DrawMark(far, far, 680, true);      // 가
  view.DrawMark(far - 1, far, 681, true);  // 나
  view.DrawMark(far - 2, far, 682, true);  // 다
  view.SetStone(scBlack, 2, 2, 0);
  view.DrawMark(2, 2, mkTriangle, true);
  view.SetStone(scWhite, 3, 2, 0);
  view.DrawMark(3, 2, mkCross, true);
  view.DrawMark(5, 2, mkCircle, true);
  view.DrawMark(6, 2, mkSquare, true);
  if (lines == 19) {
    view.SetStone(scWhite, 8, 8, 123);
    view.SetStone(scBlack, 9, 8, 500);
    view.DrawMark(10, 8, 750, false);
    view.SetStone(scBlack, 11, 8, 751);
  }
}

// The pixel of a stone picture at an offset within the cell where its mask holds the disc,
// away from the centre that numbers cover: what the board must show there.
struct DiscProbe { int dx, dy; TColor black, white; };
DiscProbe DiscAbove(TQuilGoPB& view) {
  const int h = view.HalfCell();
  for (int dy = 1; dy < h - 4; ++dy)
    if (PixelToColor(view.BlackMask().ScanLine(dy)[h]) == clBlack &&
        PixelToColor(view.WhiteMask().ScanLine(dy)[h]) == clBlack)
      return {h, dy, PixelToColor(view.BlackStone().ScanLine(dy)[h]),
              PixelToColor(view.WhiteStone().ScanLine(dy)[h])};
  return {h, h, clNone, clNone};
}

// Pixels of the point's cell in the text colour that its stone picture does not have
// there: a number's ink.
int TextInk(View& v, int X, int Y, const TBitmap& stone, TColor ink) {
  const int c = v.view.CellSize();
  int n = 0;
  for (int y = 0; y < c; ++y)
    for (int x = 0; x < c; ++x)
      n += v.Px((X - 1) * c + x, (Y - 1) * c + y) == ink && PixelToColor(stone.ScanLine(y)[x]) != ink;
  return n;
}

}  // namespace

TEST(GoPBUnitPictures, SamplesOfEveryLook) {
  const fs::path assets = AssetDir();
  Pictures pics;
  ASSERT_TRUE(pics.Load(assets)) << "no generated pictures in " << assets
                                 << ": build the baduk_assets target (every full build does)";
  const char* outEnv = std::getenv("BADUK_BOARD_PICTURES");
  if (outEnv) fs::create_directories(outEnv);

  std::vector<Sample> samples = Looks();
  samples.insert(samples.begin() + 1, {"mentorview-19-full", TBoardKind::Mentorview, 19, 399, "21"});
  samples.insert(samples.begin() + 6, {"askgrid-19-trial", TBoardKind::Askgrid, 19, 418, "22", true});
  samples.push_back({"tempotrial-19-full", TBoardKind::Tempotrial, 19, 475, "25"});
  for (const Sample& s : samples) {
    SCOPED_TRACE(s.name);
    View v(s, pics, assets);
    if (s.trialEdge) v.view.SetEdgeBitmap(&pics.gedge, clWhite);
    const bool full = s.name.ends_with("-full");
    PaintSample(v.view, s.lines, full);
    v.box.Repaint();  // as the form's paint would show it
    if (outEnv) v.box.Surface()->SaveToPNG((fs::path(outEnv) / (s.name + ".png")).string());

    const int c = v.view.CellSize(), h = v.view.HalfCell();
    auto at = [&](int X) { return (X - 1) * c + h; };
    auto wood = [&](int x, int y) { return PixelToColor(pics.baseb.ScanLine(y % 243)[x % 65]); };
    // The first move is black, the second white; both carry numbers 1 and 2.
    const Move first = full ? Move{1, 1} : Moves(s.lines)[0];
    const Move second = full ? Move{2, 1} : Moves(s.lines)[1];
    const DiscProbe disc = DiscAbove(v.view);
    ASSERT_NE(disc.black, clNone) << "the stone pictures have no disc above the centre";
    EXPECT_EQ(v.Px((first.x - 1) * c + disc.dx, (first.y - 1) * c + disc.dy), disc.black);
    EXPECT_EQ(v.Px((second.x - 1) * c + disc.dx, (second.y - 1) * c + disc.dy), disc.white);
    EXPECT_GT(TextInk(v, first.x, first.y, v.view.BlackStone(), clWhite), 0) << "white 1 on black";
    EXPECT_GT(TextInk(v, second.x, second.y, v.view.WhiteStone(), clBlack), 0) << "black 2 on white";
    // The top edge: the tan line of the framed looks, the bare wood of askgrid's.
    EXPECT_EQ(v.Px(1, 0), s.kind == TBoardKind::Askgrid ? wood(1, 0) : kTan);
    if (full) continue;

    // An empty point away from every mark: wood in its corner, grid lines through it.
    const Move empty = s.lines == 19 ? Move{7, 12} : s.lines == 13 ? Move{6, 9} : Move{8, 5};
    const int ex = (empty.x - 1) * c, ey = (empty.y - 1) * c;
    EXPECT_EQ(v.Px(ex + 1, ey + 1), wood(ex + 1, ey + 1));
    EXPECT_EQ(v.Px(at(empty.x), ey + 1), clBlack);
    EXPECT_EQ(v.Px(ex + 1, at(empty.y)), clBlack);
    // An empty star point shows its diamond on 19 lines (the samples hold the other
    // boards' star points).
    if (s.lines == 19) {
      EXPECT_EQ(v.Px(at(10) + 1, at(10) - 1), clBlack);
      EXPECT_EQ(v.Px(at(10) - 2, at(10) + 1), clBlack);
      EXPECT_EQ(v.Px(at(10) + 2, at(10) + 2), wood(at(10) + 2, at(10) + 2));
    }

  }
}

TEST(GoPBUnitPictures, TextFreeCornersMatchTheirReferences) {
  const fs::path assets = AssetDir();
  Pictures pics;
  ASSERT_TRUE(pics.Load(assets)) << "no generated pictures in " << assets
                                 << ": build the baduk_assets target (every full build does)";
  const bool update = std::getenv("BADUK_UPDATE_GOLDEN") != nullptr;
  for (const Sample& s : Looks()) {
    SCOPED_TRACE(s.name);
    View v(s, pics, assets);
    // Stones on the edge, in the corner and next to a star point, a last-move marker on
    // each colour, a white box on the wood and on a stone, and a stone taken off the edge
    // (its cell wiped, its grid and tan line drawn again).
    TPointColors colors{};
    auto put = [&](int X, int Y, std::uint8_t color) { colors[(Y - 1) * 19 + (X - 1)] = color; };
    put(1, 1, scBlack);
    put(2, 1, scWhite);
    put(3, 3, scBlack);
    put(5, 4, scWhite);
    put(1, 5, scWhite);
    put(4, 5, scBlack);
    v.view.SetPosition(colors, s.lines);
    v.view.SetStone(scBlack, 3, 4, mkLastMove);
    v.view.SetStone(scWhite, 6, 3, mkLastMove);
    v.view.DrawMark(2, 6, 750, false);
    v.view.SetStone(scBlack, 6, 6, 751);
    v.view.SetStone(scWhite, 5, 1, 0);
    v.view.SetStone(scEmpty, 5, 1, 0);

    const int side = 7 * v.view.CellSize();
    TBitmap corner(side, side);
    corner.Canvas()->CopyRect(Rect(0, 0, side, side), v.box.Canvas(), Rect(0, 0, side, side));
    const fs::path golden = GoldenDir() / (s.name + ".png");
    if (update) {
      fs::create_directories(GoldenDir());
      corner.SaveToPNG(golden.string());
      continue;
    }
    const std::string hint = "; after an intended change, write the references with "
                             "BADUK_UPDATE_GOLDEN=1 and look at them before committing";
    if (!fs::exists(golden)) {
      ADD_FAILURE() << "no reference picture " << golden << hint;
      continue;
    }
    TBitmap want;
    want.LoadFromFile(golden.string());
    ASSERT_EQ(want.Width(), side) << golden << hint;
    ASSERT_EQ(want.Height(), side) << golden << hint;
    int wrong = 0, firstX = -1, firstY = -1;
    for (int y = 0; y < side; ++y)
      for (int x = 0; x < side; ++x)
        if (PixelToColor(corner.ScanLine(y)[x]) != PixelToColor(want.ScanLine(y)[x])) {
          if (wrong++ == 0) firstX = x, firstY = y;
        }
    if (wrong > 0) {
      const fs::path actual = fs::temp_directory_path() / ("GoPBUnit-" + s.name + ".actual.png");
      corner.SaveToPNG(actual.string());
      ADD_FAILURE() << wrong << " pixels differ from " << golden << ", the first at (" << firstX
                    << ", " << firstY << "); this build's picture is " << actual << hint;
    }
  }
}
