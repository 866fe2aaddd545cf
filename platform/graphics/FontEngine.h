#pragma once
// Inside the graphics folder only: fonts resolved through the project's fontconfig file
// and rendered by FreeType as 1-bit glyphs.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/Font.h"

namespace graphics_detail {

// Rounded a * b / c (c > 0), halves away from zero, as the system scales font sizes and
// metrics.
inline int MulDivRound(int a, int b, int c) {
  const long long p = static_cast<long long>(a) * b;
  return static_cast<int>((p >= 0 ? p + c / 2 : p - c / 2) / c);
}

struct Glyph {
  int left = 0;     // from the pen position to the first column
  int top = 0;      // from the baseline up to the first row
  int width = 0;
  int rows = 0;
  int advance = 0;  // whole pixels
  std::vector<std::uint8_t> bits;  // width * rows, 1 where the glyph is inked
};

// A text laid out from the pen position on the baseline: where each character starts, and
// the ink of all its glyphs as runs of pixels within rows.
struct TextRun {
  struct Span {
    int y;       // row, from the baseline down (negative: above it)
    int x0, x1;  // columns x0 .. x1 - 1, from the pen position
  };
  std::vector<int> pens;  // pens[i]: the start of character i; the last is the advance
  std::vector<Span> ink;
  int Advance() const { return pens.back(); }
};

// One face name, size and style, with its fall-back faces.
class FontInstance {
 public:
  virtual ~FontInstance() = default;
  virtual int Ascent() const = 0;
  virtual int Descent() const = 0;
  int CellHeight() const { return Ascent() + Descent(); }
  // Underline and strike-out lines: offset below the baseline (negative: above) and
  // thickness, in pixels.
  virtual int UnderlineOffset() const = 0;
  virtual int StrikeOutOffset() const = 0;
  virtual int LineThickness() const = 0;
  virtual const Glyph& GetGlyph(char32_t c) = 0;
  // The run of a text. Short texts in code page 949 are kept once laid out: the board
  // draws the same few hundred numbers and letters at every repaint.
  virtual std::shared_ptr<const TextRun> Run(const std::string& cp949) = 0;
  std::shared_ptr<const TextRun> LayOut(const std::u32string& text);
};

// The instance for a font description (name in code page 949). Throws std::runtime_error
// when the font configuration cannot be loaded.
std::shared_ptr<FontInstance> ResolveFont(const TFont& font);

// The configuration file in use: $BADUK_FONTCONFIG, or the one in the source tree.
std::string FontConfigPath();

}  // namespace graphics_detail
