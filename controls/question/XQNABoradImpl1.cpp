#include "controls/question/XQNABoradImpl1.h"

#include "platform/forms/FormReader.h"
#include "platform/resources/Resources.h"

TXQNABorad::TXQNABorad(TComponent* AOwner) : TShellForm(AOwner, TShellVariant::Board) {
  TFormBindings b;
  b.Handler("ActiveFormCreate", TNotifyEvent([this](TObject* s) { ActiveFormCreate(s); }));
  InitFormFromResource(*this, HInstance(), "TXQNABORAD", b, ShellClasses());
}

TXQNABorad::~TXQNABorad() {
  // OnDestroy (and with it the clean-up) runs while this class is still whole.
  DoDestroy();
}

TMemberTable TXQNABorad::OwnMembers() {
  // None yet: each member joins here with its declaration in askgrid.idl.
  return {};
}

void TXQNABorad::ActiveFormCreate(TObject*) {
  // The form shows nothing of its own yet.
}

void TXQNABorad::FreeOwnObjects() {
  // Nothing made at creation yet.
}
