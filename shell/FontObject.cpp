#include "shell/FontObject.h"

#include <array>
#include <string_view>

#include "platform/com/Bstr.h"
#include "platform/com/ErrorInfo.h"
#include "shell/ShellForm.h"

namespace {

struct Member {
  std::u16string_view name;
  DISPID id;
};
constexpr std::array<Member, 8> kMembers{{{u"Name", DISPID_FONT_NAME},
                                          {u"Size", DISPID_FONT_SIZE},
                                          {u"Bold", DISPID_FONT_BOLD},
                                          {u"Italic", DISPID_FONT_ITALIC},
                                          {u"Underline", DISPID_FONT_UNDER},
                                          {u"Strikethrough", DISPID_FONT_STRIKE},
                                          {u"Weight", DISPID_FONT_WEIGHT},
                                          {u"Charset", DISPID_FONT_CHARSET}}};

bool SameName(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char16_t x = a[i], y = b[i];
    if (x >= u'A' && x <= u'Z') x = static_cast<char16_t>(x - u'A' + u'a');
    if (y >= u'A' && y <= u'Z') y = static_cast<char16_t>(y - u'A' + u'a');
    if (x != y) return false;
  }
  return true;
}

std::u16string_view NameView(LPOLESTR s) {
  if (s == nullptr) return {};
  std::size_t n = 0;
  while (s[n] != 0) ++n;
  return {s, n};
}

void SetStyle(TFont& f, TFontStyle bit, bool on) {
  f.SetStyle(static_cast<TFontStyles>(on ? (f.Style() | bit) : (f.Style() & ~bit)));
}

}  // namespace

TFontObject::TFontObject(TShellForm& form) : form_(form.LifeToken()), own_(*form.Font()) {}

TFontObject::TFontObject(const TFont& font) : own_(font) {}

TFont& TFontObject::Target() {
  if (auto alive = form_.lock(); alive && *alive) {
    own_.Assign(*(*alive)->Font());
    return *(*alive)->Font();
  }
  return own_;
}

HRESULT TFontObject::GetTypeInfoCount(UINT* count) {
  if (count == nullptr) return E_POINTER;
  *count = 0;
  return S_OK;
}

HRESULT TFontObject::GetTypeInfo(UINT, LCID, ITypeInfo** info) {
  if (info) *info = nullptr;
  return DISP_E_BADINDEX;
}

HRESULT TFontObject::GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) {
  if (names == nullptr || ids == nullptr) return E_POINTER;
  HRESULT hr = S_OK;
  for (UINT i = 0; i < count; ++i) {
    ids[i] = DISPID_UNKNOWN;
    if (i == 0) {
      for (const Member& m : kMembers)
        if (SameName(m.name, NameView(names[0]))) ids[0] = m.id;
    }
    if (ids[i] == DISPID_UNKNOWN) hr = DISP_E_UNKNOWNNAME;
  }
  return hr;
}

HRESULT TFontObject::Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params,
                            VARIANT* result, EXCEPINFO* excepInfo, UINT* argErr) {
  try {
    bool known = false;
    for (const Member& m : kMembers) known = known || m.id == id;
    if (!known) return DISP_E_MEMBERNOTFOUND;
    const UINT argc = params ? params->cArgs : 0;
    if (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) {
      if (argc != 1) return DISP_E_BADPARAMCOUNT;
      TVariant value;
      const VARIANT& arg = params->rgvarg[0];
      auto convert = [&](VARTYPE vt) {
        HRESULT hr = VariantChangeType(&value, &arg, 0, vt);
        if (FAILED(hr)) {
          if (argErr) *argErr = 0;
          throw EOleSysError("font member of the wrong type", hr);
        }
      };
      TFont& f = Target();
      switch (id) {
        case DISPID_FONT_NAME: convert(VT_BSTR); f.SetName(BstrToCp949(value.bstrVal)); break;
        case DISPID_FONT_SIZE:
          convert(VT_I4);
          if (value.lVal <= 0 || value.lVal > 1638) throw EOleSysError("font size out of range", E_INVALIDARG);
          f.SetSize(value.lVal);
          break;
        case DISPID_FONT_BOLD: convert(VT_BOOL); SetStyle(f, fsBold, value.boolVal != 0); break;
        case DISPID_FONT_ITALIC: convert(VT_BOOL); SetStyle(f, fsItalic, value.boolVal != 0); break;
        case DISPID_FONT_UNDER: convert(VT_BOOL); SetStyle(f, fsUnderline, value.boolVal != 0); break;
        case DISPID_FONT_STRIKE: convert(VT_BOOL); SetStyle(f, fsStrikeOut, value.boolVal != 0); break;
        case DISPID_FONT_WEIGHT: convert(VT_I2); SetStyle(f, fsBold, value.iVal >= 600); break;
        case DISPID_FONT_CHARSET:
          convert(VT_I2);
          if (value.iVal < 0 || value.iVal > 255) throw EOleSysError("charset out of range", E_INVALIDARG);
          f.SetCharset(static_cast<TFontCharset>(value.iVal));
          break;
      }
      return S_OK;
    }
    if (!(flags & (DISPATCH_PROPERTYGET | DISPATCH_METHOD))) return DISP_E_MEMBERNOTFOUND;
    if (argc != 0) return DISP_E_BADPARAMCOUNT;
    if (result == nullptr) return S_OK;
    VariantClear(result);
    const TFont& f = Target();
    TVariant out;
    switch (id) {
      case DISPID_FONT_NAME: out = TVariant::Cp949(f.Name()); break;
      case DISPID_FONT_SIZE: out = TVariant::I4(f.Size()); break;
      case DISPID_FONT_BOLD: out = TVariant::Bool(f.Style() & fsBold); break;
      case DISPID_FONT_ITALIC: out = TVariant::Bool(f.Style() & fsItalic); break;
      case DISPID_FONT_UNDER: out = TVariant::Bool(f.Style() & fsUnderline); break;
      case DISPID_FONT_STRIKE: out = TVariant::Bool(f.Style() & fsStrikeOut); break;
      case DISPID_FONT_WEIGHT: out = TVariant::I2((f.Style() & fsBold) ? 700 : 400); break;
      case DISPID_FONT_CHARSET: out = TVariant::I2(f.Charset()); break;
    }
    *result = out.Detach();
    return S_OK;
  } catch (...) {
    HRESULT hr = HandleComException(IID_IFontDisp, "Font");
    if (excepInfo) {
      *excepInfo = EXCEPINFO{};
      excepInfo->scode = hr;
      excepInfo->bstrSource = BstrFromCp949("Font");
    }
    return DISP_E_EXCEPTION;
  }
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
