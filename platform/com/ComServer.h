#pragma once
// In-process servers and their clients.
//
// A library that offers a class exports exactly DllGetClassObject, DllCanUnloadNow,
// DllRegisterServer and DllUnregisterServer with C linkage; everything else stays hidden
// (build it with -fvisibility=hidden; BADUK_COM_EXPORT marks the four). The helpers below do
// the work of the four for a library with one class; BADUK_COM_SERVER defines them.
//
// Clients create objects through the registry, as COM does: the default value of
// HKEY_CLASSES_ROOT\CLSID\{...}\InprocServer32 names the library, which is loaded with
// dlopen (RTLD_LOCAL) and asked for its class factory. A CLSID without that key gives REGDB_E_CLASSNOTREG; a library that does
// not serve the CLSID answers CLASS_E_CLASSNOTAVAILABLE, which is passed on.

#include <atomic>
#include <new>
#include <string>

#include "platform/com/Interfaces.h"
#include "platform/resources/Resources.h"

#define BADUK_COM_EXPORT extern "C" [[gnu::visibility("default")]]

constexpr DWORD CLSCTX_INPROC_SERVER = 0x1;
constexpr DWORD CLSCTX_INPROC_HANDLER = 0x2;
constexpr DWORD CLSCTX_LOCAL_SERVER = 0x4;
constexpr DWORD CLSCTX_ALL = 0x17;

// Makes a new instance and queries it for iid.
using ComCreateFunction = HRESULT (*)(IUnknown* outer, REFIID iid, void** object);

// A class factory for one class; counts as a living object of its library while it is
// held, and LockServer adds to that count.
class TClassFactory final : public TComObject, public IClassFactory {
 public:
  explicit TClassFactory(ComCreateFunction create,
                         std::atomic<long>& objectCount = ModuleObjectCount())
      : TComObject(objectCount), create_(create), count_(objectCount) {}

  HRESULT QueryInterface(REFIID iid, void** object) override {
    return QueryInterfaceAs<IClassFactory>(this, iid, object, {IID_IUnknown, IID_IClassFactory});
  }
  BADUK_COM_REFCOUNT

  HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** object) override {
    if (object == nullptr) return E_POINTER;
    *object = nullptr;
    if (outer != nullptr) return CLASS_E_NOAGGREGATION;
    return create_(outer, iid, object);
  }
  HRESULT LockServer(BOOL lock) override {
    if (lock) count_.fetch_add(1);
    else count_.fetch_sub(1);
    return S_OK;
  }

 private:
  ComCreateFunction create_;
  std::atomic<long>& count_;
};

// Creates an object of class T (constructed without arguments) for a factory: catches
// everything, queries the interface, and leaves no object behind on failure.
template <class T>
HRESULT CreateComInstance(IUnknown* outer, REFIID iid, void** object) noexcept {
  if (object == nullptr) return E_POINTER;
  *object = nullptr;
  if (outer != nullptr) return CLASS_E_NOAGGREGATION;
  try {
    ComPtr<T> instance(new T());
    return instance->QueryInterface(iid, object);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  } catch (...) {
    return E_FAIL;
  }
}

// The one class of a library and how it is registered.
struct TComServerClass {
  CLSID clsid;
  const char* progId;          // "library.Class"
  const char* description;     // "Class Control"
  const char* threadingModel;  // "Apartment"
  ComCreateFunction create;
};

// The four exports' work for a library with one class. objectCount is the library's.
HRESULT ComServerGetClassObject(const TComServerClass& cls, REFCLSID clsid, REFIID iid,
                                void** object,
                                std::atomic<long>& objectCount = ModuleObjectCount()) noexcept;
HRESULT ComServerCanUnloadNow(std::atomic<long>& objectCount = ModuleObjectCount()) noexcept;
// Registers the library's type library (resource "TYPELIB" 1 of module, when it has one)
// and writes the class's keys; S_OK or E_FAIL. libraryFile is the file system's name of
// the library (UTF-8, as ThisModulePath gives it); the registry gets it in the code page.
HRESULT ComServerRegister(const TComServerClass& cls, HMODULE module,
                          const std::string& libraryFile) noexcept;
HRESULT ComServerUnregister(const TComServerClass& cls, HMODULE module) noexcept;

// The class keys (all texts in the code page): CLSID\{X} (description),
// CLSID\{X}\InprocServer32 (path and ThreadingModel), CLSID\{X}\ProgID, PROGID
// (description) and PROGID\Clsid. false when any write failed.
bool RegisterInprocServer(REFCLSID clsid, const std::string& progId,
                          const std::string& description, const std::string& libraryPath,
                          const std::string& threadingModel);
// Removes the keys above (PROGID only while it still names this CLSID).
bool UnregisterInprocServer(REFCLSID clsid, const std::string& progId);

// The libraries that hold server code, so that LoadTypeLib can find a loaded library's
// resources by its file. A library registers itself when it is loaded (BADUK_COM_SERVER).
void RegisterComModule(HMODULE module, const void* addressInside);
void UnregisterComModule(const void* addressInside);
// The module table of the loaded library at path (resolved through symbolic links), or
// nullptr.
HMODULE FindComModule(const std::string& path);

// The file of the loaded library or program that holds address (the file system's name).
std::string ModulePathOf(const void* address);
// The file of the library this code is compiled into.
[[gnu::visibility("hidden")]] inline std::string ThisModulePath() {
  return ModulePathOf(reinterpret_cast<const void*>(&ThisModulePath));
}

class TComModuleRegistration {
 public:
  TComModuleRegistration(HMODULE module, const void* addressInside)
      : address_(addressInside) {
    RegisterComModule(module, addressInside);
  }
  ~TComModuleRegistration() { UnregisterComModule(address_); }
  TComModuleRegistration(const TComModuleRegistration&) = delete;
  TComModuleRegistration& operator=(const TComModuleRegistration&) = delete;

 private:
  const void* address_;
};

// The client side.
HRESULT CoGetClassObject(REFCLSID clsid, DWORD context, void* reserved, REFIID iid,
                         void** object);
HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID iid,
                         void** object);
// ProgID (code page 949) to CLSID through HKEY_CLASSES_ROOT\PROGID\Clsid; CO_E_CLASSSTRING
// when it is not registered.
HRESULT CLSIDFromProgID(const std::string& progId, CLSID* clsid);
// REGDB_E_CLASSNOTREG when the class has no ProgID key.
HRESULT ProgIDFromCLSID(REFCLSID clsid, std::string* progId);
// Unloads the libraries loaded by CoGetClassObject whose DllCanUnloadNow says S_OK.
void CoFreeUnusedLibraries();

// Defines the four exports of a library with one class; `cls` is a TComServerClass.
#define BADUK_COM_SERVER(cls)                                                              \
  static const TComModuleRegistration baduk_com_module_registration(                      \
      HInstance(), reinterpret_cast<const void*>(&baduk_com_module_registration));        \
  BADUK_COM_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, void** object) { \
    return ComServerGetClassObject(cls, clsid, iid, object);                              \
  }                                                                                       \
  BADUK_COM_EXPORT HRESULT DllCanUnloadNow() { return ComServerCanUnloadNow(); }          \
  BADUK_COM_EXPORT HRESULT DllRegisterServer() {                                          \
    return ComServerRegister(cls, HInstance(), ThisModulePath());                         \
  }                                                                                       \
  BADUK_COM_EXPORT HRESULT DllUnregisterServer() {                                        \
    return ComServerUnregister(cls, HInstance());                                         \
  }

// The exports' types, for clients that look them up with dlsym.
using DllGetClassObjectFunction = HRESULT (*)(REFCLSID, REFIID, void**);
using DllCanUnloadNowFunction = HRESULT (*)();
using DllRegisterServerFunction = HRESULT (*)();
