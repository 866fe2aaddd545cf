#include "platform/forms/PaintBox.h"

TPaintBox::TPaintBox(TComponent* AOwner) : TGraphicControl(AOwner) {
  SetBounds(0, 0, 105, 105);
}

void TPaintBox::Paint() {
  Canvas()->Font->Assign(*Font());
  Canvas()->Brush->Color = Color();
  if (OnPaint) OnPaint(this);
}
