// The test control served by a library of its own: the four exports and nothing else.
#include "host/testdata/TestControl.h"
#include "platform/com/ComServer.h"

namespace {
const TComServerClass kTestControlClass{CLSID_TestControl, kTestControlProgId,
                                        "Host Test Control", "Apartment",
                                        &CreateComInstance<TTestControl>};
}  // namespace

BADUK_COM_SERVER(kTestControlClass)
