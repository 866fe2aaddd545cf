// The mentorview library: the identity of its one control and the four exports.
#include "controls/lecture/XUserLectureImpl1.h"
#include "shell/ControlServer.h"

namespace {

const TControlIdentity kIdentity{
    "mentorview", "XUserLecture", "IXUserLecture", "IXUserLectureEvents", "TMainForm", "1.0.8.0",
    MakeGuid("66F710E0-00B1-43A9-B57E-981931768696"),  // CLSID
    MakeGuid("A2075191-CE7B-4958-89E1-63ED87AA7D19"),  // dual interface
    MakeGuid("D956586E-00E2-4482-940A-483218B4044E"),  // events
    MakeGuid("B27AF8C4-5648-470E-845F-15C60F29A26E"),  // type library
    MakeGuid("45312E8A-C92B-4001-835E-C3E0F1FEA5E2"),  // TxActiveFormBorderStyle
    MakeGuid("61B5F196-E5DF-415E-9EE1-E06D53BA28FA"),  // TxPrintScale
    MakeGuid("78E50D7B-17E4-4B89-8286-13D67135D911"),  // TxMouseButton
    TShellVariant::Board};

TShellForm* CreateForm() { return new TMainForm(nullptr); }

const TControlClass kClass{kIdentity, &CreateForm, &TMainForm::OwnMembers};

}  // namespace

BADUK_CONTROL_LIBRARY(kClass)
