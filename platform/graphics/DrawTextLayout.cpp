// DrawText's layout in named steps: line ends, the "&" rule, word breaks, placing the
// lines, and runs between tabs.
#include "platform/graphics/DrawTextLayout.h"

#include <algorithm>
#include <utility>

namespace {

// A line's characters as shown and the positions among them to underline.
struct ShownLine {
  std::u32string chars;
  std::vector<std::size_t> underlined;
};

struct Measure {
  const TDrawTextMetrics& metrics;
  int tabWidth;
  bool expandTabs;
  int operator()(std::u32string_view s) const {
    int w = 0;
    for (char32_t c : s) {
      if (c == U'\t' && expandTabs) w = (w / tabWidth + 1) * tabWidth;
      else w += metrics.Advance(c);
    }
    return w;
  }
};

// Lines at CR LF, CR or LF; a single-line text is one line whatever it holds.
std::vector<std::u32string> SplitAtLineEnds(std::u32string_view all, bool singleLine) {
  std::vector<std::u32string> raw;
  if (singleLine) {
    raw.emplace_back(all);
    return raw;
  }
  std::u32string cur;
  for (std::size_t i = 0; i < all.size(); ++i) {
    if (all[i] == U'\r' || all[i] == U'\n') {
      if (all[i] == U'\r' && i + 1 < all.size() && all[i + 1] == U'\n') ++i;
      raw.push_back(cur);
      cur.clear();
    } else {
      cur += all[i];
    }
  }
  raw.push_back(cur);
  return raw;
}

// "&" underlines the next character and is not shown; "&&" shows one "&"; a lone "&" at the
// end shows nothing.
ShownLine ApplyPrefixes(const std::u32string& s) {
  ShownLine r;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == U'&') {
      if (i + 1 < s.size() && s[i + 1] == U'&') {
        r.chars += U'&';
        ++i;
      } else if (i + 1 < s.size()) {
        r.underlined.push_back(r.chars.size());
      }
      continue;
    }
    r.chars += s[i];
  }
  return r;
}

// Breaks after the last space that keeps the line inside maxWidth; a word wider than that
// stays whole on a line of its own, which ends after it. Spaces at a break are dropped.
void BreakAtWords(const ShownLine& whole, int maxWidth, const Measure& width, std::vector<ShownLine>& out) {
  std::size_t begin = 0;
  while (begin < whole.chars.size()) {
    std::size_t end = whole.chars.size(), lastBreak = std::u32string::npos;
    for (std::size_t k = begin; k < whole.chars.size(); ++k) {
      if (whole.chars[k] == U' ') {
        if (width(whole.chars.substr(begin, k - begin)) > maxWidth) {
          if (lastBreak == std::u32string::npos) lastBreak = k;
          break;
        }
        lastBreak = k;
      }
    }
    if (width(whole.chars.substr(begin)) > maxWidth && lastBreak != std::u32string::npos) end = lastBreak;
    ShownLine part;
    part.chars = whole.chars.substr(begin, end - begin);
    for (std::size_t u : whole.underlined)
      if (u >= begin && u < end) part.underlined.push_back(u - begin);
    out.push_back(std::move(part));
    begin = end;
    while (begin < whole.chars.size() && whole.chars[begin] == U' ') ++begin;
  }
}

// The runs of a placed line: the whole line, or with expanded tabs the parts between them,
// each starting at the tab stop its tab reaches.
void SplitAtTabs(TDrawTextLine& line, const std::vector<std::size_t>& underlined, const Measure& width) {
  const std::u32string& chars = line.Text;
  std::size_t runStart = 0;
  int runX = line.X;
  int pos = 0;
  auto flush = [&](std::size_t end) {
    if (end <= runStart) return;
    TDrawTextRun run;
    run.X = runX;
    run.Text = chars.substr(runStart, end - runStart);
    for (std::size_t u : underlined)
      if (u >= runStart && u < end) run.Underlined.push_back(u - runStart);
    line.Runs.push_back(std::move(run));
  };
  for (std::size_t k = 0; k < chars.size(); ++k) {
    if (chars[k] == U'\t' && width.expandTabs) {
      flush(k);
      pos = (pos / width.tabWidth + 1) * width.tabWidth;
      runStart = k + 1;
      runX = line.X + pos;
    } else {
      pos += width.metrics.Advance(chars[k]);
    }
  }
  flush(chars.size());
}

}  // namespace

TDrawTextLayout LayOutDrawText(std::u32string_view text, const TRect& r, unsigned flags,
                               const TDrawTextMetrics& metrics) {
  const Measure width{metrics, 8 * std::max(1, metrics.Advance(U'x')), (flags & DT_EXPANDTABS) != 0};
  const bool singleLine = (flags & DT_SINGLELINE) != 0;

  std::vector<ShownLine> lines;
  for (const std::u32string& s : SplitAtLineEnds(text, singleLine)) {
    ShownLine whole;
    if (flags & DT_NOPREFIX) whole.chars = s;
    else whole = ApplyPrefixes(s);
    if (!(flags & DT_WORDBREAK) || singleLine || width(whole.chars) <= r.Width())
      lines.push_back(std::move(whole));
    else
      BreakAtWords(whole, r.Width(), width, lines);
  }

  TDrawTextLayout out;
  const int lineHeight = metrics.LineHeight;
  out.Height = lineHeight * static_cast<int>(lines.size());
  int y = r.Top;
  if (singleLine) {
    if (flags & DT_VCENTER) y = r.Top + (r.Height() - lineHeight) / 2;
    else if (flags & DT_BOTTOM) y = r.Bottom - lineHeight;
  }
  for (ShownLine& l : lines) {
    TDrawTextLine line;
    line.Width = width(l.chars);
    line.X = r.Left;
    if (flags & DT_CENTER) line.X = r.Left + (r.Width() - line.Width) / 2;
    else if (flags & DT_RIGHT) line.X = r.Right - line.Width;
    line.Y = y;
    line.Text = std::move(l.chars);
    SplitAtTabs(line, l.underlined, width);
    out.Width = std::max(out.Width, line.Width);
    out.Lines.push_back(std::move(line));
    y += lineHeight;
  }
  return out;
}
