#pragma once
// The shape the COM runtime's sample class and the page host's test control share: a dual
// interface whose members come from the class's dispatcher (T::Dispatcher()), one connection
// point for its events whose sink (the runtime's wrapper) it keeps in `events`, and
// QueryInterface for IUnknown, IDispatch, its own interface and the connection point
// container. A class with interfaces of its own answers for them and hands the rest here.
// Its type information comes from the type library of the module it is built into; its
// events interface is the one T::kEventsInterface names.

#include "platform/com/ConnectionPoint.h"
#include "platform/com/DispatchImpl.h"
#include "platform/resources/Resources.h"

template <class T>
class TTestObject : public TComObject, public TDispatchImpl<T>, public IConnectionPointContainer {
 public:
  HRESULT QueryInterface(REFIID iid, void** object) override {
    return QueryInterfaceTable(iid, object, TInterfaceRow<IDispatch>{this, {IID_IUnknown, IID_IDispatch, own_}},
                               TInterfaceRow<IConnectionPointContainer>{this, {IID_IConnectionPointContainer}});
  }
  BADUK_COM_REFCOUNT

  HRESULT EnumConnectionPoints(IEnumConnectionPoints** points) override {
    return points_.EnumConnectionPoints(points);
  }
  HRESULT FindConnectionPoint(REFIID iid, IConnectionPoint** point) override {
    return points_.FindConnectionPoint(iid, point);
  }

  ComPtr<IDispatch> events;  // the connected sink's wrapper, nullptr when none
  int sinkChanges = 0;       // connections and disconnections so far

 protected:
  static ComPtr<ITypeInfo> TypeInfoNamed(const char* name) { return ModuleTypeInfo(HInstance(), name); }
  static const TEventSource& Events() {
    static const TEventSource source(TypeInfoNamed(T::kEventsInterface));
    return source;
  }

  TTestObject(const IID& own, const IID& eventsIid) : TDispatchImpl<T>(T::Dispatcher()), own_(own) {
    points_.Add(this, eventsIid, 1, [this](IDispatch* sink) {
      ++sinkChanges;
      events = sink;
    });
  }

  TConnectionPoints points_;

 private:
  IID own_;
};
