#pragma once
// TPicture: the picture a TImage shows, a BMP or a JPEG held as a TBitmap. Loading picks
// the kind by the data's signature; bad data raises EInvalidGraphic and leaves the
// picture as it was.

#include <cstdint>
#include <span>
#include <string>

#include "platform/forms/Classes.h"
#include "platform/forms/Streams.h"
#include "platform/graphics/Bitmap.h"

enum class TPictureKind { None, Bmp, Jpeg };

class TPicture : public TPersistent {
 public:

  TBitmap* Bitmap() { return &bitmap_; }
  const TBitmap* Bitmap() const { return &bitmap_; }
  TPictureKind Kind() const { return kind_; }
  bool Empty() const { return bitmap_.Empty(); }
  int Width() const { return bitmap_.Width(); }
  int Height() const { return bitmap_.Height(); }

  void LoadFromFile(const std::string& path);
  void LoadFromStream(TStream& s);
  void LoadFromBytes(std::span<const std::uint8_t> data);
  // Takes a copy of the bitmap (as a BMP picture).
  void SetBitmap(const TBitmap& b);
  void Clear();
  // From another TPicture or nothing else (EConvertError).
  void Assign(const TPersistent& Source) override;

  // After every change.
  TNotifyEvent OnChange;

 private:
  void Changed() { Fire(OnChange, this); }
  TBitmap bitmap_;
  TPictureKind kind_ = TPictureKind::None;
};
