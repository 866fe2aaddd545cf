#pragma once
// The interfaces of our COM beyond IUnknown: automation (IDispatch, type information),
// class factories, connection points and error information. Method names, order and
// results are those COM clients expect; the type information interfaces carry only what
// the dispatch machinery here needs, plus a direct view of the parsed description.

#include "platform/com/Unknown.h"
#include "platform/com/Variant.h"

class ITypeInfo;
class ITypeLib;
struct TypeDescription;
struct LibraryDescription;

class IDispatch : public IUnknown {
 public:
  virtual HRESULT GetTypeInfoCount(UINT* count) = 0;
  virtual HRESULT GetTypeInfo(UINT index, LCID lcid, ITypeInfo** info) = 0;
  virtual HRESULT GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID lcid,
                                DISPID* ids) = 0;
  virtual HRESULT Invoke(DISPID id, REFIID iid, LCID lcid, WORD flags, DISPPARAMS* params,
                         VARIANT* result, EXCEPINFO* excepInfo, UINT* argErr) = 0;

 protected:
  ~IDispatch() = default;
};

// One type of a type library: an interface, a dispinterface, a coclass or an enumeration.
class ITypeInfo : public IUnknown {
 public:
  // The parsed description; valid while this type information lives.
  virtual const TypeDescription* GetDescription() = 0;
  // names[0] is a member, the others the parameters of that member (by position).
  virtual HRESULT GetIDsOfNames(LPOLESTR* names, UINT count, MEMBERID* ids) = 0;
  // For MEMBERID -1 the type's own name and help string.
  virtual HRESULT GetDocumentation(MEMBERID id, BSTR* name, BSTR* docString,
                                   DWORD* helpContext, BSTR* helpFile) = 0;
  virtual HRESULT GetContainingTypeLib(ITypeLib** lib, UINT* index) = 0;

 protected:
  ~ITypeInfo() = default;
};

class ITypeLib : public IUnknown {
 public:
  virtual const LibraryDescription* GetDescription() = 0;
  virtual UINT GetTypeInfoCount() = 0;
  virtual HRESULT GetTypeInfo(UINT index, ITypeInfo** info) = 0;
  virtual HRESULT GetTypeInfoOfGuid(REFGUID guid, ITypeInfo** info) = 0;
  // For index -1 the library's own name and help string.
  virtual HRESULT GetDocumentation(INT index, BSTR* name, BSTR* docString,
                                   DWORD* helpContext, BSTR* helpFile) = 0;

 protected:
  ~ITypeLib() = default;
};

class IClassFactory : public IUnknown {
 public:
  virtual HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** object) = 0;
  virtual HRESULT LockServer(BOOL lock) = 0;

 protected:
  ~IClassFactory() = default;
};

class IConnectionPoint;
class IConnectionPointContainer;

struct CONNECTDATA {
  IUnknown* pUnk;
  DWORD dwCookie;
};

// The enumerator every collection interface shares: Next hands out up to count items, each
// with a reference of its own; Skip, Reset and Clone move or copy the position.
template <class Self, class Item>
class IEnumOf : public IUnknown {
 public:
  virtual HRESULT Next(ULONG count, Item* items, ULONG* fetched) = 0;
  virtual HRESULT Skip(ULONG count) = 0;
  virtual HRESULT Reset() = 0;
  virtual HRESULT Clone(Self** copy) = 0;

 protected:
  ~IEnumOf() = default;
};

class IEnumConnections : public IEnumOf<IEnumConnections, CONNECTDATA> {
 protected:
  ~IEnumConnections() = default;
};

class IEnumConnectionPoints : public IEnumOf<IEnumConnectionPoints, IConnectionPoint*> {
 protected:
  ~IEnumConnectionPoints() = default;
};

class IConnectionPoint : public IUnknown {
 public:
  virtual HRESULT GetConnectionInterface(IID* iid) = 0;
  virtual HRESULT GetConnectionPointContainer(IConnectionPointContainer** container) = 0;
  virtual HRESULT Advise(IUnknown* sink, DWORD* cookie) = 0;
  virtual HRESULT Unadvise(DWORD cookie) = 0;
  virtual HRESULT EnumConnections(IEnumConnections** connections) = 0;

 protected:
  ~IConnectionPoint() = default;
};

class IConnectionPointContainer : public IUnknown {
 public:
  virtual HRESULT EnumConnectionPoints(IEnumConnectionPoints** points) = 0;
  virtual HRESULT FindConnectionPoint(REFIID iid, IConnectionPoint** point) = 0;

 protected:
  ~IConnectionPointContainer() = default;
};

class IErrorInfo : public IUnknown {
 public:
  virtual HRESULT GetGUID(GUID* guid) = 0;
  virtual HRESULT GetSource(BSTR* source) = 0;
  virtual HRESULT GetDescription(BSTR* description) = 0;
  virtual HRESULT GetHelpFile(BSTR* helpFile) = 0;
  virtual HRESULT GetHelpContext(DWORD* helpContext) = 0;

 protected:
  ~IErrorInfo() = default;
};

class ICreateErrorInfo : public IUnknown {
 public:
  virtual HRESULT SetGUID(REFGUID guid) = 0;
  virtual HRESULT SetSource(LPCOLESTR source) = 0;
  virtual HRESULT SetDescription(LPCOLESTR description) = 0;
  virtual HRESULT SetHelpFile(LPCOLESTR helpFile) = 0;
  virtual HRESULT SetHelpContext(DWORD helpContext) = 0;

 protected:
  ~ICreateErrorInfo() = default;
};

class ISupportErrorInfo : public IUnknown {
 public:
  virtual HRESULT InterfaceSupportsErrorInfo(REFIID iid) = 0;

 protected:
  ~ISupportErrorInfo() = default;
};
