#pragma once
// TXHalvex: the form of the relaykit control. The control shell gives it the standard members, the
// events and the COM identity; the form resource (TXHALVEX) gives its look.

#include "shell/ShellForm.h"
#include "shell/StandardMembers.h"

class TXHalvex : public TShellForm {
 public:
  explicit TXHalvex(TComponent* AOwner);
  ~TXHalvex() override;
  std::string ClassName() const override { return "TXHalvex"; }

  // The control's own members of IXHalvex, after the standard ones (the type library
  // declares them, this table binds them).
  static TMemberTable OwnMembers();
};
