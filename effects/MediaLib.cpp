/*
 * Loads a picture property from a named resource of the form reader's module, and registers
 * TepBitmap so its Bitmap.Resource property goes through that loader.
 */
#include "effects/MediaLib.h"

#include "platform/forms/FormReader.h"

TepBitmap::TepBitmap(TComponent* AOwner) : TComponent(AOwner) {}

void LoadPictureResource(TPicture& Picture, const TFormValue& Value, TFormReader& Reader) {
  const std::string& name = Reader.AsString(Value);
  // Kinds are tried in turn, bitmap, then JPEG, then RCDATA; the first match is the one loaded.
  HRSRC res = FindResource(Reader.Module(), name, RT_BITMAP);
  if (!res) res = FindResource(Reader.Module(), name, "JPEG");
  if (!res) res = FindResource(Reader.Module(), name, RT_RCDATA);
  if (!res) Reader.Fail(Value, "no picture resource '" + name + "'");
  try {
    Picture.LoadFromBytes(ResourceBytes(res));
  } catch (const EInvalidGraphic& e) {
    // A decode failure is passed to the reader with the resource's name.
    Reader.Fail(Value, "picture resource '" + name + "': " + e.what());
  }
}

void RegisterMediaLib(TClassRegistry& Classes) {
  Classes.Register("TepBitmap", "TComponent", [](TComponent* owner) -> TComponent* { return new TepBitmap(owner); });
  Classes.PropertyOf<TepBitmap>("TepBitmap", "Bitmap.Resource",
                                [](TepBitmap& c, const TFormValue& v, TFormReader& r) { LoadPictureResource(*c.Bitmap(), v, r); });
}
