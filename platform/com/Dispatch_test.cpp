// Dispatch through the type library, as a page calls a control: names, property gets and
// puts, methods, by-reference arguments, COM's errors, and events through a connection
// point to a sink.
#include <gtest/gtest.h>

#include <vector>

#include "platform/com/Bstr.h"
#include "platform/com/ComTestSupport.h"
#include "platform/com/testdata/Sample.h"

namespace {

struct Invoked {
  HRESULT hr;
  TVariant result;
  EXCEPINFO info{};
  UINT argErr = 0xFFFF;
  ~Invoked() { ClearExcepInfo(&info); }
};

// Calls IDispatch::Invoke with the arguments in declaration order (reversed for COM); a put
// passes its value as the named DISPID_PROPERTYPUT argument.
void Call(IDispatch* d, DISPID id, WORD flags, std::vector<TVariant> args, Invoked& out) {
  std::vector<VARIANT> reversed(args.rbegin(), args.rend());
  DISPID put = DISPID_PROPERTYPUT;
  bool isPut = flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF);
  DISPPARAMS p{reversed.empty() ? nullptr : reversed.data(), isPut ? &put : nullptr,
               static_cast<UINT>(reversed.size()), isPut ? 1u : 0u};
  VariantClear(&out.result);  // Invoke takes the result slot as empty
  ClearExcepInfo(&out.info);
  out.hr = d->Invoke(id, IID_NULL, 0, flags, &p, &out.result, &out.info, &out.argErr);
}

class DispatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sample_ = MakeComObject<TSample>();
    ASSERT_EQ(sample_->QueryInterface(IID_IDispatch, disp_.PutVoid()), S_OK);
  }
  HRESULT Put(DISPID id, TVariant value) {
    Invoked r;
    Call(disp_.Get(), id, DISPATCH_PROPERTYPUT, {std::move(value)}, r);
    return r.hr;
  }
  TVariant Get(DISPID id) {
    Invoked r;
    Call(disp_.Get(), id, DISPATCH_PROPERTYGET, {}, r);
    EXPECT_EQ(r.hr, S_OK);
    return r.result;
  }
  DISPID IdOf(const char16_t* name) {
    LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
    DISPID id = 12345;
    disp_->GetIDsOfNames(IID_NULL, names, 1, 0, &id);
    return id;
  }

  ComPtr<TSample> sample_;
  ComPtr<IDispatch> disp_;
};

TEST_F(DispatchTest, TableAgreesWithTheTypeLibrary) {
  EXPECT_TRUE(TSample::Dispatcher().Problems().empty())
      << ::testing::PrintToString(TSample::Dispatcher().Problems());
}

TEST_F(DispatchTest, NamesAreFoundIgnoringCase) {
  struct Row {
    const char16_t* name;
    DISPID id;
  } rows[] = {{u"Caption", -518}, {u"caption", -518}, {u"CAPTION", -518},
              {u"Visible", 1},    {u"active", 9},     {u"Font", -512}, {u"aDD", 15}};
  for (const Row& r : rows) EXPECT_EQ(IdOf(r.name), r.id) << BstrToUtf8(TBstr(r.name).Get());

  LPOLESTR names[] = {const_cast<LPOLESTR>(u"Nothing")};
  DISPID id = 0;
  EXPECT_EQ(disp_->GetIDsOfNames(IID_NULL, names, 1, 0, &id), DISP_E_UNKNOWNNAME);
  EXPECT_EQ(id, DISPID_UNKNOWN);
  // Parameter names give their positions.
  LPOLESTR withParams[] = {const_cast<LPOLESTR>(u"add"), const_cast<LPOLESTR>(u"b"),
                           const_cast<LPOLESTR>(u"A"), const_cast<LPOLESTR>(u"c")};
  DISPID ids[4];
  EXPECT_EQ(disp_->GetIDsOfNames(IID_NULL, withParams, 4, 0, ids), DISP_E_UNKNOWNNAME);
  EXPECT_EQ(ids[0], 15);
  EXPECT_EQ(ids[1], 1);
  EXPECT_EQ(ids[2], 0);
  EXPECT_EQ(ids[3], DISPID_UNKNOWN);
}

TEST_F(DispatchTest, BooleanPutWithOneReadsBackMinusOne) {
  struct Row {
    TVariant value;
    VARIANT_BOOL expected;
  } rows[] = {{TVariant::I4(1), -1},     {TVariant::I2(0), 0},      {TVariant::R8(0.5), -1},
              {TVariant::Str(u"0"), 0},  {TVariant::Str(u"true"), -1}, {TVariant::Bool(true), -1}};
  for (const Row& r : rows) {
    ASSERT_EQ(Put(1, r.value), S_OK);
    TVariant v = Get(1);
    EXPECT_EQ(v.vt, VT_BOOL);
    EXPECT_EQ(v.boolVal, r.expected);
  }
}

TEST_F(DispatchTest, KoreanCaptionRoundTrips) {
  ASSERT_EQ(Put(DISPID_CAPTION, TVariant::Str(u"\uBC14\uB451 \uAC15\uC88C")), S_OK);
  EXPECT_EQ(sample_->caption, "\xB9\xD9\xB5\xCF \xB0\xAD\xC1\xC2");  // held in code page 949
  TVariant v = Get(DISPID_CAPTION);
  ASSERT_EQ(v.vt, VT_BSTR);
  EXPECT_EQ(BstrView(v.bstrVal), u"\uBC14\uB451 \uAC15\uC88C");
  // A number put into a text property becomes its text.
  ASSERT_EQ(Put(DISPID_CAPTION, TVariant::I4(25000)), S_OK);
  EXPECT_EQ(sample_->caption, "25000");
}

TEST_F(DispatchTest, ValuesTakeTheirDeclaredTypes) {
  ASSERT_EQ(Put(DISPID_BACKCOLOR, TVariant::R8(2147483653.0)), S_OK);  // a system colour
  TVariant color = Get(DISPID_BACKCOLOR);
  EXPECT_EQ(color.vt, VT_UI4);
  EXPECT_EQ(color.ulVal, 0x80000005u);
  ASSERT_EQ(Put(4, TVariant::Str(u"2")), S_OK);  // an enumeration is a 32-bit integer
  TVariant border = Get(4);
  EXPECT_EQ(border.vt, VT_I4);
  EXPECT_EQ(border.lVal, 2);
  ASSERT_EQ(Put(14, TVariant::I4(-3)), S_OK);
  EXPECT_EQ(Get(14).vt, VT_I2);

  Invoked sum;
  Call(disp_.Get(), 15, DISPATCH_METHOD | DISPATCH_PROPERTYGET, {TVariant::Str(u"2"), TVariant::R8(3)}, sum);
  ASSERT_EQ(sum.hr, S_OK);
  EXPECT_EQ(sum.result.vt, VT_I4);
  EXPECT_EQ(sum.result.lVal, 5);
}

TEST_F(DispatchTest, FontPutByValueAndByReferenceStoreTheSameObject) {
  auto fontA = MakeComObject<TSample>();  // any dispatch object serves as a font here
  auto fontB = MakeComObject<TSample>();
  IDispatch* a = fontA.Get();
  IDispatch* b = fontB.Get();
  Invoked r;
  Call(disp_.Get(), DISPID_FONT, DISPATCH_PROPERTYPUT, {TVariant::Dispatch(a)}, r);
  ASSERT_EQ(r.hr, S_OK);
  EXPECT_EQ(Get(DISPID_FONT).pdispVal, a);
  Call(disp_.Get(), DISPID_FONT, DISPATCH_PROPERTYPUTREF, {TVariant::Dispatch(b)}, r);
  ASSERT_EQ(r.hr, S_OK);
  EXPECT_EQ(Get(DISPID_FONT).pdispVal, b);
  // By reference through a pointer to the object, as some pages pass it.
  TVariant ref;
  ref.vt = VT_DISPATCH | VT_BYREF;
  ref.ppdispVal = &a;
  Call(disp_.Get(), DISPID_FONT, DISPATCH_PROPERTYPUTREF, {ref}, r);
  ASSERT_EQ(r.hr, S_OK);
  EXPECT_EQ(Get(DISPID_FONT).pdispVal, a);
  sample_->font = nullptr;
}

TEST_F(DispatchTest, ErrorsFollowCom) {
  struct Row {
    const char* what;
    DISPID id;
    WORD flags;
    std::vector<TVariant> args;
    HRESULT hr;
    UINT argErr;  // 0xFFFF: not set
  } rows[] = {
      {"unknown member", 77, DISPATCH_METHOD, {}, DISP_E_MEMBERNOTFOUND, 0xFFFF},
      {"put of a read-only property", 9, DISPATCH_PROPERTYPUT, {TVariant::I4(1)}, DISP_E_MEMBERNOTFOUND, 0xFFFF},
      {"method called as a put", 15, DISPATCH_PROPERTYPUT, {TVariant::I4(1)}, DISP_E_MEMBERNOTFOUND, 0xFFFF},
      {"too few", 15, DISPATCH_METHOD, {TVariant::I4(1)}, DISP_E_BADPARAMCOUNT, 0xFFFF},
      {"too many", 15, DISPATCH_METHOD, {TVariant::I4(1), TVariant::I4(2), TVariant::I4(3)},
       DISP_E_BADPARAMCOUNT, 0xFFFF},
      {"first argument mismatched", 15, DISPATCH_METHOD, {TVariant::Str(u"x"), TVariant::I4(2)},
       DISP_E_TYPEMISMATCH, 1},
      {"second argument mismatched", 15, DISPATCH_METHOD, {TVariant::I4(2), TVariant::Str(u"y")},
       DISP_E_TYPEMISMATCH, 0},
      {"out of range", 14, DISPATCH_PROPERTYPUT, {TVariant::I4(70000)}, DISP_E_OVERFLOW, 0},
      {"missing required argument", 18, DISPATCH_METHOD, {TVariant::Error(DISP_E_PARAMNOTFOUND)},
       DISP_E_PARAMNOTOPTIONAL, 0},
  };
  for (const Row& r : rows) {
    Invoked out;
    Call(disp_.Get(), r.id, r.flags, r.args, out);
    EXPECT_EQ(out.hr, r.hr) << r.what;
    EXPECT_EQ(out.argErr, r.argErr) << r.what;
    EXPECT_EQ(out.result.vt, VT_EMPTY) << r.what;
  }
  // A put without its named argument, and an interface id other than IID_NULL.
  TVariant one = TVariant::I4(1);
  DISPPARAMS unnamed{&one, nullptr, 1, 0};
  EXPECT_EQ(disp_->Invoke(1, IID_NULL, 0, DISPATCH_PROPERTYPUT, &unnamed, nullptr, nullptr, nullptr),
            DISP_E_PARAMNOTFOUND);
  DISPPARAMS none{nullptr, nullptr, 0, 0};
  EXPECT_EQ(disp_->Invoke(1, IID_IDispatch, 0, DISPATCH_PROPERTYGET, &none, nullptr, nullptr, nullptr),
            DISP_E_UNKNOWNINTERFACE);
  EXPECT_EQ(disp_->Invoke(1, IID_NULL, 0, DISPATCH_PROPERTYGET, nullptr, nullptr, nullptr, nullptr),
            E_INVALIDARG);
}

TEST_F(DispatchTest, ExceptionsBecomeExcepInfo) {
  struct Row {
    LONG code;  // 0: a plain exception
    HRESULT scode;
  } rows[] = {{0, E_UNEXPECTED}, {static_cast<LONG>(E_ACCESSDENIED), E_ACCESSDENIED}};
  for (const Row& r : rows) {
    Invoked out;
    Call(disp_.Get(), 16, DISPATCH_METHOD, {TVariant::Str(u"\uC2E4\uD328"), TVariant::I4(r.code)}, out);
    EXPECT_EQ(out.hr, DISP_E_EXCEPTION);
    EXPECT_EQ(out.info.scode, r.scode);
    EXPECT_EQ(BstrView(out.info.bstrDescription), u"\uC2E4\uD328");
    EXPECT_EQ(BstrView(out.info.bstrSource), u"comsample.Sample");
    ComPtr<IErrorInfo> error;
    ASSERT_EQ(GetErrorInfo(0, error.Put()), S_OK);
    GUID guid;
    error->GetGUID(&guid);
    EXPECT_EQ(guid, IID_ISample);
  }
  // Without an EXCEPINFO the result is the same and nothing leaks.
  TVariant args[] = {TVariant::I4(0), TVariant::Str(u"x")};
  DISPPARAMS p{args, nullptr, 2, 0};
  EXPECT_EQ(disp_->Invoke(16, IID_NULL, 0, DISPATCH_METHOD, &p, nullptr, nullptr, nullptr), DISP_E_EXCEPTION);
}

// Each call's error information is its own: after a call that failed with "first", a later
// failing call reports its own failure, and a call that does not raise leaves none at all.
TEST_F(DispatchTest, EachCallReportsItsOwnError) {
  struct Row {
    const char* what;
    DISPID id;
    std::vector<TVariant> args;
    HRESULT hr;
    HRESULT scode;          // 0: no EXCEPINFO expected
    const char* described;  // the call's own description, or nullptr: no error information
  } rows[] = {
      // The handler converts its VARIANT argument itself: a null is no text.
      {"conversion inside the member", 18, {TVariant::Null()}, DISP_E_EXCEPTION, DISP_E_TYPEMISMATCH,
       "Type mismatch (0x80020005)"},
      {"a member raising its own text", 16, {TVariant::Str(u"second"), TVariant::I4(0)}, DISP_E_EXCEPTION,
       E_UNEXPECTED, "second"},
      {"refused before the member runs", 15, {TVariant::I4(1)}, DISP_E_BADPARAMCOUNT, 0, nullptr},
      {"a call that succeeds", 15, {TVariant::I4(1), TVariant::I4(2)}, S_OK, 0, nullptr},
  };
  for (const Row& r : rows) {
    Invoked first;
    Call(disp_.Get(), 16, DISPATCH_METHOD, {TVariant::Str(u"first"), TVariant::I4(E_ACCESSDENIED)}, first);
    ASSERT_EQ(first.hr, DISP_E_EXCEPTION);
    ASSERT_EQ(BstrView(first.info.bstrDescription), u"first");

    Invoked out;
    Call(disp_.Get(), r.id, DISPATCH_METHOD, r.args, out);
    EXPECT_EQ(out.hr, r.hr) << r.what;
    EXPECT_EQ(out.info.scode, r.scode) << r.what;
    if (r.scode != 0) {
      EXPECT_EQ(BstrToCp949(out.info.bstrDescription), r.described) << r.what;
    }
    const std::optional<TThreadError> error = TakeThreadError();
    EXPECT_EQ(error.has_value(), r.described != nullptr) << r.what;
    if (error && r.described) {
      EXPECT_EQ(error->description, r.described) << r.what;
    }
  }
}

TEST_F(DispatchTest, ByReferenceArgumentsAreWrittenBack) {
  // VARIANT* parameters see the caller's own variants.
  TVariant first = TVariant::I4(1), second = TVariant::Str(u"two");
  Invoked swap;
  Call(disp_.Get(), 17, DISPATCH_METHOD, {TVariant::RefVariant(&first), TVariant::RefVariant(&second)}, swap);
  ASSERT_EQ(swap.hr, S_OK);
  EXPECT_EQ(first.vt, VT_BSTR);
  EXPECT_EQ(BstrView(first.bstrVal), u"two");
  EXPECT_EQ(second.vt, VT_I4);
  EXPECT_EQ(second.lVal, 1);

  // [in, out] long*: the caller's long directly, or a referenced variant converted there and back.
  LONG n = 21;
  TVariant refLong;
  refLong.vt = VT_I4 | VT_BYREF;
  refLong.plVal = &n;
  Invoked twice;
  Call(disp_.Get(), 20, DISPATCH_METHOD, {refLong}, twice);
  ASSERT_EQ(twice.hr, S_OK);
  EXPECT_EQ(n, 42);
  TVariant held = TVariant::Str(u"5");
  Call(disp_.Get(), 20, DISPATCH_METHOD, {TVariant::RefVariant(&held)}, twice);
  ASSERT_EQ(twice.hr, S_OK);
  EXPECT_EQ(held.vt, VT_I4);
  EXPECT_EQ(held.lVal, 10);
  // By value: the method works on a copy; the caller's value stays.
  TVariant byValue = TVariant::I4(7);
  Call(disp_.Get(), 20, DISPATCH_METHOD, {byValue}, twice);
  EXPECT_EQ(twice.hr, S_OK);
  EXPECT_EQ(byValue.lVal, 7);
}

TEST_F(DispatchTest, OptionalAndNamedArguments) {
  Invoked r;
  Call(disp_.Get(), 18, DISPATCH_METHOD, {TVariant::I4(5)}, r);
  ASSERT_EQ(r.hr, S_OK);
  EXPECT_EQ(BstrView(r.result.bstrVal), u"5");
  Call(disp_.Get(), 18, DISPATCH_METHOD, {TVariant::I4(5), TVariant::Str(u"x")}, r);
  ASSERT_EQ(r.hr, S_OK);
  EXPECT_EQ(BstrView(r.result.bstrVal), u"5x");

  // Add(B := 10, A := 1) by name.
  TVariant args[] = {TVariant::I4(10), TVariant::I4(1)};
  DISPID names[] = {1, 0};
  DISPPARAMS p{args, names, 2, 2};
  TVariant result;
  ASSERT_EQ(disp_->Invoke(15, IID_NULL, 0, DISPATCH_METHOD, &p, &result, nullptr, nullptr), S_OK);
  EXPECT_EQ(result.lVal, 11);
  DISPID wrong[] = {1, 5};
  p.rgdispidNamedArgs = wrong;
  UINT argErr = 99;
  EXPECT_EQ(disp_->Invoke(15, IID_NULL, 0, DISPATCH_METHOD, &p, &result, nullptr, &argErr),
            DISP_E_PARAMNOTFOUND);
  EXPECT_EQ(argErr, 1u);
}

// A page's event sink: records the events, changes the key, and fails when told to.
struct TKeySink {
  explicit TKeySink(bool answersEvents) : sink(MakeComObject<TEventSink>(DIID_ISampleEvents, answersEvents)) {
    sink->OnEvent = [this](DISPID id, DISPPARAMS* params, EXCEPINFO* info) -> HRESULT {
      EXPECT_EQ(sink->flagsSeen.back(), DISPATCH_METHOD);
      if (SHORT* key = TEventSink::KeyArgument(params); key && id == 11) {
        keySeen = *key;
        *key = newKey;
      }
      if (fail && info) {
        info->bstrDescription = SysAllocString(u"handler failed");
        info->scode = E_FAIL;
        return DISP_E_EXCEPTION;
      }
      return fail ? E_FAIL : S_OK;
    };
  }
  TKeySink(const TKeySink&) = delete;
  TKeySink& operator=(const TKeySink&) = delete;
  IDispatch* Get() const { return sink.Get(); }

  ComPtr<TEventSink> sink;
  SHORT keySeen = -1;
  SHORT newKey = 0;
  bool fail = false;
};

class EventsTest : public DispatchTest {
 protected:
  ComPtr<IConnectionPoint> Point() {
    ComPtr<IConnectionPointContainer> container;
    EXPECT_EQ(sample_->QueryInterface(IID_IConnectionPointContainer, container.PutVoid()), S_OK);
    ComPtr<IConnectionPoint> point;
    EXPECT_EQ(container->FindConnectionPoint(DIID_ISampleEvents, point.Put()), S_OK);
    return point;
  }
  SHORT PressKey(SHORT key) {
    Invoked r;
    Call(disp_.Get(), 19, DISPATCH_METHOD, {TVariant::I2(key)}, r);
    EXPECT_EQ(r.hr, S_OK);
    return r.result.iVal;
  }
};

TEST_F(EventsTest, KeyGoesByReferenceAndAFailingHandlerDoesNotReachTheControl) {
  EXPECT_EQ(PressKey(65), 65);  // no sink: the key stays

  TKeySink sink(true);
  auto point = Point();
  DWORD cookie = 0;
  ASSERT_EQ(point->Advise(sink.Get(), &cookie), S_OK);
  EXPECT_NE(cookie, 0u);
  ASSERT_TRUE(sample_->events);
  EXPECT_NE(sample_->events.Get(), static_cast<IDispatch*>(sink.Get()));  // a wrapper

  struct Row {
    SHORT newKey;
    bool fail;
    SHORT expected;
  } rows[] = {{66, false, 66}, {0, false, 0}, {0x141, false, 0x41}, {67, true, 67}};
  for (const Row& r : rows) {
    sink.newKey = r.newKey;
    sink.fail = r.fail;
    EXPECT_EQ(PressKey(65), r.expected);
    EXPECT_EQ(sink.keySeen, 65);
  }
  // The sink's failure reached nobody: no error information is left behind either.
  ComPtr<IErrorInfo> left;
  EXPECT_EQ(GetErrorInfo(0, left.Put()), S_FALSE);

  ASSERT_EQ(point->Unadvise(cookie), S_OK);
  EXPECT_FALSE(sample_->events);
  EXPECT_EQ(PressKey(65), 65);
  EXPECT_EQ(point->Unadvise(cookie), CONNECT_E_NOCONNECTION);
  EXPECT_EQ(sink.sink->heard, (std::vector<DISPID>{11, 11, 11, 11}));
}

TEST_F(EventsTest, ConnectionsAreCheckedAndCounted) {
  auto point = Point();
  IID iid;
  ASSERT_EQ(point->GetConnectionInterface(&iid), S_OK);
  EXPECT_EQ(iid, DIID_ISampleEvents);

  // A sink without the events interface is refused and the control hears nothing.
  TKeySink stranger(false);
  DWORD cookie = 77;
  EXPECT_EQ(point->Advise(stranger.Get(), &cookie), E_NOINTERFACE);
  EXPECT_EQ(cookie, 0u);
  EXPECT_EQ(sample_->sinkChanges, 0);

  TKeySink sink(true);
  ASSERT_EQ(point->Advise(sink.Get(), &cookie), S_OK);
  DWORD second = 0;
  EXPECT_EQ(point->Advise(MakeComObject<TEventSink>(DIID_ISampleEvents).Get(), &second), CONNECT_E_ADVISELIMIT);
  EXPECT_EQ(sample_->sinkChanges, 1);

  ComPtr<IEnumConnections> e;
  ASSERT_EQ(point->EnumConnections(e.Put()), S_OK);
  CONNECTDATA data[2];
  ULONG fetched = 0;
  EXPECT_EQ(e->Next(2, data, &fetched), S_FALSE);
  ASSERT_EQ(fetched, 1u);
  EXPECT_EQ(data[0].dwCookie, cookie);
  EXPECT_EQ(data[0].pUnk, static_cast<IUnknown*>(sink.Get()));
  data[0].pUnk->Release();

  ComPtr<IConnectionPointContainer> container;
  ASSERT_EQ(point->GetConnectionPointContainer(container.Put()), S_OK);
  ComPtr<IConnectionPoint> other;
  EXPECT_EQ(container->FindConnectionPoint(IID_IDispatch, other.Put()), CONNECT_E_NOCONNECTION);
  EXPECT_EQ(point->Unadvise(cookie), S_OK);
  EXPECT_EQ(sample_->sinkChanges, 2);
}

TEST_F(EventsTest, EventsAreCheckedAgainstTheSourceInterface) {
  TEventSource events(ModuleTypeInfo(HInstance(), "ISampleEvents"));
  EXPECT_THROW(ModuleTypeInfo(HInstance(), "INothing"), EOleSysError);
  TKeySink sink(true);
  TVariant key = TVariant::I2(1);
  EXPECT_EQ(events.Fire(sink.Get(), 12, {}), DISP_E_MEMBERNOTFOUND);
  EXPECT_EQ(events.Fire(sink.Get(), 1, std::span<VARIANT>(static_cast<VARIANT*>(&key), 1)), DISP_E_BADPARAMCOUNT);
  EXPECT_EQ(events.Fire(sink.Get(), 1, {}), S_OK);
  EXPECT_EQ(sink.sink->heard, (std::vector<DISPID>{1}));
}

}  // namespace
