#include "board/GoPBUnit.h"

#include <algorithm>
#include <cstdlib>
#include <initializer_list>
#include <stdexcept>

#include "platform/text/CodePage.h"

namespace GoPBUnit {

namespace {

constexpr TColor kTan = 0xA2DAFB;     // red 251, green 218, blue 162
constexpr TColor kNavyText = 0x800000;
constexpr int kCoordMargin = 20;

// Face names and glyphs in the system code page, converted once.
struct TMarkTexts {
  std::string gulimChe = Utf8ToCp949("굴림체");
  std::string gulim = Utf8ToCp949("굴림");
  std::string dotum = Utf8ToCp949("돋음");
  std::string hangulWide = Utf8ToCp949("가");
  std::array<std::string, mkHangulCount> hangul;
  std::array<std::string, mkSquare - mkTriangle + 1> shapes;
  std::array<std::string, mkNumberLast + 1> numbers;
  TMarkTexts() {
    const char* h[mkHangulCount] = {"가", "나", "다", "라", "마", "바", "사", "아", "자"};
    for (int i = 0; i < mkHangulCount; ++i) hangul[i] = Utf8ToCp949(h[i]);
    const char* s[mkSquare - mkTriangle + 1] = {"△", "Ⅹ", "○", "□"};
    for (std::size_t i = 0; i < shapes.size(); ++i) shapes[i] = Utf8ToCp949(s[i]);
    for (int i = 0; i <= mkNumberLast; ++i) numbers[i] = std::to_string(i);
  }
};

const TMarkTexts& Texts() {
  static const TMarkTexts texts;
  return texts;
}

}  // namespace

TQuilGoPB::TQuilGoPB(TBoardKind Kind, TPaintBox* PaintBox, TBitmap* Background, TBitmap* Edge,
                     int Lines)
    : kind_(Kind) {
  if (!PaintBox) throw std::invalid_argument("TQuilGoPB: no paint box");
  if (!Background) throw std::invalid_argument("TQuilGoPB: no board picture");
  CheckLines(Lines);
  paintBox_ = PaintBox;
  canvas_ = PaintBox->Canvas();
  PaintBox->OnPaint = [this](TObject*) { Redraw(); };
  PaintBox->OnMouseDown = [this](TObject*, TMouseButton b, TShiftState s, int x, int y) {
    BoxMouseDown(b, s, x, y);
  };
  PaintBox->OnMouseMove = [](TObject*, TShiftState, int, int) {};
  PaintBox->OnMouseUp = [](TObject*, TMouseButton, TShiftState, int, int) {};
  background_ = Background;
  edgeImage_ = Edge;
  backgroundWidth_ = Background->Width();
  backgroundHeight_ = Background->Height();
  coordMargin_ = Fixed19() ? kCoordMargin : 0;
  lines_ = Fixed19() ? MaxLines : Lines;
}

TQuilGoPB::~TQuilGoPB() {
  // The paint box outlives the view on its form: leave no handler pointing here.
  paintBox_->OnPaint = nullptr;
  paintBox_->OnMouseDown = nullptr;
  paintBox_->OnMouseMove = nullptr;
  paintBox_->OnMouseUp = nullptr;
  for (TBitmap* b : {&blackStone_, &whiteStone_, &blackMask_, &whiteMask_}) {
    b->Dormant();
    b->FreeImage();
    b->ReleaseHandle();
  }
}

void TQuilGoPB::CheckLines(int lines) const {
  if (Fixed19() ? lines != MaxLines : (lines < 1 || lines > MaxLines))
    throw std::invalid_argument("TQuilGoPB: line count " + std::to_string(lines) +
                                (Fixed19() ? " (this board has 19 lines)" : " (1 to 19)"));
}

std::uint8_t TQuilGoPB::PointColor(int X, int Y) const {
  return InTables(X, Y) ? colors_[Index(X, Y)] : 0;
}

int TQuilGoPB::PointMark(int X, int Y) const { return InTables(X, Y) ? marks_[Index(X, Y)] : 0; }

// ---- layout ----

void TQuilGoPB::FitFonts() {
  TFont* f = canvas_->Font;
  const int limit = cellSize_ - cellSize_ / 3;
  auto fit = [&](auto fits) {
    int size = 17;
    for (;; --size) {
      f->SetSize(size);
      if (size == 0 || fits()) break;
    }
    return size;
  };
  f->SetName("Impact");
  size3Digits_ = fit([&] { return canvas_->TextWidth("000") <= limit; });
  f->SetName("Times New Roman");
  size2Digits_ = fit([&] { return canvas_->TextWidth("00") <= limit; });
  sizeHangul_ = fit([&] { return canvas_->TextWidth(Texts().hangulWide) <= limit; });
  sizeLetter_ = fit([&] { return canvas_->TextHeight("H") <= limit; });
}

void TQuilGoPB::SetBoardPixels(int Pixels) { SetBoardPixels(Pixels, lines_); }

void TQuilGoPB::SetBoardPixels(int Pixels, int Lines) {
  CheckLines(Lines);
  if (Pixels <= 0 || (Pixels == boardPixels_ && cellSize_ > 0)) return;
  lines_ = Lines;
  paintBox_->SetBounds(paintBox_->Left(), paintBox_->Top(), Pixels + coordMargin_,
                       Pixels + coordMargin_);
  cellSize_ = Pixels / lines_;
  FitFonts();
  boardPixels_ = std::max(Pixels, lines_);
  Redraw();
}

void TQuilGoPB::SetEdgeBitmap(TBitmap* Edge, TColor Color) {
  edgeImage_ = Edge;
  coordColor_ = Color;
}

// ---- full repaint ----

void TQuilGoPB::Line(int x1, int y1, int x2, int y2) {
  canvas_->MoveTo(x1, y1);
  canvas_->LineTo(x2, y2);
}

// Copies the piece (sx, sy, w, h) of the edge picture to dest. A piece one pixel wide (or
// high) is stretched over dest's width (or height), which draws the same as copying it once
// per column (or row). Columns and rows that lie past the picture repeat its last column and
// row, so nothing is read outside it.
void TQuilGoPB::CopyEdgePiece(int sx, int sy, int w, int h, const TRect& dest) {
  const int W = edgeImage_->Width(), H = edgeImage_->Height();
  if (W <= 0 || H <= 0 || sx < 0 || sy < 0) return;
  struct Band { int src, srcLen, dst, dstLen; };
  auto bands = [](int s, int len, int limit, int d, int dLen, Band out[2]) {
    if (len == 1) {
      out[0] = {std::min(s, limit - 1), 1, d, dLen};
      return 1;
    }
    const int in = std::clamp(limit - s, 0, len);
    int n = 0;
    if (in > 0) out[n++] = {s, in, d, in};
    if (in < len) out[n++] = {limit - 1, 1, d + in, len - in};
    return n;
  };
  Band cols[2], rows[2];
  const int nc = bands(sx, w, W, dest.Left, dest.Width(), cols);
  const int nr = bands(sy, h, H, dest.Top, dest.Height(), rows);
  for (int r = 0; r < nr; ++r)
    for (int c = 0; c < nc; ++c)
      canvas_->CopyRect(Bounds(cols[c].dst, rows[r].dst, cols[c].dstLen, rows[r].dstLen),
                        edgeImage_, Bounds(cols[c].src, rows[r].src, cols[c].srcLen, rows[r].srcLen));
}

void TQuilGoPB::DrawBackground() {
  if (backgroundBusy_) return;
  backgroundBusy_ = true;
  const int B = boardPixels_;
  canvas_->CopyMode = SRCCOPY;
  TileBackground(Rect(0, 0, B, B));
  if (FramedBackground()) {
    if (edgeImage_) {
      CopyEdgePiece(3, 0, 7, 5, Bounds(B, 0, 7, 5));          // right strip, top
      if (B > 5) CopyEdgePiece(3, 4, 7, 1, Bounds(B, 5, 7, B - 5));  // its body, row by row
      CopyEdgePiece(0, 5, 3, 7, Bounds(0, B, 3, 7));          // bottom strip, left end
      if (B > 3) CopyEdgePiece(2, 5, 1, 7, Bounds(3, B, B - 3, 7));  // its body, column by column
      CopyEdgePiece(3, 5, 7, 7, Bounds(B, B, 7, 7));          // corner
    }
    canvas_->Pen->Color = kTan;
    Line(0, 0, B, 0);
    Line(0, 0, 0, B);
  }
  backgroundBusy_ = false;
}

void TQuilGoPB::DrawGrid() {
  const int n = lines_, c = cellSize_, h = HalfCell();
  const int E = n * c - h - (c % 2 != 0 ? 1 : 0);
  canvas_->Pen->Color = clBlack;
  for (int i = 0; i < n; ++i) {
    const int p = i * c + h;
    Line(h, p, E, p);
    Line(p, h, p, E);
  }
  if (c % 2 == 0) Line(E, E, E, E + 1);
}

bool TQuilGoPB::IsStarPoint(int X, int Y) const {
  auto in = [](int v, std::initializer_list<int> set) {
    return std::find(set.begin(), set.end(), v) != set.end();
  };
  if (lines_ == 19) return in(X, {4, 10, 16}) && in(Y, {4, 10, 16});
  if (lines_ == 13) return in(X, {4, 10}) && in(Y, {4, 10});
  return X == 5 && Y == 5;
}

// A diamond of 2r + 1 rows, 2r + 3 pixels at its widest: r = 2 from a 20-pixel cell, else 1.
void TQuilGoPB::DrawStarPoint(int X, int Y) {
  const int px = Centre(X), py = Centre(Y), r = cellSize_ >= 20 ? 2 : 1;
  canvas_->Pen->Color = clBlack;
  for (int k = -r; k <= r; ++k)
    Line(px - r - 1 + std::abs(k), py + k, px + r + 2 - std::abs(k), py + k);
}

void TQuilGoPB::DrawCoordinates() {
  const int c = cellSize_, B = boardPixels_;
  TFont* f = canvas_->Font;
  f->SetName(c < 20 ? "MS Serif" : "Times New Roman");
  f->SetSize(c < 15 ? 6 : c < 25 ? 7 : c < 30 ? 8 : 9);
  f->SetStyle(0);
  coordColor_ = clBlack;
  f->SetColor(coordColor_);
  canvas_->Brush->Style = bsClear;
  for (int i = 0; i < lines_; ++i) {
    std::string row = i + 1 < 10 ? " " : "";
    row += std::to_string(i + 1);
    canvas_->TextOut(B + 4, i * c + (c - canvas_->TextHeight(row)) / 2 + 1, row);
    const std::string col(1, static_cast<char>(65 + i));
    canvas_->TextOut(i * c + (c - canvas_->TextWidth(col)) / 2 + 3, B + 6, col);
  }
  canvas_->Brush->Style = bsSolid;
}

void TQuilGoPB::Redraw() {
  DrawBackground();
  if (cellSize_ <= 0) return;  // no layout yet: nothing to place on the wood
  DrawGrid();
  for (int Y = 1; Y <= lines_; ++Y)
    for (int X = 1; X <= lines_; ++X)
      if (IsStarPoint(X, Y)) DrawStarPoint(X, Y);
  for (int Y = 1; Y <= lines_; ++Y)
    for (int X = 1; X <= lines_; ++X) {
      const int i = Index(X, Y);
      if (colors_[i] != scEmpty)
        SetStone(colors_[i], X, Y, marks_[i]);
      else if (marks_[i] > 0)
        DrawMark(X, Y, marks_[i], false);
    }
  if (coordMargin_ > 10) DrawCoordinates();
}

// ---- single points ----

// The board picture tiled from the canvas origin, as the background lies, over area (not
// left or above the origin): in bands that each stay inside the picture.
void TQuilGoPB::TileBackground(const TRect& area) {
  const int W = backgroundWidth_, H = backgroundHeight_;
  if (W <= 0 || H <= 0) return;
  canvas_->CopyMode = SRCCOPY;
  int sy = area.Top % H;
  for (int y = area.Top; y < area.Bottom;) {
    const int rows = std::min(area.Bottom - y, H - sy);
    int sx = area.Left % W;
    for (int x = area.Left; x < area.Right;) {
      const int cols = std::min(area.Right - x, W - sx);
      canvas_->CopyRect(Bounds(x, y, cols, rows), background_, Bounds(sx, sy, cols, rows));
      x += cols;
      sx = 0;
    }
    y += rows;
    sy = 0;
  }
}

void TQuilGoPB::DrawEmptyPoint(int X, int Y) {
  const int c = cellSize_, h = HalfCell(), n = lines_;
  const int px = Centre(X), py = Centre(Y);
  TileBackground(CellBounds(X, Y));
  canvas_->Pen->Color = clBlack;
  Line(X == 1 ? px : (X - 1) * c, py, X == n ? X * c - h : X * c, py);
  Line(px, Y == 1 ? py : (Y - 1) * c, px, Y == n ? Y * c - h : Y * c);
  if (IsStarPoint(X, Y)) DrawStarPoint(X, Y);
  if (FramedBackground()) {
    canvas_->Pen->Color = kTan;
    if (X == 1) Line(0, (Y - 1) * c, 0, Y * c);
    if (Y == 1) Line((X - 1) * c, 0, X * c, 0);
  }
}

void TQuilGoPB::DrawStoneBitmap(std::uint8_t Color, int X, int Y) {
  const TBitmap* mask = Color == scBlack ? &blackMask_ : &whiteMask_;
  const TBitmap* stone = Color == scBlack ? &blackStone_ : &whiteStone_;
  // The mask's black disc clears the ground (SRCAND), the stone's black surroundings leave
  // the board as it is (SRCPAINT); the canvas does the pair in one pass.
  canvas_->MaskedCopyRect(CellBounds(X, Y), mask, stone, Bounds(0, 0, cellSize_, cellSize_));
  canvas_->CopyMode = SRCCOPY;
}

void TQuilGoPB::SetStone(std::uint8_t Color, int X, int Y, int Number) {
  if (!InTables(X, Y)) return;
  colors_[Index(X, Y)] = Color;
  marks_[Index(X, Y)] = Number;
  if (!OnBoard(X, Y) || cellSize_ <= 0) return;
  const int c = cellSize_;
  if (Color == scEmpty) {
    DrawEmptyPoint(X, Y);
  } else if (c > 9 && c < 60) {
    DrawStoneBitmap(Color, X, Y);
  } else {
    const TColor col = Color == scBlack ? clBlack : clWhite;
    canvas_->Brush->Style = bsSolid;
    canvas_->Brush->Color = col;
    canvas_->Pen->Color = col;
    canvas_->Ellipse(CellBounds(X, Y));
  }
  DrawMark(X, Y, Number, false);
}

void TQuilGoPB::DrawLastMoveMark(std::uint8_t Color, int X, int Y) {
  const int c = cellSize_, px = Centre(X), py = Centre(Y);
  const int cx = c % 2 != 0 ? px : px - 1, cy = c % 2 != 0 ? py : py - 1;
  canvas_->Pen->Color = Color == scWhite ? clNavy : clYellow;
  const int f = (c - 1) / 3;
  if (f < 2) return;
  for (int k = 0; k <= f - 2; ++k) Line(cx - k, cy - f / 2 + k, cx + k + 1, cy - f / 2 + k);
}

void TQuilGoPB::DrawWhiteBox(int X, int Y) {
  const int px = Centre(X), py = Centre(Y), a = HalfCell() / 3 - 1;
  canvas_->Brush->Style = bsSolid;
  canvas_->Brush->Color = clWhite;
  canvas_->FillRect(Rect(px - a, py - a, px + a, py + a));
  canvas_->Pen->Color = clSilver;
  canvas_->Rectangle(px - a - 1, py - a - 1, px + a + 1, py + a + 1);
  canvas_->Pen->Color = clGray;
  canvas_->Rectangle(px - a - 2, py - a - 2, px + a + 2, py + a + 2);
}

void TQuilGoPB::DrawMark(int X, int Y, int Number, bool Toggle) {
  if (!InTables(X, Y)) return;
  const int i = Index(X, Y);
  if (Toggle && marks_[i] > 0) {
    SetStone(colors_[i], X, Y, 0);
    return;
  }
  if (Number <= 0) return;
  marks_[i] = Number;
  if (!OnBoard(X, Y) || cellSize_ <= 0) return;

  if (Number == mkLastMove) DrawLastMoveMark(colors_[i], X, Y);
  if (Number == mkWhiteBox || Number == mkWhiteBoxLast) DrawWhiteBox(X, Y);
  int offset = 0;
  const std::string text = ChooseMarkFont(Number, offset);
  if (Number >= mkWhiteBox || canvas_->Font->Size() <= 0) return;
  PrepareMarkGround(colors_[i], X, Y);
  if (!text.empty()) DrawMarkText(X, Y, text, offset);
}

std::string TQuilGoPB::ChooseMarkFont(int Number, int& Offset) {
  const int c = cellSize_;
  const bool lecture = kind_ == TBoardKind::Mentorview;
  const bool serifBase = lecture || kind_ == TBoardKind::Askgrid;
  const TMarkTexts& T = Texts();
  TFont* f = canvas_->Font;
  f->SetName(serifBase ? (c < 20 ? "MS Serif" : "Times New Roman") : "MS Sans Serif");
  f->SetStyle(0);
  Offset = lecture ? 1 : 0;

  if (Number <= mkTwoDigitLast) {
    switch (kind_) {
      case TBoardKind::Mentorview: f->SetSize(c <= 22 ? 9 : size2Digits_ - 3); break;
      case TBoardKind::Dawnpuzzle: f->SetSize(c <= 22 ? 8 : size2Digits_ - 3); break;
      case TBoardKind::Askgrid: f->SetSize(size2Digits_ - 3); break;
      case TBoardKind::Tempotrial: f->SetSize(size2Digits_); break;
    }
    return T.numbers[Number];
  }
  if (Number <= mkNumberLast) {
    f->SetName("MS Sans Serif");
    switch (kind_) {
      case TBoardKind::Mentorview:
      case TBoardKind::Dawnpuzzle: f->SetSize(c <= 21 ? 8 : size3Digits_ + 1); break;
      case TBoardKind::Askgrid: f->SetSize(size3Digits_ + 1); break;
      case TBoardKind::Tempotrial: f->SetSize(size3Digits_); break;
    }
    return T.numbers[Number];
  }
  if (InMarkRange(Number, mkUpperA, kLetterCount) || InMarkRange(Number, mkLowerA, kLetterCount)) {
    f->SetSize(lecture ? sizeLetter_ + 2 : sizeLetter_);
    return std::string(1, Number >= mkLowerA ? static_cast<char>('a' + (Number - mkLowerA))
                                             : static_cast<char>('A' + (Number - mkUpperA)));
  }
  if (InMarkRange(Number, mkNoText, mkNoTextCount)) {
    f->SetName(T.gulimChe);
    f->SetSize(lecture ? sizeHangul_ + 2 : sizeHangul_);
    return {};
  }
  if (InMarkRange(Number, mkHangulFirst, mkHangulCount)) {
    f->SetName(T.gulimChe);
    f->SetSize(lecture ? sizeLetter_ + 2 : sizeLetter_);
    return T.hangul[Number - mkHangulFirst];
  }
  if (Number >= mkTriangle && Number <= mkSquare) {
    f->SetName(Number == mkCross ? T.dotum : T.gulim);
    f->SetCharset(HANGEUL_CHARSET);
    if (lecture) {
      f->SetSize(sizeLetter_ + (Number == mkCross ? 5 : 3));
      Offset = -1;
    } else {
      f->SetSize(sizeLetter_);
    }
    return T.shapes[Number - mkTriangle];
  }
  return {};  // the drawn marks and codes that show nothing
}

void TQuilGoPB::PrepareMarkGround(std::uint8_t Color, int X, int Y) {
  TFont* f = canvas_->Font;
  switch (Color) {
    case scBlack: f->SetColor(clWhite); break;
    case scWhite: f->SetColor(clBlack); break;
    case scEmpty:
      TileBackground(CellBounds(X, Y));
      f->SetColor(kNavyText);
      break;
    default: break;
  }
}

void TQuilGoPB::DrawMarkText(int X, int Y, const std::string& Text, int Offset) {
  const int c = cellSize_;
  const TSize ext = canvas_->TextExtent(Text);
  canvas_->Brush->Style = bsClear;
  canvas_->TextOut((X - 1) * c + (c - ext.cx) / 2, (Y - 1) * c + (c - ext.cy) / 2 + Offset, Text);
  canvas_->Brush->Style = bsSolid;
}

// ---- whole board ----

void TQuilGoPB::SetPosition(const TPointColors& Colors) { SetPosition(Colors, lines_); }

void TQuilGoPB::SetPosition(const TPointColors& Colors, int Lines) {
  CheckLines(Lines);
  colors_ = Colors;
  marks_.fill(0);
  lines_ = Lines;
  Redraw();
}

void TQuilGoPB::SetNumbers(const TPointNumbers& Numbers) {
  for (int Y = 1; Y <= lines_; ++Y)
    for (int X = 1; X <= lines_; ++X) {
      const int i = Index(X, Y);
      if (marks_[i] < 500) marks_[i] = Numbers[i];
      if (marks_[i] > 0) DrawMark(X, Y, marks_[i], false);
    }
}

void TQuilGoPB::ClearMarks() {
  marks_.fill(0);
  for (int Y = 1; Y <= lines_; ++Y)
    for (int X = 1; X <= lines_; ++X)
      if (colors_[Index(X, Y)] != scEmpty) SetStone(colors_[Index(X, Y)], X, Y, 0);
}

void TQuilGoPB::ClearMoveNumbers() {
  for (int Y = 1; Y <= lines_; ++Y)
    for (int X = 1; X <= lines_; ++X) {
      const int i = Index(X, Y);
      if (marks_[i] >= 500) continue;
      marks_[i] = 0;
      if (colors_[i] != scEmpty) SetStone(colors_[i], X, Y, 0);
    }
}

// ---- clicks ----

void TQuilGoPB::BoxMouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (cellSize_ <= 0) return;  // no layout yet: the click has no point
  if (OnBoardMouseDown) OnBoardMouseDown(this, Button, Shift, X / cellSize_ + 1, Y / cellSize_ + 1);
}

}  // namespace GoPBUnit
