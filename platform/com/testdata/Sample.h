#pragma once
// A small class served by the COM tests, in-process and from the test library: a control's
// shape (properties, methods, events through a connection point) over the runtime.

#include <string>

#include "platform/com/testdata/TestObject.h"

inline constexpr CLSID CLSID_Sample = MakeGuid("5A1B7C13-0D2E-4F3A-9B4C-1D2E3F405060");
inline constexpr IID IID_ISample = MakeGuid("5A1B7C11-0D2E-4F3A-9B4C-1D2E3F405060");
inline constexpr IID DIID_ISampleEvents = MakeGuid("5A1B7C12-0D2E-4F3A-9B4C-1D2E3F405060");
inline constexpr GUID LIBID_comsample = MakeGuid("5A1B7C10-0D2E-4F3A-9B4C-1D2E3F405060");
inline constexpr char kSampleProgId[] = "comsample.Sample";

class TSample final : public TTestObject<TSample>, public ISupportErrorInfo {
 public:
  TSample();
  ~TSample() override;

  HRESULT QueryInterface(REFIID iid, void** object) override;
  BADUK_COM_REFCOUNT

  HRESULT InterfaceSupportsErrorInfo(REFIID iid) override {
    return iid == IID_ISample ? S_OK : S_FALSE;
  }

  static const TDispatcher<TSample>& Dispatcher();
  static constexpr char kEventsInterface[] = "ISampleEvents";

  // The state behind the properties (code page 949 text).
  bool visible = true;
  LONG borderStyle = 0;
  std::string caption;
  OLE_COLOR color = 0;
  SHORT cursor = 0;
  ComPtr<IDispatch> font;
};
