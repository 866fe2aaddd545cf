#pragma once
// A small control for the host's tests: a window that paints its Color, fires OnClick and
// OnDblClick for the left button and passes each typed character through OnKeyPress by
// reference (a changed key is what it keeps, 0 drops it) and fires OnDestroy as it goes,
// with a few properties and methods of each kind behind a dual interface read from its type
// library.

#include <string>

#include "platform/com/Embedding.h"
#include "platform/com/testdata/TestObject.h"

inline constexpr CLSID CLSID_TestControl = MakeGuid("98E220F3-A2EE-496F-864F-7E68F998CA13");
inline constexpr IID IID_ITestControl = MakeGuid("29E237C9-33FD-4140-BA57-300B2CEC1E6C");
inline constexpr IID DIID_ITestControlEvents = MakeGuid("DCA871B2-E226-4283-B479-DF4176E3E455");
inline constexpr char kTestControlProgId[] = "hosttest.TestControl";

class TTestControl final : public TTestObject<TTestControl>, public IEmbeddedControl {
 public:
  TTestControl();
  ~TTestControl() override;

  HRESULT QueryInterface(REFIID iid, void** object) override;
  BADUK_COM_REFCOUNT

  HRESULT Embed(HWND parent, LONG left, LONG top, LONG width, LONG height) override;
  HRESULT SetBounds(LONG left, LONG top, LONG width, LONG height) override;
  HRESULT Unembed() override;
  HRESULT GetWindow(HWND* window) override;

  static const TDispatcher<TTestControl>& Dispatcher();
  static constexpr char kEventsInterface[] = "ITestControlEvents";
  // Fires an event to the connected sink, if any (arguments in declaration order).
  HRESULT Fire(DISPID id, std::span<VARIANT> args);

  OLE_COLOR color = 0x00FF0000;  // blue, as 0x00BBGGRR
  std::string caption;           // code page 949
  LONG count = 0;
  bool enabled = true;
  std::string typed;
  LONG lastKey = 0;
  double ratio = 0;
  HWND window = 0;
  bool embedded = false;
  // Objects alive in this process (tests check that the host releases them).
  static int living;

 private:
  void Handle(HWND w, TMessage& m);
};
