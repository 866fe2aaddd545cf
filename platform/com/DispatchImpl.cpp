#include "platform/com/DispatchImpl.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "platform/com/Bstr.h"

namespace {

const char* KindName(WORD kind) {
  switch (kind) {
    case DISPATCH_METHOD: return "method";
    case DISPATCH_PROPERTYGET: return "get";
    case DISPATCH_PROPERTYPUT: return "put";
    case DISPATCH_PROPERTYPUTREF: return "putref";
    default: return "?";
  }
}

bool IsMissing(const VARIANT& v) { return v.vt == VT_ERROR && v.scode == DISP_E_PARAMNOTFOUND; }

// Room for a call's per-parameter data: on the stack for the usual few, else on the heap.
template <class T>
class TScratch {
 public:
  explicit TScratch(std::size_t n) {
    data_ = small_.data();
    if (n > small_.size()) {
      big_.resize(n);
      data_ = big_.data();
    }
  }
  TScratch(const TScratch&) = delete;
  TScratch& operator=(const TScratch&) = delete;
  T* Data() { return data_; }
  T& operator[](std::size_t i) { return data_[i]; }

 private:
  std::array<T, 16> small_;
  std::vector<T> big_;
  T* data_ = nullptr;
};

// The converted argument of one parameter, and where to write it back after the call.
struct Slot {
  VARIANT value;      // what the handler sees
  VARIANT local;      // storage a by-reference value points at, when the caller's is not it
  VARIANT* writeBack; // the caller's VT_VARIANT|VT_BYREF target, or nullptr
};

void* ValuePointer(VARIANT& v) {
  // The address of the value field for the variant's type; all share the union's start.
  return &v.lVal;
}

// Argument mapping: which rgvarg entry feeds each of the n parameters (-1: none).
// Positional arguments come last to first in rgvarg; a put's value is the named
// DISPID_PROPERTYPUT one and fills the last parameter.
HRESULT MapArguments(const FuncDescription& f, const DISPPARAMS& params, bool put, int* source,
                     UINT* argErr) {
  const UINT n = f.argCount;
  const UINT cArgs = params.cArgs, cNamed = params.cNamedArgs;
  const UINT positional = cArgs - cNamed;
  std::fill(source, source + n, -1);
  UINT positionalCapacity = put ? n - 1 : n;
  if (positional > positionalCapacity) return DISP_E_BADPARAMCOUNT;
  for (UINT i = 0; i < positional; ++i) source[i] = static_cast<int>(cArgs - 1 - i);
  if (put) {
    source[n - 1] = 0;  // the named DISPID_PROPERTYPUT argument
  } else {
    for (UINT k = 0; k < cNamed; ++k) {
      DISPID pid = params.rgdispidNamedArgs[k];
      if (pid < 0 || static_cast<UINT>(pid) >= n || source[pid] != -1) {
        if (argErr) *argErr = k;
        return DISP_E_PARAMNOTFOUND;
      }
      source[pid] = static_cast<int>(k);
    }
  }
  if (cNamed == 0 && !put && positional < f.requiredCount) return DISP_E_BADPARAMCOUNT;
  return S_OK;
}

// Coercion of one present argument to its parameter's declared type. A by-reference
// parameter points at the caller's own storage when it has the exact type, else at the
// slot's local copy (written back after the call when the caller passed a variant by
// reference).
HRESULT CoerceArgument(const TypeRef& type, VARIANT& arg, Slot& s) {
  const VARTYPE vt = type.vt;
  if (!type.byRef)
    return vt == VT_VARIANT ? VariantCopyInd(&s.value, &arg) : VariantChangeType(&s.value, &arg, 0, vt);
  if (vt == VT_VARIANT) {
    if (arg.vt == (VT_VARIANT | VT_BYREF) && arg.pvarVal != nullptr) {
      s.value.vt = VT_VARIANT | VT_BYREF;
      s.value.pvarVal = arg.pvarVal;
      return S_OK;
    }
    const HRESULT conv = VariantCopyInd(&s.local, &arg);
    s.value.vt = VT_VARIANT | VT_BYREF;
    s.value.pvarVal = &s.local;
    return conv;
  }
  if (arg.vt == (vt | VT_BYREF) && arg.byref != nullptr) {
    s.value = arg;  // the caller's own storage
    return S_OK;
  }
  const HRESULT conv = VariantChangeType(&s.local, &arg, 0, vt);
  if (SUCCEEDED(conv)) {
    s.value.vt = vt | VT_BYREF;
    s.value.byref = ValuePointer(s.local);
    if (arg.vt == (VT_VARIANT | VT_BYREF)) s.writeBack = arg.pvarVal;
  }
  return conv;
}

// The converted arguments of one call, in declaration order; frees what it made.
class TCallArguments {
 public:
  explicit TCallArguments(UINT n) : n_(n), slots_(n), values_(n) {}
  ~TCallArguments() { Clear(); }
  TCallArguments(const TCallArguments&) = delete;
  TCallArguments& operator=(const TCallArguments&) = delete;

  // Fills every slot from the mapped arguments; a left-out optional parameter gets
  // DISP_E_PARAMNOTFOUND, a left-out required one fails the call.
  HRESULT Coerce(const FuncDescription& f, DISPPARAMS& params, const int* source, UINT* argErr) {
    for (UINT i = 0; i < n_; ++i) {
      Slot& s = slots_[i];
      VariantInit(&s.value);
      VariantInit(&s.local);
      s.writeBack = nullptr;
      ++prepared_;
      const ParamDescription& p = f.params[i];
      VARIANT* arg = source[i] >= 0 ? &params.rgvarg[source[i]] : nullptr;
      if (arg == nullptr || IsMissing(*arg)) {
        if (p.flags & PARAMFLAG_FOPT) {
          s.value.vt = VT_ERROR;
          s.value.scode = DISP_E_PARAMNOTFOUND;
          continue;
        }
        if (arg && argErr) *argErr = static_cast<UINT>(source[i]);
        return arg || params.cNamedArgs > 0 ? DISP_E_PARAMNOTOPTIONAL : DISP_E_BADPARAMCOUNT;
      }
      const HRESULT conv = CoerceArgument(p.type, *arg, s);
      if (FAILED(conv)) {
        if (argErr) *argErr = static_cast<UINT>(source[i]);
        if (conv == E_OUTOFMEMORY) return E_OUTOFMEMORY;
        return conv == DISP_E_OVERFLOW ? DISP_E_OVERFLOW : DISP_E_TYPEMISMATCH;
      }
    }
    return S_OK;
  }

  // The arguments as the handler sees them.
  std::span<VARIANT> Values() {
    for (UINT i = 0; i < n_; ++i) values_[i] = slots_[i].value;
    return std::span<VARIANT>(values_.Data(), n_);
  }
  // After the handler: it may have replaced by-value arguments; whatever they hold now is
  // freed with the rest.
  void TakeBackValues() {
    for (UINT i = 0; i < n_; ++i)
      if (!(slots_[i].value.vt & VT_BYREF)) slots_[i].value = values_[i];
  }
  // The by-reference values the caller passed as variants by reference get their new value.
  void WriteBack() {
    for (UINT i = 0; i < n_; ++i)
      if (slots_[i].writeBack != nullptr) VariantCopy(slots_[i].writeBack, &slots_[i].local);
  }
  void Clear() {
    for (UINT i = 0; i < prepared_; ++i) {
      VariantClear(&slots_[i].local);
      if (!(slots_[i].value.vt & VT_BYREF)) VariantClear(&slots_[i].value);
    }
    prepared_ = 0;
  }

 private:
  UINT n_;
  UINT prepared_ = 0;
  TScratch<Slot> slots_;
  TScratch<VARIANT> values_;
};

// The handler with the coerced arguments; an exception it raises becomes its HRESULT and
// the thread's error information.
HRESULT RunHandler(const DispatchHandler& handler, void* self, TDispatchCall&& call, const IID& iid,
                   const std::string& source) {
  try {
    handler(self, call);
    return S_OK;
  } catch (...) {
    return HandleComException(iid, source);
  }
}

// The handler's result in the declared result type, handed to the caller's result (when
// there is one); no result type: nothing is handed.
HRESULT ConvertResult(const FuncDescription& f, VARIANT& out, VARIANT* result) {
  if (f.result.vt == VT_VOID) return S_OK;
  if (out.vt == VT_EMPTY && (f.result.vt == VT_DISPATCH || f.result.vt == VT_UNKNOWN)) {
    out.vt = f.result.vt;  // no object
  } else if (f.result.vt != VT_VARIANT && out.vt != f.result.vt) {
    HRESULT conv = VariantChangeType(&out, &out, 0, f.result.vt);
    if (FAILED(conv)) {
      VariantClear(&out);
      return conv;
    }
  }
  if (result) {
    *result = out;
    VariantInit(&out);
  }
  return S_OK;
}

}  // namespace

// --- TDispatchCall ---

VARIANT& TDispatchCall::Arg(UINT index) {
  if (index >= args_.size())
    throw EOleSysError("argument " + std::to_string(index) + " of '" + func_.name + "' out of range",
                       DISP_E_BADPARAMCOUNT);
  return args_[index];
}

bool TDispatchCall::Present(UINT index) { return index < args_.size() && !IsMissing(args_[index]); }

VARIANT& TDispatchCall::Variant(UINT index) {
  VARIANT& v = Arg(index);
  if (v.vt == (VT_VARIANT | VT_BYREF)) return *v.pvarVal;
  return v;
}

namespace {
TVariant Converted(const VARIANT& v, VARTYPE vt) {
  TVariant out;
  OleCheckCode(VariantChangeType(&out, &v, 0, vt));
  return out;
}
}  // namespace

bool TDispatchCall::Bool(UINT index) { return Converted(Arg(index), VT_BOOL).boolVal != 0; }
LONG TDispatchCall::Long(UINT index) { return Converted(Arg(index), VT_I4).lVal; }
SHORT TDispatchCall::Short(UINT index) { return Converted(Arg(index), VT_I2).iVal; }
std::string TDispatchCall::Text(UINT index) {
  return BstrToCp949(Converted(Arg(index), VT_BSTR).bstrVal);
}
IDispatch* TDispatchCall::Dispatch(UINT index) {
  VARIANT& v = Variant(index);
  if (v.vt == VT_DISPATCH) return v.pdispVal;
  if (v.vt == (VT_DISPATCH | VT_BYREF)) return v.ppdispVal ? *v.ppdispVal : nullptr;
  if (v.vt == VT_EMPTY || v.vt == VT_NULL) return nullptr;
  throw EOleSysError("argument " + std::to_string(index) + " of '" + func_.name + "' is no object",
                     DISP_E_TYPEMISMATCH);
}

void TDispatchCall::Return(VARIANT&& value) {
  VariantClear(&result_);
  result_ = value;
  VariantInit(&value);
}
void TDispatchCall::ReturnBool(bool value) { Return(TVariant::Bool(value)); }
void TDispatchCall::ReturnLong(LONG value) { Return(TVariant::I4(value)); }
void TDispatchCall::ReturnShort(SHORT value) { Return(TVariant::I2(value)); }
void TDispatchCall::ReturnColor(OLE_COLOR value) { Return(TVariant::UI4(value)); }
void TDispatchCall::ReturnText(std::string_view cp949) { Return(TVariant::Cp949(cp949)); }
void TDispatchCall::ReturnDispatch(IDispatch* object) { Return(TVariant::Dispatch(object)); }

// --- TDispatcherCore ---

TDispatcherCore::TDispatcherCore(ComPtr<ITypeInfo> info, std::string source,
                                 std::vector<Binding> bindings)
    : info_(std::move(info)), source_(std::move(source)), bindings_(std::move(bindings)) {
  if (!info_) throw EOleSysError("dispatch needs type information", E_POINTER);
  const TypeDescription& t = *info_->GetDescription();
  iid_ = t.guid;
  for (const FuncDescription& f : t.funcs) entries_.push_back({f.id, f.invkind, &f, nullptr});
  std::sort(entries_.begin(), entries_.end(), [](const Entry& a, const Entry& b) {
    return a.id != b.id ? a.id < b.id : a.kind < b.kind;
  });
  for (const Binding& b : bindings_) {
    auto it = std::find_if(entries_.begin(), entries_.end(),
                           [&](const Entry& e) { return e.id == b.id && e.kind == b.kind; });
    if (it == entries_.end()) {
      problems_.push_back("no member " + std::to_string(b.id) + " (" + KindName(b.kind) + ") in '" +
                          t.name + "'");
    } else if (it->handler != nullptr) {
      problems_.push_back("member " + std::to_string(b.id) + " (" + KindName(b.kind) + ") bound twice");
    } else {
      it->handler = &b.handler;
    }
  }
  for (const Entry& e : entries_)
    if (e.handler == nullptr)
      problems_.push_back("'" + e.func->name + "' (" + KindName(e.kind) + ") has no handler");
}

const TDispatcherCore::Entry* TDispatcherCore::Find(DISPID id, WORD kind) const {
  auto it = std::lower_bound(entries_.begin(), entries_.end(), std::pair(id, kind),
                             [](const Entry& e, const std::pair<DISPID, WORD>& k) {
                               return e.id != k.first ? e.id < k.first : e.kind < k.second;
                             });
  if (it == entries_.end() || it->id != id || it->kind != kind) return nullptr;
  return &*it;
}

HRESULT TDispatcherCore::GetTypeInfoCount(UINT* count) const noexcept {
  if (count == nullptr) return E_INVALIDARG;
  *count = 1;
  return S_OK;
}

HRESULT TDispatcherCore::GetTypeInfo(UINT index, LCID, ITypeInfo** info) const noexcept {
  if (info == nullptr) return E_INVALIDARG;
  *info = nullptr;
  if (index != 0) return DISP_E_BADINDEX;
  info_->AddRef();
  *info = info_.Get();
  return S_OK;
}

HRESULT TDispatcherCore::GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID,
                                       DISPID* ids) const noexcept {
  SetErrorInfo(0, nullptr);
  if (iid != IID_NULL) return DISP_E_UNKNOWNINTERFACE;
  return info_->GetIDsOfNames(names, count, ids);
}

HRESULT TDispatcherCore::Invoke(void* self, DISPID id, REFIID iid, LCID, WORD flags,
                                DISPPARAMS* params, VARIANT* result, EXCEPINFO* excepInfo,
                                UINT* argErr) const noexcept {
  // What a caller finds on the thread after this call is this call's own failure or
  // nothing, never an earlier call's.
  SetErrorInfo(0, nullptr);
  if (iid != IID_NULL) return DISP_E_UNKNOWNINTERFACE;
  if (params == nullptr) return E_INVALIDARG;
  if ((params->cArgs > 0 && params->rgvarg == nullptr) || params->cNamedArgs > params->cArgs ||
      (params->cNamedArgs > 0 && params->rgdispidNamedArgs == nullptr))
    return E_INVALIDARG;
  if (result) VariantInit(result);
  if (excepInfo) std::memset(excepInfo, 0, sizeof *excepInfo);

  const Entry* e = nullptr;
  bool put = (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) != 0;
  if (put) {
    if (flags & (DISPATCH_METHOD | DISPATCH_PROPERTYGET)) return E_INVALIDARG;
    const Entry* byRef = (flags & DISPATCH_PROPERTYPUTREF) ? Find(id, DISPATCH_PROPERTYPUTREF) : nullptr;
    const Entry* byValue = (flags & DISPATCH_PROPERTYPUT) ? Find(id, DISPATCH_PROPERTYPUT) : nullptr;
    // Both flags: an object goes by reference when the member takes it so.
    bool objectArg = params->cArgs > 0 && (params->rgvarg[0].vt & VT_TYPEMASK) == VT_DISPATCH;
    e = byRef && (objectArg || !byValue) ? byRef : byValue;
  } else {
    if (flags & DISPATCH_METHOD) e = Find(id, DISPATCH_METHOD);
    if (!e && (flags & DISPATCH_PROPERTYGET)) e = Find(id, DISPATCH_PROPERTYGET);
  }
  if (e == nullptr || e->handler == nullptr) return DISP_E_MEMBERNOTFOUND;
  if (put && (params->cNamedArgs != 1 || params->rgdispidNamedArgs[0] != DISPID_PROPERTYPUT))
    return DISP_E_PARAMNOTFOUND;
  try {
    return Call(self, *e, *params, put, result, excepInfo, argErr);
  } catch (...) {
    return E_OUTOFMEMORY;  // only the dispatcher's own allocations can get here
  }
}

HRESULT TDispatcherCore::Call(void* self, const Entry& e, DISPPARAMS& params, bool put,
                              VARIANT* result, EXCEPINFO* excepInfo, UINT* argErr) const {
  const FuncDescription& f = *e.func;
  const UINT n = f.argCount;
  TScratch<int> source(n);
  if (HRESULT hr = MapArguments(f, params, put, source.Data(), argErr); FAILED(hr)) return hr;
  TCallArguments args(n);
  if (HRESULT hr = args.Coerce(f, params, source.Data(), argErr); FAILED(hr)) {
    args.Clear();
    return hr;
  }

  VARIANT out;
  VariantInit(&out);
  HRESULT hr = RunHandler(*e.handler, self, TDispatchCall(f, args.Values(), out), iid_, source_);
  args.TakeBackValues();
  if (SUCCEEDED(hr)) {
    args.WriteBack();
    hr = ConvertResult(f, out, result);
    VariantClear(&out);
    args.Clear();
    return hr;
  }
  VariantClear(&out);
  args.Clear();
  FillExceptionInfo(excepInfo, hr);
  return DISP_E_EXCEPTION;
}

void TDispatcherCore::FillExceptionInfo(EXCEPINFO* excepInfo, HRESULT hr) const {
  if (!excepInfo) return;
  excepInfo->scode = hr;
  ComPtr<IErrorInfo> error;
  if (GetErrorInfo(0, error.Put()) == S_OK) {
    error->GetSource(&excepInfo->bstrSource);
    error->GetDescription(&excepInfo->bstrDescription);
    SetErrorInfo(0, error.Get());  // still there for callers that ask the thread
  } else {
    excepInfo->bstrSource = BstrFromCp949(source_);
    excepInfo->bstrDescription = BstrFromUtf8(HResultText(hr));
  }
}

// --- events ---

HRESULT InvokeEvent(IDispatch* sink, DISPID id, std::span<VARIANT> args) {
  if (sink == nullptr) return E_POINTER;
  TScratch<VARIANT> reversed(args.size());
  for (std::size_t i = 0; i < args.size(); ++i) reversed[args.size() - 1 - i] = args[i];
  DISPPARAMS params{args.empty() ? nullptr : reversed.Data(), nullptr, static_cast<UINT>(args.size()), 0};
  return sink->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, nullptr,
                      nullptr, nullptr);
}

TEventSource::TEventSource(ComPtr<ITypeInfo> events) : events_(std::move(events)) {
  if (!events_) throw EOleSysError("events need type information", E_POINTER);
}

HRESULT TEventSource::Fire(IDispatch* sink, DISPID id, std::span<VARIANT> args) const {
  const FuncDescription* f = Events().FindFunc(id, DISPATCH_METHOD);
  if (f == nullptr) return DISP_E_MEMBERNOTFOUND;
  if (args.size() != f->argCount) return DISP_E_BADPARAMCOUNT;
  if (sink == nullptr) return S_OK;
  return InvokeEvent(sink, id, args);
}
