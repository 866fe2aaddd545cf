#pragma once
// Shared by the tests and benchmarks that reach an object as a page's script does: a member
// found by name and called through IDispatch::Invoke with its arguments in declaration
// order, the event sink a page connects to a control, and a server library loaded by hand.

#include <dlfcn.h>
#include <stdio.h>

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/com/Bstr.h"
#include "platform/com/ComServer.h"
#include "platform/com/ConnectionPoint.h"
#include "platform/com/ErrorInfo.h"
#include "platform/com/Unknown.h"
#include "platform/com/Variant.h"

// A member's DISPID, DISPID_UNKNOWN when the object has no member of that name.
inline DISPID DispIdOf(IDispatch* d, const char16_t* name) {
  std::u16string n(name);
  LPOLESTR names[1] = {n.data()};
  DISPID id = DISPID_UNKNOWN;
  if (FAILED(d->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id))) return DISPID_UNKNOWN;
  return id;
}

// The thread's error information, taken as a caller takes it after a failed call: its source
// and description (code page 949); nullopt when the thread holds none.
struct TThreadError {
  std::string source, description;
};
inline std::optional<TThreadError> TakeThreadError() {
  ComPtr<IErrorInfo> error;
  if (GetErrorInfo(0, error.Put()) != S_OK) return std::nullopt;
  TBstr source, description;
  error->GetSource(source.Put());
  error->GetDescription(description.Put());
  return TThreadError{source.ToCp949(), description.ToCp949()};
}

// The outcome of one Invoke.
struct TCallResult {
  HRESULT hr = E_FAIL;
  TVariant result;
  std::string error;   // the error description (code page 949)
  std::string source;  // the error source
  std::string Text() const { return result.vt == VT_BSTR ? BstrToCp949(result.bstrVal) : "<not text>"; }
};

// Calls a member by its DISPID with its arguments in declaration order (Invoke takes them
// last first).
inline TCallResult CallById(IDispatch* d, DISPID id, std::vector<TVariant> args = {}, WORD kind = DISPATCH_METHOD) {
  std::vector<VARIANT> reversed(args.rbegin(), args.rend());
  DISPPARAMS p{reversed.data(), nullptr, static_cast<UINT>(reversed.size()), 0};
  TCallResult r;
  EXCEPINFO info{};
  r.hr = d->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, kind, &p, &r.result, &info, nullptr);
  if (r.hr == DISP_E_EXCEPTION) {
    r.error = info.bstrDescription ? BstrToCp949(info.bstrDescription) : "";
    r.source = info.bstrSource ? BstrToCp949(info.bstrSource) : "";
  }
  ClearExcepInfo(&info);
  return r;
}
// The same by the member's name; DISP_E_UNKNOWNNAME when there is none.
inline TCallResult CallByName(IDispatch* d, const char16_t* name, std::vector<TVariant> args = {},
                              WORD kind = DISPATCH_METHOD) {
  const DISPID id = DispIdOf(d, name);
  if (id == DISPID_UNKNOWN) return {DISP_E_UNKNOWNNAME, {}, {}, {}};
  return CallById(d, id, std::move(args), kind);
}

// Sets a property by its name, as a page's assignment does.
inline HRESULT PutByName(IDispatch* d, const char16_t* name, TVariant value) {
  const DISPID id = DispIdOf(d, name);
  if (id == DISPID_UNKNOWN) return DISP_E_UNKNOWNNAME;
  DISPID named = DISPID_PROPERTYPUT;
  DISPPARAMS p{&value, &named, 1, 1};
  return d->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYPUT, &p, nullptr, nullptr, nullptr);
}

// A page's event sink: answers for IUnknown, IDispatch and, unless told not to, the events'
// interface; records each DISPID it hears with its dispatch flags, and hands the call to
// OnEvent when set (which may change by-reference arguments and gives the result).
class TEventSink final : public TComObject, public IDispatch {
 public:
  using THandler = std::function<HRESULT(DISPID id, DISPPARAMS* params, EXCEPINFO* info)>;

  explicit TEventSink(const IID& events, bool answersEvents = true) : events_(events), answers_(answersEvents) {}

  HRESULT QueryInterface(REFIID iid, void** object) override {
    if (!answers_) return QueryInterfaceAs<IDispatch>(this, iid, object, {IID_IUnknown, IID_IDispatch});
    return QueryInterfaceAs<IDispatch>(this, iid, object, {IID_IUnknown, IID_IDispatch, events_});
  }
  BADUK_COM_REFCOUNT
  HRESULT GetTypeInfoCount(UINT* count) override {
    *count = 0;
    return S_OK;
  }
  HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  HRESULT Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT*, EXCEPINFO* info,
                 UINT*) override {
    heard.push_back(id);
    flagsSeen.push_back(flags);
    return OnEvent ? OnEvent(id, params, info) : S_OK;
  }

  // The one argument of a call when it is a 16-bit integer by reference (a key), else null.
  static SHORT* KeyArgument(DISPPARAMS* params) {
    if (!params || params->cArgs != 1 || params->rgvarg[0].vt != (VT_BYREF | VT_I2)) return nullptr;
    return params->rgvarg[0].piVal;
  }

  std::vector<DISPID> heard;
  std::vector<WORD> flagsSeen;
  THandler OnEvent;

 private:
  IID events_;
  bool answers_;
};

// Connects a sink to an object's events; the cookie, or 0 when refused (hr says why).
inline DWORD ConnectEvents(IUnknown* object, const IID& events, IDispatch* sink, HRESULT* hr = nullptr) {
  ComPtr<IConnectionPointContainer> container;
  ComPtr<IConnectionPoint> point;
  HRESULT r = object->QueryInterface(IID_IConnectionPointContainer, container.PutVoid());
  if (SUCCEEDED(r)) r = container->FindConnectionPoint(events, point.Put());
  DWORD cookie = 0;
  if (SUCCEEDED(r)) r = point->Advise(sink, &cookie);
  if (hr) *hr = r;
  return SUCCEEDED(r) ? cookie : 0;
}

// An in-process server library loaded with dlopen, as a client that bypasses the registry
// loads it, with its four exports (each null when the library lacks it). Unload lets go of
// this reference; the destructor does it too.
class TLoadedServer {
 public:
  TLoadedServer() = default;
  TLoadedServer(const TLoadedServer&) = delete;
  TLoadedServer& operator=(const TLoadedServer&) = delete;
  ~TLoadedServer() { Unload(); }

  // False when dlopen fails (dlerror() says why) or an export is missing.
  bool Load(const std::string& path) {
    Unload();
    handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_) return false;
    GetClassObject = reinterpret_cast<DllGetClassObjectFunction>(dlsym(handle_, "DllGetClassObject"));
    CanUnloadNow = reinterpret_cast<DllCanUnloadNowFunction>(dlsym(handle_, "DllCanUnloadNow"));
    RegisterServer = reinterpret_cast<DllRegisterServerFunction>(dlsym(handle_, "DllRegisterServer"));
    UnregisterServer = reinterpret_cast<DllRegisterServerFunction>(dlsym(handle_, "DllUnregisterServer"));
    return GetClassObject && CanUnloadNow && RegisterServer && UnregisterServer;
  }
  bool Loaded() const { return handle_ != nullptr; }
  void Unload() {
    if (handle_) dlclose(handle_);
    handle_ = nullptr;
    GetClassObject = nullptr;
    CanUnloadNow = nullptr;
    RegisterServer = nullptr;
    UnregisterServer = nullptr;
  }

  DllGetClassObjectFunction GetClassObject = nullptr;
  DllCanUnloadNowFunction CanUnloadNow = nullptr;
  DllRegisterServerFunction RegisterServer = nullptr;
  DllRegisterServerFunction UnregisterServer = nullptr;

 private:
  void* handle_ = nullptr;
};

// The names a shared library exports (its defined dynamic symbols), as nm lists them;
// nothing when nm cannot read it.
inline std::optional<std::set<std::string>> ExportedNames(const std::string& library) {
  FILE* p = ::popen(("nm -D --defined-only '" + library + "'").c_str(), "r");
  if (!p) return std::nullopt;
  std::set<std::string> names;
  char line[512];
  while (::fgets(line, sizeof line, p)) {
    std::string s(line);
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
    const auto space = s.find_last_of(' ');
    names.insert(space == std::string::npos ? s : s.substr(space + 1));
  }
  if (::pclose(p) != 0) return std::nullopt;
  return names;
}
