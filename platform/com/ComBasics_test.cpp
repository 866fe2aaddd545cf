// GUIDs, BSTRs with the code page, HRESULT values and per-thread error information.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <thread>
#include <unordered_set>

#include "platform/com/Bstr.h"
#include "platform/com/ErrorInfo.h"
#include "platform/com/Variant.h"

namespace {

// Checks each GUID field parsed from the braced text, including the eight bytes of Data4, and that
// writing it back reproduces the same text.
TEST(ComGuid, ReadsAndWritesTheRegistryForm) {
  auto g = GuidFromString("{66F710E0-00B1-43A9-B57E-981931768696}");
  ASSERT_TRUE(g);
  EXPECT_EQ(g->Data1, 0x66F710E0u);
  EXPECT_EQ(g->Data2, 0x00B1);
  EXPECT_EQ(g->Data3, 0x43A9);
  const std::uint8_t tail[8] = {0xB5, 0x7E, 0x98, 0x19, 0x31, 0x76, 0x86, 0x96};
  EXPECT_EQ(std::memcmp(g->Data4, tail, 8), 0);
  EXPECT_EQ(GuidToString(*g), "{66F710E0-00B1-43A9-B57E-981931768696}");
  // Lower case and the bare form read the same; writing is always upper case in braces.
  EXPECT_EQ(GuidFromString("66f710e0-00b1-43a9-b57e-981931768696"), g);
  // Writing a predefined IID also gives the upper-case braced form.
  EXPECT_EQ(GuidToString(IID_IDispatch), "{00020400-0000-0000-C000-000000000046}");
}

TEST(ComGuid, RejectsMalformedTexts) {
  const char* bad[] = {
      "",
      "{66F710E0-00B1-43A9-B57E-981931768696",    // no closing brace
      "66F710E0-00B1-43A9-B57E-981931768696}",    // no opening brace
      "{66F710E0-00B1-43A9-B57E-98193176869G}",   // not hex
      "{66F710E000B1-43A9-B57E-981931768696-}",   // dash misplaced
      "{66F710E0-00B1-43A9-B57E-9819317686}",     // short
      "(66F710E0-00B1-43A9-B57E-981931768696)",   // wrong brackets
  };
  // Every entry must fail to parse; the streamed text names the failing entry in the test output.
  for (const char* text : bad) EXPECT_FALSE(GuidFromString(text)) << text;
}

TEST(ComGuid, ComparesAndHashesByValue) {
  GUID a = MakeGuid("00000000-0000-0000-C000-000000000046");
  GUID b = MakeGuid("00000000-0000-0000-C000-000000000047");
  EXPECT_EQ(a, IID_IUnknown);
  EXPECT_NE(a, b);
  EXPECT_TRUE(a < b);
  // IID_IUnknown equals a, so the set built from three values holds two, which shows that hashing
  // agrees with equality.
  std::unordered_set<GUID> set{a, b, IID_IUnknown};
  EXPECT_EQ(set.size(), 2u);
}

// Each named HRESULT must have its listed 32-bit value and count as failed, while S_FALSE counts
// as success even though it is not S_OK.
TEST(ComHResult, HasCommonValues) {
  struct Row {
    HRESULT hr;
    std::uint32_t value;
  } rows[] = {
      {E_NOINTERFACE, 0x80004002}, {E_POINTER, 0x80004003}, {E_FAIL, 0x80004005},
      {E_INVALIDARG, 0x80070057}, {E_OUTOFMEMORY, 0x8007000E}, {E_UNEXPECTED, 0x8000FFFF},
      {CLASS_E_CLASSNOTAVAILABLE, 0x80040111}, {REGDB_E_CLASSNOTREG, 0x80040154},
      {DISP_E_MEMBERNOTFOUND, 0x80020003}, {DISP_E_UNKNOWNNAME, 0x80020006},
      {DISP_E_TYPEMISMATCH, 0x80020005}, {DISP_E_BADPARAMCOUNT, 0x8002000E},
      {DISP_E_EXCEPTION, 0x80020009}, {DISP_E_OVERFLOW, 0x8002000A},
      {CONNECT_E_NOCONNECTION, 0x80040200}, {TYPE_E_LIBNOTREGISTERED, 0x8002801D},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(static_cast<std::uint32_t>(r.hr), r.value);
    EXPECT_TRUE(FAILED(r.hr));
  }
  EXPECT_TRUE(SUCCEEDED(S_FALSE));
}

TEST(ComBstr, KeepsItsLengthBeforeTheText) {
  const OLECHAR text[] = {u'a', 0, u'b'};
  BSTR s = SysAllocStringLen(text, 3);
  ASSERT_NE(s, nullptr);
  std::uint32_t prefix;
  // Reads the four bytes just before the text directly: 3 characters at 2 bytes each give 6.
  std::memcpy(&prefix, reinterpret_cast<char*>(s) - 4, 4);
  EXPECT_EQ(prefix, 6u);  // bytes, the embedded zero included
  EXPECT_EQ(SysStringLen(s), 3u);
  EXPECT_EQ(SysStringByteLen(s), 6u);
  EXPECT_EQ(s[3], 0);  // terminated after the last character
  EXPECT_EQ(BstrView(s), std::u16string_view(text, 3));
  SysFreeString(s);

  // A null text gives a null BSTR, and a null BSTR has length 0. An empty text still gets a real
  // allocation, and freeing nullptr is allowed.
  EXPECT_EQ(SysAllocString(nullptr), nullptr);
  EXPECT_EQ(SysStringLen(nullptr), 0u);
  BSTR empty = SysAllocString(u"");
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(SysStringLen(empty), 0u);
  SysFreeString(empty);
  SysFreeString(nullptr);
}

TEST(ComBstr, ConvertsKoreanToAndFromTheCodePage) {
  const std::string cp949 = "\xB9\xD9\xB5\xCF \xB0\xAD\xC1\xC2";  // "바둑 강좌"
  // A code page 949 text goes into a BSTR and back out unchanged.
  TBstr b = TBstr::FromCp949(cp949);
  EXPECT_EQ(b.View(), u"\uBC14\uB451 \uAC15\uC88C");
  EXPECT_EQ(b.ToCp949(), cp949);
  // A character outside the code page becomes '?', the rest survives.
  TBstr emoji(u"a\U0001F600b");
  EXPECT_EQ(emoji.ToCp949(), "a?b");
  // An empty code page text gives a BSTR of length 0.
  EXPECT_EQ(TBstr::FromCp949("").Length(), 0u);
}

TEST(ComErrorInfo, BelongsToTheThreadAndIsTakenOnce) {
  // Error info set on this thread must be invisible from another thread. The first GetErrorInfo
  // here consumes it, so the second returns S_FALSE with no object.
  SetErrorInfoText(IID_IDispatch, "lib.Class", "broken");
  // It starts true, so the check only passes if the thread really ran and found nothing.
  bool otherSawOne = true;
  std::thread([&] {
    ComPtr<IErrorInfo> e;
    otherSawOne = GetErrorInfo(0, e.Put()) == S_OK;
  }).join();
  EXPECT_FALSE(otherSawOne);

  ComPtr<IErrorInfo> e;
  ASSERT_EQ(GetErrorInfo(0, e.Put()), S_OK);
  TBstr source, description;
  GUID guid;
  e->GetSource(source.Put());
  e->GetDescription(description.Put());
  e->GetGUID(&guid);
  EXPECT_EQ(source.View(), u"lib.Class");
  EXPECT_EQ(description.View(), u"broken");
  EXPECT_EQ(guid, IID_IDispatch);
  ComPtr<IErrorInfo> again;
  EXPECT_EQ(GetErrorInfo(0, again.Put()), S_FALSE);
  EXPECT_FALSE(again);
}

// An EOleSysError keeps its code. Any other std::exception becomes E_UNEXPECTED with its message,
// and a throw of a non-exception becomes E_UNEXPECTED with an empty description.
TEST(ComErrorInfo, ExceptionsBecomeResultsWithTheirMessage) {
  struct Row {
    std::function<void()> raise;
    HRESULT expected;
    std::u16string description;
  } rows[] = {
      {[] { throw EOleSysError("no access", E_ACCESSDENIED); }, E_ACCESSDENIED, u"no access"},
      {[] { throw std::runtime_error("plain"); }, E_UNEXPECTED, u"plain"},
      {[] { throw 42; }, E_UNEXPECTED, u""},
  };
  for (const Row& r : rows) {
    HRESULT hr = S_OK;
    try {
      r.raise();
    } catch (...) {
      hr = HandleComException(IID_IDispatch, "lib.Class");
    }
    EXPECT_EQ(hr, r.expected);
    ComPtr<IErrorInfo> e;
    TBstr description;
    // The description stays empty when GetErrorInfo finds nothing, which is the expected result
    // for the int row.
    if (GetErrorInfo(0, e.Put()) == S_OK) e->GetDescription(description.Put());
    EXPECT_EQ(description.View(), r.description);
  }
}

// OleCheck on a failure takes its message from the error info pending on the thread; S_FALSE,
// being a success code, does not throw.
TEST(ComErrorInfo, OleCheckRaisesWithTheCallersMessage) {
  SetErrorInfoText(IID_IDispatch, "src", "the reason");
  try {
    OleCheck(E_FAIL);
    FAIL() << "no exception";
  } catch (const EOleSysError& e) {
    EXPECT_EQ(e.ErrorCode(), E_FAIL);
    EXPECT_STREQ(e.what(), "the reason");
  }
  EXPECT_NO_THROW(OleCheck(S_FALSE));
}

// A variant conversion sets no error information, so its failure names its own code even
// while an earlier failure's error is still on the thread.
TEST(ComErrorInfo, AFailedConversionSaysItsOwnReason) {
  SetErrorInfoText(IID_IDispatch, "src", "an earlier failure");
  try {
    (void)TVariant::Null().AsCp949();
    FAIL() << "no exception";
  } catch (const EOleSysError& e) {
    EXPECT_EQ(e.ErrorCode(), DISP_E_TYPEMISMATCH);
    EXPECT_STREQ(e.what(), "Type mismatch (0x80020005)");
  }
  // Clears the pending error info so that it does not carry into later tests on this thread.
  SetErrorInfo(0, nullptr);
}

}  // namespace
