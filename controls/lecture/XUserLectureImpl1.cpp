#include "controls/lecture/XUserLectureImpl1.h"

#include "platform/forms/FormReader.h"
#include "platform/resources/Resources.h"

TMainForm::TMainForm(TComponent* AOwner) : TShellForm(AOwner, TShellVariant::Board) {
  TFormBindings b;
  b.Handler("ActiveFormCreate", TNotifyEvent([this](TObject* s) { ActiveFormCreate(s); }));
  InitFormFromResource(*this, HInstance(), "TMAINFORM", b, ShellClasses());
}

TMainForm::~TMainForm() {
  // OnDestroy (and with it the clean-up) runs while this class is still whole.
  DoDestroy();
}

TMemberTable TMainForm::OwnMembers() {
  // None yet: each member joins here with its declaration in mentorview.idl.
  return {};
}

void TMainForm::ActiveFormCreate(TObject*) {
  // The form shows nothing of its own yet.
}

void TMainForm::FreeOwnObjects() {
  // Nothing made at creation yet.
}
