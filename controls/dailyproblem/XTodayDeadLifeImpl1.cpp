#include "controls/dailyproblem/XTodayDeadLifeImpl1.h"

#include "platform/forms/FormReader.h"
#include "platform/resources/Resources.h"

TXTodayDeadLife::TXTodayDeadLife(TComponent* AOwner) : TShellForm(AOwner, TShellVariant::Board) {
  TFormBindings b;
  b.Handler("ActiveFormCreate", TNotifyEvent([this](TObject* s) { ActiveFormCreate(s); }));
  InitFormFromResource(*this, HInstance(), "TXTODAYDEADLIFE", b, ShellClasses());
}

TXTodayDeadLife::~TXTodayDeadLife() {
  // OnDestroy (and with it the clean-up) runs while this class is still whole.
  DoDestroy();
}

TMemberTable TXTodayDeadLife::OwnMembers() {
  // None yet: each member joins here with its declaration in dawnpuzzle.idl.
  return {};
}

void TXTodayDeadLife::ActiveFormCreate(TObject*) {
  // The form shows nothing of its own yet.
}

void TXTodayDeadLife::FreeOwnObjects() {
  // Nothing made at creation yet.
}
