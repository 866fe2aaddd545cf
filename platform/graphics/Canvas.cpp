#include "platform/graphics/Canvas.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/graphics/FontEngine.h"
#include "platform/text/CodePage.h"

using graphics_detail::FontInstance;
using graphics_detail::ResolveFont;
using graphics_detail::TextRun;

namespace {

constexpr std::uint32_t kRgbMask = 0x00FFFFFFu;

std::uint32_t Rop2(TPenMode mode, std::uint32_t pen, std::uint32_t dst) {
  switch (mode) {
    case pmBlack: return 0;
    case pmWhite: return kRgbMask;
    case pmNop: return dst;
    case pmNot: return ~dst;
    case pmCopy: return pen;
    case pmNotCopy: return ~pen;
    case pmMergePenNot: return pen | ~dst;
    case pmMaskPenNot: return pen & ~dst;
    case pmMergeNotPen: return ~pen | dst;
    case pmMaskNotPen: return ~pen & dst;
    case pmMerge: return pen | dst;
    case pmNotMerge: return ~(pen | dst);
    case pmMask: return pen & dst;
    case pmNotMask: return ~(pen & dst);
    case pmXor: return pen ^ dst;
    case pmNotXor: return ~(pen ^ dst);
  }
  return pen;
}

std::uint32_t RasterOp(TCopyMode mode, std::uint32_t src, std::uint32_t dst) {
  switch (mode) {
    case cmSrcCopy: return src;
    case cmSrcAnd: return src & dst;
    case cmSrcPaint: return src | dst;
    case cmNotSrcCopy: return ~src;
  }
  return src;
}

// On/off run lengths of the dashed pen styles, in pixels.
std::span<const int> DashPattern(TPenStyle style) {
  static constexpr int dash[] = {18, 6};
  static constexpr int dot[] = {3, 3};
  static constexpr int dashDot[] = {9, 6, 3, 6};
  static constexpr int dashDotDot[] = {9, 3, 3, 3, 3, 3};
  switch (style) {
    case psDash: return dash;
    case psDot: return dot;
    case psDashDot: return dashDot;
    case psDashDotDot: return dashDotDot;
    default: return {};
  }
}

std::uint32_t PixelOf(TColor c) { return ColorToPixel(ColorToRGB(c)) & kRgbMask; }

// Each point once, in row order, so the inverting and mixing modes act once per pixel.
void SortUnique(std::vector<TPoint>& pts) {
  std::sort(pts.begin(), pts.end(), [](const TPoint& a, const TPoint& b) {
    return a.Y != b.Y ? a.Y < b.Y : a.X < b.X;
  });
  pts.erase(std::unique(pts.begin(), pts.end()), pts.end());
}

// Text after the "&" rule: the characters shown and the positions to underline.
struct PrefixedText {
  std::u32string shown;
  std::vector<std::size_t> underlined;
};

PrefixedText ApplyPrefixes(const std::u32string& s) {
  PrefixedText r;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == U'&') {
      if (i + 1 < s.size() && s[i + 1] == U'&') {
        r.shown += U'&';
        ++i;
      } else if (i + 1 < s.size()) {
        r.underlined.push_back(r.shown.size());
      }
      continue;  // a lone "&" at the end shows nothing
    }
    r.shown += s[i];
  }
  return r;
}

}  // namespace

TCanvas::TCanvas(TBitmap* surface)
    : Pen(new TPen), Brush(new TBrush), Font(new TFont), surface_(surface), pen_(Pen), brush_(Brush),
      font_(Font) {}

TCanvas::~TCanvas() = default;

void TCanvas::SetSurface(TBitmap* surface) { surface_ = surface; }

void TCanvas::SetDeviceArea(const TRect& area) {
  hasDeviceArea_ = true;
  deviceArea_ = area;
  state_ = {};
  saved_.clear();
}

void TCanvas::ClearDeviceArea() {
  hasDeviceArea_ = false;
  state_ = {};
  saved_.clear();
}

TPoint TCanvas::Offset() const {
  TPoint o = state_.origin;
  if (hasDeviceArea_) o.X += deviceArea_.Left, o.Y += deviceArea_.Top;
  return o;
}

TRect TCanvas::ToDevice(TRect r) const {
  const TPoint o = Offset();
  r.Offset(o.X, o.Y);
  return r;
}

TRect TCanvas::EffectiveClip() const {
  if (!surface_) return {};
  TRect r{0, 0, surface_->Width(), surface_->Height()};
  if (hasDeviceArea_) r = IntersectRect(r, deviceArea_);
  if (state_.clipped) r = IntersectRect(r, state_.clip);
  return r;
}

void TCanvas::PutPixel(int dx, int dy, std::uint32_t rgb, TPenMode mode, const TRect& clip) {
  if (!clip.Contains(dx, dy)) return;
  TPixel& p = surface_->Pixels()[static_cast<std::size_t>(dy) * static_cast<std::size_t>(surface_->Width()) +
                                 static_cast<std::size_t>(dx)];
  p = 0xFF000000u | (Rop2(mode, rgb, p & kRgbMask) & kRgbMask);
}

bool TCanvas::BrushVisible() const { return Brush->Style != bsClear; }

void TCanvas::FillSpan(int dy, int dx0, int dx1, const TRect& clip, TPenMode mode) {
  if (dy < clip.Top || dy >= clip.Bottom) return;
  dx0 = std::max(dx0, clip.Left);
  dx1 = std::min(dx1, clip.Right);
  if (dx0 >= dx1) return;
  const TBitmap* pattern = Brush->Bitmap && !Brush->Bitmap->Empty() ? Brush->Bitmap : nullptr;
  const std::uint32_t color = PixelOf(Brush->Color);
  TPixel* row = surface_->ScanLine(dy);
  const TPixel* prow = pattern ? pattern->ScanLine(dy % pattern->Height()) : nullptr;
  for (int x = dx0; x < dx1; ++x) {
    const std::uint32_t c = pattern ? (prow[x % pattern->Width()] & kRgbMask) : color;
    row[x] = 0xFF000000u | (Rop2(mode, c, row[x] & kRgbMask) & kRgbMask);
  }
}

void TCanvas::LinePoints(TPoint a, TPoint b, std::vector<TPoint>& out, int& dashPhase) const {
  const std::span<const int> dashes = DashPattern(Pen->Width <= 1 ? Pen->Style : psSolid);
  int period = 0;
  for (int d : dashes) period += d;
  int dx = std::abs(b.X - a.X), dy = -std::abs(b.Y - a.Y);
  const int sx = a.X < b.X ? 1 : -1, sy = a.Y < b.Y ? 1 : -1;
  int err = dx + dy;
  int x = a.X, y = a.Y;
  while (x != b.X || y != b.Y) {  // the end point itself is left out
    bool on = true;
    if (period > 0) {
      int p = dashPhase % period, k = 0;
      while (p >= dashes[static_cast<std::size_t>(k)]) p -= dashes[static_cast<std::size_t>(k++)];
      on = (k % 2) == 0;
      ++dashPhase;
    }
    if (on) out.push_back({x, y});
    const int e2 = 2 * err;
    if (e2 >= dy) err += dy, x += sx;
    if (e2 <= dx) err += dx, y += sy;
  }
}

void TCanvas::PenPixels(const std::vector<TPoint>& devicePoints) {
  if (!surface_ || Pen->Style == psClear || devicePoints.empty()) return;
  std::vector<TPoint> pts;
  const int w = std::max(1, Pen->Width);
  if (w == 1) {
    pts = devicePoints;
  } else {
    const int lo = -(w - 1) / 2, hi = w / 2, e = (w % 2 == 0) ? 1 : 0;
    for (const TPoint& p : devicePoints)
      for (int oy = lo; oy <= hi; ++oy)
        for (int ox = lo; ox <= hi; ++ox)
          if ((2 * ox - e) * (2 * ox - e) + (2 * oy - e) * (2 * oy - e) <= w * w)
            pts.push_back({p.X + ox, p.Y + oy});
  }
  SortUnique(pts);
  const TRect clip = EffectiveClip();
  const std::uint32_t color = PixelOf(Pen->Color);
  for (const TPoint& p : pts) PutPixel(p.X, p.Y, color, Pen->Mode, clip);
}

void TCanvas::MoveTo(int x, int y) { PenPos = {x, y}; }

void TCanvas::LineTo(int x, int y) {
  const TPoint o = Offset();
  const TPoint a{PenPos.X + o.X, PenPos.Y + o.Y}, b{x + o.X, y + o.Y};
  PenPos = {x, y};
  if (StraightThinLine(a, b)) return;
  std::vector<TPoint> pts;
  int phase = 0;
  LinePoints(a, b, pts, phase);
  PenPixels(pts);
}

// Grid lines are most of the lines drawn: a solid one-pixel pen along a row or a column
// paints each pixel of the run once, so it needs neither the point list nor its sorting.
bool TCanvas::StraightThinLine(TPoint a, TPoint b) {
  if ((a.X != b.X && a.Y != b.Y) || Pen->Width > 1 || !DashPattern(Pen->Style).empty()) return false;
  if (!surface_ || Pen->Style == psClear || a == b) return true;
  const TRect clip = EffectiveClip();
  const std::uint32_t color = PixelOf(Pen->Color);
  const TPenMode mode = Pen->Mode;
  auto put = [&](TPixel& p) { p = 0xFF000000u | (Rop2(mode, color, p & kRgbMask) & kRgbMask); };
  if (a.Y == b.Y) {  // the end point is left out
    if (a.Y < clip.Top || a.Y >= clip.Bottom) return true;
    const int x0 = std::max(a.X < b.X ? a.X : b.X + 1, clip.Left);
    const int x1 = std::min(a.X < b.X ? b.X : a.X + 1, clip.Right);
    if (x0 >= x1) return true;
    TPixel* row = surface_->ScanLine(a.Y);
    if (mode == pmCopy)
      std::fill(row + x0, row + x1, 0xFF000000u | color);
    else
      for (int xx = x0; xx < x1; ++xx) put(row[xx]);
  } else {
    if (a.X < clip.Left || a.X >= clip.Right) return true;
    const int y0 = std::max(a.Y < b.Y ? a.Y : b.Y + 1, clip.Top);
    const int y1 = std::min(a.Y < b.Y ? b.Y : a.Y + 1, clip.Bottom);
    for (int yy = y0; yy < y1; ++yy) {
      TPixel& p = surface_->ScanLine(yy)[a.X];
      if (mode == pmCopy) p = 0xFF000000u | color;
      else put(p);
    }
  }
  return true;
}

void TCanvas::Polyline(std::span<const TPoint> points) {
  if (points.size() < 2) return;
  const TPoint o = Offset();
  std::vector<TPoint> pts;
  int phase = 0;
  for (std::size_t i = 0; i + 1 < points.size(); ++i)
    LinePoints({points[i].X + o.X, points[i].Y + o.Y}, {points[i + 1].X + o.X, points[i + 1].Y + o.Y}, pts,
               phase);
  PenPixels(pts);
}

void TCanvas::Polygon(std::span<const TPoint> points) {
  if (points.size() < 2 || !surface_) return;
  const TPoint o = Offset();
  std::vector<TPoint> dev;
  for (const TPoint& p : points) dev.push_back({p.X + o.X, p.Y + o.Y});
  if (BrushVisible() && dev.size() >= 3) {
    // Alternate filling, sampled at pixel centres.
    const TRect clip = EffectiveClip();
    int minY = dev[0].Y, maxY = dev[0].Y;
    for (const TPoint& p : dev) minY = std::min(minY, p.Y), maxY = std::max(maxY, p.Y);
    minY = std::max(minY, clip.Top);
    maxY = std::min(maxY, clip.Bottom);
    std::vector<double> xs;
    for (int y = minY; y < maxY; ++y) {
      const double yc = y + 0.5;
      xs.clear();
      for (std::size_t i = 0; i < dev.size(); ++i) {
        const TPoint& a = dev[i];
        const TPoint& b = dev[(i + 1) % dev.size()];
        if (a.Y == b.Y) continue;
        const double y0 = std::min(a.Y, b.Y), y1 = std::max(a.Y, b.Y);
        if (yc < y0 || yc >= y1) continue;
        xs.push_back(a.X + (yc - a.Y) * (b.X - a.X) / static_cast<double>(b.Y - a.Y));
      }
      std::sort(xs.begin(), xs.end());
      for (std::size_t k = 0; k + 1 < xs.size(); k += 2)
        FillSpan(y, static_cast<int>(std::ceil(xs[k] - 0.5)), static_cast<int>(std::ceil(xs[k + 1] - 0.5)), clip,
                 Pen->Mode);
    }
  }
  std::vector<TPoint> pts;
  int phase = 0;
  for (std::size_t i = 0; i < dev.size(); ++i) LinePoints(dev[i], dev[(i + 1) % dev.size()], pts, phase);
  PenPixels(pts);
}

void TCanvas::Rectangle(int left, int top, int right, int bottom) {
  if (!surface_) return;
  if (right < left) std::swap(left, right);
  if (bottom < top) std::swap(top, bottom);
  const TPoint o = Offset();
  left += o.X, right += o.X, top += o.Y, bottom += o.Y;
  const TRect clip = EffectiveClip();
  const bool pen = Pen->Style != psClear;
  if (!pen) {
    // Without a pen the filled area is one pixel smaller, as the system draws it.
    if (BrushVisible())
      for (int y = top; y < bottom - 1; ++y) FillSpan(y, left, right - 1, clip, Pen->Mode);
    return;
  }
  if (right - left < 1 || bottom - top < 1) return;
  if (BrushVisible())
    for (int y = top + 1; y < bottom - 1; ++y) FillSpan(y, left + 1, right - 1, clip, Pen->Mode);
  std::vector<TPoint> pts;
  int phase = 0;
  const TPoint c[4] = {{left, top}, {right - 1, top}, {right - 1, bottom - 1}, {left, bottom - 1}};
  for (int i = 0; i < 4; ++i) LinePoints(c[i], c[(i + 1) % 4], pts, phase);
  if (pts.empty()) pts.push_back(c[0]);  // a 1 x 1 rectangle
  PenPixels(pts);
}

void TCanvas::Ellipse(int left, int top, int right, int bottom) {
  if (!surface_) return;
  if (right < left) std::swap(left, right);
  if (bottom < top) std::swap(top, bottom);
  const bool pen = Pen->Style != psClear;
  if (!pen) right -= 1, bottom -= 1;  // as Rectangle: one pixel smaller without a pen
  const int w = right - left, h = bottom - top;
  if (w <= 0 || h <= 0) return;
  const TPoint o = Offset();
  const TRect clip = EffectiveClip();
  // Row spans of the disc inside the box; rows and columns mirror exactly.
  std::vector<int> xl(static_cast<std::size_t>(h));
  const double a = w / 2.0, b = h / 2.0, cx = left + a, cy = top + b;
  for (int i = 0; i < h; ++i) {
    const double yc = (top + i + 0.5 - cy) / b;
    const double half = a * std::sqrt(std::max(0.0, 1.0 - yc * yc));
    int l = static_cast<int>(std::ceil(cx - half - 0.5));
    if (l > left + right - 1 - l) l = (left + right - 1) / 2;
    xl[static_cast<std::size_t>(i)] = l;
  }
  std::vector<TPoint> outline;
  for (int i = 0; i < h; ++i) {
    const int y = top + i;
    const int l = xl[static_cast<std::size_t>(i)], r = left + right - 1 - l;
    const int outer = (2 * i + 1 <= h) ? i - 1 : i + 1;  // the row further from the centre
    int lEnd, rStart;
    if (outer < 0 || outer >= h) {
      lEnd = r, rStart = l;  // the first and last rows are all outline
    } else {
      lEnd = std::max(l, xl[static_cast<std::size_t>(outer)] - 1);
      rStart = left + right - 1 - lEnd;
    }
    if (pen) {
      for (int x = l; x <= std::min(lEnd, r); ++x) outline.push_back({x + o.X, y + o.Y});
      for (int x = std::max(rStart, lEnd + 1); x <= r; ++x) outline.push_back({x + o.X, y + o.Y});
      if (BrushVisible() && rStart > lEnd + 1) FillSpan(y + o.Y, lEnd + 1 + o.X, rStart + o.X, clip, Pen->Mode);
    } else if (BrushVisible()) {
      FillSpan(y + o.Y, l + o.X, r + 1 + o.X, clip, Pen->Mode);
    }
  }
  PenPixels(outline);
}

void TCanvas::FillRect(const TRect& r) {
  if (!surface_ || !BrushVisible()) return;
  const TPoint o = Offset();
  const TRect clip = EffectiveClip();
  for (int y = r.Top; y < r.Bottom; ++y) FillSpan(y + o.Y, r.Left + o.X, r.Right + o.X, clip, pmCopy);
}

void TCanvas::FrameRect(const TRect& r) {
  if (!surface_ || !BrushVisible() || r.IsEmpty()) return;
  const TPoint o = Offset();
  const TRect clip = EffectiveClip();
  const std::uint32_t c = PixelOf(Brush->Color);
  for (int x = r.Left; x < r.Right; ++x) {
    PutPixel(x + o.X, r.Top + o.Y, c, pmCopy, clip);
    PutPixel(x + o.X, r.Bottom - 1 + o.Y, c, pmCopy, clip);
  }
  for (int y = r.Top + 1; y < r.Bottom - 1; ++y) {
    PutPixel(r.Left + o.X, y + o.Y, c, pmCopy, clip);
    PutPixel(r.Right - 1 + o.X, y + o.Y, c, pmCopy, clip);
  }
}

void TCanvas::DrawFocusRect(const TRect& r) {
  if (!surface_ || r.IsEmpty()) return;
  const TPoint o = Offset();
  const TRect clip = EffectiveClip();
  std::vector<TPoint> pts;
  for (int x = r.Left; x < r.Right; ++x) pts.push_back({x, r.Top}), pts.push_back({x, r.Bottom - 1});
  for (int y = r.Top + 1; y < r.Bottom - 1; ++y) pts.push_back({r.Left, y}), pts.push_back({r.Right - 1, y});
  SortUnique(pts);
  // Every other pixel, on a checkerboard fixed to the surface, so a second call undoes it.
  for (const TPoint& p : pts) {
    const int dx = p.X + o.X, dy = p.Y + o.Y;
    if (((dx + dy) & 1) == 0) PutPixel(dx, dy, 0, pmNot, clip);
  }
}

TColor TCanvas::GetPixel(int x, int y) const {
  const TPoint o = Offset();
  const int dx = x + o.X, dy = y + o.Y;
  if (!EffectiveClip().Contains(dx, dy)) return clNone;
  return PixelToColor(surface_->ScanLine(dy)[dx]);
}

void TCanvas::SetPixel(int x, int y, TColor color) {
  if (!surface_) return;
  const TPoint o = Offset();
  PutPixel(x + o.X, y + o.Y, PixelOf(color), pmCopy, EffectiveClip());
}

// Text ------------------------------------------------------------------------------------

std::shared_ptr<FontInstance> TCanvas::CurrentFont() {
  // The board sets the same few fonts for every mark: skip the engine's shared table while
  // the description that picks the instance stays the same.
  const int styles = Font->Style() & (fsBold | fsItalic);
  if (!fontInstance_ || fontName_ != Font->Name() || fontHeight_ != Font->Height() || fontStyles_ != styles) {
    fontInstance_ = ResolveFont(*Font);
    fontName_ = Font->Name();
    fontHeight_ = Font->Height();
    fontStyles_ = styles;
  }
  return fontInstance_;
}

void TCanvas::DrawTextRun(int x, int y, const FontInstance& font, const TextRun& run, const TRect& clip,
                          std::span<const std::size_t> underlined) {
  if (!surface_) return;
  const TPoint o = Offset();
  const std::uint32_t color = 0xFF000000u | PixelOf(Font->Color());
  const int baseline = y + o.Y + font.Ascent();
  const int start = x + o.X;
  // The clip lies inside the surface, so rows are addressed directly.
  TPixel* const pixels = surface_->Pixels().data();
  const std::size_t stride = static_cast<std::size_t>(surface_->Width());
  for (const TextRun::Span& s : run.ink) {
    const int dy = baseline + s.y;
    if (dy < clip.Top || dy >= clip.Bottom) continue;
    const int x0 = std::max(start + s.x0, clip.Left), x1 = std::min(start + s.x1, clip.Right);
    TPixel* row = pixels + static_cast<std::size_t>(dy) * stride;
    for (int xx = x0; xx < x1; ++xx) row[xx] = color;
  }
  const int thick = font.LineThickness();
  auto hline = [&](int x0, int x1, int yTop) {
    for (int yy = std::max(yTop, clip.Top); yy < std::min(yTop + thick, clip.Bottom); ++yy) {
      const int l = std::max(x0, clip.Left), r = std::min(x1, clip.Right);
      if (l < r) std::fill_n(surface_->ScanLine(yy) + l, r - l, color);
    }
  };
  const int n = static_cast<int>(run.pens.size()) - 1;
  for (std::size_t i : underlined)
    if (static_cast<int>(i) < n)
      hline(start + run.pens[i], start + run.pens[i + 1], baseline + font.UnderlineOffset());
  if (Font->Style() & fsUnderline) hline(start, start + run.Advance(), baseline + font.UnderlineOffset());
  if (Font->Style() & fsStrikeOut) hline(start, start + run.Advance(), baseline + font.StrikeOutOffset());
}

TSize TCanvas::TextExtent(const std::string& text) {
  std::shared_ptr<FontInstance> font = CurrentFont();
  return {font->Run(text)->Advance(), font->CellHeight()};
}

int TCanvas::TextWidth(const std::string& text) { return TextExtent(text).cx; }

int TCanvas::TextHeight(const std::string& text) { return TextExtent(text).cy; }

void TCanvas::FillTextCell(const TRect& cell, const TRect& clip) {
  if (!BrushVisible()) return;
  const std::uint32_t c = PixelOf(Brush->Color);
  for (int yy = cell.Top; yy < cell.Bottom; ++yy)
    for (int xx = cell.Left; xx < cell.Right; ++xx) PutPixel(xx, yy, c, pmCopy, clip);
}

void TCanvas::TextOut(int x, int y, const std::string& text) {
  std::shared_ptr<FontInstance> font = CurrentFont();
  std::shared_ptr<const TextRun> run = font->Run(text);
  const int width = run->Advance();
  if (surface_) {
    const TRect clip = EffectiveClip();
    FillTextCell(ToDevice(Bounds(x, y, width, font->CellHeight())), clip);
    DrawTextRun(x, y, *font, *run, clip, {});
  }
  PenPos = {x + width, y};
}

void TCanvas::TextRect(const TRect& r, int x, int y, const std::string& text) {
  if (!surface_) return;
  const TRect clip = IntersectRect(EffectiveClip(), ToDevice(r));
  FillTextCell(clip, clip);
  std::shared_ptr<FontInstance> font = CurrentFont();
  DrawTextRun(x, y, *font, *font->Run(text), clip, {});
}

int TCanvas::DrawText(const std::string& text, TRect& r, unsigned flags) {
  std::shared_ptr<FontInstance> font = CurrentFont();
  const int lineHeight = font->CellHeight();
  const int tabWidth = 8 * std::max(1, font->GetGlyph(U'x').advance);
  const bool prefix = (flags & DT_NOPREFIX) == 0;

  struct Line {
    std::u32string chars;
    std::vector<std::size_t> underlined;
  };
  auto width = [&](const std::u32string& s) {
    int w = 0;
    for (char32_t c : s) {
      if (c == U'\t' && (flags & DT_EXPANDTABS)) w = (w / tabWidth + 1) * tabWidth;
      else w += font->GetGlyph(c).advance;
    }
    return w;
  };

  // Lines at line ends, then the "&" rule, then word breaks.
  std::vector<std::u32string> raw;
  const std::u32string all = Cp949ToUtf32(text);
  if (flags & DT_SINGLELINE) {
    raw.push_back(all);
  } else {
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
  }
  std::vector<Line> lines;
  for (const std::u32string& s : raw) {
    Line whole;
    if (prefix) {
      PrefixedText p = ApplyPrefixes(s);
      whole.chars = std::move(p.shown);
      whole.underlined = std::move(p.underlined);
    } else {
      whole.chars = s;
    }
    if (!(flags & DT_WORDBREAK) || (flags & DT_SINGLELINE) || width(whole.chars) <= r.Width()) {
      lines.push_back(std::move(whole));
      continue;
    }
    // Break after the last space that keeps the line inside the rectangle; a word wider
    // than the rectangle stays whole on its own line.
    std::size_t begin = 0;
    while (begin < whole.chars.size()) {
      std::size_t end = whole.chars.size(), lastBreak = std::u32string::npos;
      for (std::size_t k = begin; k < whole.chars.size(); ++k) {
        if (whole.chars[k] == U' ') {
          if (width(whole.chars.substr(begin, k - begin)) > r.Width()) break;
          lastBreak = k;
        }
      }
      if (width(whole.chars.substr(begin)) > r.Width() && lastBreak != std::u32string::npos) end = lastBreak;
      Line part;
      part.chars = whole.chars.substr(begin, end - begin);
      for (std::size_t u : whole.underlined)
        if (u >= begin && u < end) part.underlined.push_back(u - begin);
      lines.push_back(std::move(part));
      begin = end;
      while (begin < whole.chars.size() && whole.chars[begin] == U' ') ++begin;
    }
  }

  const int total = lineHeight * static_cast<int>(lines.size());
  if (flags & DT_CALCRECT) {
    int maxW = 0;
    for (const Line& l : lines) maxW = std::max(maxW, width(l.chars));
    r.Right = r.Left + maxW;
    r.Bottom = r.Top + total;
    return total;
  }
  if (!surface_) return total;

  int y = r.Top;
  if (flags & DT_SINGLELINE) {
    if (flags & DT_VCENTER) y = r.Top + (r.Height() - lineHeight) / 2;
    else if (flags & DT_BOTTOM) y = r.Bottom - lineHeight;
  }
  const TPoint o = Offset();
  TRect clip = EffectiveClip();
  if (!(flags & DT_NOCLIP)) clip = IntersectRect(clip, ToDevice(r));
  for (const Line& l : lines) {
    const int w = width(l.chars);
    int x = r.Left;
    if (flags & DT_CENTER) x = r.Left + (r.Width() - w) / 2;
    else if (flags & DT_RIGHT) x = r.Right - w;
    FillTextCell(Bounds(x + o.X, y + o.Y, w, lineHeight), clip);
    // Tabs become gaps: draw the runs between them at their expanded places.
    std::size_t runStart = 0;
    int runX = x;
    int pos = 0;
    auto flush = [&](std::size_t end) {
      if (end <= runStart) return;
      std::vector<std::size_t> under;
      for (std::size_t u : l.underlined)
        if (u >= runStart && u < end) under.push_back(u - runStart);
      DrawTextRun(runX, y, *font, *font->LayOut(l.chars.substr(runStart, end - runStart)), clip, under);
    };
    for (std::size_t k = 0; k < l.chars.size(); ++k) {
      if (l.chars[k] == U'\t' && (flags & DT_EXPANDTABS)) {
        flush(k);
        pos = (pos / tabWidth + 1) * tabWidth;
        runStart = k + 1;
        runX = x + pos;
      } else {
        pos += font->GetGlyph(l.chars[k]).advance;
      }
    }
    flush(l.chars.size());
    y += lineHeight;
  }
  return total;
}

// Blits -----------------------------------------------------------------------------------

void TCanvas::Blit(const TRect& dest, const TBitmap* source, const TRect& sourceRect, const TRect& sourceLimit,
                   bool transparent, TColor key) {
  if (!surface_ || !source || source->Empty()) return;
  const long long dw = dest.Width(), dh = dest.Height(), sw = sourceRect.Width(), sh = sourceRect.Height();
  if (dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0) return;
  // A blit within one picture reads from a copy, so overlapping areas come out right.
  std::unique_ptr<TBitmap> copy;
  if (source == surface_) {
    copy = std::make_unique<TBitmap>(*source);
    source = copy.get();
  }
  const TRect limit = IntersectRect(sourceLimit, Rect(0, 0, source->Width(), source->Height()));
  const TRect clip = IntersectRect(EffectiveClip(), dest);
  const std::uint32_t keyRgb = PixelOf(key);
  if (dw == sw && dh == sh) {
    BlitUnscaled(dest, source, sourceRect, limit, clip, transparent, keyRgb);
    return;
  }
  for (int dy = clip.Top; dy < clip.Bottom; ++dy) {
    const long long sy = sourceRect.Top + (dy - dest.Top) * sh / dh;
    if (sy < limit.Top || sy >= limit.Bottom) continue;
    const TPixel* srow = source->ScanLine(static_cast<int>(sy));
    TPixel* drow = surface_->ScanLine(dy);
    for (int dx = clip.Left; dx < clip.Right; ++dx) {
      const long long sx = sourceRect.Left + (dx - dest.Left) * sw / dw;
      if (sx < limit.Left || sx >= limit.Right) continue;
      const std::uint32_t s = srow[sx] & kRgbMask;
      if (transparent && s == keyRgb) continue;
      drow[dx] = 0xFF000000u | (RasterOp(CopyMode, s, drow[dx] & kRgbMask) & kRgbMask);
    }
  }
}

// Unscaled copies are most of what the board and the forms draw: a row at a time, with the
// copy mode chosen once per call and rows the compiler can vectorise. The alpha byte is
// forced on after the operation, so the operations work on whole words.
namespace {

// Four pixels at a time (GCC and Clang vector extensions) where no key colour is skipped.
using Pixels4 = std::uint32_t __attribute__((vector_size(16)));

template <class Op>
void BlitRows(TPixel* dst, int dstStride, const TPixel* src, int srcStride, int width, int rows,
              bool transparent, std::uint32_t keyRgb, Op op) {
  for (int r = 0; r < rows; ++r, dst += dstStride, src += srcStride) {
    int i = 0;
    if (transparent) {
      for (; i < width; ++i)
        if ((src[i] & kRgbMask) != keyRgb) dst[i] = 0xFF000000u | op(src[i], dst[i]);
      continue;
    }
    for (; i + 4 <= width; i += 4) {
      Pixels4 s, d;
      std::memcpy(&s, src + i, sizeof s);
      std::memcpy(&d, dst + i, sizeof d);
      const Pixels4 out = op(s, d) | 0xFF000000u;
      std::memcpy(dst + i, &out, sizeof out);
    }
    for (; i < width; ++i) dst[i] = 0xFF000000u | op(src[i], dst[i]);
  }
}

// target := (target and mask) or image, the SRCAND and SRCPAINT pair in one pass.
void MaskRows(TPixel* dst, int dstStride, const TPixel* mask, const TPixel* image, int srcStride, int width,
              int rows) {
  for (int r = 0; r < rows; ++r, dst += dstStride, mask += srcStride, image += srcStride) {
    int i = 0;
    for (; i + 4 <= width; i += 4) {
      Pixels4 m, p, d;
      std::memcpy(&m, mask + i, sizeof m);
      std::memcpy(&p, image + i, sizeof p);
      std::memcpy(&d, dst + i, sizeof d);
      const Pixels4 out = (d & m) | p | 0xFF000000u;
      std::memcpy(dst + i, &out, sizeof out);
    }
    for (; i < width; ++i) dst[i] = 0xFF000000u | (dst[i] & mask[i]) | image[i];
  }
}

}  // namespace

void TCanvas::BlitUnscaled(const TRect& dest, const TBitmap* source, const TRect& sourceRect,
                           const TRect& limit, const TRect& clip, bool transparent,
                           std::uint32_t keyRgb) {
  const int shiftX = sourceRect.Left - dest.Left, shiftY = sourceRect.Top - dest.Top;
  // Destination columns whose source column lies inside the limit.
  const int x0 = std::max(clip.Left, limit.Left - shiftX);
  const int x1 = std::min(clip.Right, limit.Right - shiftX);
  const int y0 = std::max(clip.Top, limit.Top - shiftY);
  const int y1 = std::min(clip.Bottom, limit.Bottom - shiftY);
  if (x0 >= x1 || y0 >= y1) return;
  TPixel* d = surface_->ScanLine(y0) + x0;
  const TPixel* s = source->ScanLine(y0 + shiftY) + (x0 + shiftX);
  const int dw = surface_->Width(), sw = source->Width(), w = x1 - x0, h = y1 - y0;
  switch (CopyMode) {
    case cmSrcCopy:
      BlitRows(d, dw, s, sw, w, h, transparent, keyRgb, [](auto a, auto) { return a; });
      break;
    case cmSrcAnd:
      BlitRows(d, dw, s, sw, w, h, transparent, keyRgb, [](auto a, auto b) { return a & b; });
      break;
    case cmSrcPaint:
      BlitRows(d, dw, s, sw, w, h, transparent, keyRgb, [](auto a, auto b) { return a | b; });
      break;
    case cmNotSrcCopy:
      BlitRows(d, dw, s, sw, w, h, transparent, keyRgb, [](auto a, auto) { return ~a; });
      break;
  }
}

void TCanvas::Draw(int x, int y, const TBitmap* picture) {
  if (!picture || picture->Empty()) return;
  StretchDraw(Bounds(x, y, picture->Width(), picture->Height()), picture);
}

void TCanvas::StretchDraw(const TRect& r, const TBitmap* picture) {
  if (!picture || picture->Empty()) return;
  const TRect whole = Rect(0, 0, picture->Width(), picture->Height());
  const bool transparent = picture->Transparent;
  Blit(ToDevice(r), picture, whole, whole, transparent, transparent ? picture->EffectiveTransparentColor() : clNone);
}

void TCanvas::CopyRect(const TRect& dest, TCanvas* source, const TRect& sourceRect) {
  if (!source || !source->surface_) return;
  TRect limit = Rect(0, 0, source->surface_->Width(), source->surface_->Height());
  if (source->hasDeviceArea_) limit = IntersectRect(limit, source->deviceArea_);
  Blit(ToDevice(dest), source->surface_, source->ToDevice(sourceRect), limit, false, clNone);
}

void TCanvas::CopyRect(const TRect& dest, const TBitmap* source, const TRect& sourceRect) {
  if (!source) return;
  Blit(ToDevice(dest), source, sourceRect, Rect(0, 0, source->Width(), source->Height()), false, clNone);
}

void TCanvas::MaskedCopyRect(const TRect& dest, const TBitmap* mask, const TBitmap* image, const TRect& sourceRect) {
  const TRect d = ToDevice(dest);
  // Both pictures of one size, unscaled and apart from the target: each blit would touch the
  // same pixels, so one pass gives what the two give.
  if (surface_ && mask && image && mask != surface_ && image != surface_ && !mask->Empty() &&
      mask->Width() == image->Width() && mask->Height() == image->Height() && d.Width() > 0 &&
      d.Height() > 0 && d.Width() == sourceRect.Width() && d.Height() == sourceRect.Height()) {
    const TRect clip = IntersectRect(EffectiveClip(), d);
    const int shiftX = sourceRect.Left - d.Left, shiftY = sourceRect.Top - d.Top;
    const int x0 = std::max(clip.Left, -shiftX), x1 = std::min(clip.Right, mask->Width() - shiftX);
    const int y0 = std::max(clip.Top, -shiftY), y1 = std::min(clip.Bottom, mask->Height() - shiftY);
    if (x0 >= x1 || y0 >= y1) return;
    MaskRows(surface_->ScanLine(y0) + x0, surface_->Width(), mask->ScanLine(y0 + shiftY) + (x0 + shiftX),
             image->ScanLine(y0 + shiftY) + (x0 + shiftX), mask->Width(), x1 - x0, y1 - y0);
    return;
  }
  const TCopyMode saved = CopyMode;
  CopyMode = cmSrcAnd;
  CopyRect(dest, mask, sourceRect);
  CopyMode = cmSrcPaint;
  CopyRect(dest, image, sourceRect);
  CopyMode = saved;
}

// Origin and clip ---------------------------------------------------------------------------

TPoint TCanvas::ViewportOrg() const { return state_.origin; }

void TCanvas::SetViewportOrg(int x, int y) { state_.origin = {x, y}; }

void TCanvas::OffsetViewportOrg(int dx, int dy) {
  state_.origin.X += dx;
  state_.origin.Y += dy;
}

void TCanvas::IntersectClipRect(const TRect& r) {
  const TRect dev = ToDevice(r);
  state_.clip = state_.clipped ? IntersectRect(state_.clip, dev) : dev;
  if (state_.clip.IsEmpty()) state_.clip = {};
  state_.clipped = true;
}

TRect TCanvas::ClipRect() const {
  TRect r = EffectiveClip();
  if (r.IsEmpty()) return {};
  const TPoint o = Offset();
  r.Offset(-o.X, -o.Y);
  return r;
}

int TCanvas::SaveDC() {
  saved_.push_back(state_);
  return static_cast<int>(saved_.size());
}

void TCanvas::RestoreDC(int level) {
  const int depth = static_cast<int>(saved_.size());
  if (level < 0) level = depth + 1 + level;  // -1: the last save
  if (level < 1 || level > depth) return;
  state_ = saved_[static_cast<std::size_t>(level - 1)];
  saved_.resize(static_cast<std::size_t>(level - 1));
}
