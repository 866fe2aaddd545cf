#pragma once
// A control library as an in-process server: its one class factory, self-registration with
// exactly the keys a control needs, and the four exports. A library defines its
// TControlClass and writes BADUK_CONTROL_LIBRARY(itsClass()) once.
//
// Keys written by DllRegisterServer below HKEY_CLASSES_ROOT, in this order (after the type
// library's own keys): CLSID\{X} = description; CLSID\{X}\InprocServer32 = the library's
// full path, ThreadingModel = Apartment; PROGID = description; PROGID\Clsid = {X};
// CLSID\{X}\ProgID; CLSID\{X}\Version = 1.0; CLSID\{X}\TypeLib = {LIBID};
// CLSID\{X}\MiscStatus = 0; CLSID\{X}\MiscStatus\1 = 205201; CLSID\{X}\ToolboxBitmap32 =
// path,1; CLSID\{X}\Control; CLSID\{X}\Verb; CLSID\{X}\Verb\0 = Properties,0,2.
// DllUnregisterServer removes the type library's keys, then these in the reverse groups:
// the verbs, Control, ToolboxBitmap32, MiscStatus\1, MiscStatus, TypeLib, Version, the
// ProgID keys, InprocServer32 and the class key.

#include <string>
#include <utility>
#include <vector>

#include "platform/com/ComServer.h"
#include "shell/ActiveFormControl.h"

// The library's shared state for its class, made on first use (raises when the type
// library does not fit).
const TControlRuntime& ControlRuntime(const TControlClass& cls);

// The keys and values DllRegisterServer writes, in order; keyOnly: the key has no value.
// description: the coclass's help string in the type library.
struct TRegistryEntry {
  std::string key;
  std::string name;  // empty: the default value
  std::string data;
  bool keyOnly = false;
};
std::vector<TRegistryEntry> ControlRegistryEntries(const TControlIdentity& id,
                                                   const std::string& description,
                                                   const std::string& libraryPath);

HRESULT ControlGetClassObject(const TControlClass& cls, REFCLSID clsid, REFIID iid,
                              void** object) noexcept;
HRESULT ControlRegisterServer(const TControlClass& cls, HMODULE module,
                              const std::string& libraryPath) noexcept;
HRESULT ControlUnregisterServer(const TControlClass& cls, HMODULE module) noexcept;

#define BADUK_CONTROL_LIBRARY(cls)                                                         \
  static const TComModuleRegistration baduk_com_module_registration(                      \
      HInstance(), reinterpret_cast<const void*>(&baduk_com_module_registration));        \
  BADUK_COM_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, void** object) { \
    return ControlGetClassObject(cls, clsid, iid, object);                                \
  }                                                                                       \
  BADUK_COM_EXPORT HRESULT DllCanUnloadNow() { return ComServerCanUnloadNow(); }          \
  BADUK_COM_EXPORT HRESULT DllRegisterServer() {                                          \
    return ControlRegisterServer(cls, HInstance(), ThisModulePath());                     \
  }                                                                                       \
  BADUK_COM_EXPORT HRESULT DllUnregisterServer() {                                        \
    return ControlUnregisterServer(cls, HInstance());                                     \
  }
