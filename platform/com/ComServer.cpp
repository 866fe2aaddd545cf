/*
 * Provides the in-process COM server and client sides over dynamic libraries. Servers record
 * themselves in a module table keyed by the base address of their image, which lets a file path be
 * mapped back to a module handle. Registration writes the type library and the class keys inside a
 * registry transaction that undoes the writes unless Commit succeeds. On the client side,
 * CoGetClassObject reads the InprocServer32 path, loads each library once, caches its handle by
 * that path and calls the library's DllGetClassObject. CoFreeUnusedLibraries closes the cached
 * libraries whose DllCanUnloadNow returns S_OK. Two separate mutexes guard the module table and
 * the loaded-library map.
 */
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
#include "platform/registry/Registry.h"
#include "platform/text/CodePage.h"

namespace {

std::string RealPath(const std::string& path) {
  char buf[PATH_MAX];
  // Falls back to the path as given when it cannot be resolved, so comparisons then use the
  // unresolved text.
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
  // If dladdr fails, the address itself becomes the key; otherwise every address inside one
  // library maps to the same base.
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
    // Entries are appended. A module registered twice gets two entries, and UnregisterComModule
    // removes the first match only.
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
  // Both the stored paths and the query go through RealPath, so a symlink or relative path to the
  // same file matches.
  std::string real = RealPath(path);
  std::lock_guard lock(ModulesMutex());
  for (const ModuleEntry& e : Modules())
    if (e.path == real) return e.module;
  return nullptr;
}

// --- server side ---

HRESULT ComServerGetClassObject(const TComServerClass& cls, TClassFactory& factory, REFCLSID clsid,
                                REFIID iid, void** object) noexcept {
  if (object == nullptr) return E_POINTER;
  *object = nullptr;
  // Each server serves one class, so any other CLSID is refused before the factory is asked.
  if (clsid != cls.clsid) return CLASS_E_CLASSNOTAVAILABLE;
  return factory.QueryInterface(iid, object);
}

HRESULT ComServerCanUnloadNow(std::atomic<long>& objectCount) noexcept {
  return objectCount.load() == 0 ? S_OK : S_FALSE;
}

namespace {

// Each step's failure ends the registration; the transaction around it undoes the rest.
bool RegisterClassKeys(const TComServerClass& cls, const std::string& description,
                       const std::string& libraryFile, const LibraryDescription* typeLib) {
  using namespace com_registry;
  const std::string key = ClsidKey(cls.clsid);
  bool ok = WriteString(key, "", description) &&
            WriteUtf8(key + "\\InprocServer32", "", libraryFile) &&
            WriteString(key + "\\InprocServer32", "ThreadingModel", cls.threadingModel) &&
            WriteString(cls.progId, "", description) &&
            WriteString(cls.progId + "\\Clsid", "", GuidToString(cls.clsid)) &&
            WriteString(key + "\\ProgID", "", cls.progId);
  // A class that is not a control is finished after the six writes. A control also needs its type
  // library's version and libid, so registration fails without a type library.
  if (!ok || cls.control == nullptr) return ok;
  const TComControlInfo& c = *cls.control;
  // A control's version and type library are its library's.
  if (typeLib == nullptr) return false;
  // The version is written as major.minor, so versions 1 and 0 give "1.0".
  return WriteString(key + "\\Version", "",
                     std::to_string(typeLib->majorVersion) + "." + std::to_string(typeLib->minorVersion)) &&
         WriteString(key + "\\TypeLib", "", GuidToString(typeLib->libid)) &&
         WriteString(key + "\\MiscStatus", "", "0") &&
         WriteString(key + "\\MiscStatus\\1", "", std::to_string(c.miscStatus)) &&
         WriteUtf8(key + "\\ToolboxBitmap32", "", libraryFile + "," + std::to_string(c.toolboxBitmap)) &&
         CreateKey(key + "\\Control") && CreateKey(key + "\\Verb") &&
         WriteString(key + "\\Verb\\0", "", c.verb0);
}

bool UnregisterClassKeys(const TComServerClass& cls) {
  using com_registry::DeleteWrittenKey;
  const std::string key = ClsidKey(cls.clsid);
  // Key by key in the order registration's keys are taken back, each with the values it got;
  // what another program added below our keys (a category, a CurVer) stays, and so do the
  // keys that hold it.
  bool ok = true;
  if (cls.control != nullptr) {
    // Children are removed before their parents, since DeleteWrittenKey keeps any key that still
    // has a subkey.
    ok = DeleteWrittenKey(key + "\\Verb\\0", {""}) && DeleteWrittenKey(key + "\\Verb", {}) &&
         DeleteWrittenKey(key + "\\Control", {}) && DeleteWrittenKey(key + "\\ToolboxBitmap32", {""}) &&
         DeleteWrittenKey(key + "\\MiscStatus\\1", {""}) && DeleteWrittenKey(key + "\\MiscStatus", {""}) &&
         DeleteWrittenKey(key + "\\TypeLib", {""}) && DeleteWrittenKey(key + "\\Version", {""});
  }
  // The ProgID is left alone when another class has taken it over since.
  auto named = com_registry::ReadString(cls.progId + "\\Clsid", "");
  // The ProgID keys are removed only while the ProgID still names this CLSID.
  if (named && GuidFromString(*named) == cls.clsid)
    ok = ok && DeleteWrittenKey(cls.progId + "\\Clsid", {""}) && DeleteWrittenKey(cls.progId, {""});
  // The CLSID key itself comes last, after the InprocServer32 and ProgID keys below it.
  return ok && DeleteWrittenKey(key + "\\ProgID", {""}) &&
         DeleteWrittenKey(key + "\\InprocServer32", {"", "ThreadingModel"}) && DeleteWrittenKey(key, {""});
}

}  // namespace

HRESULT ComServerRegister(const TComServerClass& cls, HMODULE module,
                          const std::string& libraryFile) noexcept {
  try {
    ComPtr<ITypeLib> lib;
    // A module without a type library resource registers without one, but one that has the
    // resource and fails to load it fails the whole registration.
    if (FindResource(module, 1, "TYPELIB") != nullptr &&
        FAILED(LoadTypeLibFromModule(module, lib.Put())))
      return E_FAIL;
    const LibraryDescription* typeLib = lib ? lib->GetDescription() : nullptr;
    std::string description = cls.description;
    // With no description given, the coclass's help string from the type library is used; if
    // either is missing, the result is E_FAIL.
    if (description.empty()) {
      const TypeDescription* coclass = typeLib ? typeLib->FindType(cls.clsid) : nullptr;
      if (coclass == nullptr || coclass->kind != TypeKind::CoClass || coclass->helpString.empty())
        return E_FAIL;
      description = coclass->helpString;
    }
    // Every return before Commit relies on the transaction to undo what was already written.
    TRegTransaction txn;
    if (lib && FAILED(RegisterTypeLib(lib.Get(), libraryFile.c_str(), nullptr))) return E_FAIL;
    if (!RegisterClassKeys(cls, description, libraryFile, typeLib)) return E_FAIL;
    return txn.Commit() == ERROR_SUCCESS ? S_OK : E_FAIL;
  } catch (...) {
    return E_FAIL;
  }
}

HRESULT ComServerUnregister(const TComServerClass& cls, HMODULE module) noexcept {
  try {
    ComPtr<ITypeLib> lib;
    if (FindResource(module, 1, "TYPELIB") != nullptr &&
        FAILED(LoadTypeLibFromModule(module, lib.Put())))
      return E_FAIL;
    TRegTransaction txn;
    if (lib) {
      const LibraryDescription* d = lib->GetDescription();
      HRESULT hr = UnRegisterTypeLib(d->libid, d->majorVersion, d->minorVersion, d->lcid);
      // A type library that was never registered is not an error when unregistering.
      if (FAILED(hr) && hr != TYPE_E_LIBNOTREGISTERED) return E_FAIL;
    }
    if (!UnregisterClassKeys(cls)) return E_FAIL;
    return txn.Commit() == ERROR_SUCCESS ? S_OK : E_FAIL;
  } catch (...) {
    return E_FAIL;
  }
}

// --- client side ---

HRESULT CoGetClassObject(REFCLSID clsid, DWORD context, void*, REFIID iid, void** object) {
  // Clears any stale error info first, so a failure below carries only its own.
  SetErrorInfo(0, nullptr);
  if (object == nullptr) return E_POINTER;
  *object = nullptr;
  // Only in-process servers are supported here; every other context reads as not registered.
  if (!(context & CLSCTX_INPROC_SERVER)) return REGDB_E_CLASSNOTREG;
  try {
    auto path = com_registry::ReadUtf8(ClsidKey(clsid) + "\\InprocServer32", "");
    if (!path || path->empty()) return REGDB_E_CLASSNOTREG;
    void* handle = nullptr;
    {
      std::lock_guard lock(LoadedMutex());
      // A library already loaded from this registry path is reused without another dlopen. The
      // lookup and the store happen under one lock, so two threads cannot both load and store it.
      auto it = Loaded().find(*path);
      if (it != Loaded().end()) {
        handle = it->second;
      } else {
        handle = dlopen(path->c_str(), RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr) {
          const char* why = dlerror();
          // The dlerror text becomes the error description, with the library path as its source.
          SetErrorInfoText(IID_IClassFactory, Utf8ToCp949(*path), why ? why : "cannot load the library");
          return CO_E_DLLNOTFOUND;
        }
        Loaded()[*path] = handle;
      }
    }
    // The entry point is looked up on every call. A library without DllGetClassObject gives
    // CO_E_ERRORINDLL but stays in the loaded map.
    auto get = reinterpret_cast<DllGetClassObjectFunction>(dlsym(handle, "DllGetClassObject"));
    if (get == nullptr) return CO_E_ERRORINDLL;
    return get(clsid, iid, object);
  } catch (...) {
    // Any exception is reported as E_OUTOFMEMORY.
    return E_OUTOFMEMORY;
  }
}

HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID iid,
                         void** object) {
  if (object == nullptr) return E_POINTER;
  *object = nullptr;
  ComPtr<IClassFactory> factory;
  // The factory is released when this function returns, after CreateInstance has run.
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
    // A missing ProgID key and a value that does not parse as a GUID both give CO_E_CLASSSTRING.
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
    // An empty ProgID value counts as not registered, and progId is left unchanged on failure.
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
  // Erasing returns the next iterator, so the loop advances by itself only for kept entries. A
  // library without DllCanUnloadNow is never closed.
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
