#include "shell/StandardMembers.h"

#include <stdexcept>
#include <string>

#include "platform/com/ErrorInfo.h"
#include "shell/FontObject.h"

namespace {

using C = TDispatchCall;

TShellForm& Form(void* self) { return *static_cast<TShellForm*>(self); }

TDispatcherCore::Binding Get(DISPID id, void (*fn)(TShellForm&, C&)) {
  return {id, DISPATCH_PROPERTYGET, [fn](void* self, C& c) { fn(Form(self), c); }};
}
TDispatcherCore::Binding Put(DISPID id, void (*fn)(TShellForm&, C&)) {
  return {id, DISPATCH_PROPERTYPUT, [fn](void* self, C& c) { fn(Form(self), c); }};
}
TDispatcherCore::Binding PutRef(DISPID id, void (*fn)(TShellForm&, C&)) {
  return {id, DISPATCH_PROPERTYPUTREF, [fn](void* self, C& c) { fn(Form(self), c); }};
}

TxActiveFormBorderStyle BorderStyle(LONG v) {
  if (v < afbNone || v > afbRaised)
    throw std::invalid_argument("invalid AxBorderStyle " + std::to_string(v));
  return static_cast<TxActiveFormBorderStyle>(v);
}

TxPrintScale PrintScale(LONG v) {
  if (v < poNone || v > poPrintToFit)
    throw std::invalid_argument("invalid PrintScale " + std::to_string(v));
  return static_cast<TxPrintScale>(v);
}

void PutFont(TShellForm& f, C& c) {
  IDispatch* font = c.Dispatch(0);
  TFont copy = ReadFontObject(font, *f.Font());
  f.Font()->Assign(copy);
}

// A property the form keeps as a flag: read and written as a boolean.
void AddFlag(TMemberTable& t, DISPID id, bool (TShellForm::*read)() const, void (TShellForm::*write)(bool)) {
  t.push_back({id, DISPATCH_PROPERTYGET, [read](void* self, C& c) { c.ReturnBool((Form(self).*read)()); }});
  t.push_back({id, DISPATCH_PROPERTYPUT, [write](void* self, C& c) { (Form(self).*write)(c.Bool(0)); }});
}

// The DISPIDs of the properties both variants have, in the order of the interface.
struct Ids {
  DISPID visible, autoScroll, autoSize, axBorderStyle, keyPreview, pixelsPerInch, printScale,
      scaled, active, dropTarget, helpFile, doubleBuffered, visibleDockClientCount;
};

void AddShared(TMemberTable& t, const Ids& id) {
  AddFlag(t, id.visible, &TShellForm::Visible, &TShellForm::SetVisible);
  AddFlag(t, id.autoScroll, &TShellForm::AutoScroll, &TShellForm::SetAutoScroll);
  AddFlag(t, id.autoSize, &TShellForm::AutoSize, &TShellForm::SetAutoSize);
  t.push_back(Get(id.axBorderStyle, [](TShellForm& f, C& c) { c.ReturnLong(f.AxBorderStyle()); }));
  t.push_back(Put(id.axBorderStyle, [](TShellForm& f, C& c) { f.SetAxBorderStyle(BorderStyle(c.Long(0))); }));
  t.push_back(Get(DISPID_CAPTION, [](TShellForm& f, C& c) { c.ReturnText(f.Caption()); }));
  t.push_back(Put(DISPID_CAPTION, [](TShellForm& f, C& c) { f.SetCaption(c.Text(0)); }));
  t.push_back(Get(DISPID_BACKCOLOR, [](TShellForm& f, C& c) {
    c.ReturnColor(static_cast<OLE_COLOR>(f.Color()));
  }));
  t.push_back(Put(DISPID_BACKCOLOR, [](TShellForm& f, C& c) {
    f.SetColor(static_cast<TColor>(c.Arg(0).ulVal));
  }));
  t.push_back(Get(DISPID_FONT, [](TShellForm& f, C& c) {
    ComPtr<TFontObject> font(new TFontObject(f));
    c.ReturnDispatch(font.Get());
  }));
  t.push_back(Put(DISPID_FONT, PutFont));
  t.push_back(PutRef(DISPID_FONT, PutFont));
  AddFlag(t, id.keyPreview, &TShellForm::KeyPreview, &TShellForm::SetKeyPreview);
  t.push_back(Get(id.pixelsPerInch, [](TShellForm& f, C& c) { c.ReturnLong(f.PixelsPerInch()); }));
  t.push_back(Put(id.pixelsPerInch, [](TShellForm& f, C& c) { f.SetPixelsPerInch(c.Long(0)); }));
  t.push_back(Get(id.printScale, [](TShellForm& f, C& c) { c.ReturnLong(f.PrintScale()); }));
  t.push_back(Put(id.printScale, [](TShellForm& f, C& c) { f.SetPrintScale(PrintScale(c.Long(0))); }));
  AddFlag(t, id.scaled, &TShellForm::Scaled, &TShellForm::SetScaled);
  t.push_back(Get(id.active, [](TShellForm& f, C& c) { c.ReturnBool(f.Active()); }));
  AddFlag(t, id.dropTarget, &TShellForm::DropTarget, &TShellForm::SetDropTarget);
  t.push_back(Get(id.helpFile, [](TShellForm& f, C& c) { c.ReturnText(f.HelpFile()); }));
  t.push_back(Put(id.helpFile, [](TShellForm& f, C& c) { f.SetHelpFile(c.Text(0)); }));
  AddFlag(t, id.doubleBuffered, &TShellForm::DoubleBuffered, &TShellForm::SetDoubleBuffered);
  t.push_back(Get(id.visibleDockClientCount, [](TShellForm& f, C& c) { c.ReturnLong(f.VisibleDockClientCount()); }));
  AddFlag(t, DISPID_ENABLED, &TShellForm::Enabled, &TShellForm::SetEnabled);
}

}  // namespace

TMemberTable StandardMembers(TShellVariant variant) {
  TMemberTable t;
  if (variant == TShellVariant::Board) {
    AddShared(t, Ids{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13});
    t.push_back(Get(14, [](TShellForm& f, C& c) { c.ReturnShort(f.Cursor()); }));
    t.push_back(Put(14, [](TShellForm& f, C& c) { f.SetCursor(c.Short(0)); }));
  } else {
    AddShared(t, Ids{201, 202, 203, 204, 205, 206, 207, 208, 209, 210, 211, 214, 216});
    t.push_back(Get(212, [](TShellForm& f, C& c) { c.ReturnBool(f.ScreenSnap); }));
    t.push_back(Put(212, [](TShellForm& f, C& c) { f.ScreenSnap = c.Bool(0); }));
    t.push_back(Get(213, [](TShellForm& f, C& c) { c.ReturnLong(f.SnapBuffer); }));
    t.push_back(Put(213, [](TShellForm& f, C& c) { f.SnapBuffer = c.Long(0); }));
    t.push_back(Get(215, [](TShellForm& f, C& c) { c.ReturnBool(f.AlignDisabled()); }));
  }
  return t;
}
