#include "effects/MediaLib.h"

TepBitmap::TepBitmap(TComponent* AOwner) : TComponent(AOwner) {}
