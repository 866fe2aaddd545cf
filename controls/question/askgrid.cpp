// The askgrid library: the identity of its one control and the four exports.
#include "controls/question/XQNABoradImpl1.h"
#include "shell/ControlServer.h"

namespace {

const TControlIdentity kIdentity{
    "askgrid", "XQNABorad", "IXQNABorad", "IXQNABoradEvents", "TXQNABorad", "1.0.17.0",
    MakeGuid("0F70ADDB-CEDE-4452-83FC-BDF5568DA3F1"),  // CLSID
    MakeGuid("E6AB7B7F-E002-4F7F-AA22-C085F8ED803F"),  // dual interface
    MakeGuid("15B22205-3F09-40C5-BF0C-BE2189358B9B"),  // events
    MakeGuid("E54FA0A7-4BC9-4172-A2E7-7417E139E7A7"),  // type library
    MakeGuid("8D27EF01-A976-4BAA-9204-2FA80709E4C9"),  // TxActiveFormBorderStyle
    MakeGuid("6C6E6108-2820-4BDD-AA74-3BEED31A2B56"),  // TxPrintScale
    MakeGuid("59596D9E-3D61-4B26-B416-5C179777FCB5"),  // TxMouseButton
    TShellVariant::Board};

TShellForm* CreateForm() { return new TXQNABorad(nullptr); }

const TControlClass kClass{kIdentity, &CreateForm, &TXQNABorad::OwnMembers};

}  // namespace

BADUK_CONTROL_LIBRARY(kClass)
