#include "effects/EffBmp.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>

#include "effects/BMPUtils.h"

namespace {

// Round to nearest, halves to even, for |x| well below 2^51: adding and taking away
// 1.5 x 2^52 leaves the integer that the FPU's default rounding picked.
inline double RoundHalfEven(double x) {
  constexpr double kMagic = 6755399441055744.0;
  return (x + kMagic) - kMagic;
}

inline std::uint8_t Clamp255(double v) {
  if (v <= 0.0) return 0;
  if (v >= 255.0) return 255;
  return static_cast<std::uint8_t>(v);
}

// The weights of a run of n pixels: 0 at the first, growing by repeated addition of step.
// The left half of a centred gradient on an even width runs past 1 at column 0: that
// pixel lies beyond the picture's value, away from the colour, and the clamp keeps it a
// byte.
void Weights(std::vector<double>& t, int n, double step) {
  t.resize(static_cast<std::size_t>(std::max(n, 0)));
  double w = 0.0;
  for (int i = 0; i < n; ++i) {
    t[static_cast<std::size_t>(i)] = w;
    w += step;
  }
}

struct Mix {
  double t, kb, kg, kr;  // t and (1 - t) x k per channel
};

inline Mix MakeMix(double t, int r, int g, int b) {
  const double u = 1.0 - t;
  return {t, u * b, u * g, u * r};
}

inline void Apply(std::uint8_t* px, const Mix& m) {
  px[0] = Clamp255(RoundHalfEven(px[0] * m.t + m.kb));
  px[1] = Clamp255(RoundHalfEven(px[1] * m.t + m.kg));
  px[2] = Clamp255(RoundHalfEven(px[2] * m.t + m.kr));
}

}  // namespace

TEffectBmp::TEffectBmp(const TBitmap& Source)
    : w_(Source.Width()), h_(Source.Height()), stride_((3 * Source.Width() + 3) & ~3) {
  if (w_ <= 0 || h_ <= 0) {
    w_ = h_ = stride_ = 0;
    return;
  }
  bits_.assign(static_cast<std::size_t>(stride_) * static_cast<std::size_t>(h_), 0);
  for (int y = 0; y < h_; ++y) {
    const TPixel* src = Source.ScanLine(y);
    std::uint8_t* row = ScanLine(y);
    for (int x = 0; x < w_; ++x) {
      const TPixel p = src[x];
      row[3 * x] = static_cast<std::uint8_t>(p & 0xFF);
      row[3 * x + 1] = static_cast<std::uint8_t>((p >> 8) & 0xFF);
      row[3 * x + 2] = static_cast<std::uint8_t>((p >> 16) & 0xFF);
    }
  }
}

void TEffectBmp::CheckRow(int Y) const {
  if (Y < 0 || Y >= h_)
    throw std::out_of_range("TEffectBmp: row " + std::to_string(Y) + " outside 0.." + std::to_string(h_ - 1));
}

std::uint8_t* TEffectBmp::ScanLine(int Y) {
  CheckRow(Y);
  return bits_.data() + static_cast<std::size_t>(Y) * static_cast<std::size_t>(stride_);
}

const std::uint8_t* TEffectBmp::ScanLine(int Y) const {
  CheckRow(Y);
  return bits_.data() + static_cast<std::size_t>(Y) * static_cast<std::size_t>(stride_);
}

void TEffectBmp::GetLine(int Y, std::uint8_t* Buffer) const {
  std::memcpy(Buffer, ScanLine(Y), static_cast<std::size_t>(3 * w_));
}

void TEffectBmp::SetLine(int Y, const std::uint8_t* Buffer) {
  std::memcpy(ScanLine(Y), Buffer, static_cast<std::size_t>(3 * w_));
}

void TEffectBmp::Draw(TCanvas& DC, int X, int Y) const {
  if (w_ == 0 || h_ == 0) return;
  TBitmap out(w_, h_);
  for (int y = 0; y < h_; ++y) {
    const std::uint8_t* row = ScanLine(y);
    TPixel* dst = out.ScanLine(y);
    for (int x = 0; x < w_; ++x)
      dst[x] = 0xFF000000u | (static_cast<TPixel>(row[3 * x + 2]) << 16) |
               (static_cast<TPixel>(row[3 * x + 1]) << 8) | row[3 * x];
  }
  DrawCopy(DC, X, Y, out);
}

void TEffectBmp::BlendColor(TColor Color) {
  const TColor rgb = ColorToRGB(Color);
  const unsigned k[3] = {static_cast<unsigned>(GetBValue(rgb)), static_cast<unsigned>(GetGValue(rgb)),
                         static_cast<unsigned>(GetRValue(rgb))};
  for (int y = 0; y < h_; ++y) {
    std::uint8_t* row = ScanLine(y);
    for (int x = 0; x < w_; ++x)
      for (int c = 0; c < 3; ++c) {
        std::uint8_t& v = row[3 * x + c];
        v = static_cast<std::uint8_t>((v + k[c]) >> 1);
      }
  }
}

void TEffectBmp::BlendBitmap(const TEffectBmp& Other) {
  if (Other.w_ != w_ || Other.h_ != h_) return;
  const std::size_t n = static_cast<std::size_t>(3 * w_);
  for (int y = 0; y < h_; ++y) {
    std::uint8_t* row = ScanLine(y);
    const std::uint8_t* other = Other.ScanLine(y);
    for (std::size_t i = 0; i < n; ++i) row[i] = static_cast<std::uint8_t>((row[i] + other[i]) >> 1);
  }
}

void TEffectBmp::GradientFill(TColor Color, TGradKind Kind) {
  if (w_ == 0 || h_ == 0 || Kind > gdHCenter) return;
  const TColor rgb = ColorToRGB(Color);
  const int r = GetRValue(rgb), g = GetGValue(rgb), b = GetBValue(rgb);
  // A step over an extent too small to divide is 1: the edge line gets the colour, the
  // next keeps the picture.
  auto stepOver = [](int d) { return d > 0 ? 1.0 / d : 1.0; };
  std::vector<double> t;

  if (Kind == gdTop || Kind == gdBottom || Kind == gdHCenter) {
    // Row weights: every pixel of a row shares its row's weight.
    std::vector<double> rowT(static_cast<std::size_t>(h_), 1.0);
    if (Kind == gdHCenter) {
      const double step = stepOver((h_ - 1) / 2);
      const int mid = h_ / 2;
      Weights(t, h_ - mid, step);  // down from the middle row
      for (int i = 0; i < h_ - mid; ++i) rowT[static_cast<std::size_t>(mid + i)] = t[static_cast<std::size_t>(i)];
      Weights(t, mid, step);  // up from the row above it
      for (int i = 0; i < mid; ++i) rowT[static_cast<std::size_t>(mid - 1 - i)] = t[static_cast<std::size_t>(i)];
    } else {
      Weights(t, h_, stepOver(h_ - 1));
      for (int i = 0; i < h_; ++i)
        rowT[static_cast<std::size_t>(Kind == gdTop ? i : h_ - 1 - i)] = t[static_cast<std::size_t>(i)];
    }
    for (int y = 0; y < h_; ++y) {
      const Mix m = MakeMix(rowT[static_cast<std::size_t>(y)], r, g, b);
      if (m.t >= 1.0) continue;
      std::uint8_t* row = ScanLine(y);
      for (int x = 0; x < w_; ++x) Apply(row + 3 * x, m);
    }
    return;
  }

  // Column weights, the same for every row.
  std::vector<Mix> cols(static_cast<std::size_t>(w_), MakeMix(1.0, r, g, b));
  if (Kind == gdVCenter) {
    const double step = stepOver((w_ - 1) / 2);
    const int mid = w_ / 2;
    Weights(t, mid + 1, step);  // from the middle column leftwards
    for (int i = 0; i <= mid; ++i) cols[static_cast<std::size_t>(mid - i)] = MakeMix(t[static_cast<std::size_t>(i)], r, g, b);
    Weights(t, w_ - mid - 1, step);  // from the column right of it rightwards
    for (int i = 0; i < w_ - mid - 1; ++i)
      cols[static_cast<std::size_t>(mid + 1 + i)] = MakeMix(t[static_cast<std::size_t>(i)], r, g, b);
  } else {
    Weights(t, w_, stepOver(w_ - 1));
    for (int i = 0; i < w_; ++i)
      cols[static_cast<std::size_t>(Kind == gdLeft ? i : w_ - 1 - i)] = MakeMix(t[static_cast<std::size_t>(i)], r, g, b);
  }
  for (int y = 0; y < h_; ++y) {
    std::uint8_t* row = ScanLine(y);
    for (int x = 0; x < w_; ++x) Apply(row + 3 * x, cols[static_cast<std::size_t>(x)]);
  }
}
