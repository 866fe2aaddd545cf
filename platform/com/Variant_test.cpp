// VARIANT copying, clearing and coercion by COM's rules.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>
#include <span>
#include <stdexcept>

#include "platform/com/Bstr.h"
#include "platform/com/ErrorInfo.h"
#include "platform/com/Interfaces.h"

namespace {

std::string Show(const VARIANT& v) {
  switch (v.vt) {
    case VT_EMPTY: return "EMPTY";
    case VT_NULL: return "NULL";
    case VT_I1: return "I1 " + std::to_string(v.cVal);
    case VT_UI1: return "UI1 " + std::to_string(v.bVal);
    case VT_I2: return "I2 " + std::to_string(v.iVal);
    case VT_UI2: return "UI2 " + std::to_string(v.uiVal);
    case VT_I4: return "I4 " + std::to_string(v.lVal);
    case VT_UI4: return "UI4 " + std::to_string(v.ulVal);
    case VT_I8: return "I8 " + std::to_string(v.llVal);
    case VT_R4: { char b[32]; std::snprintf(b, 32, "R4 %g", v.fltVal); return b; }
    case VT_R8: { char b[32]; std::snprintf(b, 32, "R8 %g", v.dblVal); return b; }
    case VT_BOOL: return "BOOL " + std::to_string(v.boolVal);
    case VT_BSTR: return "BSTR '" + BstrToUtf8(v.bstrVal) + "'";
    case VT_ERROR: return "ERROR";
    default: return "vt " + std::to_string(v.vt);
  }
}

TVariant Str(const char16_t* s) { return TVariant::Str(s); }
TVariant R4(float f) { TVariant v; v.vt = VT_R4; v.fltVal = f; return v; }
TVariant I8(std::int64_t x) { TVariant v; v.vt = VT_I8; v.llVal = x; return v; }

struct Row {
  const char* what;
  std::function<TVariant()> source;
  VARTYPE target;
  HRESULT hr;
  const char* expected;  // Show() of the result when hr is S_OK
};

// Converts each row's source and checks the result, and that a failure leaves the
// destination empty.
void CheckChangeType(std::span<const Row> rows) {
  for (const Row& r : rows) {
    TVariant src = r.source();
    TVariant dst;
    HRESULT hr = VariantChangeType(&dst, &src, 0, r.target);
    EXPECT_EQ(hr, r.hr) << r.what;
    if (hr == S_OK && r.hr == S_OK) {
      EXPECT_EQ(Show(dst), r.expected) << r.what;
    }
    if (FAILED(hr)) {
      EXPECT_EQ(dst.vt, VT_EMPTY) << r.what << ": destination touched";
    }
  }
}

TEST(VariantChangeType, FollowsTheCoercionRules) {
  const Row rows[] = {
      // Booleans are -1 and 0; any non-zero value is true.
      {"1 to bool", [] { return TVariant::I4(1); }, VT_BOOL, S_OK, "BOOL -1"},
      {"0 to bool", [] { return TVariant::I4(0); }, VT_BOOL, S_OK, "BOOL 0"},
      {"0.5 to bool", [] { return TVariant::R8(0.5); }, VT_BOOL, S_OK, "BOOL -1"},
      {"'True' to bool", [] { return Str(u"True"); }, VT_BOOL, S_OK, "BOOL -1"},
      {"'FALSE' to bool", [] { return Str(u"FALSE"); }, VT_BOOL, S_OK, "BOOL 0"},
      {"'2' to bool", [] { return Str(u"2"); }, VT_BOOL, S_OK, "BOOL -1"},
      {"'yes' to bool", [] { return Str(u"yes"); }, VT_BOOL, DISP_E_TYPEMISMATCH, ""},
      {"true to long", [] { return TVariant::Bool(true); }, VT_I4, S_OK, "I4 -1"},
      {"true to text", [] { return TVariant::Bool(true); }, VT_BSTR, S_OK, "BSTR 'True'"},
      {"false to text", [] { return TVariant::Bool(false); }, VT_BSTR, S_OK, "BSTR 'False'"},
      // Text to numbers: blanks around, sign, point, exponent.
      {"' 42 ' to long", [] { return Str(u" 42 "); }, VT_I4, S_OK, "I4 42"},
      {"'-17' to short", [] { return Str(u"-17"); }, VT_I2, S_OK, "I2 -17"},
      {"'1.5e2' to long", [] { return Str(u"1.5e2"); }, VT_I4, S_OK, "I4 150"},
      {"'0.25' to double", [] { return Str(u"0.25"); }, VT_R8, S_OK, "R8 0.25"},
      {"'12abc' to long", [] { return Str(u"12abc"); }, VT_I4, DISP_E_TYPEMISMATCH, ""},
      {"'' to long", [] { return Str(u""); }, VT_I4, DISP_E_TYPEMISMATCH, ""},
      {"'1e' to long", [] { return Str(u"1e"); }, VT_I4, DISP_E_TYPEMISMATCH, ""},
      {"'\uD55C' to long", [] { return Str(u"\uD55C"); }, VT_I4, DISP_E_TYPEMISMATCH, ""},
      // Rounding half to even.
      {"2.5 to short", [] { return TVariant::R8(2.5); }, VT_I2, S_OK, "I2 2"},
      {"3.5 to short", [] { return TVariant::R8(3.5); }, VT_I2, S_OK, "I2 4"},
      {"'-2.5' to long", [] { return Str(u"-2.5"); }, VT_I4, S_OK, "I4 -2"},
      {"2.6 to long", [] { return TVariant::R8(2.6); }, VT_I4, S_OK, "I4 3"},
      // Ranges.
      {"70000 to short", [] { return TVariant::I4(70000); }, VT_I2, DISP_E_OVERFLOW, ""},
      {"-32768 to short", [] { return TVariant::I4(-32768); }, VT_I2, S_OK, "I2 -32768"},
      {"-1 to byte", [] { return TVariant::I4(-1); }, VT_UI1, DISP_E_OVERFLOW, ""},
      {"256 to byte", [] { return TVariant::I4(256); }, VT_UI1, DISP_E_OVERFLOW, ""},
      {"255 to byte", [] { return TVariant::I4(255); }, VT_UI1, S_OK, "UI1 255"},
      {"'2147483648' to long", [] { return Str(u"2147483648"); }, VT_I4, DISP_E_OVERFLOW, ""},
      {"'-2147483648' to long", [] { return Str(u"-2147483648"); }, VT_I4, S_OK, "I4 -2147483648"},
      {"'1e10' to long", [] { return Str(u"1e10"); }, VT_I4, DISP_E_OVERFLOW, ""},
      {"2147483647.5 to long", [] { return TVariant::R8(2147483647.5); }, VT_I4, DISP_E_OVERFLOW, ""},
      {"1e300 to float", [] { return TVariant::R8(1e300); }, VT_R4, DISP_E_OVERFLOW, ""},
      {"NaN to long", [] { return TVariant::R8(std::nan("")); }, VT_I4, DISP_E_OVERFLOW, ""},
      {"2^40 to long", [] { return I8(std::int64_t{1} << 40); }, VT_I4, DISP_E_OVERFLOW, ""},
      {"colour as double to unsigned", [] { return TVariant::R8(2147483653.0); }, VT_UI4, S_OK, "UI4 2147483653"},
      {"negative colour to unsigned", [] { return TVariant::I4(-5); }, VT_UI4, DISP_E_OVERFLOW, ""},
      // Numbers to text.
      {"-7 to text", [] { return TVariant::I4(-7); }, VT_BSTR, S_OK, "BSTR '-7'"},
      {"1.5 to text", [] { return TVariant::R8(1.5); }, VT_BSTR, S_OK, "BSTR '1.5'"},
      {"0.1 to text", [] { return TVariant::R8(0.1); }, VT_BSTR, S_OK, "BSTR '0.1'"},
      {"0.1f to text", [] { return R4(0.1f); }, VT_BSTR, S_OK, "BSTR '0.1'"},
      {"25000 double to text", [] { return TVariant::R8(25000); }, VT_BSTR, S_OK, "BSTR '25000'"},
      // Empty, null, error.
      {"empty to long", [] { return TVariant(); }, VT_I4, S_OK, "I4 0"},
      {"empty to text", [] { return TVariant(); }, VT_BSTR, S_OK, "BSTR ''"},
      {"empty to bool", [] { return TVariant(); }, VT_BOOL, S_OK, "BOOL 0"},
      {"null to long", [] { return TVariant::Null(); }, VT_I4, DISP_E_TYPEMISMATCH, ""},
      {"null to text", [] { return TVariant::Null(); }, VT_BSTR, DISP_E_TYPEMISMATCH, ""},
      {"null to null", [] { return TVariant::Null(); }, VT_NULL, S_OK, "NULL"},
      {"error to long", [] { return TVariant::Error(E_FAIL); }, VT_I4, DISP_E_TYPEMISMATCH, ""},
      {"text to object", [] { return Str(u"x"); }, VT_DISPATCH, DISP_E_TYPEMISMATCH, ""},
      // Unsupported types.
      {"to currency", [] { return TVariant::I4(1); }, VT_CY, DISP_E_BADVARTYPE, ""},
      {"to byref", [] { return TVariant::I4(1); }, VT_I4 | VT_BYREF, DISP_E_BADVARTYPE, ""},
  };
  CheckChangeType(rows);
}

// Text in the "&H" (hex) and "&O" (octal) forms that OLE's standard conversion reads, as in
// <param value="&H00FF00">: 32 bits at most, taken as a long (two's complement) for signed
// and real targets and as they are for unsigned ones. The figures come from the digits:
// 0xF060 = 61536, 0xFFFFF060 = 4294963296 = -4000 + 2^32, 0x80000005 = 2147483653.
TEST(VariantChangeType, ReadsHexAndOctalText) {
  const Row rows[] = {
      {"'&H00FF00' to colour", [] { return Str(u"&H00FF00"); }, VT_UI4, S_OK, "UI4 65280"},
      {"'&H00FF00' to long", [] { return Str(u"&H00FF00"); }, VT_I4, S_OK, "I4 65280"},
      {"'&hff' to short", [] { return Str(u"&hff"); }, VT_I2, S_OK, "I2 255"},
      {"'&HF060' to long", [] { return Str(u"&HF060"); }, VT_I4, S_OK, "I4 61536"},
      {"'&HF060' to short", [] { return Str(u"&HF060"); }, VT_I2, DISP_E_OVERFLOW, ""},
      {"'&H7FFF' to short", [] { return Str(u"&H7FFF"); }, VT_I2, S_OK, "I2 32767"},
      {"'&HFFFFF060' to long", [] { return Str(u"&HFFFFF060"); }, VT_I4, S_OK, "I4 -4000"},
      {"'&HFFFFF060' to unsigned", [] { return Str(u"&HFFFFF060"); }, VT_UI4, S_OK, "UI4 4294963296"},
      {"'&H80000005' to colour", [] { return Str(u"&H80000005"); }, VT_UI4, S_OK, "UI4 2147483653"},
      {"'&H80000005' to long", [] { return Str(u"&H80000005"); }, VT_I4, S_OK, "I4 -2147483643"},
      {"'&HFFFFFFFF' to double", [] { return Str(u"&HFFFFFFFF"); }, VT_R8, S_OK, "R8 -1"},
      {"'&H0000000000FF' to long", [] { return Str(u"&H0000000000FF"); }, VT_I4, S_OK, "I4 255"},
      {"'&H100000000' to long", [] { return Str(u"&H100000000"); }, VT_I4, DISP_E_OVERFLOW, ""},
      {"'&H100000000' to double", [] { return Str(u"&H100000000"); }, VT_R8, DISP_E_OVERFLOW, ""},
      {"'&HFF' to byte", [] { return Str(u"&HFF"); }, VT_UI1, S_OK, "UI1 255"},
      {"'&H100' to byte", [] { return Str(u"&H100"); }, VT_UI1, DISP_E_OVERFLOW, ""},
      {"'&H10' to double", [] { return Str(u"&H10"); }, VT_R8, S_OK, "R8 16"},
      {"'&H1' to bool", [] { return Str(u"&H1"); }, VT_BOOL, S_OK, "BOOL -1"},
      {"'&H0' to bool", [] { return Str(u"&H0"); }, VT_BOOL, S_OK, "BOOL 0"},
      {"' &H10 ' to long", [] { return Str(u" &H10 "); }, VT_I4, S_OK, "I4 16"},
      {"'&O17' to long", [] { return Str(u"&O17"); }, VT_I4, S_OK, "I4 15"},
      {"'&o777' to short", [] { return Str(u"&o777"); }, VT_I2, S_OK, "I2 511"},
      {"'&O37777777777' to long", [] { return Str(u"&O37777777777"); }, VT_I4, S_OK, "I4 -1"},
      {"'&O40000000000' to long", [] { return Str(u"&O40000000000"); }, VT_I4, DISP_E_OVERFLOW, ""},
      // Not numbers: no digits, a digit of another base, a sign, a blank inside, a point.
      {"'&H' to long", [] { return Str(u"&H"); }, VT_I4, DISP_E_TYPEMISMATCH, ""},
      {"'&' to long", [] { return Str(u"&"); }, VT_I4, DISP_E_TYPEMISMATCH, ""},
      {"'&O8' to long", [] { return Str(u"&O8"); }, VT_I4, DISP_E_TYPEMISMATCH, ""},
      {"'&HG1' to long", [] { return Str(u"&HG1"); }, VT_I4, DISP_E_TYPEMISMATCH, ""},
      {"'&X10' to long", [] { return Str(u"&X10"); }, VT_I4, DISP_E_TYPEMISMATCH, ""},
      {"'-&H10' to long", [] { return Str(u"-&H10"); }, VT_I4, DISP_E_TYPEMISMATCH, ""},
      {"'&H 10' to long", [] { return Str(u"&H 10"); }, VT_I4, DISP_E_TYPEMISMATCH, ""},
      {"'&H1.5' to long", [] { return Str(u"&H1.5"); }, VT_I4, DISP_E_TYPEMISMATCH, ""},
      {"'&H1000000000G' to long", [] { return Str(u"&H1000000000G"); }, VT_I4, DISP_E_TYPEMISMATCH, ""},
  };
  CheckChangeType(rows);
}

TEST(VariantChangeType, ReadsThroughReferences) {
  SHORT s = 12;
  TVariant byRef = TVariant::RefI2(&s);
  TVariant out;
  ASSERT_EQ(VariantChangeType(&out, &byRef, 0, VT_BSTR), S_OK);
  EXPECT_EQ(Show(out), "BSTR '12'");

  TVariant inner = Str(u"34");
  TVariant refVariant = TVariant::RefVariant(&inner);
  ASSERT_EQ(VariantChangeType(&out, &refVariant, 0, VT_I4), S_OK);
  EXPECT_EQ(Show(out), "I4 34");
  EXPECT_EQ(Show(inner), "BSTR '34'");  // the referenced value is left alone
}

TEST(VariantChangeType, InPlaceFailureKeepsTheValue) {
  TVariant v = Str(u"abc");
  EXPECT_EQ(VariantChangeType(&v, &v, 0, VT_I4), DISP_E_TYPEMISMATCH);
  EXPECT_EQ(Show(v), "BSTR 'abc'");
  TVariant five = Str(u"5");
  EXPECT_EQ(VariantChangeType(&v, &five, 0, VT_I2), S_OK);
  EXPECT_EQ(Show(v), "I2 5");
}

// An object whose value property (DISPID 0) is 7.
class TValueObject final : public TComObject, public IDispatch {
 public:
  HRESULT QueryInterface(REFIID iid, void** object) override {
    return QueryInterfaceAs<IDispatch>(this, iid, object, {IID_IUnknown, IID_IDispatch});
  }
  BADUK_COM_REFCOUNT
  HRESULT GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
  HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  HRESULT Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS*, VARIANT* result, EXCEPINFO*,
                 UINT*) override {
    if (id != DISPID_VALUE || !(flags & DISPATCH_PROPERTYGET)) return DISP_E_MEMBERNOTFOUND;
    result->vt = VT_I4;
    result->lVal = 7;
    return S_OK;
  }
};

TEST(VariantChangeType, ObjectsConvertThroughTheirValue) {
  auto object = MakeComObject<TValueObject>();
  TVariant v = TVariant::Dispatch(object.Get());
  TVariant out;
  ASSERT_EQ(VariantChangeType(&out, &v, 0, VT_BSTR), S_OK);
  EXPECT_EQ(Show(out), "BSTR '7'");
  EXPECT_EQ(VariantChangeType(&out, &v, VARIANT_NOVALUEPROP, VT_I4), DISP_E_TYPEMISMATCH);
  ASSERT_EQ(VariantChangeType(&out, &v, 0, VT_UNKNOWN), S_OK);
  EXPECT_EQ(out.punkVal, static_cast<IUnknown*>(object.Get()));
}

TEST(Variant, CopyDuplicatesStringsAndReferencesObjects) {
  TVariant a = Str(u"\uBC14\uB451");
  TVariant b;
  ASSERT_EQ(VariantCopy(&b, &a), S_OK);
  EXPECT_NE(a.bstrVal, b.bstrVal);
  EXPECT_EQ(BstrView(a.bstrVal), BstrView(b.bstrVal));

  auto object = MakeComObject<TValueObject>();
  ULONG before = object->AddRef() - 1;
  object->Release();
  {
    TVariant d = TVariant::Dispatch(object.Get());
    TVariant e(d);
    EXPECT_EQ(object->AddRef() - 1, before + 2);
    object->Release();
  }
  EXPECT_EQ(object->AddRef() - 1, before);  // both references given back
  object->Release();

  // A reference is copied as a reference; VariantCopyInd copies what it points at.
  LONG target = 5;
  TVariant ref;
  ref.vt = VT_I4 | VT_BYREF;
  ref.plVal = &target;
  TVariant copy, ind;
  ASSERT_EQ(VariantCopy(&copy, &ref), S_OK);
  EXPECT_EQ(copy.plVal, &target);
  ASSERT_EQ(VariantCopyInd(&ind, &ref), S_OK);
  EXPECT_EQ(Show(ind), "I4 5");
}

TEST(Variant, RefusesTypesItDoesNotHandle) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_CY;
  EXPECT_EQ(VariantClear(&v), DISP_E_BADVARTYPE);
  TVariant d;
  EXPECT_EQ(VariantCopy(&d, &v), DISP_E_BADVARTYPE);
  v.vt = VT_ARRAY | VT_I4;
  EXPECT_EQ(VariantClear(&v), DISP_E_BADVARTYPE);
}

TEST(Variant, TVariantReadersRaiseTheCoercionError) {
  EXPECT_EQ(Str(u"12").AsLong(), 12);
  EXPECT_TRUE(TVariant::I4(3).AsBool());
  EXPECT_EQ(TVariant::I4(25000).AsCp949(), "25000");
  try {
    Str(u"x").AsLong();
    FAIL() << "no exception";
  } catch (const EOleSysError& e) {
    EXPECT_EQ(e.ErrorCode(), DISP_E_TYPEMISMATCH);
  }
}

// A handler's reading of its arguments: nothing for empty and null, text as the coercion
// makes it (a bool as "True", a by-reference short through its target, Korean text in code
// page 949: 0xB0 0xA1 is the first syllable of KS X 1001), and the error message naming
// what could not be read.
TEST(VariantToText, ReadsAnArgumentOrSaysWhatFailed) {
  SHORT s = 7;
  struct TextRow {
    const char* what;
    std::function<TVariant()> source;
    std::optional<std::string> text;
    const char* error;  // the message when it raises
  };
  const TextRow rows[] = {
      {"empty", [] { return TVariant(); }, std::nullopt, nullptr},
      {"null", [] { return TVariant::Null(); }, std::nullopt, nullptr},
      {"text", [] { return Str(u"abc"); }, "abc", nullptr},
      {"Korean text", [] { return Str(u"\uAC00"); }, "\xB0\xA1", nullptr},
      {"long", [] { return TVariant::I4(25000); }, "25000", nullptr},
      {"bool", [] { return TVariant::Bool(true); }, "True", nullptr},
      {"short by reference", [&s] { return TVariant::RefI2(&s); }, "7", nullptr},
      {"error value", [] { return TVariant::Error(DISP_E_PARAMNOTFOUND); }, std::nullopt,
       "getFile: the argument is not a text"},
      {"currency", [] { TVariant v; v.vt = VT_CY; return v; }, std::nullopt,
       "getFile: the argument cannot be read"},
  };
  for (const TextRow& r : rows) {
    SCOPED_TRACE(r.what);
    TVariant v = r.source();
    if (r.error) {
      try {
        VariantToText(v, "getFile: the argument");
        ADD_FAILURE() << "no exception";
      } catch (const std::invalid_argument& e) {
        EXPECT_EQ(std::string(e.what()), r.error);
      }
      if (v.vt == VT_CY) v.vt = VT_EMPTY;  // nothing the clearing could free
      continue;
    }
    EXPECT_EQ(VariantToText(v, "getFile: the argument"), r.text);
  }
}

// The copy holds the value, not the caller's reference: changing the caller's variable
// afterwards changes nothing in it.
TEST(VariantValue, CopiesWhatAReferenceHolds) {
  TVariant target = Str(u"first");
  const TVariant byRef = TVariant::RefVariant(&target);
  const TVariant copy = VariantValue(byRef, "the value");
  target = Str(u"second");
  EXPECT_EQ(Show(copy), "BSTR 'first'");
}

}  // namespace
