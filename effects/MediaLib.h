#pragma once
// TepBitmap: a non-visual component that keeps one picture in the form, so that several
// controls of the form can refer to it. Assigning a picture copies it; the holder never
// shares a picture object.

#include "platform/forms/Classes.h"
#include "platform/forms/Picture.h"

class TClassRegistry;
class TFormReader;
struct TFormValue;

class TepBitmap : public TComponent {
 public:
  explicit TepBitmap(TComponent* AOwner);

  TPicture* Bitmap() { return &bitmap_; }
  const TPicture* Bitmap() const { return &bitmap_; }
  void SetBitmap(const TPicture& Value) { bitmap_.Assign(Value); }

 private:
  TPicture bitmap_;
};

// A picture property of an effect control's form: the picture is loaded from the form's
// module by resource name (a BITMAP, JPEG or RCDATA resource).
void LoadPictureResource(TPicture& Picture, const TFormValue& Value, TFormReader& Reader);

// TepBitmap for the form reader: "Bitmap.Resource".
void RegisterMediaLib(TClassRegistry& Classes);
