#include "assets/Artwork.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <stdexcept>

namespace assets {
namespace {

constexpr double kTau = 2 * std::numbers::pi;

std::uint8_t Channel(double v) {
  return static_cast<std::uint8_t>(std::clamp(std::lround(v), 0L, 255L));
}

Rgb Colour(double r, double g, double b) { return Rgb{Channel(r), Channel(g), Channel(b)}; }

// A fixed hash of a lattice point: the noise depends on nothing but its arguments.
double Hash(int x, int y, std::uint32_t seed) {
  std::uint32_t h = seed ^ (static_cast<std::uint32_t>(x) * 0x9E3779B1u) ^
                    (static_cast<std::uint32_t>(y) * 0x85EBCA77u);
  h ^= h >> 15;
  h *= 0x2C1B3C6Du;
  h ^= h >> 12;
  h *= 0x297A2D39u;
  h ^= h >> 15;
  return (h & 0xFFFFFF) / double(0xFFFFFF);  // 0 .. 1
}

// Smooth value noise on a lattice of cx x cy cells that wraps around, so the result repeats
// with period 1 in u and in v.
double WrappedNoise(double u, double v, int cx, int cy, std::uint32_t seed) {
  double fx = u * cx, fy = v * cy;
  int x0 = static_cast<int>(std::floor(fx)), y0 = static_cast<int>(std::floor(fy));
  double tx = fx - x0, ty = fy - y0;
  tx = tx * tx * (3 - 2 * tx);
  ty = ty * ty * (3 - 2 * ty);
  auto at = [&](int x, int y) { return Hash(((x % cx) + cx) % cx, ((y % cy) + cy) % cy, seed); };
  double a = at(x0, y0), b = at(x0 + 1, y0), c = at(x0, y0 + 1), d = at(x0 + 1, y0 + 1);
  return (a + (b - a) * tx) + ((c + (d - c) * tx) - (a + (b - a) * tx)) * ty;
}

}  // namespace

RgbImage BoardWood() {
  const int w = 65, h = 243;
  RgbImage img(w, h);
  // Straight grain along the long side: dark growth lines across x that wander slowly
  // along y. Only whole periods of u and v are used, so the tile has no seam.
  const double base[3] = {230, 184, 114};
  const double grain[3] = {184, 126, 62};
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      double u = (x + 0.5) / w, v = (y + 0.5) / h;
      double wander = 0.010 * std::sin(kTau * (u + v) + 0.7) +
                      0.006 * std::sin(kTau * (2 * u - 2 * v) + 2.1) +
                      0.012 * (WrappedNoise(u, v, 5, 4, 11) - 0.5);
      // Uneven spacing of the growth lines.
      double warp = 0.035 * std::sin(kTau * u + 0.4) + 0.015 * std::sin(2 * kTau * u + 1.9);
      double p = u + warp + wander;
      double coarse = std::pow(0.5 + 0.5 * std::cos(kTau * 7 * p), 10);
      double strength = 0.65 + 0.35 * std::sin(kTau * 3 * u + 1.3);  // some lines darker
      double fine = std::pow(0.5 + 0.5 * std::cos(kTau * 19 * (p + 0.3 * wander)), 4);
      double line = std::min(1.0, 0.55 * coarse * strength + 0.16 * fine);
      // Broad patches of lighter and darker wood, and fibres along the grain.
      double patch = (WrappedNoise(u, v, 3, 5, 23) - 0.5) * 0.07;
      double fibre = (WrappedNoise(u, v, 65, 27, 37) - 0.5) * 0.05;
      double shade = 1 + patch + fibre;
      double c[3];
      for (int k = 0; k < 3; ++k) c[k] = (base[k] + (grain[k] - base[k]) * line) * shade;
      img.at(x, y) = Colour(c[0], c[1], c[2]);
    }
  }
  return img;
}

RgbImage BoardEdge(bool trial) {
  const int w = trial ? 10 : 9, h = 12;
  const double ground[3] = {trial ? 0.0 : 229.0, trial ? 128.0 : 229.0, trial ? 128.0 : 229.0};
  const double wood[3] = {226, 180, 110};
  const Rgb rimOuter = Colour(92, 60, 30), rimInner = Colour(150, 104, 56);
  RgbImage img(w, h);
  // The board's bottom-right corner is at (3, 5): columns 0..2 and rows 0..4 lie on the
  // board. Its rim is two pixels, the shadow falls three pixels beyond, offset down and
  // right by two, and fades out before the picture's last column, so a strip that reads
  // one column past the picture still meets plain ground.
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      bool onBoardX = x < 3, onBoardY = y < 5;
      if (onBoardX && onBoardY) {
        img.at(x, y) = Colour(wood[0], wood[1], wood[2]);
        continue;
      }
      // The rim: a light inner and a dark outer pixel along the board's right and bottom.
      if ((x == 3 && y <= 5) || (y == 5 && x <= 3)) {
        img.at(x, y) = rimInner;
        continue;
      }
      if ((x == 4 && y <= 6) || (y == 6 && x <= 4)) {
        img.at(x, y) = rimOuter;
        continue;
      }
      // Shadow: distance beyond the rim, the shadow box starting two pixels further in
      // along the edge it runs by.
      double dx = x - 4.5, dy = y - 6.5;  // > 0 beyond the rim
      double sx = std::max(dx, 0.0), sy = std::max(dy, 0.0);
      double depth;  // how far outside the shadow's outline the pixel lies
      if (x > 4 && y <= 6)
        depth = std::max(sx, y < 2 ? 2.0 - y : 0.0);  // right strip; starts below row 2
      else if (y > 6 && x <= 4)
        depth = std::max(sy, x < 2 ? 2.0 - x : 0.0);  // bottom strip; starts right of column 2
      else
        depth = std::hypot(sx, sy);  // the corner: rounded
      double s = std::clamp(1 - (depth - 0.5) / 3.0, 0.0, 1.0);
      s = 0.42 * s * s;
      img.at(x, y) = Colour(ground[0] * (1 - s), ground[1] * (1 - s), ground[2] * (1 - s));
    }
  }
  return img;
}

namespace {

struct Disc {
  double cx, cy, radius;
};

Disc StoneDisc(int size) {
  if (size < 4 || size > 256) throw std::invalid_argument("stone size out of range");
  double c = size / 2 + 0.5;  // the grid line of the cell runs through this pixel
  return {c, c, std::min(c, size - c) - 0.2};
}

}  // namespace

MonoImage StoneMask(int size) {
  Disc d = StoneDisc(size);
  MonoImage m;
  m.width = m.height = size;
  m.black.resize(static_cast<std::size_t>(size) * size);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x)
      m.black[static_cast<std::size_t>(y) * size + x] =
          std::hypot(x + 0.5 - d.cx, y + 0.5 - d.cy) <= d.radius;
  return m;
}

RgbImage Stone(StoneColour colour, int size) {
  Disc d = StoneDisc(size);
  MonoImage mask = StoneMask(size);
  RgbImage img(size, size);
  const int sub = 6;  // samples a side per pixel
  const double radius = d.radius + 0.15;
  // Light from the upper left, a little toward the viewer.
  double lx = -0.45, ly = -0.55, lz = 0.70;
  double ln = std::sqrt(lx * lx + ly * ly + lz * lz);
  lx /= ln, ly /= ln, lz /= ln;
  double hx = lx, hy = ly, hz = lz + 1;  // half-way vector for a viewer straight above
  double hn = std::sqrt(hx * hx + hy * hy + hz * hz);
  hx /= hn, hy /= hn, hz /= hn;
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      if (!mask.at(x, y)) continue;  // the ground stays exactly black
      double acc[3] = {0, 0, 0};
      for (int sy = 0; sy < sub; ++sy) {
        for (int sx = 0; sx < sub; ++sx) {
          double px = x + (sx + 0.5) / sub - d.cx, py = y + (sy + 0.5) / sub - d.cy;
          double nx = px / radius, ny = py / radius, rr = nx * nx + ny * ny;
          if (rr >= 1) continue;  // off the disc: black, which softens the rim
          // A flattened dome, like a real stone: the normal tilts less than a sphere's.
          double nz = std::sqrt(1 - rr) * 1.6;
          double nn = std::sqrt(nx * nx + ny * ny + nz * nz);
          double ux = nx / nn, uy = ny / nn, uz = nz / nn;
          double diffuse = std::max(0.0, ux * lx + uy * ly + uz * lz);
          double spec = std::max(0.0, ux * hx + uy * hy + uz * hz);
          double c[3];
          if (colour == StoneColour::Black) {
            // Slate: nearly black, a broad soft sheen and a small brighter spot.
            double soft = std::pow(spec, 14), sharp = std::pow(spec, 90);
            double body = 16 + 22 * diffuse;
            double glow = 95 * soft + 70 * sharp;
            c[0] = body + glow;
            c[1] = body + glow;
            c[2] = body + 4 + glow * 1.04;
          } else {
            // Shell: warm white, shaded toward the lower right, faint growth bands.
            double bands = 1.0;
            if (size >= 25) bands = 1 - 0.018 * (0.5 + 0.5 * std::sin(kTau * (py * 0.9 + 0.15 * px * px / radius) / 3.2));
            double light = (0.62 + 0.38 * diffuse) * bands;
            double sharp = std::pow(spec, 60);
            c[0] = 246 * light + 20 * sharp;
            c[1] = 243 * light + 20 * sharp;
            c[2] = 232 * light + 26 * sharp;
          }
          for (int k = 0; k < 3; ++k) acc[k] += std::min(c[k], 255.0);
        }
      }
      const double n = sub * sub;
      img.at(x, y) = Colour(acc[0] / n, acc[1] / n, acc[2] / n);
    }
  }
  return img;
}

}  // namespace assets
