#pragma once
// The text flow the three text boxes (rich edit, memo, paragraph list) share: styled
// paragraphs laid out line by line in a width, with word wrap, and drawn from a line on.
//
// Text is code page 949. The flow breaks lines at blanks; a word wider than the line is
// cut between characters (never inside a two-byte character). A tab advances to the next
// multiple of 48 pixels.

#include <cstddef>
#include <string>
#include <vector>

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"

struct TTextStyle {
  std::string FontName;  // code page 949
  int Height = -11;      // pixels, negative: the character height (as TFont's)
  TFontStyles Style = 0;
  TColor Color = clWindowText;
  static TTextStyle Of(const TFont& f);
  void ApplyTo(TFont& f) const;
};

struct TFlowRun {
  std::string Text;  // "\t" a tab, "\n" a line break
  TTextStyle Style;
};

enum TFlowAlignment { faLeft, faCenter, faRight };

struct TFlowParagraph {
  std::vector<TFlowRun> Runs;
  int LineSpacing = 100;  // percent of the line's own height
  TFlowAlignment Alignment = faLeft;
};

// One stretch of text placed on a line.
struct TFlowPiece {
  int X = 0;
  int Width = 0;
  int Height = 0;
  std::string Text;
  std::size_t Run = 0;  // index of its run in the paragraph
};

struct TFlowLine {
  int Top = 0;
  int Height = 0;  // with the paragraph's line spacing
  int TextHeight = 0;
  std::size_t Paragraph = 0;
  std::vector<TFlowPiece> Pieces;
};

class TTextFlow {
 public:
  // Lays out the paragraphs in width pixels; without wrap only line breaks start lines. An
  // empty paragraph is one line as high as its default style's text.
  void Layout(const std::vector<TFlowParagraph>& paragraphs, int width, bool wrap,
              const TTextStyle& emptyStyle);
  const std::vector<TFlowLine>& Lines() const { return lines_; }
  int Height() const { return lines_.empty() ? 0 : lines_.back().Top + lines_.back().Height; }
  // The line holding flow position y; -1 above the first or below the last.
  int LineAt(int y) const;
  // The piece of a line holding x; -1 when none.
  static int PieceAt(const TFlowLine& line, int x);
  // Draws lines from first on, the first one's top at y, until bottom.
  void Draw(TCanvas& c, const std::vector<TFlowParagraph>& paragraphs, int x, int y,
            std::size_t first, int bottom) const;

 private:
  class TParagraphLayout;  // the lines of one paragraph, piece by piece
  int Measure(const TTextStyle& s, const std::string& text);
  int TextHeightOf(const TTextStyle& s);
  TBitmap scratch_{1, 1};
  std::vector<TFlowLine> lines_;
};
