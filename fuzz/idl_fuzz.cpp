// IDL reader: any text either reads into a library whose members a dispatcher can rely on,
// or is refused with an EIdlError whose message names a line of the text. For an accepted
// library: within an interface a DISPID belongs to one name and each (DISPID, kind) to one
// member; the parameter bookkeeping is in range; type uuids are distinct; every interface a
// coclass lists exists with that uuid; and the loaded ITypeInfo finds every member again by
// its name in another letter case.
#include <cstdint>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <string_view>

#include "platform/com/Bstr.h"
#include "platform/com/ErrorInfo.h"
#include "platform/com/TypeLib.h"
#include "platform/text/AsciiCase.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

std::u16string Upper16(const std::string& s) {
  std::u16string out;
  for (char c : s) out.push_back(static_cast<char16_t>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c));
  return out;
}

void CheckLibrary(const LibraryDescription& lib) {
  std::set<GUID> guids{lib.libid};
  for (const TypeDescription& t : lib.types) {
    if (t.guid != GUID{}) Check(guids.insert(t.guid).second);
    std::map<MEMBERID, std::string> nameOfId;
    std::set<std::pair<MEMBERID, WORD>> slots;
    for (const FuncDescription& f : t.funcs) {
      auto [it, fresh] = nameOfId.emplace(f.id, AsciiLowerText(f.name));
      Check(fresh || it->second == AsciiLowerText(f.name));
      Check(slots.insert({f.id, f.invkind}).second);
      Check(f.argCount <= f.params.size());
      Check(f.requiredCount <= f.argCount);
      Check(f.retvalIndex < static_cast<int>(f.params.size()));
      if (f.retvalIndex >= 0) Check(f.retvalIndex + 1 == static_cast<int>(f.params.size()));
      if (f.invkind == DISPATCH_PROPERTYPUT || f.invkind == DISPATCH_PROPERTYPUTREF)
        Check(f.argCount >= 1 && f.result.vt == VT_VOID);
      if (f.invkind == DISPATCH_PROPERTYGET) Check(f.result.vt != VT_VOID);
    }
    for (const ImplementedInterface& i : t.interfaces) {
      const TypeDescription* target = lib.FindType(i.name);
      Check(target != nullptr && target->guid == i.iid);
      Check(target->kind == TypeKind::Interface || target->kind == TypeKind::DispInterface);
    }
  }
}

void CheckTypeInfo(ITypeLib* lib) {
  for (UINT i = 0; i < lib->GetTypeInfoCount(); ++i) {
    ComPtr<ITypeInfo> info;
    Check(SUCCEEDED(lib->GetTypeInfo(i, info.Put())));
    for (const FuncDescription& f : info->GetDescription()->funcs) {
      std::u16string name = Upper16(f.name);
      LPOLESTR names[] = {name.data()};
      MEMBERID id = 0;
      Check(info->GetIDsOfNames(names, 1, &id) == S_OK && id == f.id);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  bool accepted = false;
  try {
    LibraryDescription lib = ParseIdl(text);
    accepted = true;
    CheckLibrary(lib);
  } catch (const EIdlError& e) {
    std::string message = e.what();
    std::size_t lines = 1;
    for (char c : text) lines += c == '\n';
    Check(e.Line() >= 1 && static_cast<std::size_t>(e.Line()) <= lines);
    Check(message.rfind("line " + std::to_string(e.Line()) + ": ", 0) == 0);
    Check(message.size() > std::to_string(e.Line()).size() + 7);
  }
  // The COM entry agrees with the reader and never raises.
  ComPtr<ITypeLib> lib;
  HRESULT hr = LoadTypeLibFromText(text, lib.Put());
  Check(SUCCEEDED(hr) == accepted);
  if (accepted) {
    CheckTypeInfo(lib.Get());
  } else {
    Check(hr == TYPE_E_INVDATAREAD && !lib);
    ComPtr<IErrorInfo> error;
    Check(GetErrorInfo(0, error.Put()) == S_OK);
  }
  return 0;
}
