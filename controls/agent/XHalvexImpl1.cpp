#include "controls/agent/XHalvexImpl1.h"

#include "platform/forms/FormReader.h"
#include "platform/resources/Resources.h"

TXHalvex::TXHalvex(TComponent* AOwner) : TShellForm(AOwner, TShellVariant::Agent) {
  TFormBindings b;
  InitFormFromResource(*this, HInstance(), "TXHALVEX", b, ShellClasses());
}

TXHalvex::~TXHalvex() {
  // OnDestroy (and with it the clean-up) runs while this class is still whole.
  DoDestroy();
}

TMemberTable TXHalvex::OwnMembers() {
  // None yet: each member joins here with its declaration in relaykit.idl.
  return {};
}
