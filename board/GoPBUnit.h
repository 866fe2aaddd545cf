// GoPBUnit: the board view. TQuilGoPB paints a Go position on a paint box of a control's
// form and turns mouse clicks on it into board points. It knows no rules and never calls
// the board model: the control feeds it a colour and a mark for each point and receives
// clicks as column and row.
//
// One unit serves the four board controls. Which look a view has is chosen at creation by
// its TBoardKind:
//
//   kind        lines            coordinates  background                  mark style
//   Mentorview  9, 13 or 19      no           tiles, edge pieces, tan     mentorview's
//   Dawnpuzzle  9, 13 or 19      no           tiles, edge pieces, tan     dawnpuzzle's
//   Askgrid     19, fixed        yes (20 px)  tiles only                  askgrid's
//   Tempotrial  19, fixed        yes (20 px)  tiles, edge pieces, tan     tempotrial's
//
// Points are (X, Y), column from the left and row from the top, both from 1; colours
// 0 empty, 1 black, 2 white; marks are the mark codes below (0 or less: no mark). Colours
// and marks are kept for a 19 x 19 grid whatever the line count; point (X, Y) is element
// (Y - 1) * 19 + (X - 1) of the 361-element arrays.
//
// Rules beyond the drawing itself:
//  - until the first layout with a cell of at least one pixel (CellSize 0) a click is
//    ignored and a repaint draws the wood only; stones and marks set meanwhile are stored
//    and shown by the first layout;
//  - the first SetBoardPixels always lays the board out, also for a side equal to the
//    initial BoardPixels (190);
//  - a point outside 1..19 is ignored by every operation (nothing stored, nothing drawn);
//    a point inside 1..19 but beyond the line count is stored and not drawn;
//  - a line count outside 1..19 (for the fixed kinds: other than 19) is rejected with
//    std::invalid_argument and nothing changes;
//  - pictures are only ever read inside their bounds: a stone picture smaller than the
//    cell leaves the rest of the cell as it was; an edge piece that reaches past the edge
//    picture repeats the picture's last column (or row); wiping a cell wider than the board
//    picture tiles it again;
//  - SetPosition clears all 361 marks, not only those of the old line count;
//  - the view unhooks itself from the paint box when it is destroyed.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/forms/Classes.h"
#include "platform/forms/Control.h"
#include "platform/forms/PaintBox.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Types.h"

namespace GoPBUnit {

// Stone colours.
inline constexpr std::uint8_t scEmpty = 0;
inline constexpr std::uint8_t scBlack = 1;
inline constexpr std::uint8_t scWhite = 2;

// Mark codes.
inline constexpr int mkTwoDigitLast = 99;  // 1..99 move numbers in the two-digit font
inline constexpr int mkNumberLast = 500;   // 100..500 in the three-digit font
inline constexpr int mkLastMove = 501;
inline constexpr int mkUpperA = 600;       // 600..625 "A".."Z"
inline constexpr int mkNoText = 630;       // 630..643 no glyph
inline constexpr int mkNoTextCount = 14;
inline constexpr int mkLowerA = 650;       // 650..675 "a".."z"
inline constexpr int kLetterCount = 26;
inline constexpr int mkHangulFirst = 680;  // 680..688 가 나 다 라 마 바 사 아 자
inline constexpr int mkHangulCount = 9;
inline constexpr int mkTriangle = 690;
inline constexpr int mkCross = 691;
inline constexpr int mkCircle = 692;
inline constexpr int mkSquare = 693;
inline constexpr int mkWhiteBox = 750;     // 750 and 751 draw the same small white square
inline constexpr int mkWhiteBoxLast = 751;

constexpr bool InMarkRange(int Number, int First, int Count) { return Number >= First && Number < First + Count; }

inline constexpr int MaxLines = 19;
inline constexpr int PointCount = 361;

using TPointColors = std::array<std::uint8_t, PointCount>;
using TPointNumbers = std::array<std::int32_t, PointCount>;

// The control whose look the view takes.
enum class TBoardKind { Mentorview, Dawnpuzzle, Askgrid, Tempotrial };

// The click event; Sender is the view itself.
using TBoardMouseEvent = std::function<void(TObject* Sender, TMouseButton Button,
                                            TShiftState Shift, int Col, int Row)>;

class TQuilGoPB : public TObject {
 public:
  // Takes over the paint box's OnPaint and mouse events. Background (the board picture)
  // and Edge (the edge picture) are lent, not owned; Background must not be null. Lines is
  // the initial line count of the variable-size kinds; the fixed kinds take 19 only.
  TQuilGoPB(TBoardKind Kind, TPaintBox* PaintBox, TBitmap* Background, TBitmap* Edge,
            int Lines = 19);
  ~TQuilGoPB() override;

  // Lays the board out for a side of Pixels and repaints. Ignored for Pixels <= 0 or an
  // unchanged side once the board has a layout.
  void SetBoardPixels(int Pixels);
  void SetBoardPixels(int Pixels, int Lines);
  // A new edge picture and coordinate colour for the next repaint; nothing is drawn now.
  void SetEdgeBitmap(TBitmap* Edge, TColor Color);
  // The full repaint; also the paint box's OnPaint.
  void Redraw();

  // Single points: drawn at once, only the point's cell.
  void SetStone(std::uint8_t Color, int X, int Y, int Number);
  void DrawMark(int X, int Y, int Number, bool Toggle);
  // Whole board.
  void SetPosition(const TPointColors& Colors);
  void SetPosition(const TPointColors& Colors, int Lines);
  void SetNumbers(const TPointNumbers& Numbers);
  void ClearMarks();
  void ClearMoveNumbers();

  TBoardMouseEvent OnBoardMouseDown;

  // Read by the controls.
  TBoardKind Kind() const { return kind_; }
  int BoardPixels() const { return boardPixels_; }
  int CoordMargin() const { return coordMargin_; }
  int CellSize() const { return cellSize_; }
  int HalfCell() const { return cellSize_ / 2; }
  int Lines() const { return lines_; }
  TColor CoordColor() const { return coordColor_; }
  int Size3Digits() const { return size3Digits_; }
  int Size2Digits() const { return size2Digits_; }
  int SizeLetter() const { return sizeLetter_; }
  int SizeHangul() const { return sizeHangul_; }
  TPaintBox* PaintBox() const { return paintBox_; }
  // The stone pictures, created empty; the control loads them.
  TBitmap& BlackStone() { return blackStone_; }
  TBitmap& WhiteStone() { return whiteStone_; }
  TBitmap& BlackMask() { return blackMask_; }
  TBitmap& WhiteMask() { return whiteMask_; }
  // A point's colour and mark; 0 for a point outside 1..19.
  std::uint8_t PointColor(int X, int Y) const;
  int PointMark(int X, int Y) const;

 private:
  bool Fixed19() const { return kind_ == TBoardKind::Askgrid || kind_ == TBoardKind::Tempotrial; }
  bool FramedBackground() const { return kind_ != TBoardKind::Askgrid; }
  void CheckLines(int lines) const;
  void FitFonts();
  void DrawBackground();
  void CopyEdgePiece(int sx, int sy, int w, int h, const TRect& dest);
  void DrawGrid();
  bool IsStarPoint(int X, int Y) const;
  void DrawStarPoint(int X, int Y);
  void DrawEmptyPoint(int X, int Y);
  void TileBackground(const TRect& area);
  void DrawStoneBitmap(std::uint8_t Color, int X, int Y);
  void DrawLastMoveMark(std::uint8_t Color, int X, int Y);
  void DrawWhiteBox(int X, int Y);
  // Sets the canvas font for a mark code and returns its text (empty for the drawn marks and
  // the codes without a glyph); Offset is the text's vertical nudge.
  std::string ChooseMarkFont(int Number, int& Offset);
  // The text's colour for the point's stone; an empty point gets its wood back first.
  void PrepareMarkGround(std::uint8_t Color, int X, int Y);
  void DrawMarkText(int X, int Y, const std::string& Text, int Offset);
  void DrawCoordinates();
  void Line(int x1, int y1, int x2, int y2);
  void BoxMouseDown(TMouseButton Button, TShiftState Shift, int X, int Y);
  bool OnBoard(int X, int Y) const { return X >= 1 && X <= lines_ && Y >= 1 && Y <= lines_; }
  static bool InTables(int X, int Y) { return X >= 1 && X <= MaxLines && Y >= 1 && Y <= MaxLines; }
  static int Index(int X, int Y) { return (Y - 1) * MaxLines + (X - 1); }
  // A point's cell and the pixel column (or row) of its centre line.
  TRect CellBounds(int X, int Y) const {
    return Bounds((X - 1) * cellSize_, (Y - 1) * cellSize_, cellSize_, cellSize_);
  }
  int Centre(int n) const { return (n - 1) * cellSize_ + HalfCell(); }

  TBoardKind kind_;
  int backgroundWidth_ = 0;
  int backgroundHeight_ = 0;
  TBitmap* background_ = nullptr;
  TBitmap* edgeImage_ = nullptr;
  TCanvas* canvas_ = nullptr;
  int size3Digits_ = 0;
  int size2Digits_ = 0;
  int sizeLetter_ = 0;
  int sizeHangul_ = 0;
  TColor coordColor_ = 0x444444;
  bool backgroundBusy_ = false;
  std::array<std::int32_t, PointCount> marks_{};
  int lines_ = 19;
  int cellSize_ = 0;
  int boardPixels_ = 190;
  int coordMargin_ = 0;
  std::array<std::uint8_t, PointCount> colors_{};
  TBitmap blackStone_, whiteStone_, blackMask_, whiteMask_;
  TPaintBox* paintBox_ = nullptr;
};

}  // namespace GoPBUnit
