#include "platform/com/ComServer.h"

#include <dlfcn.h>
#include <limits.h>
#include <stdlib.h>

#include <map>
#include <mutex>
#include <vector>

#include "platform/com/ComRegistry.h"
#include "platform/com/ErrorInfo.h"
#include "platform/com/TypeLib.h"
#include "platform/text/CodePage.h"

namespace {

std::string RealPath(const std::string& path) {
  char buf[PATH_MAX];
  if (realpath(path.c_str(), buf) == nullptr) return path;
  return buf;
}

struct ModuleEntry {
  const void* base;
  std::string path;
  HMODULE module;
};

std::mutex& ModulesMutex() {
  static std::mutex m;
  return m;
}
std::vector<ModuleEntry>& Modules() {
  static std::vector<ModuleEntry> modules;
  return modules;
}

const void* BaseOf(const void* address) {
  Dl_info info{};
  if (dladdr(address, &info) == 0) return address;
  return info.dli_fbase;
}

// Libraries loaded by CoGetClassObject, by the path the registry gave; kept loaded until
// CoFreeUnusedLibraries finds them unused.
std::mutex& LoadedMutex() {
  static std::mutex m;
  return m;
}
std::map<std::string, void*>& Loaded() {
  static std::map<std::string, void*> loaded;
  return loaded;
}

std::string ClsidKey(REFCLSID clsid) { return "CLSID\\" + GuidToString(clsid); }

}  // namespace

std::string ModulePathOf(const void* address) {
  Dl_info info{};
  if (dladdr(address, &info) == 0 || info.dli_fname == nullptr) return {};
  return RealPath(info.dli_fname);
}

void RegisterComModule(HMODULE module, const void* addressInside) {
  try {
    std::lock_guard lock(ModulesMutex());
    Modules().push_back({BaseOf(addressInside), ModulePathOf(addressInside), module});
  } catch (...) {
    // Only LoadTypeLib by file name depends on the table; the library works without it.
  }
}

void UnregisterComModule(const void* addressInside) {
  std::lock_guard lock(ModulesMutex());
  const void* base = BaseOf(addressInside);
  auto& m = Modules();
  for (auto it = m.begin(); it != m.end(); ++it) {
    if (it->base == base) {
      m.erase(it);
      return;
    }
  }
}

HMODULE FindComModule(const std::string& path) {
  std::string real = RealPath(path);
  std::lock_guard lock(ModulesMutex());
  for (const ModuleEntry& e : Modules())
    if (e.path == real) return e.module;
  return nullptr;
}

// --- server side ---

HRESULT ComServerGetClassObject(const TComServerClass& cls, REFCLSID clsid, REFIID iid,
                                void** object, std::atomic<long>& objectCount) noexcept {
  if (object == nullptr) return E_POINTER;
  *object = nullptr;
  if (clsid != cls.clsid) return CLASS_E_CLASSNOTAVAILABLE;
  try {
    ComPtr<TClassFactory> factory(new TClassFactory(cls.create, objectCount));
    return factory->QueryInterface(iid, object);
  } catch (...) {
    return E_OUTOFMEMORY;
  }
}

HRESULT ComServerCanUnloadNow(std::atomic<long>& objectCount) noexcept {
  return objectCount.load() == 0 ? S_OK : S_FALSE;
}

bool RegisterInprocServer(REFCLSID clsid, const std::string& progId,
                          const std::string& description, const std::string& libraryPath,
                          const std::string& threadingModel) {
  using namespace com_registry;
  std::string key = ClsidKey(clsid);
  bool ok = WriteString(key, "", description);
  ok = ok && WriteString(key + "\\InprocServer32", "", libraryPath);
  ok = ok && WriteString(key + "\\InprocServer32", "ThreadingModel", threadingModel);
  ok = ok && WriteString(progId, "", description);
  ok = ok && WriteString(progId + "\\Clsid", "", GuidToString(clsid));
  ok = ok && WriteString(key + "\\ProgID", "", progId);
  return ok;
}

bool UnregisterInprocServer(REFCLSID clsid, const std::string& progId) {
  using namespace com_registry;
  bool ok = true;
  auto named = ReadString(progId + "\\Clsid", "");
  if (named && GuidFromString(*named) == clsid) ok = DeleteTree(progId) && ok;
  ok = DeleteTree(ClsidKey(clsid)) && ok;
  return ok;
}

HRESULT ComServerRegister(const TComServerClass& cls, HMODULE module,
                          const std::string& libraryFile) noexcept {
  try {
    // The registry holds the system's strings; file names are converted at this edge.
    const std::string libraryPath = Utf8ToCp949(libraryFile);
    if (FindResource(module, 1, "TYPELIB") != nullptr) {
      ComPtr<ITypeLib> lib;
      if (FAILED(LoadTypeLibFromModule(module, lib.Put()))) return E_FAIL;
      if (FAILED(RegisterTypeLib(lib.Get(), libraryPath.c_str(), nullptr))) return E_FAIL;
    }
    return RegisterInprocServer(cls.clsid, cls.progId, cls.description, libraryPath,
                                cls.threadingModel)
               ? S_OK
               : E_FAIL;
  } catch (...) {
    return E_FAIL;
  }
}

HRESULT ComServerUnregister(const TComServerClass& cls, HMODULE module) noexcept {
  try {
    bool ok = true;
    if (FindResource(module, 1, "TYPELIB") != nullptr) {
      ComPtr<ITypeLib> lib;
      if (FAILED(LoadTypeLibFromModule(module, lib.Put()))) return E_FAIL;
      const LibraryDescription* d = lib->GetDescription();
      ok = SUCCEEDED(UnRegisterTypeLib(d->libid, d->majorVersion, d->minorVersion, d->lcid));
    }
    ok = UnregisterInprocServer(cls.clsid, cls.progId) && ok;
    return ok ? S_OK : E_FAIL;
  } catch (...) {
    return E_FAIL;
  }
}

// --- client side ---

HRESULT CoGetClassObject(REFCLSID clsid, DWORD context, void*, REFIID iid, void** object) {
  if (object == nullptr) return E_POINTER;
  *object = nullptr;
  if (!(context & CLSCTX_INPROC_SERVER)) return REGDB_E_CLASSNOTREG;
  try {
    auto path = com_registry::ReadString(ClsidKey(clsid) + "\\InprocServer32", "");
    if (!path || path->empty()) return REGDB_E_CLASSNOTREG;
    void* handle = nullptr;
    {
      std::lock_guard lock(LoadedMutex());
      auto it = Loaded().find(*path);
      if (it != Loaded().end()) {
        handle = it->second;
      } else {
        handle = dlopen(Cp949ToUtf8(*path).c_str(), RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr) {
          const char* why = dlerror();
          SetErrorInfoText(IID_IClassFactory, *path, why ? why : "cannot load the library");
          return CO_E_DLLNOTFOUND;
        }
        Loaded()[*path] = handle;
      }
    }
    auto get = reinterpret_cast<DllGetClassObjectFunction>(dlsym(handle, "DllGetClassObject"));
    if (get == nullptr) return CO_E_ERRORINDLL;
    return get(clsid, iid, object);
  } catch (...) {
    return E_OUTOFMEMORY;
  }
}

HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID iid,
                         void** object) {
  if (object == nullptr) return E_POINTER;
  *object = nullptr;
  ComPtr<IClassFactory> factory;
  HRESULT hr = CoGetClassObject(clsid, context, nullptr, IID_IClassFactory, factory.PutVoid());
  if (FAILED(hr)) return hr;
  return factory->CreateInstance(outer, iid, object);
}

HRESULT CLSIDFromProgID(const std::string& progId, CLSID* clsid) {
  if (clsid == nullptr) return E_INVALIDARG;
  *clsid = GUID_NULL;
  try {
    if (progId.empty()) return CO_E_CLASSSTRING;
    auto text = com_registry::ReadString(progId + "\\Clsid", "");
    if (!text) return CO_E_CLASSSTRING;
    auto g = GuidFromString(*text);
    if (!g) return CO_E_CLASSSTRING;
    *clsid = *g;
    return S_OK;
  } catch (...) {
    return E_OUTOFMEMORY;
  }
}

HRESULT ProgIDFromCLSID(REFCLSID clsid, std::string* progId) {
  if (progId == nullptr) return E_INVALIDARG;
  try {
    auto text = com_registry::ReadString(ClsidKey(clsid) + "\\ProgID", "");
    if (!text || text->empty()) return REGDB_E_CLASSNOTREG;
    *progId = *text;
    return S_OK;
  } catch (...) {
    return E_OUTOFMEMORY;
  }
}

void CoFreeUnusedLibraries() {
  std::lock_guard lock(LoadedMutex());
  auto& loaded = Loaded();
  for (auto it = loaded.begin(); it != loaded.end();) {
    auto can = reinterpret_cast<DllCanUnloadNowFunction>(dlsym(it->second, "DllCanUnloadNow"));
    if (can != nullptr && can() == S_OK) {
      dlclose(it->second);
      it = loaded.erase(it);
    } else {
      ++it;
    }
  }
}
