#include "controls/ranktest/XSpeedTestView2Impl1.h"

#include "platform/forms/FormReader.h"
#include "platform/resources/Resources.h"

TXSpeedTestView2::TXSpeedTestView2(TComponent* AOwner) : TShellForm(AOwner, TShellVariant::Board) {
  TFormBindings b;
  b.Handler("ActiveFormCreate", TNotifyEvent([this](TObject* s) { ActiveFormCreate(s); }));
  InitFormFromResource(*this, HInstance(), "TXSPEEDTESTVIEW2", b, ShellClasses());
}

TXSpeedTestView2::~TXSpeedTestView2() {
  // OnDestroy (and with it the clean-up) runs while this class is still whole.
  DoDestroy();
}

TMemberTable TXSpeedTestView2::OwnMembers() {
  // None yet: each member joins here with its declaration in tempotrial.idl.
  return {};
}

void TXSpeedTestView2::ActiveFormCreate(TObject*) {
  // The form shows nothing of its own yet.
}

void TXSpeedTestView2::FreeOwnObjects() {
  // Nothing made at creation yet.
}
