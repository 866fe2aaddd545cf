#include "platform/com/ConnectionPoint.h"

#include <algorithm>

#include "platform/com/ErrorInfo.h"

namespace {

// What an enumerator hands out from its snapshot, with a reference of the caller's own.
void CopyOut(const std::pair<ComPtr<IUnknown>, DWORD>& from, CONNECTDATA& to) {
  to.pUnk = from.first.Get();
  if (to.pUnk) to.pUnk->AddRef();
  to.dwCookie = from.second;
}

void CopyOut(const ComPtr<IConnectionPoint>& from, IConnectionPoint*& to) {
  to = from.Get();
  to->AddRef();
}

// An enumerator over a snapshot taken when it is made.
template <class Enum, class Item, class Stored, const IID& EnumIid>
class TSnapshotEnum final : public TComObject, public Enum {
 public:
  explicit TSnapshotEnum(std::vector<Stored> items) : items_(std::move(items)) {}

  // Makes an enumerator at position pos and hands it out as Enum (throws when out of memory).
  static HRESULT Make(std::vector<Stored> items, std::size_t pos, Enum** out) {
    auto* e = new TSnapshotEnum(std::move(items));
    e->pos_ = pos;
    return e->QueryInterface(EnumIid, reinterpret_cast<void**>(out));
  }

  HRESULT QueryInterface(REFIID iid, void** object) override {
    return QueryInterfaceAs<Enum>(this, iid, object, {IID_IUnknown, EnumIid});
  }
  BADUK_COM_REFCOUNT

  HRESULT Next(ULONG count, Item* items, ULONG* fetched) override {
    if (items == nullptr || (count > 1 && fetched == nullptr)) return E_POINTER;
    ULONG n = 0;
    while (n < count && pos_ < items_.size()) {
      CopyOut(items_[pos_], items[n]);
      ++n;
      ++pos_;
    }
    if (fetched) *fetched = n;
    return n == count ? S_OK : S_FALSE;
  }
  HRESULT Skip(ULONG count) override {
    std::size_t left = items_.size() - pos_;
    pos_ += std::min<std::size_t>(left, count);
    return count <= left ? S_OK : S_FALSE;
  }
  HRESULT Reset() override {
    pos_ = 0;
    return S_OK;
  }
  HRESULT Clone(Enum** copy) override {
    if (copy == nullptr) return E_POINTER;
    try {
      return Make(items_, pos_, copy);
    } catch (...) {
      *copy = nullptr;
      return E_OUTOFMEMORY;
    }
  }

 private:
  std::vector<Stored> items_;
  std::size_t pos_ = 0;
};

using TEnumConnections = TSnapshotEnum<IEnumConnections, CONNECTDATA,
                                       std::pair<ComPtr<IUnknown>, DWORD>, IID_IEnumConnections>;
using TEnumConnectionPoints = TSnapshotEnum<IEnumConnectionPoints, IConnectionPoint*,
                                            ComPtr<IConnectionPoint>, IID_IEnumConnectionPoints>;

}  // namespace

HRESULT TEventSinkWrapper::Invoke(DISPID id, REFIID iid, LCID lcid, WORD flags,
                                  DISPPARAMS* params, VARIANT* result, EXCEPINFO* excepInfo,
                                  UINT* argErr) {
  EXCEPINFO own{};
  HRESULT hr = sink_->Invoke(id, iid, lcid, flags, params, result, &own, argErr);
  if (FAILED(hr)) {
    // The failure stays with the page: nothing of it reaches the control.
    ClearExcepInfo(&own);
    ComPtr<IErrorInfo> dropped;
    GetErrorInfo(0, dropped.Put());
  } else if (excepInfo) {
    *excepInfo = own;
    return S_OK;
  } else {
    ClearExcepInfo(&own);
  }
  if (excepInfo) *excepInfo = EXCEPINFO{};
  return S_OK;
}

TConnectionPoint::TConnectionPoint(IConnectionPointContainer* container, const IID& eventsIid,
                                   unsigned maxConnections, SinkChanged changed)
    : container_(container), iid_(eventsIid), max_(maxConnections), changed_(std::move(changed)) {}

HRESULT TConnectionPoint::GetConnectionInterface(IID* iid) {
  if (iid == nullptr) return E_POINTER;
  *iid = iid_;
  return S_OK;
}

HRESULT TConnectionPoint::GetConnectionPointContainer(IConnectionPointContainer** container) {
  if (container == nullptr) return E_POINTER;
  *container = container_;
  if (container_ == nullptr) return E_UNEXPECTED;
  container_->AddRef();
  return S_OK;
}

HRESULT TConnectionPoint::Advise(IUnknown* sink, DWORD* cookie) {
  SetErrorInfo(0, nullptr);
  if (cookie) *cookie = 0;
  if (sink == nullptr || cookie == nullptr) return E_POINTER;
  if (container_ == nullptr) return E_UNEXPECTED;
  if (max_ != 0 && connections_.size() >= max_) return CONNECT_E_ADVISELIMIT;
  ComPtr<IDispatch> events;
  HRESULT hr = sink->QueryInterface(iid_, events.PutVoid());
  if (FAILED(hr)) return hr;
  if (!events) return E_NOINTERFACE;
  try {
    Connection c{nextCookie_++, ComPtr<IUnknown>(sink),
                 ComPtr<TEventSinkWrapper>(new TEventSinkWrapper(events, iid_))};
    connections_.push_back(std::move(c));
  } catch (...) {
    return E_OUTOFMEMORY;
  }
  *cookie = connections_.back().cookie;
  Notify();
  return S_OK;
}

HRESULT TConnectionPoint::Unadvise(DWORD cookie) {
  auto it = std::find_if(connections_.begin(), connections_.end(),
                         [&](const Connection& c) { return c.cookie == cookie; });
  if (it == connections_.end()) return CONNECT_E_NOCONNECTION;
  Connection gone = std::move(*it);  // released after the control has let go of it
  connections_.erase(it);
  Notify();
  return S_OK;
}

HRESULT TConnectionPoint::EnumConnections(IEnumConnections** connections) {
  if (connections == nullptr) return E_POINTER;
  *connections = nullptr;
  try {
    std::vector<std::pair<ComPtr<IUnknown>, DWORD>> items;
    for (const Connection& c : connections_) items.emplace_back(c.sink, c.cookie);
    return TEnumConnections::Make(std::move(items), 0, connections);
  } catch (...) {
    return E_OUTOFMEMORY;
  }
}

std::vector<ComPtr<IDispatch>> TConnectionPoint::Sinks() const {
  std::vector<ComPtr<IDispatch>> out;
  for (const Connection& c : connections_) out.emplace_back(c.wrapper.Get());
  return out;
}

void TConnectionPoint::Notify() {
  if (!changed_) return;
  changed_(connections_.empty() ? nullptr : connections_.back().wrapper.Get());
}

void TConnectionPoint::Detach() {
  container_ = nullptr;
  changed_ = nullptr;
  connections_.clear();
}

TConnectionPoint* TConnectionPoints::Add(IConnectionPointContainer* container, const IID& eventsIid,
                                         unsigned maxConnections,
                                         TConnectionPoint::SinkChanged changed) {
  points_.emplace_back(new TConnectionPoint(container, eventsIid, maxConnections, std::move(changed)));
  return points_.back().Get();
}

HRESULT TConnectionPoints::FindConnectionPoint(REFIID iid, IConnectionPoint** point) {
  if (point == nullptr) return E_POINTER;
  *point = nullptr;
  for (const auto& p : points_) {
    if (p->EventsIid() == iid) {
      p->AddRef();
      *point = p.Get();
      return S_OK;
    }
  }
  return CONNECT_E_NOCONNECTION;
}

HRESULT TConnectionPoints::EnumConnectionPoints(IEnumConnectionPoints** points) {
  if (points == nullptr) return E_POINTER;
  *points = nullptr;
  try {
    std::vector<ComPtr<IConnectionPoint>> items;
    for (const auto& p : points_) items.emplace_back(p.Get());
    return TEnumConnectionPoints::Make(std::move(items), 0, points);
  } catch (...) {
    return E_OUTOFMEMORY;
  }
}

void TConnectionPoints::DetachAll() {
  for (auto& p : points_) p->Detach();
  points_.clear();
}
