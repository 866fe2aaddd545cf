// Draws the pictures of the daily problem's form and writes them as JPEG files into the
// folder named on the command line: the two caption tabs over the commentary and the result
// box, and the eight picture buttons in their looks (up, over, down and, for the buttons
// that are ever disabled, disabled). Everything comes from fixed numbers, so every build
// makes the same files.
//
//   dawnpuzzleart OUTDIR
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "assets/AssetSet.h"
#include "assets/BitmapImage.h"
#include "assets/Jpeg.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "platform/text/CodePage.h"

namespace {

struct Rgb {
  double r, g, b;
};

Rgb Mix(Rgb a, Rgb b, double t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }

TPixel Px(Rgb c) {
  auto ch = [](double v) { return static_cast<std::uint32_t>(std::clamp(std::lround(v), 0L, 255L)); };
  return 0xFF000000u | (ch(c.r) << 16) | (ch(c.g) << 8) | ch(c.b);
}
Rgb FromPx(TPixel p) {
  return {static_cast<double>((p >> 16) & 255), static_cast<double>((p >> 8) & 255), static_cast<double>(p & 255)};
}

// Coverage of a pixel by a rounded rectangle (w x h, radius r), sampled 4 x 4.
double RoundCover(int x, int y, double w, double h, double r) {
  int in = 0;
  for (int sy = 0; sy < 4; ++sy)
    for (int sx = 0; sx < 4; ++sx) {
      const double px = x + (sx + 0.5) / 4, py = y + (sy + 0.5) / 4;
      const double cx = std::clamp(px, r, w - r), cy = std::clamp(py, r, h - r);
      if (std::hypot(px - cx, py - cy) <= r) ++in;
    }
  return in / 16.0;
}

// No chroma subsampling: the small coloured icons keep clean edges.
void WriteJpeg(const TBitmap& b, const std::filesystem::path& file) {
  assets::WriteIfChanged(file, assets::EncodeJpeg(assets::RgbImageOf(b), 95, true));
}

const Rgb kPanel{229, 229, 229};  // the right column's colour, around every picture

enum class Look { Up, Over, Down, Disabled };

struct Face {
  Rgb top, bottom, border, ink;
};

Face FaceOf(Look look) {
  switch (look) {
    case Look::Up: return {{252, 252, 250}, {214, 219, 226}, {128, 138, 152}, {46, 62, 88}};
    case Look::Over: return {{246, 251, 255}, {184, 214, 245}, {52, 120, 200}, {16, 70, 150}};
    case Look::Down: return {{170, 198, 232}, {222, 236, 252}, {40, 96, 170}, {10, 52, 120}};
    case Look::Disabled: return {{240, 240, 240}, {226, 226, 226}, {190, 190, 190}, {168, 168, 168}};
  }
  return {};
}

// The button body: a rounded rectangle with a vertical gradient, a one-pixel border and a
// soft highlight line under the top edge.
void Body(TBitmap& b, const Face& f) {
  const int w = b.Width(), h = b.Height();
  const double r = 5;
  for (int y = 0; y < h; ++y) {
    TPixel* row = b.ScanLine(y);
    for (int x = 0; x < w; ++x) {
      const double outer = RoundCover(x, y, w, h, r);
      // The inside, one pixel in.
      int in = 0;
      for (int sy = 0; sy < 4; ++sy)
        for (int sx = 0; sx < 4; ++sx) {
          const double px = x + (sx + 0.5) / 4 - 1, py = y + (sy + 0.5) / 4 - 1;
          const double iw = w - 2, ih = h - 2, ir = r - 1;
          const double cx = std::clamp(px, ir, iw - ir), cy = std::clamp(py, ir, ih - ir);
          if (px >= 0 && py >= 0 && std::hypot(px - cx, py - cy) <= ir) ++in;
        }
      const double inner = in / 16.0;
      Rgb fill = Mix(f.top, f.bottom, static_cast<double>(y) / std::max(1, h - 1));
      if (y == 1 || y == 2) fill = Mix(fill, Rgb{255, 255, 255}, y == 1 ? 0.55 : 0.25);
      Rgb c = Mix(f.border, fill, inner);
      c = Mix(kPanel, c, outer);
      row[x] = Px(c);
    }
  }
}

// Blends the ink colour over pixels by a coverage function sampled 4 x 4.
void Ink(TBitmap& b, Rgb ink, const std::function<bool(double, double)>& inside) {
  for (int y = 0; y < b.Height(); ++y) {
    TPixel* row = b.ScanLine(y);
    for (int x = 0; x < b.Width(); ++x) {
      int n = 0;
      for (int sy = 0; sy < 4; ++sy)
        for (int sx = 0; sx < 4; ++sx)
          if (inside(x + (sx + 0.5) / 4, y + (sy + 0.5) / 4)) ++n;
      if (n) row[x] = Px(Mix(FromPx(row[x]), ink, n / 16.0));
    }
  }
}

// A triangle pointing left (dir -1) or right (dir 1) with its tip at (tx, cy).
bool InTriangle(double x, double y, double tx, double cy, double len, double half, int dir) {
  const double along = dir > 0 ? tx - x : x - tx;
  if (along < 0 || along > len) return false;
  return std::abs(y - cy) <= half * along / len;
}

// Korean text centred on the picture, in the platform's canvas, anti-aliased by drawing at
// four times the size and averaging.
void Text(TBitmap& b, const std::string& utf8, int height, Rgb ink, int dx, int dy, bool bold) {
  const int k = 4;
  TBitmap big;
  big.SetSize(b.Width() * k, b.Height() * k);
  TCanvas* c = big.Canvas();
  c->Brush->Color = clWhite;
  c->FillRect(TRect{0, 0, big.Width(), big.Height()});
  c->Font->SetName(Utf8ToCp949("굴림"));
  c->Font->SetHeight(-height * k);
  c->Font->SetStyle(bold ? fsBold : 0);
  c->Font->SetColor(clBlack);
  c->Brush->Style = bsClear;
  const std::string text = Utf8ToCp949(utf8);
  const TSize size = c->TextExtent(text);
  c->TextOut((big.Width() - size.cx) / 2 + dx * k, (big.Height() - size.cy) / 2 + dy * k, text);
  for (int y = 0; y < b.Height(); ++y) {
    TPixel* row = b.ScanLine(y);
    for (int x = 0; x < b.Width(); ++x) {
      double dark = 0;
      for (int sy = 0; sy < k; ++sy)
        for (int sx = 0; sx < k; ++sx) dark += 255 - (big.ScanLine(y * k + sy)[x * k + sx] & 255);
      dark /= 255.0 * k * k;
      if (dark > 0) row[x] = Px(Mix(FromPx(row[x]), ink, std::min(1.0, dark * 1.15)));
    }
  }
}

using Draw = std::function<void(TBitmap&, const Face&, int shift)>;

// The stepping icons: bars and triangles.
Draw StepIcon(int tag) {
  return [tag](TBitmap& b, const Face& f, int s) {
    const double cy = b.Height() / 2.0 + s, cx = b.Width() / 2.0 + s;
    Ink(b, f.ink, [&](double x, double y) {
      switch (tag) {
        case 2:  // back three: bar and two triangles
          return (x >= cx - 11 && x <= cx - 9 && std::abs(y - cy) <= 5) || InTriangle(x, y, cx - 9, cy, 9, 5, -1) ||
                 InTriangle(x, y, cx, cy, 9, 5, -1);
        case 3: return InTriangle(x, y, cx - 5, cy, 10, 6, -1);
        case 4: return InTriangle(x, y, cx + 5, cy, 10, 6, 1);
        default:  // forward three
          return (x >= cx + 9 && x <= cx + 11 && std::abs(y - cy) <= 5) || InTriangle(x, y, cx + 9, cy, 9, 5, 1) ||
                 InTriangle(x, y, cx, cy, 9, 5, 1);
      }
    });
  };
}

Draw Label(const char* utf8) {
  return [utf8](TBitmap& b, const Face& f, int s) { Text(b, utf8, 12, f.ink, s, s, true); };
}

void Button(const std::filesystem::path& dir, const std::string& name, int w, int h, const Draw& draw,
            bool disabled) {
  struct L {
    Look look;
    const char* suffix;
  };
  for (const L l : {L{Look::Up, "UP"}, L{Look::Over, "OVER"}, L{Look::Down, "DOWN"}, L{Look::Disabled, "DIS"}}) {
    if (l.look == Look::Disabled && !disabled) continue;
    TBitmap b;
    b.SetSize(w, h);
    const Face f = FaceOf(l.look);
    Body(b, f);
    draw(b, f, l.look == Look::Down ? 1 : 0);
    WriteJpeg(b, dir / (name + "_" + l.suffix + ".jpg"));
  }
}

// A caption tab: a dark teal ribbon with a small go stone at the left and the caption.
void Caption(const std::filesystem::path& dir, const std::string& name, const char* utf8, Rgb ribbon) {
  TBitmap b;
  b.SetSize(81, 24);
  const int w = b.Width(), h = b.Height();
  for (int y = 0; y < h; ++y) {
    TPixel* row = b.ScanLine(y);
    for (int x = 0; x < w; ++x) {
      // A tab with rounded top corners, its bottom edge on the box below.
      const double cover = RoundCover(x, y, w, h + 6, 6);
      Rgb c = Mix(Mix(ribbon, Rgb{255, 255, 255}, 0.22), ribbon, static_cast<double>(y) / (h - 1));
      if (y == 1) c = Mix(c, Rgb{255, 255, 255}, 0.35);
      row[x] = Px(Mix(kPanel, c, cover));
    }
  }
  // The stone: a white disc with a soft grey rim.
  const double sx = 11, sy = h / 2.0, sr = 5.5;
  for (int y = 0; y < h; ++y) {
    TPixel* row = b.ScanLine(y);
    for (int x = 0; x < w; ++x) {
      int n = 0;
      double shade = 0;
      for (int a = 0; a < 4; ++a)
        for (int c = 0; c < 4; ++c) {
          const double px = x + (c + 0.5) / 4, py = y + (a + 0.5) / 4;
          const double d = std::hypot(px - sx, py - sy);
          if (d <= sr) {
            ++n;
            shade += std::hypot(px - (sx - 2), py - (sy - 2)) / (sr * 1.8);
          }
        }
      if (n) {
        const Rgb stone = Mix(Rgb{255, 255, 255}, Rgb{170, 176, 182}, std::min(1.0, shade / n));
        row[x] = Px(Mix(FromPx(row[x]), stone, n / 16.0));
      }
    }
  }
  Text(b, utf8, 12, Rgb{255, 255, 255}, 7, 0, true);
  WriteJpeg(b, dir / (name + ".jpg"));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: dawnpuzzleart OUTDIR\n";
    return 2;
  }
  try {
    const std::filesystem::path dir = argv[1];
    std::filesystem::create_directories(dir);
    Caption(dir, "DPQUESTION", "문제 설명", Rgb{34, 120, 140});
    Caption(dir, "DPRESULT", "풀이 결과", Rgb{196, 92, 60});
    for (int tag = 2; tag <= 5; ++tag) Button(dir, "DPSEQ" + std::to_string(tag), 46, 22, StepIcon(tag), true);
    Button(dir, "DPRETEST", 46, 26, Label("다시"), false);
    Button(dir, "DPHINT", 46, 26, Label("힌트"), true);
    Button(dir, "DPANSWER", 46, 26, Label("정답"), false);
    Button(dir, "DPTEST", 46, 26, Label("재현"), true);
  } catch (const std::exception& e) {
    std::cerr << "dawnpuzzleart: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
