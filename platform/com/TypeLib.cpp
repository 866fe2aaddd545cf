/*
 * Wraps a description parsed from IDL text in COM type library objects, and finds, loads and
 * registers such libraries. TTypeLib owns the immutable description through a shared pointer. Each
 * call to GetTypeInfo creates a TTypeInfo that shares that description, keeps its type index and
 * holds a reference on its library. LoadTypeLib parses a text file directly. For an ELF file it
 * loads the library so its module is registered, then parses TYPELIB resource 1. LoadRegTypeLib
 * turns libid, version and LCID into a path through TypeLib registry keys. RegisterTypeLib and
 * UnRegisterTypeLib write and remove those keys along with the Interface keys of dispatchable
 * interfaces.
 */
#include "platform/com/TypeLib.h"

#include <dlfcn.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>

#include "platform/com/Bstr.h"
#include "platform/com/ComRegistry.h"
#include "platform/com/ComServer.h"
#include "platform/com/ErrorInfo.h"
#include "platform/text/AsciiCase.h"
#include "platform/text/CodePage.h"

namespace {

// A member name compared with a UTF-16 name from a caller, ignoring ASCII case.
bool SameName(std::string_view name, std::u16string_view wanted) {
  // Name bytes are widened through unsigned char so bytes above 0x7F never turn negative. Only A
  // to Z are folded, so "Visible" matches u"VISIBLE", but non-ASCII bytes must equal the UTF-16
  // units as they stand.
  if (name.size() != wanted.size()) return false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    char16_t a = static_cast<unsigned char>(name[i]), b = wanted[i];
    if (a >= u'A' && a <= u'Z') a = static_cast<char16_t>(a - u'A' + u'a');
    if (b >= u'A' && b <= u'Z') b = static_cast<char16_t>(b - u'A' + u'a');
    if (a != b) return false;
  }
  return true;
}

// A null out pointer means the caller does not want this string. A null BSTR counts as out of
// memory only when the text was non-empty.
HRESULT OutText(const std::string& text, BSTR* out) {
  if (out == nullptr) return S_OK;
  *out = BstrFromUtf8(text);
  return *out || text.empty() ? S_OK : E_OUTOFMEMORY;
}

class TTypeLib;

// One type of a library, named by its index into the shared description. It holds a raw pointer to
// the library with a manual AddRef and Release, so the library outlives it and
// GetContainingTypeLib can return it.
class TTypeInfo final : public TComObject, public ITypeInfo {
 public:
  TTypeInfo(TTypeLib* lib, std::shared_ptr<const LibraryDescription> desc, UINT index);
  ~TTypeInfo() override;

  HRESULT QueryInterface(REFIID iid, void** object) override {
    return QueryInterfaceAs<ITypeInfo>(this, iid, object, {IID_IUnknown, IID_ITypeInfo});
  }
  BADUK_COM_REFCOUNT

  const TypeDescription* GetDescription() override { return &Type(); }

  // All ids are first set to DISPID_UNKNOWN, so a name left unmatched stays unknown. When any
  // parameter name is unknown, the result is DISP_E_UNKNOWNNAME, but the names that did match keep
  // their positions. A count of 0 touches nothing.
  HRESULT GetIDsOfNames(LPOLESTR* names, UINT count, MEMBERID* ids) override {
    if (names == nullptr || ids == nullptr) return E_INVALIDARG;
    if (count == 0) return S_OK;
    for (UINT i = 0; i < count; ++i) ids[i] = DISPID_UNKNOWN;
    const TypeDescription& t = Type();
    std::u16string_view member = names[0] ? std::u16string_view(names[0]) : std::u16string_view();
    // Parameter names belong to the method, else to the put, else to the get.
    const FuncDescription* best = nullptr;
    int bestRank = 0;
    for (const FuncDescription& f : t.funcs) {
      if (!SameName(f.name, member)) continue;
      // For a property with both accessors the put outranks the get, so its parameter names are
      // used. A method outranks both.
      int rank = f.invkind == DISPATCH_METHOD ? 3 : f.invkind == DISPATCH_PROPERTYPUT ? 2 : 1;
      // The strict comparison keeps the first function of a given rank.
      if (rank > bestRank) best = &f, bestRank = rank;
    }
    if (best == nullptr) return DISP_E_UNKNOWNNAME;
    ids[0] = best->id;
    HRESULT hr = S_OK;
    for (UINT i = 1; i < count; ++i) {
      std::u16string_view p = names[i] ? std::u16string_view(names[i]) : std::u16string_view();
      // Only the first argCount parameters are searched, so a trailing retval parameter can never
      // be named.
      for (unsigned k = 0; k < best->argCount; ++k) {
        // Unnamed parameters are skipped, so an empty or null name never matches one.
        if (!best->params[k].name.empty() && SameName(best->params[k].name, p)) {
          ids[i] = static_cast<MEMBERID>(k);
          break;
        }
      }
      if (ids[i] == DISPID_UNKNOWN) hr = DISP_E_UNKNOWNNAME;
    }
    return hr;
  }

  // DISPID_UNKNOWN (-1) asks for the type itself. Any other id takes the first function with that
  // id, which for a property is whichever accessor comes first in funcs.
  HRESULT GetDocumentation(MEMBERID id, BSTR* name, BSTR* doc, DWORD* context,
                           BSTR* file) override {
    const TypeDescription& t = Type();
    const std::string* n = nullptr;
    const std::string* h = nullptr;
    if (id == DISPID_UNKNOWN) {
      n = &t.name;
      h = &t.helpString;
    } else {
      for (const FuncDescription& f : t.funcs) {
        if (f.id == id) {
          n = &f.name;
          h = &f.helpString;
          break;
        }
      }
    }
    if (n == nullptr) return TYPE_E_ELEMENTNOTFOUND;
    // No help file or help context is kept, so both always come back empty.
    if (context) *context = 0;
    if (file) *file = nullptr;
    HRESULT hr = OutText(*n, name);
    // The doc string is written only if the name succeeded. After a failure on the name, doc is
    // left as the caller gave it.
    if (SUCCEEDED(hr)) hr = OutText(*h, doc);
    return hr;
  }

  HRESULT GetContainingTypeLib(ITypeLib** lib, UINT* index) override;

 private:
  // index_ was range-checked by GetTypeInfo when this object was made, and the shared description
  // never changes, so the reference stays valid.
  const TypeDescription& Type() const { return desc_->types[index_]; }

  TTypeLib* lib_;
  std::shared_ptr<const LibraryDescription> desc_;
  UINT index_;
};

class TTypeLib final : public TComObject, public ITypeLib {
 public:
  // The description is moved into a shared pointer to const, so every TTypeInfo made from it can
  // share it.
  explicit TTypeLib(LibraryDescription desc)
      : desc_(std::make_shared<const LibraryDescription>(std::move(desc))) {}

  HRESULT QueryInterface(REFIID iid, void** object) override {
    return QueryInterfaceAs<ITypeLib>(this, iid, object, {IID_IUnknown, IID_ITypeLib});
  }
  BADUK_COM_REFCOUNT

  const LibraryDescription* GetDescription() override { return desc_.get(); }
  UINT GetTypeInfoCount() override { return static_cast<UINT>(desc_->types.size()); }

  // Each call makes a new TTypeInfo object, even for an index asked for before. A throwing
  // allocation becomes E_OUTOFMEMORY.
  HRESULT GetTypeInfo(UINT index, ITypeInfo** info) override {
    if (info == nullptr) return E_INVALIDARG;
    *info = nullptr;
    if (index >= desc_->types.size()) return TYPE_E_ELEMENTNOTFOUND;
    try {
      ComPtr<ITypeInfo> t(new TTypeInfo(this, desc_, index));
      *info = t.Detach();
      return S_OK;
    } catch (...) {
      return E_OUTOFMEMORY;
    }
  }

  // A GUID_NULL request never matches, even against a type whose guid is GUID_NULL.
  HRESULT GetTypeInfoOfGuid(REFGUID guid, ITypeInfo** info) override {
    if (info == nullptr) return E_INVALIDARG;
    *info = nullptr;
    for (UINT i = 0; i < desc_->types.size(); ++i)
      if (desc_->types[i].guid == guid && guid != GUID_NULL) return GetTypeInfo(i, info);
    return TYPE_E_ELEMENTNOTFOUND;
  }

  HRESULT GetDocumentation(INT index, BSTR* name, BSTR* doc, DWORD* context,
                           BSTR* file) override {
    const std::string* n;
    const std::string* h;
    // -1 names the library itself. Any other negative index, or one past the end, is not found.
    if (index == -1) {
      n = &desc_->name;
      h = &desc_->helpString;
    } else if (index >= 0 && static_cast<std::size_t>(index) < desc_->types.size()) {
      n = &desc_->types[index].name;
      h = &desc_->types[index].helpString;
    } else {
      return TYPE_E_ELEMENTNOTFOUND;
    }
    if (context) *context = 0;
    if (file) *file = nullptr;
    HRESULT hr = OutText(*n, name);
    if (SUCCEEDED(hr)) hr = OutText(*h, doc);
    return hr;
  }

 private:
  std::shared_ptr<const LibraryDescription> desc_;
};

TTypeInfo::TTypeInfo(TTypeLib* lib, std::shared_ptr<const LibraryDescription> desc, UINT index)
    : lib_(lib), desc_(std::move(desc)), index_(index) {
  // Balanced by the Release in the destructor.
  lib_->AddRef();
}

TTypeInfo::~TTypeInfo() { lib_->Release(); }

HRESULT TTypeInfo::GetContainingTypeLib(ITypeLib** lib, UINT* index) {
  if (lib == nullptr) return E_INVALIDARG;
  // The caller receives a reference of its own. index gets this type's position in the library.
  lib_->AddRef();
  *lib = lib_;
  if (index) *index = index_;
  return S_OK;
}

// Both parts are written in hex, as the registry keys are named: major 1 and minor 10 give "1.a".
// LoadRegTypeLib reads them back with %x.
std::string VersionText(WORD major, WORD minor) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%x.%x", unsigned{major}, unsigned{minor});
  return buf;
}

// Written in hex with no prefix: 0x409 gives "409".
std::string LcidText(LCID lcid) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%x", static_cast<unsigned>(lcid));
  return buf;
}

std::string LibKey(REFGUID libid) { return "TypeLib\\" + GuidToString(libid); }

}  // namespace

// Needs both id and invoke kind to match, because a property's get and put share one id.
const FuncDescription* TypeDescription::FindFunc(MEMBERID id, WORD invkind) const {
  for (const FuncDescription& f : funcs)
    if (f.id == id && f.invkind == invkind) return &f;
  return nullptr;
}

// Flags must be equal, not merely contain the bits asked for: FDEFAULT alone does not find an
// interface flagged FDEFAULT | FSOURCE.
const ImplementedInterface* TypeDescription::FindInterface(unsigned implFlags) const {
  for (const ImplementedInterface& i : interfaces)
    if (i.flags == implFlags) return &i;
  return nullptr;
}

// The first type whose name matches with ASCII case ignored.
const TypeDescription* LibraryDescription::FindType(std::string_view typeName) const {
  for (const TypeDescription& t : types)
    if (SameTextAscii(t.name, typeName)) return &t;
  return nullptr;
}

const TypeDescription* LibraryDescription::FindType(REFGUID guid) const {
  // GUID_NULL never finds a type, whatever guid the types carry.
  if (guid == GUID_NULL) return nullptr;
  for (const TypeDescription& t : types)
    if (t.guid == guid) return &t;
  return nullptr;
}

HRESULT LoadTypeLibFromText(std::string_view idl, ITypeLib** lib) {
  // Clears the thread's error information first, so a message from an earlier call is never read
  // after this one.
  SetErrorInfo(0, nullptr);
  if (lib == nullptr) return E_INVALIDARG;
  *lib = nullptr;
  try {
    ComPtr<ITypeLib> t(new TTypeLib(ParseIdl(idl)));
    *lib = t.Detach();
    return S_OK;
  } catch (const EIdlError& e) {
    // The EIdlError text, with its "line N: " prefix, becomes the error description. The HRESULT
    // is the same for every reader error.
    SetErrorInfoText(IID_ITypeLib, "LoadTypeLib", e.what());
    return TYPE_E_INVDATAREAD;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  } catch (...) {
    return E_FAIL;
  }
}

HRESULT LoadTypeLibFromModule(HMODULE module, ITypeLib** lib) {
  SetErrorInfo(0, nullptr);
  if (lib == nullptr) return E_INVALIDARG;
  *lib = nullptr;
  // The type library is IDL text stored as resource 1 of type TYPELIB, so it goes through the same
  // text reader.
  HRSRC r = FindResource(module, 1, "TYPELIB");
  if (r == nullptr) return TYPE_E_CANTLOADLIBRARY;
  auto bytes = ResourceBytes(r);
  return LoadTypeLibFromText(
      std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), lib);
}

HRESULT LoadTypeLib(const char* path, ITypeLib** lib) {
  SetErrorInfo(0, nullptr);
  if (lib == nullptr || path == nullptr) return E_INVALIDARG;
  *lib = nullptr;
  try {
    std::ifstream in(path, std::ios::binary);
    if (!in) return TYPE_E_CANTLOADLIBRARY;
    char magic[4] = {};
    in.read(magic, 4);
    // Only the four ELF magic bytes decide. Any other file, including one shorter than four bytes,
    // is read as IDL text.
    bool elf = in.gcount() == 4 && magic[0] == 0x7F && magic[1] == 'E' && magic[2] == 'L' &&
               magic[3] == 'F';
    if (!elf) {
      // A short read sets the stream's failure bits, so they must be cleared before seekg can
      // rewind to the start.
      in.clear();
      in.seekg(0);
      std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      return LoadTypeLibFromText(text, lib);
    }
    // A library: loading it runs its registration, which makes its resources findable.
    void* handle = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
      const char* why = dlerror();
      SetErrorInfoText(IID_ITypeLib, Utf8ToCp949(path), why ? why : "cannot load the library");
      return TYPE_E_CANTLOADLIBRARY;
    }
    // The module is found by the path it was loaded from, after dlopen has run its registration.
    HMODULE module = FindComModule(path);
    HRESULT hr = module ? LoadTypeLibFromModule(module, lib) : TYPE_E_CANTLOADLIBRARY;
    dlclose(handle);  // the description is a copy; nothing points into the library
    return hr;
  } catch (...) {
    return E_OUTOFMEMORY;
  }
}

// Example: a request for 1.0 where only "1.2" and "1.a" are registered. The exact key "1.0" is
// missing, so the scan keeps the highest minor at least 0 under major 1, which is 1.a (minor 10).
// A key such as "2.0" is skipped.
HRESULT LoadRegTypeLib(REFGUID libid, WORD major, WORD minor, LCID lcid, ITypeLib** lib) {
  if (lib == nullptr) return E_INVALIDARG;
  *lib = nullptr;
  try {
    // The version asked for, else the highest minor version of the same major one.
    std::string version = VersionText(major, minor);
    if (!com_registry::KeyExists(LibKey(libid) + "\\" + version)) {
      int best = -1;
      for (const std::string& k : com_registry::SubKeys(LibKey(libid))) {
        unsigned ma = 0, mi = 0;
        char extra = 0;
        // %c catches text after the two numbers: "1.2x" makes sscanf return 3, so that key is
        // skipped.
        if (std::sscanf(k.c_str(), "%x.%x%c", &ma, &mi, &extra) == 2 && ma == major &&
            mi >= minor && static_cast<int>(mi) > best) {
          best = static_cast<int>(mi);
          version = k;
        }
      }
      if (best < 0) return TYPE_E_LIBNOTREGISTERED;
    }
    std::string base = LibKey(libid) + "\\" + version + "\\";
    // The path is the default value under the requested LCID's win32 key, falling back to LCID 0.
    auto path = com_registry::ReadUtf8(base + LcidText(lcid) + "\\win32", "");
    if (!path) path = com_registry::ReadUtf8(base + "0\\win32", "");
    if (!path || path->empty()) return TYPE_E_LIBNOTREGISTERED;
    return LoadTypeLib(path->c_str(), lib);
  } catch (...) {
    return E_OUTOFMEMORY;
  }
}

// Writes the help string as the version key's default value, the path under LCID 0 only, FLAGS in
// decimal, and HELPDIR, which defaults to the part of path before its last '/' (empty when there
// is none). Each write runs only after the ones before it succeeded.
HRESULT RegisterTypeLib(ITypeLib* lib, const char* path, const char* helpDir) {
  if (lib == nullptr || path == nullptr) return E_INVALIDARG;
  try {
    using namespace com_registry;
    const LibraryDescription& d = *lib->GetDescription();
    std::string version = VersionText(d.majorVersion, d.minorVersion);
    std::string key = LibKey(d.libid) + "\\" + version;
    std::string dir;
    if (helpDir) {
      dir = helpDir;
    } else {
      std::string p = path;
      auto slash = p.find_last_of('/');
      dir = slash == std::string::npos ? std::string() : p.substr(0, slash);
    }
    bool ok = WriteString(key, "", d.helpString);
    ok = ok && WriteUtf8(key + "\\0\\win32", "", path);
    ok = ok && WriteString(key + "\\FLAGS", "", std::to_string(d.flags));
    ok = ok && WriteUtf8(key + "\\HELPDIR", "", dir);
    for (const TypeDescription& t : d.types) {
      if (!ok) break;
      // Interface keys are written only for dispinterfaces and for interfaces flagged
      // dispatchable. Other interfaces and types get none.
      if (t.kind != TypeKind::DispInterface &&
          !(t.kind == TypeKind::Interface && (t.flags & TYPEFLAG_FDISPATCHABLE)))
        continue;
      std::string ik = "Interface\\" + GuidToString(t.guid);
      ok = WriteString(ik, "", t.name) &&
           WriteString(ik + "\\ProxyStubClsid32", "", GuidToString(CLSID_PSOAInterface)) &&
           WriteString(ik + "\\TypeLib", "", GuidToString(d.libid)) &&
           WriteString(ik + "\\TypeLib", "Version", version);
    }
    return ok ? S_OK : TYPE_E_REGISTRYACCESS;
  } catch (...) {
    return E_OUTOFMEMORY;
  }
}

// The LCID is not used. Only the exact version key counts, with no search over minor versions.
HRESULT UnRegisterTypeLib(REFGUID libid, WORD major, WORD minor, LCID) {
  try {
    using namespace com_registry;
    std::string version = VersionText(major, minor);
    std::string key = LibKey(libid) + "\\" + version;
    if (!KeyExists(key)) return TYPE_E_LIBNOTREGISTERED;
    // The interfaces are found through the library's own description when it still loads;
    // otherwise by the Interface keys that name this library.
    bool ok = true;
    ComPtr<ITypeLib> lib;
    if (SUCCEEDED(LoadRegTypeLib(libid, major, minor, 0, lib.Put()))) {
      for (const TypeDescription& t : lib->GetDescription()->types) {
        std::string ik = "Interface\\" + GuidToString(t.guid);
        auto owner = ReadString(ik + "\\TypeLib", "");
        // An Interface key is deleted only when its TypeLib value names this libid, so an
        // interface since registered by another library stays. Writing "DeleteTree(...) && ok"
        // runs every deletion even after one fails.
        if (owner && GuidFromString(*owner) == libid) ok = DeleteTree(ik) && ok;
      }
    } else {
      for (const std::string& iid : SubKeys("Interface")) {
        std::string ik = "Interface\\" + iid;
        auto owner = ReadString(ik + "\\TypeLib", "");
        if (owner && GuidFromString(*owner) == libid) ok = DeleteTree(ik) && ok;
      }
    }
    ok = DeleteTree(key) && ok;
    // The libid key itself goes only when no version is left under it.
    if (SubKeys(LibKey(libid)).empty()) ok = DeleteTree(LibKey(libid)) && ok;
    return ok ? S_OK : TYPE_E_REGISTRYACCESS;
  } catch (...) {
    return E_OUTOFMEMORY;
  }
}

// The first type whose name matches with ASCII case ignored, handed out through GetTypeInfo, so
// each call gives a new object.
HRESULT GetTypeInfoOfName(ITypeLib* lib, std::string_view name, ITypeInfo** info) {
  if (lib == nullptr || info == nullptr) return E_INVALIDARG;
  *info = nullptr;
  const LibraryDescription* d = lib->GetDescription();
  for (UINT i = 0; i < d->types.size(); ++i)
    if (SameTextAscii(d->types[i].name, name)) return lib->GetTypeInfo(i, info);
  return TYPE_E_ELEMENTNOTFOUND;
}

// Throws instead of returning an HRESULT: OleCheck throws for a failed load, and EOleSysError,
// carrying the type's name and the failing HRESULT, for a type the library lacks.
ComPtr<ITypeInfo> ModuleTypeInfo(HMODULE module, std::string_view name) {
  ComPtr<ITypeLib> lib;
  OleCheck(LoadTypeLibFromModule(module, lib.Put()));
  ComPtr<ITypeInfo> info;
  HRESULT hr = GetTypeInfoOfName(lib.Get(), name, info.Put());
  if (FAILED(hr))
    throw EOleSysError("type '" + std::string(name) + "' not in the type library", hr);
  return info;
}
