// The relaykit library: the identity of its one control and the four exports.
#include "controls/agent/XHalvexImpl1.h"
#include "shell/ControlServer.h"

namespace {

const TControlIdentity kIdentity{
    "relaykit", "XHalvex", "IXHalvex", "IXHalvexEvents", "TXHalvex", "1.0.1.0",
    MakeGuid("D4320275-7D73-48AF-90F5-D088AF4B451C"),  // CLSID
    MakeGuid("0C2AB38F-1737-4936-8E9A-FC463454E0ED"),  // dual interface
    MakeGuid("E13F8EE4-AB84-40F8-8030-AC5FD9BAA395"),  // events
    MakeGuid("3729C012-5F20-4FD3-AA3D-5AFF74BA9C44"),  // type library
    MakeGuid("6D04D52A-3156-4906-81A7-2F9A72F74E48"),  // TxActiveFormBorderStyle
    MakeGuid("E928E4C6-2792-43B9-8FE6-5EB23B5A3BC5"),  // TxPrintScale
    MakeGuid("9BF9A8BF-CD0B-409F-8553-A74B8FB50886"),  // TxMouseButton
    TShellVariant::Agent};

TShellForm* CreateForm() { return new TXHalvex(nullptr); }

const TControlClass kClass{kIdentity, &CreateForm, &TXHalvex::OwnMembers};

}  // namespace

BADUK_CONTROL_LIBRARY(kClass)
