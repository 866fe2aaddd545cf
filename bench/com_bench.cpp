// Dispatch through the type library, as a page reaches a control: IDispatch::Invoke of a
// property get (the target is under 1 us per call), of a text get, of a put that converts
// its argument, and the name lookup a page does first.
#include <benchmark/benchmark.h>

#include "platform/com/Bstr.h"
#include "platform/com/DispatchImpl.h"

namespace {

const char kIdl[] = R"(
[uuid(6B2C8D20-1E3F-4A5B-8C6D-7E8F90A1B2C3), version(1.0)]
library combench {
  [uuid(6B2C8D21-1E3F-4A5B-8C6D-7E8F90A1B2C3), dual, oleautomation]
  interface IBench : IDispatch {
    [propget, id(1), hidden] HRESULT Visible([out, retval] VARIANT_BOOL* Value);
    [propput, id(1), hidden] HRESULT Visible([in] VARIANT_BOOL Value);
    [propget, id(2)] HRESULT AutoScroll([out, retval] VARIANT_BOOL* Value);
    [propput, id(2)] HRESULT AutoScroll([in] VARIANT_BOOL Value);
    [propget, id(6)] HRESULT PixelsPerInch([out, retval] long* Value);
    [propput, id(6)] HRESULT PixelsPerInch([in] long Value);
    [propget, id(-518)] HRESULT Caption([out, retval] BSTR* Value);
    [propput, id(-518)] HRESULT Caption([in] BSTR Value);
  };
};)";

class TBench final : public TComObject, public TDispatchImpl<TBench> {
 public:
  TBench() : TDispatchImpl<TBench>(Dispatcher()) {}
  HRESULT QueryInterface(REFIID iid, void** object) override {
    return QueryInterfaceAs<IDispatch>(this, iid, object, {IID_IUnknown, IID_IDispatch});
  }
  BADUK_COM_REFCOUNT

  static const TDispatcher<TBench>& Dispatcher() {
    using C = TDispatchCall;
    static const TDispatcher<TBench> d(TypeInfo(), "combench.Bench", {
        {1, DISPATCH_PROPERTYGET, [](TBench& b, C& c) { c.ReturnBool(b.visible); }},
        {1, DISPATCH_PROPERTYPUT, [](TBench& b, C& c) { b.visible = c.Bool(0); }},
        {2, DISPATCH_PROPERTYGET, [](TBench& b, C& c) { c.ReturnBool(b.autoScroll); }},
        {2, DISPATCH_PROPERTYPUT, [](TBench& b, C& c) { b.autoScroll = c.Bool(0); }},
        {6, DISPATCH_PROPERTYGET, [](TBench& b, C& c) { c.ReturnLong(b.ppi); }},
        {6, DISPATCH_PROPERTYPUT, [](TBench& b, C& c) { b.ppi = c.Long(0); }},
        {-518, DISPATCH_PROPERTYGET, [](TBench& b, C& c) { c.ReturnText(b.caption); }},
        {-518, DISPATCH_PROPERTYPUT, [](TBench& b, C& c) { b.caption = c.Text(0); }},
    });
    return d;
  }

  bool visible = true, autoScroll = false;
  LONG ppi = 96;
  std::string caption = "\xB9\xD9\xB5\xCF \xB0\xAD\xC1\xC2";

 private:
  static ComPtr<ITypeInfo> TypeInfo() {
    ComPtr<ITypeLib> lib;
    OleCheck(LoadTypeLibFromText(kIdl, lib.Put()));
    ComPtr<ITypeInfo> info;
    OleCheck(GetTypeInfoOfName(lib.Get(), "IBench", info.Put()));
    return info;
  }
};

// Gets of one property, the value read from the member that holds it; freeing the result
// (a string's) is part of a get's cost to the caller.
template <class T>
void InvokePropertyGet(benchmark::State& state, DISPID id, T VARIANT::*value) {
  auto object = MakeComObject<TBench>();
  IDispatch* d = object.Get();
  DISPPARAMS none{nullptr, nullptr, 0, 0};
  for (auto _ : state) {
    VARIANT result;
    HRESULT hr = d->Invoke(id, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &result, nullptr, nullptr);
    benchmark::DoNotOptimize(hr);
    benchmark::DoNotOptimize(result.*value);
    VariantClear(&result);
  }
}

void BM_InvokePropertyGetBool(benchmark::State& state) { InvokePropertyGet(state, 1, &VARIANT::boolVal); }
BENCHMARK(BM_InvokePropertyGetBool);

void BM_InvokePropertyGetText(benchmark::State& state) { InvokePropertyGet(state, -518, &VARIANT::bstrVal); }
BENCHMARK(BM_InvokePropertyGetText);

void BM_InvokePropertyPutBoolFromLong(benchmark::State& state) {
  auto object = MakeComObject<TBench>();
  IDispatch* d = object.Get();
  VARIANT one;
  VariantInit(&one);
  one.vt = VT_I4;
  one.lVal = 1;
  DISPID named = DISPID_PROPERTYPUT;
  DISPPARAMS put{&one, &named, 1, 1};
  for (auto _ : state) {
    HRESULT hr = d->Invoke(2, IID_NULL, 0, DISPATCH_PROPERTYPUT, &put, nullptr, nullptr, nullptr);
    benchmark::DoNotOptimize(hr);
  }
}
BENCHMARK(BM_InvokePropertyPutBoolFromLong);

void BM_GetIDsOfNames(benchmark::State& state) {
  auto object = MakeComObject<TBench>();
  IDispatch* d = object.Get();
  std::u16string name = u"pixelsperinch";
  LPOLESTR names[] = {name.data()};
  for (auto _ : state) {
    DISPID id;
    HRESULT hr = d->GetIDsOfNames(IID_NULL, names, 1, 0, &id);
    benchmark::DoNotOptimize(hr);
    benchmark::DoNotOptimize(id);
  }
}
BENCHMARK(BM_GetIDsOfNames);

}  // namespace
