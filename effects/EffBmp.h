#pragma once
// A short-lived working copy of a picture as packed 24-bit rows (blue, green, red; rows
// top-down; each row padded to a multiple of 4 bytes), on which the effect controls compute
// their faces: averaging with a colour or with a second copy, and a linear gradient towards
// a colour from an edge or a centre line. The padding bytes are never read or written.

#include <cstdint>
#include <vector>

#include "platform/forms/Classes.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Color.h"

// The column, row or centre line that receives the full gradient colour.
enum TGradKind : std::uint8_t { gdRight = 0, gdLeft = 1, gdTop = 2, gdBottom = 3, gdVCenter = 4, gdHCenter = 5 };

class TEffectBmp : public TObject {
 public:
  // Copies the source's pixels; the source is not changed and not referred to afterwards.
  explicit TEffectBmp(const TBitmap& Source);

  int Width() const { return w_; }
  int Height() const { return h_; }
  // Bytes from one row to the next: 3 x Width rounded up to a multiple of 4.
  int Stride() const { return stride_; }

  // Puts the W x H pixels on DC at (X, Y), unscaled, whatever DC's copy mode.
  void Draw(TCanvas& DC, int X, int Y) const;

  // Row Y, 0 at the top; throws std::out_of_range for a row outside the picture.
  std::uint8_t* ScanLine(int Y);
  const std::uint8_t* ScanLine(int Y) const;
  // The 3 x Width pixel bytes of row Y, out of and into Buffer.
  void GetLine(int Y, std::uint8_t* Buffer) const;
  void SetLine(int Y, const std::uint8_t* Buffer);

  // Every channel becomes (own + colour's) shr 1.
  void BlendColor(TColor Color);
  // Every byte becomes (own + Other's) shr 1; nothing unless Other has the same size.
  void BlendBitmap(const TEffectBmp& Other);
  // Each channel becomes Round(c t + (1 - t) k), rounding halves to even, with the weight t
  // growing from 0 on the named edge or centre line by repeated addition of the step, and
  // held at 1 (the picture unchanged) once reached. Below its smallest extent a gradient
  // takes a step of 1. An unknown Kind changes nothing.
  void GradientFill(TColor Color, TGradKind Kind);

 private:
  void CheckRow(int Y) const;
  int w_ = 0;
  int h_ = 0;
  int stride_ = 0;
  std::vector<std::uint8_t> bits_;
};
