#pragma once
// TImage: shows a TPicture (BMP or JPEG) at its top-left corner, centred (Center) or
// stretched to its size (Stretch); with Transparent the picture's bottom-left colour lets
// the parent show through; with AutoSize the control takes the picture's size.

#include "platform/forms/GraphicControl.h"
#include "platform/forms/Picture.h"

class TImage : public TGraphicControl {
 public:
  explicit TImage(TComponent* AOwner);

  TPicture* Picture() { return &picture_; }
  void SetPicture(const TPicture& p) { picture_.Assign(p); }
  bool AutoSize() const { return autoSize_; }
  void SetAutoSize(bool v);
  bool Center() const { return center_; }
  void SetCenter(bool v);
  bool Stretch() const { return stretch_; }
  void SetStretch(bool v);
  bool Transparent() const { return transparent_; }
  void SetTransparent(bool v);

 protected:
  void Paint() override;

 private:
  void PictureChanged();
  TRect DestRect() const;
  TPicture picture_;
  bool autoSize_ = false;
  bool center_ = false;
  bool stretch_ = false;
  bool transparent_ = false;
};
