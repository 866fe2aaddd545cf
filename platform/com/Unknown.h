#pragma once
// IUnknown, the reference-counting smart pointer and the base every object of ours uses.
//
// Interfaces are abstract classes with virtual methods only; an interface pointer of one
// library is used from another through its vtable, as COM does. Nothing here throws across
// an interface: methods return HRESULTs.
//
// TComObject counts references and deletes itself at zero. It also counts itself in the
// object count of the library that made it (ModuleObjectCount() where the constructor is
// called); that count is what DllCanUnloadNow answers from. The count is a hidden symbol,
// so each library has its own, as each in-process server has its own in COM.

#include <atomic>
#include <initializer_list>
#include <utility>

#include "platform/com/ComTypes.h"

class IUnknown {
 public:
  virtual HRESULT QueryInterface(REFIID iid, void** object) = 0;
  virtual ULONG AddRef() = 0;
  virtual ULONG Release() = 0;

 protected:
  ~IUnknown() = default;
};

// Living objects and locks of the library whose code includes this header.
[[gnu::visibility("hidden")]] inline std::atomic<long>& ModuleObjectCount() {
  static std::atomic<long> count{0};
  return count;
}

// An owning interface pointer: AddRef on copy, Release on destruction.
template <class T>
class ComPtr {
 public:
  ComPtr() = default;
  ComPtr(std::nullptr_t) {}
  ComPtr(T* p) : p_(p) {
    if (p_) p_->AddRef();
  }
  ComPtr(const ComPtr& o) : ComPtr(o.p_) {}
  ComPtr(ComPtr&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
  ~ComPtr() { Reset(); }
  ComPtr& operator=(const ComPtr& o) {
    ComPtr(o).Swap(*this);
    return *this;
  }
  ComPtr& operator=(ComPtr&& o) noexcept {
    ComPtr(std::move(o)).Swap(*this);
    return *this;
  }
  ComPtr& operator=(T* p) {
    ComPtr(p).Swap(*this);
    return *this;
  }

  // Takes over a reference the caller already owns.
  static ComPtr Attach(T* p) {
    ComPtr r;
    r.p_ = p;
    return r;
  }
  T* Detach() { return std::exchange(p_, nullptr); }
  void Reset() {
    if (T* p = std::exchange(p_, nullptr)) p->Release();
  }
  void Swap(ComPtr& o) noexcept { std::swap(p_, o.p_); }

  T* Get() const { return p_; }
  T* operator->() const { return p_; }
  T& operator*() const { return *p_; }
  explicit operator bool() const { return p_ != nullptr; }
  // For out parameters: releases what is held and hands out the slot.
  T** Put() {
    Reset();
    return &p_;
  }
  void** PutVoid() { return reinterpret_cast<void**>(Put()); }

  // QueryInterface into another smart pointer.
  template <class U>
  HRESULT As(REFIID iid, ComPtr<U>& out) const {
    if (!p_) return E_POINTER;
    return p_->QueryInterface(iid, out.PutVoid());
  }

  friend bool operator==(const ComPtr& a, const ComPtr& b) { return a.p_ == b.p_; }
  friend bool operator==(const ComPtr& a, std::nullptr_t) { return a.p_ == nullptr; }

 private:
  T* p_ = nullptr;
};

// Reference counting and object counting for classes implementing interfaces. A derived
// class implements QueryInterface (usually through QueryInterfaceAs or QueryInterfaceTable)
// and forwards AddRef/Release to AddRefImpl/ReleaseImpl, or uses the BADUK_COM_REFCOUNT
// macro below.
class TComObject {
 public:
  // The default argument is evaluated where the object is made, so the object counts in
  // the library that made it even when this constructor's code is shared.
  explicit TComObject(std::atomic<long>& objectCount = ModuleObjectCount())
      : count_(&objectCount) {
    count_->fetch_add(1);
  }
  TComObject(const TComObject&) = delete;
  TComObject& operator=(const TComObject&) = delete;
  virtual ~TComObject() { count_->fetch_sub(1); }

 protected:
  ULONG AddRefImpl() { return static_cast<ULONG>(refs_.fetch_add(1) + 1); }
  ULONG ReleaseImpl() {
    long left = refs_.fetch_sub(1) - 1;
    if (left == 0) delete this;
    return static_cast<ULONG>(left);
  }

 private:
  std::atomic<long>* count_;
  std::atomic<long> refs_{0};
};

#define BADUK_COM_REFCOUNT                             \
  ULONG AddRef() override { return AddRefImpl(); }     \
  ULONG Release() override { return ReleaseImpl(); }

// One row of an object's interface table: the identifiers for which `self` is handed out as
// interface I.
template <class I>
struct TInterfaceRow {
  I* self;
  std::initializer_list<IID> accepted;
};

// The body of QueryInterface for an object with several interface chains: the first row
// that accepts iid hands out its pointer, with a reference added.
template <class... I>
HRESULT QueryInterfaceTable(REFIID iid, void** object, TInterfaceRow<I>... rows) {
  if (object == nullptr) return E_POINTER;
  *object = nullptr;
  const auto take = [&](auto& row) {
    for (const IID& a : row.accepted) {
      if (a == iid) {
        row.self->AddRef();
        *object = row.self;
        return true;
      }
    }
    return false;
  };
  return (take(rows) || ...) ? S_OK : E_NOINTERFACE;
}

// Hands out `self` as `iface` when iid is one of the given identifiers; the usual body of
// QueryInterface for an object with a single interface chain.
template <class I>
HRESULT QueryInterfaceAs(I* iface, REFIID iid, void** object,
                         std::initializer_list<IID> accepted) {
  return QueryInterfaceTable(iid, object, TInterfaceRow<I>{iface, accepted});
}

// Creates an object of class T and returns it with one reference held by the pointer.
template <class T, class... Args>
ComPtr<T> MakeComObject(Args&&... args) {
  return ComPtr<T>(new T(std::forward<Args>(args)...));
}
