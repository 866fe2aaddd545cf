// The text flow: styles, tokens, line layout with wrap and alignment, hit tests and drawing.
#include "platform/forms/TextFlow.h"

#include <algorithm>

#include "platform/text/CodePage.h"

TTextStyle TTextStyle::Of(const TFont& f) {
  return {f.Name(), f.Height(), f.Style(), f.Color()};
}

void TTextStyle::ApplyTo(TFont& f) const {
  f.SetName(FontName);
  f.SetHeight(Height);
  f.SetStyle(Style);
  f.SetColor(Color);
}

namespace {

constexpr int kTabWidth = 48;  // half an inch at 96 pixels an inch

enum class TokenKind { Word, Blank, Tab, Break };

struct Token {
  TokenKind Kind;
  std::string Text;
  std::size_t Run;
};

std::vector<Token> Tokenize(const TFlowParagraph& p) {
  std::vector<Token> out;
  for (std::size_t r = 0; r < p.Runs.size(); ++r) {
    const std::string& s = p.Runs[r].Text;
    std::size_t i = 0;
    while (i < s.size()) {
      const char c = s[i];
      if (c == '\t' || c == '\n') {
        out.push_back({c == '\t' ? TokenKind::Tab : TokenKind::Break, {}, r});
        ++i;
        continue;
      }
      const bool blank = c == ' ';
      std::size_t j = i;
      while (j < s.size() && s[j] != '\t' && s[j] != '\n' && (s[j] == ' ') == blank)
        j += blank ? 1 : Cp949CharLength(s, j);
      j = std::min(j, s.size());
      out.push_back({blank ? TokenKind::Blank : TokenKind::Word, s.substr(i, j - i), r});
      i = j;
    }
  }
  return out;
}

}  // namespace

int TTextFlow::Measure(const TTextStyle& s, const std::string& text) {
  TCanvas& c = *scratch_.Canvas();
  s.ApplyTo(*c.Font);
  return c.TextWidth(text);
}

int TTextFlow::TextHeightOf(const TTextStyle& s) {
  TCanvas& c = *scratch_.Canvas();
  s.ApplyTo(*c.Font);
  return c.TextHeight("Ag");
}

// One paragraph laid out into lines: pieces placed left to right from x, a line finished
// when it is full or broken, aligned as the paragraph says.
class TTextFlow::TParagraphLayout {
 public:
  TParagraphLayout(TTextFlow& flow, const TFlowParagraph& p, std::size_t index, int width, bool wrap,
                   const TTextStyle& emptyStyle, int& top)
      : flow_(flow), p_(p), index_(index), width_(width), wrap_(wrap), top_(top),
        lastStyle_(p.Runs.empty() ? &emptyStyle : &p.Runs.front().Style) {
    line_.Paragraph = index;
  }

  void Add(const Token& t) {
    lastStyle_ = &p_.Runs[t.Run].Style;
    switch (t.Kind) {
      case TokenKind::Break: Finish(); break;
      case TokenKind::Tab: Tab(t.Run); break;
      case TokenKind::Blank: Place(t.Text, t.Run, flow_.Measure(*lastStyle_, t.Text)); break;
      case TokenKind::Word: Word(t); break;
    }
  }

  // Ends the line: its height from its pieces (or the last style), its pieces aligned.
  void Finish() {
    if (line_.TextHeight == 0) line_.TextHeight = flow_.TextHeightOf(*lastStyle_);
    if (p_.Alignment != faLeft && !line_.Pieces.empty()) {
      int used = 0;  // blanks at the line's end take no room
      for (const auto& piece : line_.Pieces)
        if (piece.Text.find_first_not_of(' ') != std::string::npos) used = piece.X + piece.Width;
      const int shift = std::max(0, p_.Alignment == faCenter ? (width_ - used) / 2 : width_ - used);
      for (auto& piece : line_.Pieces) piece.X += shift;
    }
    line_.Top = top_;
    line_.Height = std::max(1, line_.TextHeight * std::max(p_.LineSpacing, 1) / 100);
    top_ += line_.Height;
    flow_.lines_.push_back(std::move(line_));
    line_ = {};
    line_.Paragraph = index_;
    x_ = 0;
  }

 private:
  void Place(const std::string& text, std::size_t run, int w) {
    const int h = flow_.TextHeightOf(p_.Runs[run].Style);
    line_.Pieces.push_back({x_, w, h, text, run});
    line_.TextHeight = std::max(line_.TextHeight, h);
    x_ += w;
  }

  // To the next tab stop, on the next line when the stop lies past the width.
  void Tab(std::size_t run) {
    const int next = (x_ / kTabWidth + 1) * kTabWidth;
    if (wrap_ && next > width_ && x_ > 0) Finish();
    const int to = (x_ / kTabWidth + 1) * kTabWidth;
    Place({}, run, to - x_);
  }

  // A word goes whole onto this line or the next; one wider than the whole line is broken.
  void Word(const Token& t) {
    const int w = flow_.Measure(*lastStyle_, t.Text);
    if (wrap_ && x_ + w > width_ && x_ > 0) Finish();
    if (!wrap_ || w <= width_) {
      Place(t.Text, t.Run, w);
      return;
    }
    BrokenWord(t);
  }

  // A word wider than the whole line: as many characters as fit on each line.
  void BrokenWord(const Token& t) {
    std::size_t i = 0;
    while (i < t.Text.size()) {
      std::size_t j = i + Cp949CharLength(t.Text, i);
      int cw = flow_.Measure(*lastStyle_, t.Text.substr(i, j - i));
      while (j < t.Text.size()) {
        const std::size_t k = j + Cp949CharLength(t.Text, j);
        const int kw = flow_.Measure(*lastStyle_, t.Text.substr(i, k - i));
        if (x_ + kw > width_) break;
        j = k;
        cw = kw;
      }
      if (x_ > 0 && x_ + cw > width_) {
        Finish();
        continue;
      }
      Place(t.Text.substr(i, j - i), t.Run, cw);
      i = j;
      if (i < t.Text.size()) Finish();
    }
  }

  TTextFlow& flow_;
  const TFlowParagraph& p_;
  std::size_t index_;
  int width_;
  bool wrap_;
  int& top_;
  const TTextStyle* lastStyle_;
  TFlowLine line_;
  int x_ = 0;
};

void TTextFlow::Layout(const std::vector<TFlowParagraph>& paragraphs, int width, bool wrap,
                       const TTextStyle& emptyStyle) {
  lines_.clear();
  width = std::max(width, 1);
  int top = 0;
  for (std::size_t pi = 0; pi < paragraphs.size(); ++pi) {
    TParagraphLayout layout(*this, paragraphs[pi], pi, width, wrap, emptyStyle, top);
    for (const Token& t : Tokenize(paragraphs[pi])) layout.Add(t);
    layout.Finish();
  }
}

int TTextFlow::LineAt(int y) const {
  if (y < 0) return -1;
  auto it = std::upper_bound(lines_.begin(), lines_.end(), y,
                             [](int v, const TFlowLine& l) { return v < l.Top; });
  if (it == lines_.begin()) return -1;
  const auto& l = *(it - 1);
  if (y >= l.Top + l.Height) return -1;
  return static_cast<int>(it - lines_.begin()) - 1;
}

int TTextFlow::PieceAt(const TFlowLine& line, int x) {
  for (std::size_t i = 0; i < line.Pieces.size(); ++i) {
    const auto& p = line.Pieces[i];
    if (x >= p.X && x < p.X + p.Width) return static_cast<int>(i);
  }
  return -1;
}

void TTextFlow::Draw(TCanvas& c, const std::vector<TFlowParagraph>& paragraphs, int x, int y,
                     std::size_t first, int bottom) const {
  c.Brush->Style = bsClear;
  for (std::size_t i = first; i < lines_.size() && y < bottom; ++i) {
    const TFlowLine& l = lines_[i];
    for (const TFlowPiece& piece : l.Pieces) {
      if (piece.Text.empty()) continue;
      paragraphs[l.Paragraph].Runs[piece.Run].Style.ApplyTo(*c.Font);
      c.TextOut(x + piece.X, y + l.TextHeight - piece.Height, piece.Text);
    }
    y += l.Height;
  }
}
