// The dawnpuzzle library: the identity of its one control and the four exports.
#include "controls/dailyproblem/XTodayDeadLifeImpl1.h"
#include "shell/ControlServer.h"

namespace {

const TControlIdentity kIdentity{
    "dawnpuzzle", "XTodayDeadLife", "IXTodayDeadLife", "IXTodayDeadLifeEvents", "TXTodayDeadLife", "1.0.4.0",
    MakeGuid("8E4D5D95-953D-44B8-A49F-7FF6805CA8F2"),  // CLSID
    MakeGuid("480504C2-6378-4F98-ABAA-CE52F328FF0D"),  // dual interface
    MakeGuid("3F324D96-2A95-43CC-9286-CBDFD1CD3E0C"),  // events
    MakeGuid("DFBF55B3-72C7-41E3-A142-B42DF88A91CB"),  // type library
    MakeGuid("9527A8F4-9C97-49CE-96BC-1BCE29408B23"),  // TxActiveFormBorderStyle
    MakeGuid("27E1F7CC-BA82-4CC1-AF62-3B51B1C6B547"),  // TxPrintScale
    MakeGuid("49A98958-319C-4B13-B0B9-655DAB397FB1"),  // TxMouseButton
    TShellVariant::Board};

TShellForm* CreateForm() { return new TXTodayDeadLife(nullptr); }

const TControlClass kClass{kIdentity, &CreateForm, &TXTodayDeadLife::OwnMembers};

}  // namespace

BADUK_CONTROL_LIBRARY(kClass)
