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

void TTextFlow::Layout(const std::vector<TFlowParagraph>& paragraphs, int width, bool wrap,
                       const TTextStyle& emptyStyle) {
  lines_.clear();
  width = std::max(width, 1);
  int top = 0;
  for (std::size_t pi = 0; pi < paragraphs.size(); ++pi) {
    const TFlowParagraph& p = paragraphs[pi];
    const TTextStyle* lastStyle = p.Runs.empty() ? &emptyStyle : &p.Runs.front().Style;
    TFlowLine line;
    line.Paragraph = pi;
    int x = 0;
    auto finish = [&]() {
      if (line.TextHeight == 0) line.TextHeight = TextHeightOf(*lastStyle);
      if (p.Alignment != faLeft && !line.Pieces.empty()) {
        int used = 0;  // blanks at the line's end take no room
        for (const auto& piece : line.Pieces)
          if (piece.Text.find_first_not_of(' ') != std::string::npos) used = piece.X + piece.Width;
        const int shift = std::max(0, p.Alignment == faCenter ? (width - used) / 2 : width - used);
        for (auto& piece : line.Pieces) piece.X += shift;
      }
      line.Top = top;
      line.Height = std::max(1, line.TextHeight * std::max(p.LineSpacing, 1) / 100);
      top += line.Height;
      lines_.push_back(std::move(line));
      line = {};
      line.Paragraph = pi;
      x = 0;
    };
    auto place = [&](const std::string& text, std::size_t run, int w) {
      const TTextStyle& st = p.Runs[run].Style;
      const int h = TextHeightOf(st);
      line.Pieces.push_back({x, w, h, text, run});
      line.TextHeight = std::max(line.TextHeight, h);
      x += w;
    };
    for (const Token& t : Tokenize(p)) {
      lastStyle = &p.Runs[t.Run].Style;
      switch (t.Kind) {
        case TokenKind::Break:
          finish();
          break;
        case TokenKind::Tab: {
          const int next = (x / kTabWidth + 1) * kTabWidth;
          if (wrap && next > width && x > 0) finish();
          const int to = (x / kTabWidth + 1) * kTabWidth;
          place({}, t.Run, to - x);
          break;
        }
        case TokenKind::Blank:
          place(t.Text, t.Run, Measure(*lastStyle, t.Text));
          break;
        case TokenKind::Word: {
          int w = Measure(*lastStyle, t.Text);
          if (wrap && x + w > width && x > 0) finish();
          if (!wrap || w <= width) {
            place(t.Text, t.Run, w);
            break;
          }
          // A word wider than the whole line: as many characters as fit on each line.
          std::size_t i = 0;
          while (i < t.Text.size()) {
            std::size_t j = i + Cp949CharLength(t.Text, i);
            int cw = Measure(*lastStyle, t.Text.substr(i, j - i));
            while (j < t.Text.size()) {
              const std::size_t k = j + Cp949CharLength(t.Text, j);
              const int kw = Measure(*lastStyle, t.Text.substr(i, k - i));
              if (x + kw > width) break;
              j = k;
              cw = kw;
            }
            if (x > 0 && x + cw > width) {
              finish();
              continue;
            }
            place(t.Text.substr(i, j - i), t.Run, cw);
            i = j;
            if (i < t.Text.size()) finish();
          }
          break;
        }
      }
    }
    finish();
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
