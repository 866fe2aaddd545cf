#include "shell/ControlServer.h"

#include <memory>
#include <mutex>

#include "platform/com/ComRegistry.h"
#include "platform/com/ErrorInfo.h"
#include "platform/com/TypeLib.h"

namespace {

// The library's one class factory. It lives as long as the library; while a client holds
// it, it counts as a living object of the library (DllCanUnloadNow says S_FALSE), as does
// every LockServer(TRUE).
class TControlFactory final : public IClassFactory {
 public:
  explicit TControlFactory(const TControlClass& cls) : cls_(cls) {}

  HRESULT QueryInterface(REFIID iid, void** object) override {
    return QueryInterfaceAs<IClassFactory>(this, iid, object, {IID_IUnknown, IID_IClassFactory});
  }
  ULONG AddRef() override {
    long n = refs_.fetch_add(1) + 1;
    if (n == 1) ModuleObjectCount().fetch_add(1);
    return static_cast<ULONG>(n);
  }
  ULONG Release() override {
    long n = refs_.fetch_sub(1) - 1;
    if (n == 0) ModuleObjectCount().fetch_sub(1);
    return static_cast<ULONG>(n);
  }
  HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** object) override {
    if (object == nullptr) return E_POINTER;
    *object = nullptr;
    if (outer != nullptr) return CLASS_E_NOAGGREGATION;
    const TControlRuntime* runtime = nullptr;
    try {
      runtime = &ControlRuntime(cls_);
    } catch (...) {
      return HandleComException(cls_.identity.iid, cls_.identity.ProgId());
    }
    return TActiveFormControl::Create(*runtime, iid, object);
  }
  HRESULT LockServer(BOOL lock) override {
    if (lock) ModuleObjectCount().fetch_add(1);
    else ModuleObjectCount().fetch_sub(1);
    return S_OK;
  }

 private:
  const TControlClass& cls_;
  std::atomic<long> refs_{0};
};

TControlFactory& Factory(const TControlClass& cls) {
  static TControlFactory factory(cls);
  return factory;
}

std::string ClsidKey(const TControlIdentity& id) { return "CLSID\\" + GuidToString(id.clsid); }

}  // namespace

const TControlRuntime& ControlRuntime(const TControlClass& cls) {
  // A failed first attempt is tried again on the next creation.
  static std::mutex m;
  static std::unique_ptr<TControlRuntime> runtime;
  std::lock_guard lock(m);
  if (!runtime) runtime = std::make_unique<TControlRuntime>(cls);
  return *runtime;
}

std::vector<TRegistryEntry> ControlRegistryEntries(const TControlIdentity& id,
                                                   const std::string& description,
                                                   const std::string& libraryPath) {
  const std::string k = ClsidKey(id);
  const std::string progId = id.ProgId();
  const std::string clsid = GuidToString(id.clsid);
  return {
      {k, "", description},
      {k + "\\InprocServer32", "", libraryPath},
      {k + "\\InprocServer32", "ThreadingModel", "Apartment"},
      {progId, "", description},
      {progId + "\\Clsid", "", clsid},
      {k + "\\ProgID", "", progId},
      {k + "\\Version", "", "1.0"},
      {k + "\\TypeLib", "", GuidToString(id.libid)},
      {k + "\\MiscStatus", "", "0"},
      {k + "\\MiscStatus\\1", "", std::to_string(kControlMiscStatus)},
      {k + "\\ToolboxBitmap32", "", libraryPath + ",1"},
      {k + "\\Control", "", "", true},
      {k + "\\Verb", "", "", true},
      {k + "\\Verb\\0", "", "Properties,0,2"},
  };
}

HRESULT ControlGetClassObject(const TControlClass& cls, REFCLSID clsid, REFIID iid,
                              void** object) noexcept {
  if (object == nullptr) return E_POINTER;
  *object = nullptr;
  if (clsid != cls.identity.clsid) return CLASS_E_CLASSNOTAVAILABLE;
  return Factory(cls).QueryInterface(iid, object);
}

HRESULT ControlRegisterServer(const TControlClass& cls, HMODULE module,
                              const std::string& libraryPath) noexcept {
  try {
    ComPtr<ITypeLib> lib;
    if (FAILED(LoadTypeLibFromModule(module, lib.Put()))) return E_FAIL;
    if (FAILED(RegisterTypeLib(lib.Get(), libraryPath.c_str(), nullptr))) return E_FAIL;
    // The description is the class's help string, as the type library gives it.
    const TypeDescription* coclass = lib->GetDescription()->FindType(cls.identity.clsid);
    if (coclass == nullptr || coclass->kind != TypeKind::CoClass) return E_FAIL;
    const std::string description =
        coclass->helpString.empty() ? cls.identity.Description() : coclass->helpString;
    for (const TRegistryEntry& e : ControlRegistryEntries(cls.identity, description, libraryPath)) {
      bool ok = e.keyOnly ? com_registry::CreateKey(e.key)
                          : com_registry::WriteString(e.key, e.name, e.data);
      if (!ok) return E_FAIL;
    }
    return S_OK;
  } catch (...) {
    return E_FAIL;
  }
}

HRESULT ControlUnregisterServer(const TControlClass& cls, HMODULE module) noexcept {
  try {
    using namespace com_registry;
    bool ok = true;
    ComPtr<ITypeLib> lib;
    if (FAILED(LoadTypeLibFromModule(module, lib.Put()))) return E_FAIL;
    const LibraryDescription* d = lib->GetDescription();
    HRESULT hr = UnRegisterTypeLib(d->libid, d->majorVersion, d->minorVersion, d->lcid);
    // A library that was never registered has nothing to remove.
    if (FAILED(hr) && hr != TYPE_E_LIBNOTREGISTERED) ok = false;

    const TControlIdentity& id = cls.identity;
    const std::string k = ClsidKey(id);
    const std::string progId = id.ProgId();
    for (const char* sub : {"\\Verb\\0", "\\Verb", "\\Control", "\\ToolboxBitmap32", "\\MiscStatus\\1",
                            "\\MiscStatus", "\\TypeLib", "\\Version"})
      ok = DeleteTree(k + sub) && ok;
    // The ProgID is left alone when another class has taken it over since.
    auto named = ReadString(progId + "\\Clsid", "");
    if (named && GuidFromString(*named) == id.clsid) {
      ok = DeleteTree(progId + "\\Clsid") && ok;
      ok = DeleteTree(progId) && ok;
    }
    ok = DeleteTree(k + "\\ProgID") && ok;
    ok = DeleteTree(k + "\\InprocServer32") && ok;
    ok = DeleteTree(k) && ok;
    return ok ? S_OK : E_FAIL;
  } catch (...) {
    return E_FAIL;
  }
}
