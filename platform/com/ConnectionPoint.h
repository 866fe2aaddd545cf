#pragma once
// Connection points: how a page connects its event sink to a control.
//
// TConnectionPoint serves one events interface. Advise first asks the sink for that
// interface and refuses the connection with the failure when it lacks it; otherwise the
// control is handed not the sink itself but a wrapper (TEventSinkWrapper) that answers for
// the events interface, passes every call on to the sink, and reports success whatever the
// sink's Invoke returned, so a failing page handler never reaches the control.
//
// A point made for one connection (the control's events) refuses a second one with
// CONNECT_E_ADVISELIMIT; the control hears of every change of the connected sink through
// its callback (the wrapper, or nullptr after Unadvise).

#include <functional>
#include <vector>

#include "platform/com/Interfaces.h"

class TEventSinkWrapper final : public TComObject, public IDispatch {
 public:
  TEventSinkWrapper(ComPtr<IDispatch> sink, const IID& eventsIid)
      : sink_(std::move(sink)), iid_(eventsIid) {}

  HRESULT QueryInterface(REFIID iid, void** object) override {
    return QueryInterfaceAs<IDispatch>(this, iid, object, {IID_IUnknown, IID_IDispatch, iid_});
  }
  BADUK_COM_REFCOUNT

  HRESULT GetTypeInfoCount(UINT* count) override { return sink_->GetTypeInfoCount(count); }
  HRESULT GetTypeInfo(UINT index, LCID lcid, ITypeInfo** info) override {
    return sink_->GetTypeInfo(index, lcid, info);
  }
  HRESULT GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID lcid, DISPID* ids) override {
    return sink_->GetIDsOfNames(iid, names, count, lcid, ids);
  }
  HRESULT Invoke(DISPID id, REFIID iid, LCID lcid, WORD flags, DISPPARAMS* params,
                 VARIANT* result, EXCEPINFO* excepInfo, UINT* argErr) override;

  IDispatch* Sink() const { return sink_.Get(); }

 private:
  ComPtr<IDispatch> sink_;
  IID iid_;
};

class TConnectionPoint final : public TComObject, public IConnectionPoint {
 public:
  // Called with the current sink's wrapper after every Advise and Unadvise (nullptr when
  // none is left).
  using SinkChanged = std::function<void(IDispatch* sink)>;

  // container is not referenced (the container owns its points and calls Detach when it
  // goes); maxConnections 0 means no limit.
  TConnectionPoint(IConnectionPointContainer* container, const IID& eventsIid,
                   unsigned maxConnections, SinkChanged changed);

  HRESULT QueryInterface(REFIID iid, void** object) override {
    return QueryInterfaceAs<IConnectionPoint>(this, iid, object, {IID_IUnknown, IID_IConnectionPoint});
  }
  BADUK_COM_REFCOUNT

  HRESULT GetConnectionInterface(IID* iid) override;
  HRESULT GetConnectionPointContainer(IConnectionPointContainer** container) override;
  HRESULT Advise(IUnknown* sink, DWORD* cookie) override;
  HRESULT Unadvise(DWORD cookie) override;
  HRESULT EnumConnections(IEnumConnections** connections) override;

  const IID& EventsIid() const { return iid_; }
  // The wrappers of the connected sinks, in the order they connected.
  std::vector<ComPtr<IDispatch>> Sinks() const;
  // Drops every connection and forgets the container (the container is going away).
  void Detach();

 private:
  struct Connection {
    DWORD cookie;
    ComPtr<IUnknown> sink;         // what the client gave
    ComPtr<TEventSinkWrapper> wrapper;
  };
  void Notify();

  IConnectionPointContainer* container_;
  IID iid_;
  unsigned max_;
  SinkChanged changed_;
  DWORD nextCookie_ = 1;
  std::vector<Connection> connections_;
};

// The connection points of one container, for a class implementing
// IConnectionPointContainer by forwarding to it.
class TConnectionPoints {
 public:
  TConnectionPoints() = default;
  TConnectionPoints(const TConnectionPoints&) = delete;
  TConnectionPoints& operator=(const TConnectionPoints&) = delete;
  ~TConnectionPoints() { DetachAll(); }

  TConnectionPoint* Add(IConnectionPointContainer* container, const IID& eventsIid,
                        unsigned maxConnections, TConnectionPoint::SinkChanged changed);
  HRESULT FindConnectionPoint(REFIID iid, IConnectionPoint** point);
  HRESULT EnumConnectionPoints(IEnumConnectionPoints** points);
  void DetachAll();

 private:
  std::vector<ComPtr<TConnectionPoint>> points_;
};
