// The tempotrial library: the identity of its one control and the four exports.
#include "controls/ranktest/XSpeedTestView2Impl1.h"
#include "shell/ControlServer.h"

namespace {

const TControlIdentity kIdentity{
    "tempotrial", "XSpeedTestView2", "IXSpeedTestView2", "IXSpeedTestView2Events", "TXSpeedTestView2", "1.0.2.0",
    MakeGuid("BADC1187-C854-4D23-90A1-C8DC701F62E9"),  // CLSID
    MakeGuid("A9664DF9-1F7E-4C3B-B1AE-8FA8F356A738"),  // dual interface
    MakeGuid("88EBAFAD-3A79-4D71-A529-E8E0BA4F63E5"),  // events
    MakeGuid("DC390A3D-4159-4644-9905-AA01926763B4"),  // type library
    MakeGuid("E2BF56C0-9325-4EEB-9947-11F14CA05438"),  // TxActiveFormBorderStyle
    MakeGuid("807044D7-021F-4477-BCAD-0B0E319DDE2F"),  // TxPrintScale
    MakeGuid("DBC11A59-AE17-4A33-AE05-7B863C7B9451"),  // TxMouseButton
    TShellVariant::Board};

TShellForm* CreateForm() { return new TXSpeedTestView2(nullptr); }

const TControlClass kClass{kIdentity, &CreateForm, &TXSpeedTestView2::OwnMembers};

}  // namespace

BADUK_CONTROL_LIBRARY(kClass)
