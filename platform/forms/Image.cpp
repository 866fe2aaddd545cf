#include "platform/forms/Image.h"

TImage::TImage(TComponent* AOwner) : TGraphicControl(AOwner) {
  SetBounds(0, 0, 105, 105);
  picture_.OnChange = [this](TObject*) { PictureChanged(); };
}

void TImage::PictureChanged() {
  if (autoSize_ && !picture_.Empty()) SetBounds(Left(), Top(), picture_.Width(), picture_.Height());
  Invalidate();
}

TRect TImage::DestRect() const {
  if (stretch_) return ClientRect();
  const int w = picture_.Width(), h = picture_.Height();
  if (center_) return Bounds((Width() - w) / 2, (Height() - h) / 2, w, h);
  return Bounds(0, 0, w, h);
}

void TImage::Paint() {
  if (picture_.Empty()) return;
  TCanvas& c = *Canvas();
  TBitmap* b = picture_.Bitmap();
  b->Transparent = transparent_;
  const TRect d = DestRect();
  c.CopyMode = cmSrcCopy;
  if (stretch_ && (d.Width() != b->Width() || d.Height() != b->Height())) {
    if (!transparent_) {
      c.StretchDraw(d, b);
    } else {
      // Stretched with the key colour kept out: scale first, then draw keyed.
      TBitmap scaled(d.Width(), d.Height());
      scaled.Canvas()->StretchDraw(Rect(0, 0, d.Width(), d.Height()), b);
      scaled.Transparent = true;
      scaled.TransparentColor = b->EffectiveTransparentColor();
      c.Draw(d.Left, d.Top, &scaled);
    }
  } else {
    c.Draw(d.Left, d.Top, b);
  }
}

void TImage::SetAutoSize(bool v) {
  if (ChangeField(autoSize_, v)) PictureChanged();
}

void TImage::SetCenter(bool v) {
  if (ChangeField(center_, v)) Invalidate();
}

void TImage::SetStretch(bool v) {
  if (ChangeField(stretch_, v)) Invalidate();
}

void TImage::SetTransparent(bool v) {
  if (ChangeField(transparent_, v)) Invalidate();
}
