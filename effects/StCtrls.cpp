/*
 * Implements the progress panel. Every setter stores its value and invalidates, except
 * SetProgress, which clamps, recalculates and draws the inside at once. Paint runs through a paint
 * guard: it fills the panel, draws the frame, measures the inside, then recalculates and draws the
 * bar. DrawProgress builds the text and bar in an off-screen bitmap and copies it inside the
 * frame. RegisterStCtrls maps form-file property names onto the setters.
 */
#include "effects/StCtrls.h"

#include <algorithm>
#include <cstdint>
#include <functional>

#include "effects/BMPUtils.h"
#include "effects/MediaLib.h"
#include "platform/forms/FormReader.h"
#include "platform/windows/WindowSystem.h"

TepStatusProgressPanel::TepStatusProgressPanel(TComponent* AOwner) : TGraphicControl(AOwner) {
  SetControlStyle(ControlStyle() | csOpaque);
  // Keeps the current position and sets only the default size of 65 x 17.
  SetBounds(Left(), Top(), 65, 17);
}

void TepStatusProgressPanel::SetBarGlyph(const TBitmap& Value) {
  barGlyph_.Assign(Value);
  Invalidate();
}

void TepStatusProgressPanel::SetBarKind(TBarKind Value) { SetAndInvalidate(*this, barKind_, Value); }

void TepStatusProgressPanel::SetKind(TProgressKind Value) { SetAndInvalidate(*this, kind_, Value); }

void TepStatusProgressPanel::SetMinValue(int Value) {
  if (Value == minValue_) return;
  minValue_ = Value;
  // Only the value is pulled along here. The bar is recalculated when the invalidated panel next
  // paints.
  if (progress_ < minValue_) progress_ = minValue_;
  Invalidate();
}

void TepStatusProgressPanel::SetMaxValue(int Value) {
  if (Value == maxValue_) return;
  maxValue_ = Value;
  if (progress_ > maxValue_) progress_ = maxValue_;
  Invalidate();
}

void TepStatusProgressPanel::SetProgress(int Value) {
  // The minimum is applied before the maximum, so with reversed limits the maximum wins. With
  // limits 20..10, a value of 15 becomes 15 and then 10.
  Value = std::max(Value, minValue_);
  Value = std::min(Value, maxValue_);
  // An unchanged value draws nothing. A changed one is drawn at once without invalidating, so the
  // frame outside the inside is left untouched.
  if (Value == progress_) return;
  progress_ = Value;
  CalcBar();
  DrawProgress();
}

void TepStatusProgressPanel::SetShowProgressInfo(bool Value) { SetAndInvalidate(*this, showProgressInfo_, Value); }

void TepStatusProgressPanel::SetBarTextColor(TColor Value) { SetAndInvalidate(*this, barTextColor_, Value); }

void TepStatusProgressPanel::SetBarColor(TColor Value) { SetAndInvalidate(*this, barColor_, Value); }

void TepStatusProgressPanel::SetFrameOffset(std::uint8_t Value) { SetAndInvalidate(*this, frameOffset_, Value); }

void TepStatusProgressPanel::SetPanelColor(TColor Value) { SetAndInvalidate(*this, panelColor_, Value); }

void TepStatusProgressPanel::SetText(const std::string& Value) {
  if (Value != text_) SetAndInvalidate(*this, text_, Value);
}

void TepStatusProgressPanel::SetFrameKind(TFrameKind Value) { SetAndInvalidate(*this, frameKind_, Value); }

void TepStatusProgressPanel::SetFrameInnerColor(TColor Value) { SetAndInvalidate(*this, frameInnerColor_, Value); }

void TepStatusProgressPanel::SetFrameOuterColor(TColor Value) { SetAndInvalidate(*this, frameOuterColor_, Value); }

void TepStatusProgressPanel::CalcBar() {
  // In whole numbers: 57 of 100 is 57, and equal limits give 0 rather than a division by
  // zero.
  const std::int64_t span = static_cast<std::int64_t>(maxValue_) - minValue_;
  std::int64_t percent = 0;
  // Uses 64-bit arithmetic so the full int range cannot overflow. With MinValue INT_MIN, MaxValue
  // INT_MAX and progress 0, the result is 214748364800 div 4294967295 = 50. Reversed limits give
  // 100.
  if (span != 0) percent = (static_cast<std::int64_t>(progress_) - minValue_) * 100 / span;
  percent_ = static_cast<int>(std::clamp<std::int64_t>(percent, 0, 100));
  // With an inner width of 130 at 57 %, the bar is 130 x 57 div 100 = 74. Before the first paint
  // the inner sizes are 0, so both lengths are 0.
  barLength_ = static_cast<int>(static_cast<std::int64_t>(innerWidth_) * percent_ / 100);
  barHeight_ = static_cast<int>(static_cast<std::int64_t>(innerHeight_) * percent_ / 100);
}

void TepStatusProgressPanel::Paint() {
  paintGuard_.Run(this, [this] { PaintPanel(); });
}

void TepStatusProgressPanel::PaintPanel() {
  TCanvas& c = *Canvas();
  FillSolid(c, ClientRect(), Color());
  c.Font->Assign(*Font());
  TRect r = ClientRect();
  r.Inflate(-frameOffset_, -frameOffset_);
  // The first colour goes to the top and left edges, so a lowered frame puts the outer colour
  // there and a raised frame swaps the two colours.
  if (frameKind_ == fkLowered) DrawBevelFrame(c, r, frameOuterColor_, frameInnerColor_, 1);
  if (frameKind_ == fkRaised) DrawBevelFrame(c, r, frameInnerColor_, frameOuterColor_, 1);
  if (frameKind_ == fkNone) {
    innerWidth_ = Width();
    innerHeight_ = Height();
  } else {
    // An offset too large for the panel leaves no inside at all.
    innerWidth_ = std::max(0, Width() - 2 * (frameOffset_ + 1));
    innerHeight_ = std::max(0, Height() - 2 * (frameOffset_ + 1));
  }
  // The inner size is only known here, so the bar has to be recalculated after it is measured.
  CalcBar();
  DrawProgress();
}

void TepStatusProgressPanel::DrawProgress() {
  // Hidden, empty or unpainted panels stop here, so SetProgress on a hidden panel leaves its
  // parent alone.
  if (!Showing() || innerWidth_ <= 0 || innerHeight_ <= 0) return;
  TBitmap b(innerWidth_, innerHeight_);
  TCanvas& bc = *b.Canvas();
  std::string s = text_;
  if (showProgressInfo_) s += std::to_string(percent_) + "%";
  const int w = innerWidth_, h = innerHeight_;
  TRect rest, bar;
  if (kind_ == pkVerticalBar) {
    rest = Rect(0, 0, w, h - barHeight_);
    bar = Rect(0, h - barHeight_, w, h);
  } else {
    rest = Rect(barLength_, 0, w, h);
    bar = Rect(0, 0, barLength_, h);
  }
  bc.Font->Assign(*Font());
  // Both TextRect calls use the same origin, each clipped to its own rectangle. This is what makes
  // the text change colour at the bar's edge.
  const int tx = innerWidth_ / 2 - bc.TextWidth(s) / 2;
  const int ty = innerHeight_ / 2 - bc.TextHeight(s) / 2;
  bc.Brush->Style = bsSolid;
  bc.Brush->Color = panelColor_;
  bc.TextRect(rest, tx, ty, s);

  // The glyph bar is used only when a glyph is set. Otherwise the bar falls back to the plain
  // BarColor fill.
  const bool tiles = barKind_ == bkGlyphBar && !barGlyph_.Empty();
  if (tiles) {
    // A clear brush keeps the bar's TextRect from painting over the tiles.
    bc.Brush->Style = bsClear;
    if (!bar.IsEmpty()) {
      TBitmap t(bar.Width(), bar.Height());
      const int gw = barGlyph_.Width(), gh = barGlyph_.Height();
      // Tiles from the bar's top-left corner; those past the bar would be cut off anyway.
      for (int i = 0; i * gw < t.Width(); ++i)
        for (int j = 0; j * gh < t.Height(); ++j) t.Canvas()->Draw(i * gw, j * gh, &barGlyph_);
      bc.Draw(bar.Left, bar.Top, &t);
    }
  } else {
    bc.Brush->Color = barColor_;
  }
  bc.Font->SetColor(barTextColor_);
  if (barKind_ == bk3DBar) {
    // The 3-D text sits one pixel up and left of the plain position.
    bc.TextRect(bar, tx - 1, ty - 1, s);
    const int length = kind_ == pkVerticalBar ? barHeight_ : barLength_;
    // The raised frame is drawn only on bars longer than 3 pixels along their growth direction.
    if (length > 3) DrawBevelFrame(bc, bar, frameInnerColor_, frameOuterColor_, 1);
  } else {
    bc.TextRect(bar, tx, ty, s);
  }

  TCanvas& c = *Canvas();
  // Lines up with the inside measured in PaintPanel: offset plus the one-pixel frame, or 0 with no
  // frame.
  const int at = frameKind_ == fkNone ? 0 : frameOffset_ + 1;
  DrawCopy(c, at, at, b);
  // This drawing happens outside a paint cycle, so a running window system is told the screen
  // changed.
  if (TWindowSystem::Running()) WindowSystem().MarkScreenDirty();
}

void RegisterStCtrls(TClassRegistry& Classes) {
  using V = const TFormValue&;
  using R = TFormReader&;
  using P = TepStatusProgressPanel;
  const char* k = "TepStatusProgressPanel";
  Classes.Register(k, "TGraphicControl", [](TComponent* owner) -> TComponent* { return new P(owner); });
  auto prop = [&](const char* name, std::function<void(P&, V, R)> set) {
    Classes.PropertyOf<P>(k, name, set);
  };
  prop("BarGlyph.Resource", [](P& p, V v, R r) {
    TPicture picture;
    LoadPictureResource(picture, v, r);
    p.SetBarGlyph(*picture.Bitmap());
  });
  prop("BarKind", [](P& p, V v, R r) {
    // The name lists follow the enum values 0, 1, 2 in order.
    p.SetBarKind(static_cast<TBarKind>(r.AsEnum(v, {"bkBar", "bk3DBar", "bkGlyphBar"})));
  });
  prop("Kind", [](P& p, V v, R r) {
    p.SetKind(static_cast<TProgressKind>(r.AsEnum(v, {"pkHorizontalBar", "pkVerticalBar"})));
  });
  prop("MinValue", [](P& p, V v, R r) { p.SetMinValue(r.AsInt(v)); });
  prop("MaxValue", [](P& p, V v, R r) { p.SetMaxValue(r.AsInt(v)); });
  prop("Progress", [](P& p, V v, R r) { p.SetProgress(r.AsInt(v)); });
  prop("ShowProgressInfo", [](P& p, V v, R r) { p.SetShowProgressInfo(r.AsBool(v)); });
  prop("BarTextColor", [](P& p, V v, R r) { p.SetBarTextColor(r.AsColor(v)); });
  prop("BarColor", [](P& p, V v, R r) { p.SetBarColor(r.AsColor(v)); });
  prop("FrameOffset", [](P& p, V v, R r) {
    const int n = r.AsInt(v);
    // The offset is stored in a byte. Values outside 0..255 are reported through the reader
    // instead of wrapping.
    if (n < 0 || n > 255) r.Fail(v, "FrameOffset must lie in 0..255");
    p.SetFrameOffset(static_cast<std::uint8_t>(n));
  });
  prop("PanelColor", [](P& p, V v, R r) { p.SetPanelColor(r.AsColor(v)); });
  prop("Text", [](P& p, V v, R r) { p.SetText(r.AsString(v)); });
  prop("FrameKind", [](P& p, V v, R r) {
    p.SetFrameKind(static_cast<TFrameKind>(r.AsEnum(v, {"fkLowered", "fkRaised", "fkNone"})));
  });
  prop("FrameInnerColor", [](P& p, V v, R r) { p.SetFrameInnerColor(r.AsColor(v)); });
  prop("FrameOuterColor", [](P& p, V v, R r) { p.SetFrameOuterColor(r.AsColor(v)); });
}
