#include "platform/forms/RichEdit.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

#include "platform/forms/FormReader.h"
#include "platform/forms/Frame3D.h"
#include "platform/windows/WindowSystem.h"
#include "platform/text/CodePage.h"

// ---- styles ----

TTextStyle TTextStyle::Of(const TFont& f) {
  return {f.Name(), f.Height(), f.Style(), f.Color()};
}

void TTextStyle::ApplyTo(TFont& f) const {
  f.SetName(FontName);
  f.SetHeight(Height);
  f.SetStyle(Style);
  f.SetColor(Color);
}

std::vector<std::string> SplitLines(std::string_view text) {
  std::vector<std::string> out;
  std::string cur;
  bool open = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r' || c == '\n') {
      out.push_back(std::move(cur));
      cur.clear();
      open = false;
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      cur += c;
      open = true;
    }
  }
  if (open) out.push_back(std::move(cur));
  return out;
}

// ---- text flow ----

namespace {

constexpr int kTabWidth = 48;  // half an inch at 96 pixels an inch

// Length in bytes of the character starting at i (two for a code page 949 pair).
std::size_t CharLen(const std::string& s, std::size_t i) {
  if (IsCp949LeadByte(static_cast<unsigned char>(s[i])) && i + 1 < s.size()) return 2;
  return 1;
}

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
        j += blank ? 1 : CharLen(s, j);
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
            std::size_t j = i + CharLen(t.Text, i);
            int cw = Measure(*lastStyle, t.Text.substr(i, j - i));
            while (j < t.Text.size()) {
              const std::size_t k = j + CharLen(t.Text, j);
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

// ---- scroll bar ----

void TVScrollBar::SetRange(int max, int page) {
  max_ = std::max(max, 0);
  page_ = std::max(page, 1);
  position_ = std::clamp(position_, 0, max_);
}

bool TVScrollBar::SetPosition(int p) {
  p = std::clamp(p, 0, max_);
  if (p == position_) return false;
  position_ = p;
  return true;
}

TRect TVScrollBar::ThumbRect(const TRect& bar) const {
  const int arrow = std::min(Width, bar.Height() / 2);
  const int track = bar.Height() - 2 * arrow;
  if (max_ <= 0 || track < 8) return {};
  const int thumb = std::clamp(track * page_ / (max_ + page_), 8, track);
  const int top = bar.Top + arrow + (track - thumb) * position_ / max_;
  return {bar.Left, top, bar.Right, top + thumb};
}

TVScrollBar::TPart TVScrollBar::HitTest(const TRect& bar, int y) const {
  if (y < bar.Top || y >= bar.Bottom) return spNone;
  const int arrow = std::min(Width, bar.Height() / 2);
  if (y < bar.Top + arrow) return spUpArrow;
  if (y >= bar.Bottom - arrow) return spDownArrow;
  const TRect t = ThumbRect(bar);
  if (t.IsEmpty()) return spNone;
  if (y < t.Top) return spPageUp;
  if (y >= t.Bottom) return spPageDown;
  return spThumb;
}

bool TVScrollBar::Step(TPart part) {
  switch (part) {
    case spUpArrow: return SetPosition(position_ - 1);
    case spDownArrow: return SetPosition(position_ + 1);
    case spPageUp: return SetPosition(position_ - page_);
    case spPageDown: return SetPosition(position_ + page_);
    default: return false;
  }
}

bool TVScrollBar::MouseDown(const TRect& bar, int y) {
  const TPart part = HitTest(bar, y);
  if (part == spThumb) {
    dragging_ = true;
    dragOffset_ = y - ThumbRect(bar).Top;
    return false;
  }
  held_ = part;
  return Step(part);
}

bool TVScrollBar::Repeat(const TRect& bar, int y) {
  if (held_ == spNone || HitTest(bar, y) != held_) return false;
  return Step(held_);
}

bool TVScrollBar::MouseMove(const TRect& bar, int y) {
  if (!dragging_) return false;
  const int arrow = std::min(Width, bar.Height() / 2);
  const TRect t = ThumbRect(bar);
  const int span = bar.Height() - 2 * arrow - t.Height();
  if (span <= 0) return false;
  const int offset = y - dragOffset_ - (bar.Top + arrow);
  return SetPosition((offset * max_ + span / 2) / span);
}

namespace {

void Bevel(TCanvas& c, const TRect& r, bool raised) {
  c.Brush->Style = bsSolid;
  c.Brush->Color = clBtnFace;
  c.FillRect(r);
  c.Pen->Color = raised ? clBtnHighlight : clBtnShadow;
  c.MoveTo(r.Left, r.Bottom - 1);
  c.LineTo(r.Left, r.Top);
  c.LineTo(r.Right - 1, r.Top);
  c.Pen->Color = raised ? cl3DDkShadow : clBtnHighlight;
  c.LineTo(r.Right - 1, r.Bottom - 1);
  c.LineTo(r.Left - 1, r.Bottom - 1);
}

void Arrow(TCanvas& c, const TRect& r, bool up, bool enabled) {
  const int cx = (r.Left + r.Right) / 2;
  const int cy = (r.Top + r.Bottom) / 2;
  c.Pen->Color = enabled ? clBtnText : clGrayText;
  for (int i = 0; i < 4; ++i) {
    const int row = up ? cy - 2 + i : cy + 1 - i;
    c.MoveTo(cx - i, row);
    c.LineTo(cx + i + 1, row);
  }
}

}  // namespace

void TVScrollBar::Paint(TCanvas& c, const TRect& bar) const {
  if (bar.IsEmpty()) return;
  const int arrow = std::min(Width, bar.Height() / 2);
  // The track: a checker of face and highlight, lighter than the buttons on it.
  const TColor face = ColorToRGB(clBtnFace), light = ColorToRGB(clBtnHighlight);
  for (int y = bar.Top; y < bar.Bottom; ++y)
    for (int x = bar.Left; x < bar.Right; ++x) c.SetPixel(x, y, ((x + y) & 1) ? light : face);
  const TRect up{bar.Left, bar.Top, bar.Right, bar.Top + arrow};
  const TRect down{bar.Left, bar.Bottom - arrow, bar.Right, bar.Bottom};
  Bevel(c, up, true);
  Bevel(c, down, true);
  Arrow(c, up, true, position_ > 0);
  Arrow(c, down, false, position_ < max_);
  const TRect t = ThumbRect(bar);
  if (!t.IsEmpty()) Bevel(c, t, true);
}

// ---- scrolling text box ----

TScrollingText::TScrollingText(TComponent* AOwner) : TCustomControl(AOwner) {
  SetControlStyle(ControlStyle() | csOpaque);
  SetColor(clWindow);
}

void TScrollingText::SetScrollBars(TScrollStyle s) {
  if (s == scrollBars_) return;
  scrollBars_ = s;
  TextChanged();
}

void TScrollingText::SetWordWrap(bool w) {
  if (w == wordWrap_) return;
  wordWrap_ = w;
  TextChanged();
}

void TScrollingText::SetLeftMargin(int m) {
  m = std::max(m, 0);
  if (m == leftMargin_) return;
  leftMargin_ = m;
  TextChanged();
}

void TScrollingText::TextChanged() {
  dirty_ = true;
  Invalidate();
}

TTextStyle TScrollingText::EmptyLineStyle() { return TTextStyle::Of(*Font()); }

void TScrollingText::BoundsChanged(bool moved, bool resized) {
  TCustomControl::BoundsChanged(moved, resized);
  if (Width() != laidOutWidth_) dirty_ = true;
}

bool TScrollingText::WantsKey(unsigned key) const {
  return key == VK_UP || key == VK_DOWN || key == VK_PRIOR || key == VK_NEXT ||
         key == VK_HOME || key == VK_END;
}

void TScrollingText::KeyDown(std::uint16_t& key, TShiftState shift) {
  EnsureLayout();
  const int page = std::max(1, bar_.Page());
  switch (key) {
    case VK_UP: ScrollBy(-1); break;
    case VK_DOWN: ScrollBy(1); break;
    case VK_PRIOR: ScrollBy(-page); break;
    case VK_NEXT: ScrollBy(page); break;
    case VK_HOME: SetTopLine(0); break;
    case VK_END: SetTopLine(bar_.Max()); break;
    default: break;
  }
  TCustomControl::KeyDown(key, shift);
}

void TScrollingText::EnsureLayout() {
  if (!Font()->SameAs(layoutFont_)) {
    layoutFont_ = *Font();
    dirty_ = true;
  }
  if (!dirty_) return;
  const int topBefore = bar_.Position();
  paragraphs_ = BuildFlow();
  const TTextStyle empty = EmptyLineStyle();
  const bool vertical = scrollBars_ == ssVertical || scrollBars_ == ssBoth;
  barShown_ = false;
  const TRect in = Inner();
  flow_.Layout(paragraphs_, in.Width() - leftMargin_, wordWrap_, empty);
  if (vertical && flow_.Height() > in.Height()) {
    barShown_ = true;
    flow_.Layout(paragraphs_, in.Width() - leftMargin_ - TVScrollBar::Width, wordWrap_, empty);
  }
  laidOutWidth_ = Width();
  dirty_ = false;
  const int maxTop = MaxTopLine();
  const int lines = static_cast<int>(flow_.Lines().size());
  bar_.SetRange(maxTop, std::max(1, lines - maxTop));
  bar_.SetPosition(topBefore);
}

int TScrollingText::MaxTopLine() const {
  const auto& lines = flow_.Lines();
  int h = 0;
  int i = static_cast<int>(lines.size());
  while (i > 0 && h + lines[static_cast<std::size_t>(i - 1)].Height <= Inner().Height()) {
    h += lines[static_cast<std::size_t>(i - 1)].Height;
    --i;
  }
  return std::min(i, std::max(0, static_cast<int>(lines.size()) - 1));
}

int TScrollingText::TopLine() {
  EnsureLayout();
  return bar_.Position();
}

void TScrollingText::SetTopLine(int line) {
  EnsureLayout();
  if (bar_.SetPosition(line)) Invalidate();
}

int TScrollingText::LineCount() {
  EnsureLayout();
  return static_cast<int>(flow_.Lines().size());
}

bool TScrollingText::ScrollBarShown() {
  EnsureLayout();
  return barShown_;
}

const TTextFlow& TScrollingText::Flow() {
  EnsureLayout();
  return flow_;
}

void TScrollingText::MouseWheel(int wheelDelta) { ScrollBy(-wheelDelta * 3 / 120); }

TRect TScrollingText::Inner() const {
  TRect r = ClientRect();
  if (borderStyle_ == bsSingle) r.Inflate(-2, -2);
  return r;
}

TRect TScrollingText::BarRect() const {
  const TRect in = Inner();
  return {in.Right - TVScrollBar::Width, in.Top, in.Right, in.Bottom};
}

bool TScrollingText::OnBar(int x) const { return barShown_ && x >= BarRect().Left; }

void TScrollingText::SetBorderStyle(TBorderStyle b) {
  if (b == borderStyle_) return;
  borderStyle_ = b;
  TextChanged();
}

void TScrollingText::Paint() {
  EnsureLayout();
  TCanvas& c = *Canvas();
  c.Brush->Style = bsSolid;
  c.Brush->Color = Color();
  c.FillRect(ClientRect());
  if (borderStyle_ == bsSingle) {  // the sunken frame of an edit box
    TRect r = ClientRect();
    Frame3D(c, r, clBtnShadow, clBtnHighlight, 1);
    Frame3D(c, r, cl3DDkShadow, cl3DLight, 1);
  }
  const TRect in = Inner();
  const int textRight = in.Right - (barShown_ ? TVScrollBar::Width : 0);
  {
    struct Saver {
      TCanvas& c;
      int level;
      ~Saver() { c.RestoreDC(level); }
    } saver{c, c.SaveDC()};
    c.IntersectClipRect({in.Left, in.Top, textRight, in.Bottom});
    const auto& lines = flow_.Lines();
    const auto top = static_cast<std::size_t>(bar_.Position());
    if (top < lines.size())
      flow_.Draw(c, paragraphs_, in.Left + leftMargin_, in.Top, top, in.Bottom);
  }
  if (barShown_) bar_.Paint(c, BarRect());
}

bool TScrollingText::HitText(int x, int y, int& line, int& piece) {
  EnsureLayout();
  line = piece = -1;
  if (OnBar(x)) return false;
  const TRect in = Inner();
  if (!in.Contains(x, y)) return false;
  x -= in.Left;
  y -= in.Top;
  const auto& lines = flow_.Lines();
  const auto top = static_cast<std::size_t>(bar_.Position());
  if (top >= lines.size()) return false;
  line = flow_.LineAt(y + lines[top].Top);
  if (line < 0) return false;
  piece = TTextFlow::PieceAt(lines[static_cast<std::size_t>(line)], x - leftMargin_);
  return true;
}

namespace {
constexpr std::uintptr_t kRepeatTimer = 1;
constexpr std::uint32_t kRepeatDelay = 400;  // ms before a held arrow repeats
constexpr std::uint32_t kRepeatRate = 50;
}  // namespace

void TScrollingText::StopRepeat() {
  bar_.MouseUp();
  if (HandleAllocated()) TWindowSystem::Current().KillTimer(Handle(), kRepeatTimer);
}

void TScrollingText::CancelMode() {
  StopRepeat();
  TCustomControl::CancelMode();
}

void TScrollingText::WndProc(TMessage& m) {
  if (m.Msg == WM_TIMER && m.WParam == kRepeatTimer) {
    if (bar_.Held() == TVScrollBar::spNone) {
      StopRepeat();
      return;
    }
    TWindowSystem::Current().SetTimer(Handle(), kRepeatTimer, kRepeatRate);
    if (bar_.Repeat(BarRect(), lastBarY_)) Invalidate();
    return;
  }
  TCustomControl::WndProc(m);
}

void TScrollingText::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  EnsureLayout();
  if (OnBar(x)) {
    if (button == mbLeft) {
      lastBarY_ = y;
      if (bar_.MouseDown(BarRect(), y)) Invalidate();
      if (bar_.Held() != TVScrollBar::spNone && HandleAllocated())
        TWindowSystem::Current().SetTimer(Handle(), kRepeatTimer, kRepeatDelay);
    }
  } else {
    TextMouseDown(button, x, y);
  }
  TCustomControl::MouseDown(button, shift, x, y);
}

void TScrollingText::MouseMove(TShiftState shift, int x, int y) {
  lastBarY_ = y;
  if (bar_.Dragging() && bar_.MouseMove(BarRect(), y)) Invalidate();
  TCustomControl::MouseMove(shift, x, y);
}

void TScrollingText::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  if (bar_.Dragging() || bar_.Held() != TVScrollBar::spNone) {
    StopRepeat();
  } else if (!OnBar(x)) {
    TextMouseUp(button, x, y);
  }
  TCustomControl::MouseUp(button, shift, x, y);
}

// ---- rich edit ----

int TRichEditLines::Count() const { return static_cast<int>(owner_.doc_.Paragraphs.size()); }

std::string TRichEditLines::Strings(int index) const {
  if (index < 0 || index >= Count())
    throw std::out_of_range("TRichEdit.Lines: index " + std::to_string(index) + " out of range");
  return owner_.doc_.Paragraphs[static_cast<std::size_t>(index)].PlainText();
}

void TRichEditLines::Add(const std::string& line) {
  auto parts = SplitLines(line);
  if (parts.empty()) parts.emplace_back();
  for (auto& s : parts) {
    TRtfParagraph p;
    TRtfCharFormat f;
    f.HalfPoints = 0;  // the default text attributes
    if (!s.empty()) p.Runs.push_back({std::move(s), f});
    owner_.doc_.Paragraphs.push_back(std::move(p));
  }
  owner_.TextChanged();
}

void TRichEditLines::Clear() {
  owner_.doc_ = {};
  owner_.TextChanged();
}

std::string TRichEditLines::Text() const {
  std::string s;
  for (const auto& p : owner_.doc_.Paragraphs) s += p.PlainText() + "\r\n";
  return s;
}

void TRichEditLines::SetText(const std::string& text) {
  owner_.doc_ = {};
  for (auto& s : SplitLines(text)) Add(s);
  owner_.TextChanged();
}

void TRichEditLines::LoadFromString(std::string_view text) {
  if (IsRtf(text)) {
    owner_.SetDocument(ReadRtf(text));
  } else {
    SetText(std::string(text));
  }
  owner_.SetTopLine(0);
}

void TRichEditLines::LoadFromFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  if (!f) throw std::runtime_error("Cannot open file \"" + path + "\"");
  std::ostringstream bytes;
  bytes << f.rdbuf();
  if (f.bad()) throw std::runtime_error("Cannot read file \"" + path + "\"");
  LoadFromString(bytes.str());
}

TRichEdit::TRichEdit(TComponent* AOwner) : TScrollingText(AOwner) {
  SetTabStop(true);
  syncedFont_ = *Font();
  defAttributes_ = *Font();
  defAttributes_.OnChange = [this] { TextChanged(); };
}

TFont& TRichEdit::DefAttributes() {
  if (!Font()->SameAs(syncedFont_)) {  // a new Font sets the default attributes anew
    syncedFont_ = *Font();
    defAttributes_.Assign(*Font());
  }
  return defAttributes_;
}

void TRichEdit::SetDocument(TRtfDocument doc) {
  doc_ = std::move(doc);
  TextChanged();
}

TTextStyle TRichEdit::StyleOf(const TRtfCharFormat& f) {
  const TFont& d = DefAttributes();
  if (f.HalfPoints == 0) return TTextStyle::Of(d);
  TTextStyle s;
  s.FontName = f.FontName.empty() ? d.Name() : f.FontName;
  s.Height = -((f.HalfPoints * ScreenPixelsPerInch + 72) / 144);
  s.Style = static_cast<TFontStyles>((f.Bold ? fsBold : 0) | (f.Italic ? fsItalic : 0) |
                                     (f.Underline ? fsUnderline : 0));
  s.Color = f.Color == clDefault ? d.Color() : f.Color;
  return s;
}

TTextStyle TRichEdit::EmptyLineStyle() { return TTextStyle::Of(DefAttributes()); }

std::vector<TFlowParagraph> TRichEdit::BuildFlow() {
  std::vector<TFlowParagraph> out;
  out.reserve(doc_.Paragraphs.size());
  for (const auto& p : doc_.Paragraphs) {
    TFlowParagraph fp;
    for (const auto& r : p.Runs) fp.Runs.push_back({r.Text, StyleOf(r.Format)});
    out.push_back(std::move(fp));
  }
  return out;
}

// ---- form resources ----

namespace {

template <class C, class F>
void Prop(TClassRegistry& reg, const char* cls, const char* name, F f) {
  reg.Property(cls, name, [f](TComponent& c, const TFormValue& v, TFormReader& r) {
    f(dynamic_cast<C&>(c), v, r);
  });
}

}  // namespace

void RegisterScrollingText(TClassRegistry& reg) {
  using V = const TFormValue&;
  using R = TFormReader&;
  reg.Register("TScrollingText", "TCustomControl", nullptr);
  const char* K = "TScrollingText";
  Prop<TScrollingText>(reg, K, "ScrollBars", [](TScrollingText& t, V v, R r) {
    t.SetScrollBars(static_cast<TScrollStyle>(r.AsEnum(v, {"ssNone", "ssHorizontal", "ssVertical", "ssBoth"})));
  });
  Prop<TScrollingText>(reg, K, "WordWrap", [](TScrollingText& t, V v, R r) { t.SetWordWrap(r.AsBool(v)); });
  Prop<TScrollingText>(reg, K, "BorderStyle", [](TScrollingText& t, V v, R r) {
    t.SetBorderStyle(static_cast<TBorderStyle>(r.AsEnum(v, {"bsNone", "bsSingle"})));
  });
  Prop<TScrollingText>(reg, K, "LeftMargin", [](TScrollingText& t, V v, R r) { t.SetLeftMargin(r.AsInt(v)); });
}

void RegisterRichEdit(TClassRegistry& reg) {
  using V = const TFormValue&;
  using R = TFormReader&;
  RegisterScrollingText(reg);
  reg.Register("TRichEdit", "TScrollingText", [](TComponent* o) -> TComponent* { return new TRichEdit(o); });
  Prop<TRichEdit>(reg, "TRichEdit", "ReadOnly", [](TRichEdit&, V v, R r) {
    if (!r.AsBool(v)) r.Fail(v, "the rich edit is read-only");
  });
  Prop<TRichEdit>(reg, "TRichEdit", "Lines.Strings", [](TRichEdit& e, V v, R r) {
    e.Lines().Clear();
    for (const std::string& s : r.AsStrings(v)) e.Lines().Add(s);
  });
}
