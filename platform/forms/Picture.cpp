#include "platform/forms/Picture.h"

void TPicture::LoadFromFile(const std::string& path) {
  TFileStream f(path, fmOpenRead);
  LoadFromStream(f);
}

void TPicture::LoadFromStream(TStream& s) {
  std::vector<std::uint8_t> data = s.ReadAll();
  LoadFromBytes(data);
}

void TPicture::LoadFromBytes(std::span<const std::uint8_t> data) {
  TPictureKind kind = TPictureKind::None;
  if (data.size() >= 2 && data[0] == 'B' && data[1] == 'M') kind = TPictureKind::Bmp;
  if (data.size() >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF) kind = TPictureKind::Jpeg;
  if (kind == TPictureKind::None) throw EInvalidGraphic("Unknown picture file format");
  TBitmap loaded;
  loaded.LoadFromStream(data);
  bitmap_ = std::move(loaded);
  kind_ = kind;
  Changed();
}

void TPicture::SetBitmap(const TBitmap& b) {
  bitmap_ = b;
  kind_ = b.Empty() ? TPictureKind::None : TPictureKind::Bmp;
  Changed();
}

void TPicture::Clear() {
  bitmap_.SetSize(0, 0);
  kind_ = TPictureKind::None;
  Changed();
}

void TPicture::Assign(const TPersistent& Source) {
  if (auto* p = dynamic_cast<const TPicture*>(&Source)) {
    if (p == this) return;
    bitmap_ = p->bitmap_;
    kind_ = p->kind_;
    Changed();
    return;
  }
  TPersistent::Assign(Source);
}
