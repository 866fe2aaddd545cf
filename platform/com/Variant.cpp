#include "platform/com/Variant.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <string>
#include <type_traits>

#include "platform/com/Bstr.h"
#include "platform/com/ErrorInfo.h"
#include "platform/com/Interfaces.h"
#include "platform/text/CodePage.h"

namespace {

bool IsSimpleType(VARTYPE t) {
  switch (t) {
    case VT_EMPTY: case VT_NULL: case VT_I1: case VT_UI1: case VT_I2: case VT_UI2:
    case VT_I4: case VT_UI4: case VT_INT: case VT_UINT: case VT_I8: case VT_UI8:
    case VT_R4: case VT_R8: case VT_BOOL: case VT_BSTR: case VT_ERROR: case VT_DISPATCH:
    case VT_UNKNOWN:
      return true;
    default:
      return false;
  }
}

bool IsValidType(VARTYPE vt) {
  if (vt & VT_BYREF) {
    VARTYPE base = vt & ~VT_BYREF;
    return base == VT_VARIANT || (IsSimpleType(base) && base != VT_EMPTY && base != VT_NULL);
  }
  return IsSimpleType(vt);
}

// A source value read into one of a few shapes, so each target needs one conversion.
struct Value {
  enum Kind { Empty, Null, Int, UInt, Real, Bool, Str, Error, Dispatch, Unknown } kind = Empty;
  std::int64_t i = 0;
  std::uint64_t u = 0;
  double r = 0;
  bool realIsSingle = false;
  bool bits32 = false;  // u holds the 32 bits of an "&H" or "&O" text
  std::u16string_view s;
  IUnknown* unk = nullptr;
};

// Reads v, by value or through its reference, into val. Returns DISP_E_BADVARTYPE for types
// not handled here.
HRESULT Read(const VARIANT& v, Value& val) {
  bool ref = (v.vt & VT_BYREF) != 0;
  VARTYPE t = v.vt & ~VT_BYREF;
  if (ref && t == VT_VARIANT) {
    if (v.pvarVal == nullptr) return E_INVALIDARG;
    if (v.pvarVal->vt == (VT_VARIANT | VT_BYREF)) return DISP_E_BADVARTYPE;
    return Read(*v.pvarVal, val);
  }
  if (!IsValidType(v.vt)) return DISP_E_BADVARTYPE;
  if (ref && v.byref == nullptr) return E_INVALIDARG;
#define VAL(field, pfield) (ref ? *v.pfield : v.field)
  switch (t) {
    case VT_EMPTY: val.kind = Value::Empty; break;
    case VT_NULL: val.kind = Value::Null; break;
    case VT_I1: val.kind = Value::Int; val.i = VAL(cVal, pcVal); break;
    case VT_UI1: val.kind = Value::Int; val.i = VAL(bVal, pbVal); break;
    case VT_I2: val.kind = Value::Int; val.i = VAL(iVal, piVal); break;
    case VT_UI2: val.kind = Value::Int; val.i = VAL(uiVal, puiVal); break;
    case VT_I4: val.kind = Value::Int; val.i = VAL(lVal, plVal); break;
    case VT_UI4: val.kind = Value::Int; val.i = VAL(ulVal, pulVal); break;
    case VT_INT: val.kind = Value::Int; val.i = VAL(intVal, pintVal); break;
    case VT_UINT: val.kind = Value::Int; val.i = VAL(uintVal, puintVal); break;
    case VT_I8: val.kind = Value::Int; val.i = VAL(llVal, pllVal); break;
    case VT_UI8: val.kind = Value::UInt; val.u = VAL(ullVal, pullVal); break;
    case VT_R4: val.kind = Value::Real; val.r = VAL(fltVal, pfltVal); val.realIsSingle = true; break;
    case VT_R8: val.kind = Value::Real; val.r = VAL(dblVal, pdblVal); break;
    case VT_BOOL: val.kind = Value::Bool; val.i = VAL(boolVal, pboolVal) ? -1 : 0; break;
    case VT_BSTR: val.kind = Value::Str; val.s = BstrView(VAL(bstrVal, pbstrVal)); break;
    case VT_ERROR: val.kind = Value::Error; val.i = VAL(scode, pscode); break;
    case VT_DISPATCH:
      val.kind = Value::Dispatch;
      val.unk = VAL(pdispVal, ppdispVal);
      break;
    case VT_UNKNOWN: val.kind = Value::Unknown; val.unk = VAL(punkVal, ppunkVal); break;
    default: return DISP_E_BADVARTYPE;
  }
#undef VAL
  return S_OK;
}

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

bool EqualsAsciiNoCase(std::u16string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char16_t c = a[i];
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    char d = b[i];
    if (d >= 'A' && d <= 'Z') d = static_cast<char>(d - 'A' + 'a');
    if (c != static_cast<char16_t>(d)) return false;
  }
  return true;
}

// "&H" and hex digits or "&O" and octal digits (either letter case), as OLE's standard
// parsing reads them: a value of at most 32 bits (leading zeros aside), else an overflow.
HRESULT ParseHexOct(std::u16string_view s, Value& out) {
  if (s.size() < 3) return DISP_E_TYPEMISMATCH;
  const char16_t kind = s[1] == u'h' || s[1] == u'H' ? u'h' : s[1] == u'o' || s[1] == u'O' ? u'o' : 0;
  if (kind == 0) return DISP_E_TYPEMISMATCH;
  const unsigned shift = kind == u'h' ? 4 : 3;
  std::uint64_t value = 0;
  bool overflow = false;
  for (char16_t c : s.substr(2)) {
    unsigned digit = 16;
    if (c >= u'0' && c <= u'9') digit = c - u'0';
    else if (kind == u'h' && c >= u'a' && c <= u'f') digit = c - u'a' + 10;
    else if (kind == u'h' && c >= u'A' && c <= u'F') digit = c - u'A' + 10;
    if (digit >= (1u << shift)) return DISP_E_TYPEMISMATCH;
    value = (value << shift) | digit;
    // Kept below 36 bits: once past 32 the value only has to stay past them.
    if (value > 0xFFFFFFFFu) {
      overflow = true;
      value = 0x100000000u;
    }
  }
  if (overflow) return DISP_E_OVERFLOW;
  out.kind = Value::UInt;
  out.u = value;
  out.bits32 = true;
  return S_OK;
}

// A number from text: blanks around, then "&H"/"&O" digits, or a sign, digits with an
// optional point and an optional exponent. Integers that fit 64 bits stay exact.
HRESULT ParseNumber(std::u16string_view s, Value& out) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  if (s.empty() || s.size() > 400) return DISP_E_TYPEMISMATCH;
  if (s[0] == u'&') return ParseHexOct(s, out);
  std::string ascii;
  ascii.reserve(s.size());
  for (char16_t c : s) {
    if (c > 0x7F) return DISP_E_TYPEMISMATCH;
    ascii.push_back(static_cast<char>(c));
  }
  std::size_t p = 0;
  bool negative = false;
  if (ascii[p] == '+' || ascii[p] == '-') negative = ascii[p++] == '-';
  std::size_t digitsStart = p, digits = 0;
  bool integral = true;
  while (p < ascii.size() && ascii[p] >= '0' && ascii[p] <= '9') ++p, ++digits;
  if (p < ascii.size() && ascii[p] == '.') {
    integral = false;
    ++p;
    while (p < ascii.size() && ascii[p] >= '0' && ascii[p] <= '9') ++p, ++digits;
  }
  if (digits == 0) return DISP_E_TYPEMISMATCH;
  if (p < ascii.size() && (ascii[p] == 'e' || ascii[p] == 'E')) {
    integral = false;
    ++p;
    if (p < ascii.size() && (ascii[p] == '+' || ascii[p] == '-')) ++p;
    std::size_t expDigits = 0;
    while (p < ascii.size() && ascii[p] >= '0' && ascii[p] <= '9') ++p, ++expDigits;
    if (expDigits == 0) return DISP_E_TYPEMISMATCH;
  }
  if (p != ascii.size()) return DISP_E_TYPEMISMATCH;
  const char* first = ascii.data() + digitsStart;
  const char* last = ascii.data() + ascii.size();
  if (integral) {
    std::uint64_t u = 0;
    auto [ptr, ec] = std::from_chars(first, last, u);
    if (ec == std::errc() && ptr == last) {
      if (!negative) {
        out.kind = Value::UInt;
        out.u = u;
        return S_OK;
      }
      if (u <= std::uint64_t{1} << 63) {
        out.kind = Value::Int;
        out.i = static_cast<std::int64_t>(0 - u);
        return S_OK;
      }
    }
  }
  double d = 0;
  auto [ptr, ec] = std::from_chars(first, last, d);
  if (ptr != last) return DISP_E_TYPEMISMATCH;
  if (ec == std::errc::result_out_of_range) {
    // Huge magnitudes overflow every target; tiny ones are zero.
    if (std::fabs(d) >= 1) return DISP_E_OVERFLOW;
    d = 0;
  } else if (ec != std::errc()) {
    return DISP_E_TYPEMISMATCH;
  }
  out.kind = Value::Real;
  out.r = negative ? -d : d;
  return S_OK;
}

// The numeric value of a source for a numeric or boolean target.
HRESULT Numeric(const Value& v, Value& out) {
  switch (v.kind) {
    case Value::Empty: out.kind = Value::Int; out.i = 0; return S_OK;
    case Value::Int: case Value::UInt: case Value::Real: out = v; return S_OK;
    case Value::Bool: out.kind = Value::Int; out.i = v.i; return S_OK;
    case Value::Str: {
      if (EqualsAsciiNoCase(v.s, "true")) {
        out.kind = Value::Int;
        out.i = -1;
        return S_OK;
      }
      if (EqualsAsciiNoCase(v.s, "false")) {
        out.kind = Value::Int;
        out.i = 0;
        return S_OK;
      }
      return ParseNumber(v.s, out);
    }
    default: return DISP_E_TYPEMISMATCH;
  }
}

template <class T>
HRESULT ToIntegral(const Value& v, bool fromBool, T& out) {
  using L = std::numeric_limits<T>;
  if (fromBool && !L::is_signed) {
    out = v.i ? L::max() : 0;
    return S_OK;
  }
  switch (v.kind) {
    case Value::Int:
      if (L::is_signed ? (v.i < static_cast<std::int64_t>(L::min()) ||
                          v.i > static_cast<std::int64_t>(L::max()))
                       : (v.i < 0 || static_cast<std::uint64_t>(v.i) > L::max()))
        return DISP_E_OVERFLOW;
      out = static_cast<T>(v.i);
      return S_OK;
    case Value::UInt:
      if (v.u > static_cast<std::uint64_t>(L::max())) return DISP_E_OVERFLOW;
      out = static_cast<T>(v.u);
      return S_OK;
    case Value::Real: {
      if (std::isnan(v.r)) return DISP_E_OVERFLOW;
      double r = std::nearbyint(v.r);  // the default mode rounds half to even
      // Bounds as doubles: min is exact, max + 1 is a power of two and exact.
      double lo = static_cast<double>(L::min());
      double hiExclusive = std::ldexp(1.0, L::digits);
      if (r < lo || r >= hiExclusive) return DISP_E_OVERFLOW;
      out = static_cast<T>(r);
      return S_OK;
    }
    default: return DISP_E_TYPEMISMATCH;
  }
}

double AsDouble(const Value& v) {
  switch (v.kind) {
    case Value::Int: return static_cast<double>(v.i);
    case Value::UInt: return static_cast<double>(v.u);
    default: return v.r;
  }
}

std::u16string Ascii16(const char* s) {
  std::u16string out;
  for (; *s; ++s) out.push_back(static_cast<char16_t>(*s));
  return out;
}

std::u16string RealText(double d, bool single) {
  if (std::isnan(d)) return u"NaN";
  if (std::isinf(d)) return d > 0 ? u"Infinity" : u"-Infinity";
  char buf[48];
  std::snprintf(buf, sizeof buf, single ? "%.7G" : "%.15G", d);
  return Ascii16(buf);
}

HRESULT ToText(const Value& v, std::u16string& out) {
  switch (v.kind) {
    case Value::Empty: out.clear(); return S_OK;
    case Value::Str: out.assign(v.s); return S_OK;
    case Value::Bool: out = v.i ? u"True" : u"False"; return S_OK;
    case Value::Int: out = Ascii16(std::to_string(v.i).c_str()); return S_OK;
    case Value::UInt: out = Ascii16(std::to_string(v.u).c_str()); return S_OK;
    case Value::Real: out = RealText(v.r, v.realIsSingle); return S_OK;
    default: return DISP_E_TYPEMISMATCH;
  }
}

// The value property of an object, for conversions to plain types.
HRESULT ValueProperty(IUnknown* unk, VARIANT& out) {
  if (unk == nullptr) return DISP_E_TYPEMISMATCH;
  ComPtr<IDispatch> disp;
  if (FAILED(unk->QueryInterface(IID_IDispatch, disp.PutVoid()))) return DISP_E_TYPEMISMATCH;
  DISPPARAMS none{nullptr, nullptr, 0, 0};
  VariantInit(&out);
  HRESULT hr = disp->Invoke(DISPID_VALUE, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET,
                            &none, &out, nullptr, nullptr);
  if (FAILED(hr)) {
    VariantClear(&out);
    return DISP_E_TYPEMISMATCH;
  }
  if ((out.vt & VT_TYPEMASK) == VT_DISPATCH || (out.vt & VT_TYPEMASK) == VT_UNKNOWN) {
    VariantClear(&out);
    return DISP_E_TYPEMISMATCH;
  }
  return S_OK;
}

HRESULT Convert(const Value& v, WORD flags, VARTYPE vt, VARIANT& out);

// To an object: the value's own interface of that kind (a null object stays null).
HRESULT ToObject(const Value& v, VARTYPE vt, VARIANT& out) {
  if (v.kind != Value::Dispatch && v.kind != Value::Unknown) return DISP_E_TYPEMISMATCH;
  if (v.unk == nullptr) {
    out.vt = vt;
    out.punkVal = nullptr;
    return S_OK;
  }
  void* p = nullptr;
  if (FAILED(v.unk->QueryInterface(vt == VT_DISPATCH ? IID_IDispatch : IID_IUnknown, &p)))
    return DISP_E_TYPEMISMATCH;
  out.vt = vt;
  out.byref = p;
  if (vt == VT_DISPATCH) out.pdispVal = static_cast<IDispatch*>(p);
  else out.punkVal = static_cast<IUnknown*>(p);
  return S_OK;
}

// An object to a plain type: its value property, converted.
HRESULT ObjectValueTo(const Value& v, WORD flags, VARTYPE vt, VARIANT& out) {
  if (flags & VARIANT_NOVALUEPROP) return DISP_E_TYPEMISMATCH;
  VARIANT inner;
  HRESULT hr = ValueProperty(v.unk, inner);
  if (FAILED(hr)) return hr;
  Value iv;
  hr = Read(inner, iv);
  if (SUCCEEDED(hr)) hr = Convert(iv, flags, vt, out);
  VariantClear(&inner);
  return hr;
}

HRESULT ToBstr(const Value& v, VARIANT& out) {
  std::u16string text;
  HRESULT hr = ToText(v, text);
  if (FAILED(hr)) return hr;
  BSTR b = BstrFromUtf16(text);
  if (b == nullptr) return E_OUTOFMEMORY;
  out.vt = VT_BSTR;
  out.bstrVal = b;
  return S_OK;
}

// To a number or a boolean, with the range checks of each width.
HRESULT ToNumber(const Value& v, VARTYPE vt, VARIANT& out) {
  Value n;
  HRESULT hr = Numeric(v, n);
  if (FAILED(hr)) return hr;
  bool fromBool = v.kind == Value::Bool;
  if (n.bits32) {
    // The 32 bits of an "&H" text are a long, so "&HFFFFFFFF" is -1; an unsigned target
    // takes them as they are (an OLE_COLOR "&H80000005" is that system colour).
    const bool unsignedTarget = vt == VT_UI1 || vt == VT_UI2 || vt == VT_UI4 || vt == VT_UINT || vt == VT_UI8;
    if (!unsignedTarget) {
      n.kind = Value::Int;
      n.i = static_cast<std::int32_t>(static_cast<std::uint32_t>(n.u));
    }
  }
  switch (vt) {
    case VT_BOOL:
      out.boolVal = (n.kind == Value::Int ? n.i != 0
                     : n.kind == Value::UInt ? n.u != 0
                                            : n.r != 0)
                        ? VARIANT_TRUE
                        : VARIANT_FALSE;
      break;
    case VT_R8: out.dblVal = AsDouble(n); break;
    case VT_R4: {
      double d = AsDouble(n);
      if (std::isfinite(d) && std::fabs(d) > std::numeric_limits<float>::max())
        return DISP_E_OVERFLOW;
      out.fltVal = static_cast<float>(d);
      break;
    }
    case VT_I1: hr = ToIntegral(n, fromBool, out.cVal); break;
    case VT_UI1: hr = ToIntegral(n, fromBool, out.bVal); break;
    case VT_I2: hr = ToIntegral(n, fromBool, out.iVal); break;
    case VT_UI2: hr = ToIntegral(n, fromBool, out.uiVal); break;
    case VT_I4: hr = ToIntegral(n, fromBool, out.lVal); break;
    case VT_UI4: hr = ToIntegral(n, fromBool, out.ulVal); break;
    case VT_INT: hr = ToIntegral(n, fromBool, out.intVal); break;
    case VT_UINT: hr = ToIntegral(n, fromBool, out.uintVal); break;
    case VT_I8: hr = ToIntegral(n, fromBool, out.llVal); break;
    case VT_UI8: hr = ToIntegral(n, fromBool, out.ullVal); break;
    default: return DISP_E_BADVARTYPE;
  }
  if (FAILED(hr)) {
    VariantInit(&out);
    return hr;
  }
  out.vt = vt;
  return S_OK;
}

HRESULT Convert(const Value& v, WORD flags, VARTYPE vt, VARIANT& out) {
  VariantInit(&out);
  if (vt == VT_EMPTY) return S_OK;
  if (vt == VT_NULL) {
    if (v.kind != Value::Null) return DISP_E_TYPEMISMATCH;
    out.vt = VT_NULL;
    return S_OK;
  }
  if (v.kind == Value::Null) return DISP_E_TYPEMISMATCH;
  if (vt == VT_ERROR) {
    if (v.kind != Value::Error) return DISP_E_TYPEMISMATCH;
    out.vt = VT_ERROR;
    out.scode = static_cast<SCODE>(v.i);
    return S_OK;
  }
  if (vt == VT_DISPATCH || vt == VT_UNKNOWN) return ToObject(v, vt, out);
  if (v.kind == Value::Dispatch || v.kind == Value::Unknown) return ObjectValueTo(v, flags, vt, out);
  if (v.kind == Value::Error) return DISP_E_TYPEMISMATCH;
  if (vt == VT_BSTR) return ToBstr(v, out);
  return ToNumber(v, vt, out);
}

}  // namespace

bool IsSupportedVarType(VARTYPE vt) { return IsSimpleType(vt & ~VT_BYREF) || vt == (VT_VARIANT | VT_BYREF); }

void VariantInit(VARIANT* v) {
  if (v == nullptr) return;
  std::memset(v, 0, sizeof *v);
  v->vt = VT_EMPTY;
}

HRESULT VariantClear(VARIANT* v) {
  if (v == nullptr) return E_INVALIDARG;
  if (!IsValidType(v->vt)) return DISP_E_BADVARTYPE;
  switch (v->vt) {
    case VT_BSTR: SysFreeString(v->bstrVal); break;
    case VT_DISPATCH:
      if (v->pdispVal) v->pdispVal->Release();
      break;
    case VT_UNKNOWN:
      if (v->punkVal) v->punkVal->Release();
      break;
    default: break;
  }
  VariantInit(v);
  return S_OK;
}

HRESULT VariantCopy(VARIANT* dest, const VARIANT* src) {
  if (dest == nullptr || src == nullptr) return E_INVALIDARG;
  if (!IsValidType(src->vt)) return DISP_E_BADVARTYPE;
  if (dest == src) return S_OK;
  VARIANT copy = *src;
  if (src->vt == VT_BSTR && src->bstrVal != nullptr) {
    copy.bstrVal = SysAllocStringLen(src->bstrVal, SysStringLen(src->bstrVal));
    if (copy.bstrVal == nullptr) return E_OUTOFMEMORY;
  } else if ((src->vt == VT_DISPATCH || src->vt == VT_UNKNOWN) && src->punkVal != nullptr) {
    src->punkVal->AddRef();
  }
  HRESULT hr = VariantClear(dest);
  if (FAILED(hr)) {
    VARIANT undo = copy;
    VariantClear(&undo);
    return hr;
  }
  *dest = copy;
  return S_OK;
}

HRESULT VariantCopyInd(VARIANT* dest, const VARIANT* src) {
  if (dest == nullptr || src == nullptr) return E_INVALIDARG;
  if (!(src->vt & VT_BYREF)) return VariantCopy(dest, src);
  if (!IsValidType(src->vt)) return DISP_E_BADVARTYPE;
  if (src->byref == nullptr) return E_INVALIDARG;
  if (src->vt == (VT_VARIANT | VT_BYREF)) {
    if (src->pvarVal->vt & VT_BYREF) return E_INVALIDARG;
    return VariantCopy(dest, src->pvarVal);
  }
  VARIANT plain;
  VariantInit(&plain);
  plain.vt = src->vt & ~VT_BYREF;
  switch (plain.vt) {
    case VT_I1: plain.cVal = *src->pcVal; break;
    case VT_UI1: plain.bVal = *src->pbVal; break;
    case VT_I2: plain.iVal = *src->piVal; break;
    case VT_UI2: plain.uiVal = *src->puiVal; break;
    case VT_I4: plain.lVal = *src->plVal; break;
    case VT_UI4: plain.ulVal = *src->pulVal; break;
    case VT_INT: plain.intVal = *src->pintVal; break;
    case VT_UINT: plain.uintVal = *src->puintVal; break;
    case VT_I8: plain.llVal = *src->pllVal; break;
    case VT_UI8: plain.ullVal = *src->pullVal; break;
    case VT_R4: plain.fltVal = *src->pfltVal; break;
    case VT_R8: plain.dblVal = *src->pdblVal; break;
    case VT_BOOL: plain.boolVal = *src->pboolVal; break;
    case VT_ERROR: plain.scode = *src->pscode; break;
    case VT_BSTR: plain.bstrVal = *src->pbstrVal; break;
    case VT_DISPATCH: plain.pdispVal = *src->ppdispVal; break;
    case VT_UNKNOWN: plain.punkVal = *src->ppunkVal; break;
    default: return DISP_E_BADVARTYPE;
  }
  return VariantCopy(dest, &plain);  // duplicates the string, references the object
}

HRESULT VariantChangeTypeEx(VARIANT* dest, const VARIANT* src, LCID, WORD flags, VARTYPE vt) {
  if (dest == nullptr || src == nullptr) return E_INVALIDARG;
  if (vt & (VT_BYREF | VT_ARRAY)) return DISP_E_BADVARTYPE;
  if (!IsSimpleType(vt)) return DISP_E_BADVARTYPE;
  if (dest != src && !IsValidType(dest->vt)) return DISP_E_BADVARTYPE;
  Value v;
  HRESULT hr = Read(*src, v);
  if (FAILED(hr)) return hr;
  // The result is built in full before dest is touched, because dest may be src.
  VARIANT out;
  hr = Convert(v, flags, vt, out);
  if (FAILED(hr)) return hr;
  hr = VariantClear(dest);
  if (FAILED(hr)) {
    VariantClear(&out);
    return hr;
  }
  *dest = out;
  return S_OK;
}

HRESULT VariantChangeType(VARIANT* dest, const VARIANT* src, WORD flags, VARTYPE vt) {
  return VariantChangeTypeEx(dest, src, LOCALE_USER_DEFAULT, flags, vt);
}

void ClearExcepInfo(EXCEPINFO* info) {
  if (info == nullptr) return;
  SysFreeString(info->bstrSource);
  SysFreeString(info->bstrDescription);
  SysFreeString(info->bstrHelpFile);
  std::memset(info, 0, sizeof *info);
}

// TVariant

TVariant::TVariant(const VARIANT& v) {
  VariantInit(this);
  OleCheckCode(VariantCopy(this, &v));
}

TVariant::TVariant(TVariant&& v) noexcept {
  static_cast<VARIANT&>(*this) = v;
  VariantInit(&v);
}

TVariant& TVariant::operator=(const TVariant& v) {
  OleCheckCode(VariantCopy(this, &v));
  return *this;
}

TVariant& TVariant::operator=(TVariant&& v) noexcept {
  if (this != &v) {
    VariantClear(this);
    static_cast<VARIANT&>(*this) = v;
    VariantInit(&v);
  }
  return *this;
}

namespace {

// A variant of type vt whose value is in the member named.
template <class T>
TVariant Holding(VARTYPE vt, T VARIANT::*member, std::type_identity_t<T> value) {
  TVariant v;
  v.vt = vt;
  v.*member = value;
  return v;
}

}  // namespace

TVariant TVariant::I2(SHORT value) { return Holding(VT_I2, &VARIANT::iVal, value); }
TVariant TVariant::I4(LONG value) { return Holding(VT_I4, &VARIANT::lVal, value); }
TVariant TVariant::UI1(BYTE value) { return Holding(VT_UI1, &VARIANT::bVal, value); }
TVariant TVariant::UI4(ULONG value) { return Holding(VT_UI4, &VARIANT::ulVal, value); }
TVariant TVariant::R8(double value) { return Holding(VT_R8, &VARIANT::dblVal, value); }
TVariant TVariant::Error(SCODE value) { return Holding(VT_ERROR, &VARIANT::scode, value); }
TVariant TVariant::Null() { TVariant v; v.vt = VT_NULL; return v; }

TVariant TVariant::Bool(bool value) {
  return Holding(VT_BOOL, &VARIANT::boolVal, value ? VARIANT_TRUE : VARIANT_FALSE);
}

TVariant TVariant::Str(std::u16string_view text) {
  TVariant v;
  v.bstrVal = BstrFromUtf16(text);
  if (v.bstrVal == nullptr) throw std::bad_alloc();
  v.vt = VT_BSTR;
  return v;
}

TVariant TVariant::Cp949(std::string_view text) { return Str(Cp949ToUtf16(text)); }

TVariant TVariant::Dispatch(IDispatch* object) {
  if (object) object->AddRef();
  return Holding(VT_DISPATCH, &VARIANT::pdispVal, object);
}

TVariant TVariant::Unknown(IUnknown* object) {
  if (object) object->AddRef();
  return Holding(VT_UNKNOWN, &VARIANT::punkVal, object);
}

TVariant TVariant::RefI2(SHORT* target) { return Holding(VT_I2 | VT_BYREF, &VARIANT::piVal, target); }

TVariant TVariant::RefVariant(VARIANT* target) {
  return Holding(VT_VARIANT | VT_BYREF, &VARIANT::pvarVal, target);
}

std::string TVariant::AsCp949() const {
  TVariant t;
  OleCheckCode(VariantChangeType(&t, this, 0, VT_BSTR));
  return BstrToCp949(t.bstrVal);
}

LONG TVariant::AsLong() const {
  TVariant t;
  OleCheckCode(VariantChangeType(&t, this, 0, VT_I4));
  return t.lVal;
}

bool TVariant::AsBool() const {
  TVariant t;
  OleCheckCode(VariantChangeType(&t, this, 0, VT_BOOL));
  return t.boolVal != 0;
}

VARIANT TVariant::Detach() {
  VARIANT v = *this;
  VariantInit(this);
  return v;
}

// ---------------------------------------------------------------------------------------
// A caller's arguments

TVariant VariantValue(const VARIANT& v, std::string_view What) {
  TVariant copy;
  if (FAILED(VariantCopyInd(&copy, &v))) throw std::invalid_argument(std::string(What) + " cannot be read");
  return copy;
}

std::optional<std::string> VariantToText(const VARIANT& v, std::string_view What) {
  const TVariant plain = VariantValue(v, What);
  if (plain.vt == VT_EMPTY || plain.vt == VT_NULL) return std::nullopt;
  TVariant text;
  if (FAILED(VariantChangeType(&text, &plain, 0, VT_BSTR)))
    throw std::invalid_argument(std::string(What) + " is not a text");
  return BstrToCp949(text.bstrVal);
}
