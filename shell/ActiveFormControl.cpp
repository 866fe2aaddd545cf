#include "shell/ActiveFormControl.h"

#include "platform/com/ErrorInfo.h"
#include "platform/resources/Resources.h"

// ---- TControlRuntime ----

TControlRuntime::TControlRuntime(const TControlClass& cls) : cls_(cls) {
  const TControlIdentity& id = cls.identity;
  ComPtr<ITypeLib> lib;
  OleCheck(LoadTypeLibFromModule(HInstance(), lib.Put()));
  ComPtr<ITypeInfo> dual, events;
  OleCheck(lib->GetTypeInfoOfGuid(id.iid, dual.Put()));
  OleCheck(lib->GetTypeInfoOfGuid(id.eventsIid, events.Put()));
  OleCheck(lib->GetTypeInfoOfGuid(id.clsid, coclass_.Put()));
  TMemberTable table = StandardMembers(cls.variant);
  if (cls.ownMembers) {
    TMemberTable own = cls.ownMembers();
    for (auto& b : own) table.push_back(std::move(b));
  }
  dispatcher_ = std::make_unique<TDispatcherCore>(dual, id.ProgId(), std::move(table));
  if (!dispatcher_->Problems().empty())
    throw EOleSysError("the dispatch table does not fit the type library: " + dispatcher_->Problems().front(),
                       TYPE_E_ELEMENTNOTFOUND);
  events_ = std::make_unique<TEventSource>(events);
}

// ---- TActiveFormControl ----

HRESULT TActiveFormControl::Create(const TControlRuntime& runtime, REFIID iid, void** object) noexcept {
  if (object == nullptr) return E_POINTER;
  *object = nullptr;
  try {
    ComPtr<TActiveFormControl> control(new TActiveFormControl(runtime));
    return control->QueryInterface(iid, object);
  } catch (...) {
    return HandleComException(runtime.Class().identity.iid, runtime.Class().identity.ProgId());
  }
}

TActiveFormControl::TActiveFormControl(const TControlRuntime& runtime) : runtime_(runtime) {
  form_ = runtime.Class().createForm();
  try {
    form_->SetEventSource(&runtime.Events());
    form_->Initialize();
    points_.Add(this, runtime.Class().identity.eventsIid, 1,
                [this](IDispatch* sink) { form_->EventSinkChanged(sink); });
  } catch (...) {
    delete form_;
    throw;
  }
}

TActiveFormControl::~TActiveFormControl() {
  // The page hears OnDestroy while its sink is still connected, then the control frees its
  // own objects; only then do the connections and the form go.
  try {
    form_->DoDestroy();
  } catch (...) {
    // Nothing may leave a Release.
  }
  points_.DetachAll();
  try {
    if (embedded_) form_->SetParentWindow(0);
  } catch (...) {
  }
  delete form_;
}

HRESULT TActiveFormControl::QueryInterface(REFIID iid, void** object) {
  return QueryInterfaceTable(
      iid, object, TInterfaceRow<IDispatch>{this, {IID_IUnknown, IID_IDispatch, runtime_.Class().identity.iid}},
      TInterfaceRow<IConnectionPointContainer>{this, {IID_IConnectionPointContainer}},
      TInterfaceRow<IEmbeddedControl>{this, {IID_IEmbeddedControl}},
      TInterfaceRow<ISupportErrorInfo>{this, {IID_ISupportErrorInfo}},
      TInterfaceRow<IProvideClassInfo>{this, {IID_IProvideClassInfo}});
}

HRESULT TActiveFormControl::GetTypeInfoCount(UINT* count) {
  return runtime_.Dispatcher().GetTypeInfoCount(count);
}
HRESULT TActiveFormControl::GetTypeInfo(UINT index, LCID lcid, ITypeInfo** info) {
  return runtime_.Dispatcher().GetTypeInfo(index, lcid, info);
}
HRESULT TActiveFormControl::GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID lcid,
                                          DISPID* ids) {
  return runtime_.Dispatcher().GetIDsOfNames(iid, names, count, lcid, ids);
}
HRESULT TActiveFormControl::Invoke(DISPID id, REFIID iid, LCID lcid, WORD flags,
                                   DISPPARAMS* params, VARIANT* result, EXCEPINFO* excepInfo,
                                   UINT* argErr) {
  // A page handler may release the control from inside a call: keep it alive until the
  // call is over.
  ComPtr<TActiveFormControl> alive(this);
  return runtime_.Dispatcher().Invoke(form_, id, iid, lcid, flags, params, result, excepInfo, argErr);
}

HRESULT TActiveFormControl::EnumConnectionPoints(IEnumConnectionPoints** points) {
  return points_.EnumConnectionPoints(points);
}
HRESULT TActiveFormControl::FindConnectionPoint(REFIID iid, IConnectionPoint** point) {
  return points_.FindConnectionPoint(iid, point);
}

HRESULT TActiveFormControl::Fail() noexcept {
  return HandleComException(IID_IEmbeddedControl, runtime_.Class().identity.ProgId());
}

HRESULT TActiveFormControl::Embed(HWND parent, LONG left, LONG top, LONG width, LONG height) {
  SetErrorInfo(0, nullptr);
  if (embedded_) return E_UNEXPECTED;
  if (parent == 0 || width < 0 || height < 0) return E_INVALIDARG;
  try {
    form_->SetParentWindow(parent);
    form_->SetBounds(left, top, width, height);
    form_->Show();
    embedded_ = true;
    return S_OK;
  } catch (...) {
    return Fail();
  }
}

HRESULT TActiveFormControl::SetBounds(LONG left, LONG top, LONG width, LONG height) {
  SetErrorInfo(0, nullptr);
  if (!embedded_) return E_UNEXPECTED;
  if (width < 0 || height < 0) return E_INVALIDARG;
  try {
    form_->SetBounds(left, top, width, height);
    return S_OK;
  } catch (...) {
    return Fail();
  }
}

HRESULT TActiveFormControl::Unembed() {
  SetErrorInfo(0, nullptr);
  if (!embedded_) return S_FALSE;
  try {
    form_->Hide();
    form_->SetParentWindow(0);
    embedded_ = false;
    return S_OK;
  } catch (...) {
    return Fail();
  }
}

HRESULT TActiveFormControl::GetWindow(HWND* window) {
  if (window == nullptr) return E_POINTER;
  *window = form_->HandleAllocated() ? form_->Handle() : 0;
  return S_OK;
}

HRESULT TActiveFormControl::InterfaceSupportsErrorInfo(REFIID iid) {
  return iid == runtime_.Class().identity.iid || iid == IID_IDispatch ? S_OK : S_FALSE;
}

HRESULT TActiveFormControl::GetClassInfo(ITypeInfo** info) {
  if (info == nullptr) return E_POINTER;
  *info = runtime_.CoClassInfo();
  if (*info) (*info)->AddRef();
  return *info ? S_OK : E_UNEXPECTED;
}
