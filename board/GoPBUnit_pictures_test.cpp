// Sample boards of every deliverable's look, painted with the generated pictures.
//
// With BADUK_BOARD_PICTURES set to a folder, each sample is also written there as a PNG
// (scripts/board-pictures.sh builds and runs it so).
// The pictures come from the asset generator's output folder (BADUK_ASSET_DIR, or
// assets/generated under BADUK_BINARY_DIR as CTest sets it).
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

fs::path AssetDir() {
  if (const char* d = std::getenv("BADUK_ASSET_DIR")) return d;
  if (const char* b = std::getenv("BADUK_BINARY_DIR")) return fs::path(b) / "assets" / "generated";
  // Run by hand from the build folder.
  return fs::current_path().parent_path() / "assets" / "generated";
}

struct Sample {
  std::string name;
  TBoardKind kind;
  int lines, pixels;
  std::string suffix;
  bool trialEdge = false;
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

}  // namespace

TEST(GoPBUnitPictures, SamplesOfEveryLook) {
  const fs::path assets = AssetDir();
  if (!fs::exists(assets / "baseb.bmp"))
    GTEST_SKIP() << "no generated pictures in " << assets << " (build baduk_assets)";
  const char* outEnv = std::getenv("BADUK_BOARD_PICTURES");
  if (outEnv) fs::create_directories(outEnv);

  TBitmap baseb, bedge, gedge;
  baseb.LoadFromFile((assets / "baseb.bmp").string());
  bedge.LoadFromFile((assets / "bedge.bmp").string());
  gedge.LoadFromFile((assets / "gedge.bmp").string());

  const std::vector<Sample> samples = {
      {"mentorview-19", TBoardKind::Mentorview, 19, 399, "21"},
      {"mentorview-19-full", TBoardKind::Mentorview, 19, 399, "21"},
      {"mentorview-13", TBoardKind::Mentorview, 13, 403, "31"},
      {"mentorview-9", TBoardKind::Mentorview, 9, 405, "45"},
      {"dawnpuzzle-13", TBoardKind::Dawnpuzzle, 13, 338, "26"},
      {"askgrid-19", TBoardKind::Askgrid, 19, 418, "22"},
      {"askgrid-19-trial", TBoardKind::Askgrid, 19, 418, "22", true},
      {"tempotrial-19", TBoardKind::Tempotrial, 19, 475, "25"},
      {"tempotrial-19-full", TBoardKind::Tempotrial, 19, 475, "25"},
  };
  for (const Sample& s : samples) {
    SCOPED_TRACE(s.name);
    TPaintBox box(nullptr);
    box.SetColor(RGB(64, 128, 128));
    TQuilGoPB view(s.kind, &box, &baseb, &bedge, s.lines);
    view.BlackStone().LoadFromFile((assets / ("bs" + s.suffix + ".bmp")).string());
    view.WhiteStone().LoadFromFile((assets / ("ws" + s.suffix + ".bmp")).string());
    view.BlackMask().LoadFromFile((assets / ("bm" + s.suffix + ".bmp")).string());
    view.WhiteMask().LoadFromFile((assets / ("wm" + s.suffix + ".bmp")).string());
    view.SetBoardPixels(s.pixels, s.lines);
    if (s.trialEdge) view.SetEdgeBitmap(&gedge, clWhite);
    PaintSample(view, s.lines, s.name.ends_with("-full"));
    box.Repaint();  // as the form's paint would show it

    // The first stone shows the picture's disc, not the wood, at its centre.
    const int c = view.CellSize();
    const Move first = s.name.ends_with("-full") ? Move{1, 1} : Moves(s.lines)[0];
    const int px = (first.x - 1) * c + view.HalfCell(), py = (first.y - 1) * c + view.HalfCell();
    const TColor centre = box.Canvas()->GetPixel(px + c / 4, py + c / 4);
    EXPECT_LT(GetRValue(centre) + GetGValue(centre) + GetBValue(centre), 3 * 128)
        << "a black stone is dark";

    if (outEnv) box.Surface()->SaveToPNG((fs::path(outEnv) / (s.name + ".png")).string());
  }
}
