#include "shell/FontObject.h"

#include <string>

#include "platform/com/Bstr.h"
#include "platform/com/ErrorInfo.h"
#include "shell/ShellForm.h"

namespace {

// The font dispinterface: the members a page uses, with the standard DISPIDs. Size is whole
// points, as the form's font keeps it.
constexpr char kFontIdl[] = R"IDL(
[uuid(C709C890-CA47-4F65-A3BC-F99C77FB25A4), version(1.0), lcid(0)]
library ShellFont
{
  [uuid(BEF6E003-A874-101A-8BBA-00AA00300CAB), helpstring("Font object")]
  dispinterface Font
  {
    properties:
      [id(0)] BSTR Name;
      [id(2)] long Size;
      [id(3)] VARIANT_BOOL Bold;
      [id(4)] VARIANT_BOOL Italic;
      [id(5)] VARIANT_BOOL Underline;
      [id(6)] VARIANT_BOOL Strikethrough;
      [id(7)] short Weight;
      [id(8)] short Charset;
    methods:
  };
};
)IDL";

ComPtr<ITypeInfo> FontTypeInfo() {
  ComPtr<ITypeLib> lib;
  OleCheck(LoadTypeLibFromText(kFontIdl, lib.Put()));
  ComPtr<ITypeInfo> info;
  OleCheck(lib->GetTypeInfoOfGuid(IID_IFontDisp, info.Put()));
  return info;
}

void SetStyle(TFont& f, TFontStyle bit, bool on) {
  f.SetStyle(static_cast<TFontStyles>(on ? (f.Style() | bit) : (f.Style() & ~bit)));
}

}  // namespace

TFontObject::TFontObject(TShellForm& form) : TDispatchImpl<TFontObject>(Dispatcher()), life_(form.LifeToken()) {}

TFontObject::TFontObject(const TFont& font)
    : TDispatchImpl<TFontObject>(Dispatcher()), life_(std::make_shared<TShellFormLife>()) {
  life_->LastFont.Assign(font);
}

TFont& TFontObject::Target() { return life_->Form ? *life_->Form->Font() : life_->LastFont; }

const TDispatcher<TFontObject>& TFontObject::Dispatcher() {
  using C = TDispatchCall;
  using T = TFontObject;
  static const TDispatcher<TFontObject> d(FontTypeInfo(), "Font", {
      {DISPID_FONT_NAME, DISPATCH_PROPERTYGET, [](T& s, C& c) { c.ReturnText(s.Target().Name()); }},
      {DISPID_FONT_NAME, DISPATCH_PROPERTYPUT,
       [](T& s, C& c) { s.Target().SetName(c.Text(0)); }},
      {DISPID_FONT_SIZE, DISPATCH_PROPERTYGET, [](T& s, C& c) { c.ReturnLong(s.Target().Size()); }},
      {DISPID_FONT_SIZE, DISPATCH_PROPERTYPUT,
       [](T& s, C& c) {
         const LONG size = c.Long(0);
         if (size <= 0 || size > 1638)
           throw EOleSysError("font size " + std::to_string(size) + " is out of range 1..1638", E_INVALIDARG);
         s.Target().SetSize(size);
       }},
      {DISPID_FONT_BOLD, DISPATCH_PROPERTYGET, [](T& s, C& c) { c.ReturnBool(s.Target().Style() & fsBold); }},
      {DISPID_FONT_BOLD, DISPATCH_PROPERTYPUT, [](T& s, C& c) { SetStyle(s.Target(), fsBold, c.Bool(0)); }},
      {DISPID_FONT_ITALIC, DISPATCH_PROPERTYGET, [](T& s, C& c) { c.ReturnBool(s.Target().Style() & fsItalic); }},
      {DISPID_FONT_ITALIC, DISPATCH_PROPERTYPUT, [](T& s, C& c) { SetStyle(s.Target(), fsItalic, c.Bool(0)); }},
      {DISPID_FONT_UNDER, DISPATCH_PROPERTYGET, [](T& s, C& c) { c.ReturnBool(s.Target().Style() & fsUnderline); }},
      {DISPID_FONT_UNDER, DISPATCH_PROPERTYPUT, [](T& s, C& c) { SetStyle(s.Target(), fsUnderline, c.Bool(0)); }},
      {DISPID_FONT_STRIKE, DISPATCH_PROPERTYGET, [](T& s, C& c) { c.ReturnBool(s.Target().Style() & fsStrikeOut); }},
      {DISPID_FONT_STRIKE, DISPATCH_PROPERTYPUT, [](T& s, C& c) { SetStyle(s.Target(), fsStrikeOut, c.Bool(0)); }},
      // The form's font knows bold or not: 700 and 400, and a weight from 600 up is bold.
      {DISPID_FONT_WEIGHT, DISPATCH_PROPERTYGET,
       [](T& s, C& c) { c.ReturnShort((s.Target().Style() & fsBold) ? 700 : 400); }},
      {DISPID_FONT_WEIGHT, DISPATCH_PROPERTYPUT,
       [](T& s, C& c) { SetStyle(s.Target(), fsBold, c.Short(0) >= 600); }},
      {DISPID_FONT_CHARSET, DISPATCH_PROPERTYGET, [](T& s, C& c) { c.ReturnShort(s.Target().Charset()); }},
      {DISPID_FONT_CHARSET, DISPATCH_PROPERTYPUT,
       [](T& s, C& c) {
         const SHORT charset = c.Short(0);
         if (charset < 0 || charset > 255)
           throw EOleSysError("charset " + std::to_string(charset) + " is out of range 0..255", E_INVALIDARG);
         s.Target().SetCharset(static_cast<TFontCharset>(charset));
       }},
  });
  return d;
}

namespace {

// The value of the named member, or an empty variant when the object has no such member.
TVariant GetMember(IDispatch* object, const char16_t* name, bool required) {
  std::u16string copy(name);
  LPOLESTR names[1] = {copy.data()};
  DISPID id = DISPID_UNKNOWN;
  if (FAILED(object->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id))) {
    if (required) throw EOleSysError("the value is not a font object", DISP_E_TYPEMISMATCH);
    return TVariant();
  }
  DISPPARAMS none{nullptr, nullptr, 0, 0};
  TVariant v;
  EXCEPINFO info{};
  HRESULT hr = object->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET, &none,
                              &v, &info, nullptr);
  ClearExcepInfo(&info);
  if (FAILED(hr)) throw EOleSysError("a font member cannot be read", hr);
  return v;
}

}  // namespace

TFont ReadFontObject(IDispatch* font, const TFont& base) {
  if (font == nullptr) throw EOleSysError("no font object given", E_POINTER);
  TFont f(base);
  f.SetName(GetMember(font, u"Name", true).AsCp949());
  const LONG size = GetMember(font, u"Size", true).AsLong();
  if (size <= 0 || size > 1638) throw EOleSysError("font size out of range", E_INVALIDARG);
  f.SetSize(size);
  TFontStyles style = 0;
  auto flag = [&](const char16_t* name, TFontStyle bit) {
    TVariant v = GetMember(font, name, false);
    if (v.vt != VT_EMPTY && v.AsBool()) style |= bit;
  };
  flag(u"Bold", fsBold);
  flag(u"Italic", fsItalic);
  flag(u"Underline", fsUnderline);
  flag(u"Strikethrough", fsStrikeOut);
  f.SetStyle(style);
  TVariant charset = GetMember(font, u"Charset", false);
  if (charset.vt != VT_EMPTY) {
    const LONG c = charset.AsLong();
    if (c < 0 || c > 255) throw EOleSysError("charset out of range", E_INVALIDARG);
    f.SetCharset(static_cast<TFontCharset>(c));
  }
  return f;
}
