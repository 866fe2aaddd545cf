/*
 * Implements the test control's automation surface, its window behaviour and its embedding.
 * Dispatcher builds one static table that maps each DISPID and invocation kind to a lambda. Each
 * lambda reads or writes the control's public fields through the TDispatchCall, and property puts
 * and methods can fire events back through Fire, which reaches the connected sink only when one is
 * set. Embed creates the window on first use with Handle as its procedure, and later calls only
 * reparent and show it; Unembed hides and detaches the window but keeps it for the next Embed. The
 * destructor fires event 6, detaches the connection points and then destroys the window, while the
 * static living counter follows construction and destruction.
 */
#include "host/testdata/TestControl.h"

#include <stdexcept>

#include "platform/com/ErrorInfo.h"
#include "platform/forms/MessageDialog.h"
#include "platform/graphics/Color.h"
#include "platform/resources/Resources.h"
#include "platform/windows/WindowSystem.h"

// Each constructor increments it and each destructor decrements it, so it is back to zero once
// every control created in the process has been destroyed.
int TTestControl::living = 0;

const TDispatcher<TTestControl>& TTestControl::Dispatcher() {
  using C = TDispatchCall;
  using T = TTestControl;
  // Built on the first call as a function-local static and shared by every control. A get and a
  // put of the same id are separate entries, and ids 3, 4 and 5 have only a get entry.
  static const TDispatcher<TTestControl> d(TypeInfoNamed("ITestControl"), kTestControlProgId, {
      {DISPID_BACKCOLOR, DISPATCH_PROPERTYGET, [](T& s, C& c) { c.ReturnColor(s.color); }},
      {DISPID_BACKCOLOR, DISPATCH_PROPERTYPUT,
       [](T& s, C& c) {
         // The raw OLE_COLOR is stored as passed, and Handle masks it when painting. A repaint is
         // requested only when a window exists, so a put before Embed just stores the value.
         s.color = c.Arg(0).ulVal;
         if (s.window) WindowSystem().InvalidateRect(s.window);
       }},
      {DISPID_CAPTION, DISPATCH_PROPERTYGET, [](T& s, C& c) { c.ReturnText(s.caption); }},
      {DISPID_CAPTION, DISPATCH_PROPERTYPUT,
       [](T& s, C& c) {
         s.caption = c.Text(0);
         // The new caption goes back out in event 12 as a single variant built from the stored
         // code page 949 text.
         TVariant arg = TVariant::Cp949(s.caption);
         s.Fire(12, std::span<VARIANT>(static_cast<VARIANT*>(&arg), 1));
       }},
      {1, DISPATCH_PROPERTYGET, [](T& s, C& c) { c.ReturnLong(s.count); }},
      {1, DISPATCH_PROPERTYPUT,
       [](T& s, C& c) {
         const LONG v = c.Long(0);
         // A negative count is refused with E_INVALIDARG and the old value is kept; zero is
         // accepted.
         if (v < 0) throw EOleSysError("Count must not be negative", E_INVALIDARG);
         s.count = v;
       }},
      {2, DISPATCH_PROPERTYGET, [](T& s, C& c) { c.ReturnBool(s.enabled); }},
      {2, DISPATCH_PROPERTYPUT, [](T& s, C& c) { s.enabled = c.Bool(0); }},
      {3, DISPATCH_PROPERTYGET, [](T& s, C& c) { c.ReturnText(s.typed); }},
      {4, DISPATCH_PROPERTYGET, [](T& s, C& c) { c.ReturnLong(s.lastKey); }},
      {5, DISPATCH_PROPERTYGET, [](T& s, C& c) { c.ReturnDispatch(static_cast<IDispatch*>(&s)); }},
      {6, DISPATCH_PROPERTYGET,
       [](T& s, C& c) {
         TVariant v = TVariant::R8(s.ratio);
         c.Return(v.Detach());
       }},
      {6, DISPATCH_PROPERTYPUT,
       [](T& s, C& c) {
         TVariant v;
         // Any variant that converts to VT_R8 is accepted, for example an integer 3 becomes 3.0. A
         // failed conversion throws through OleCheck before ratio is touched.
         OleCheck(VariantChangeType(&v, &c.Arg(0), 0, VT_R8));
         s.ratio = v.dblVal;
       }},
      {10, DISPATCH_METHOD, [](T&, C& c) { c.ReturnLong(c.Long(0) + c.Long(1)); }},
      {11, DISPATCH_METHOD,
       [](T&, C& c) {
         // A nonzero second argument becomes the error code; with zero the first argument's text
         // is thrown as a plain runtime_error instead.
         if (c.Long(1) != 0) throw EOleSysError(c.Text(0), c.Long(1));
         throw std::runtime_error(c.Text(0));
       }},
      {12, DISPATCH_METHOD,
       [](T& s, C& c) {
         SHORT k = c.Short(0);
         // The key goes out by reference, as a VT_I2 pointing at the local k, so a sink that
         // changes it changes what the method returns.
         TVariant ref = TVariant::RefI2(&k);
         s.Fire(11, std::span<VARIANT>(static_cast<VARIANT*>(&ref), 1));
         c.ReturnShort(k);
       }},
      {13, DISPATCH_METHOD,
       [](T& s, C& c) { c.ReturnLong(MessageBox(s.window, c.Text(0), "hosttest", MB_YESNO)); }},
      {14, DISPATCH_METHOD,
       [](T&, C& c) {
         // The argument is copied into an owned variant, and Detach hands that copy to the return
         // value.
         TVariant v(c.Variant(0));
         c.Return(v.Detach());
       }},
  });
  return d;
}

TTestControl::TTestControl() : TTestObject(IID_ITestControl, DIID_ITestControlEvents) { ++living; }

TTestControl::~TTestControl() {
  // The page hears OnDestroy while its sink is still connected.
  Fire(6, {});
  points_.DetachAll();
  // The window is destroyed only when one was created, the window system is still running and the
  // handle is still valid; otherwise teardown skips the window.
  if (window && TWindowSystem::Running() && WindowSystem().IsWindow(window))
    WindowSystem().DestroyWindow(window);
  --living;
}

HRESULT TTestControl::QueryInterface(REFIID iid, void** object) {
  // Only IEmbeddedControl is answered here; every other interface goes to the base object.
  if (iid == IID_IEmbeddedControl) return QueryInterfaceAs<IEmbeddedControl>(this, iid, object, {IID_IEmbeddedControl});
  return TTestObject::QueryInterface(iid, object);
}

HRESULT TTestControl::Fire(DISPID id, std::span<VARIANT> args) {
  // Returns S_FALSE when no sink is connected, so firing without a listener is not an error. The
  // sink is copied into a local ComPtr for the duration of the call.
  if (!events) return S_FALSE;
  ComPtr<IDispatch> sink = events;
  return Events().Fire(sink.Get(), id, args);
}

void TTestControl::Handle(HWND w, TMessage& m) {
  TWindowSystem& sys = WindowSystem();
  switch (m.Msg) {
    case WM_ERASEBKGND:
    case WM_PAINT: {
      TCanvas& c = sys.Canvas(w);
      // The high byte of the OLE_COLOR is dropped, so 0x00FF0000 paints as 0xFF0000.
      c.Brush->Color = static_cast<TColor>(color & 0x00FFFFFF);
      c.Brush->Style = bsSolid;
      c.FillRect(sys.GetClientRect(w));
      return;
    }
    case WM_LBUTTONDOWN: {
      sys.SetFocus(w);
      // Event 1 gets the click's x and then its y, as two VT_I4 arguments taken from LParam.
      VARIANT args[2];
      args[0].vt = args[1].vt = VT_I4;
      args[0].lVal = LParamX(m.LParam);
      args[1].lVal = LParamY(m.LParam);
      Fire(1, std::span<VARIANT>(args, 2));
      return;
    }
    case WM_LBUTTONDBLCLK:
      Fire(2, {});
      return;
    case WM_CHAR: {
      // Only the low byte of WParam is kept. After the sink has seen it by reference, a nonzero
      // result is appended to typed and 0 drops the character, so a sink that sets k to 'A' for
      // 'a' records 'A'.
      SHORT k = static_cast<SHORT>(m.WParam & 0xFF);
      TVariant ref = TVariant::RefI2(&k);
      Fire(11, std::span<VARIANT>(static_cast<VARIANT*>(&ref), 1));
      if ((k & 0xFF) != 0) typed += static_cast<char>(k & 0xFF);
      return;
    }
    case WM_KEYDOWN:
      // Records the key and then falls through to default processing, unlike the cases above,
      // which return without calling DefWindowProc.
      lastKey = static_cast<LONG>(m.WParam);
      break;
    default:
      break;
  }
  sys.DefWindowProc(w, m);
}

HRESULT TTestControl::Embed(HWND parent, LONG left, LONG top, LONG width, LONG height) {
  // A second Embed without an Unembed in between is refused with E_UNEXPECTED.
  if (embedded) return E_UNEXPECTED;
  try {
    TWindowSystem& sys = WindowSystem();
    // The window is created once and reused: after an Unembed it only gets a new parent and
    // bounds, and is shown again.
    if (window == 0) {
      TWindowParams p;
      p.Parent = parent;
      p.Bounds = Bounds(left, top, width, height);
      p.Visible = true;
      p.TabStop = true;
      // The procedure captures this, which ties the window's lifetime to the control; the
      // destructor destroys the window.
      p.Proc = [this](HWND w, TMessage& m) { Handle(w, m); };
      window = sys.CreateWindow(p);
    } else {
      sys.SetParent(window, parent);
      sys.SetBounds(window, Bounds(left, top, width, height));
      sys.ShowWindow(window, true);
    }
    embedded = true;
    return S_OK;
  } catch (...) {
    return E_FAIL;
  }
}

HRESULT TTestControl::SetBounds(LONG left, LONG top, LONG width, LONG height) {
  if (!embedded) return E_UNEXPECTED;
  WindowSystem().SetBounds(window, Bounds(left, top, width, height));
  return S_OK;
}

HRESULT TTestControl::Unembed() {
  // A second Unembed returns S_FALSE. The window is hidden and parented to 0, but it is kept for
  // reuse.
  if (!embedded) return S_FALSE;
  embedded = false;
  TWindowSystem& sys = WindowSystem();
  sys.ShowWindow(window, false);
  sys.SetParent(window, 0);
  return S_OK;
}

HRESULT TTestControl::GetWindow(HWND* w) {
  // Returns the handle whether or not the control is embedded; it is 0 before the first Embed.
  if (w == nullptr) return E_POINTER;
  *w = window;
  return S_OK;
}
