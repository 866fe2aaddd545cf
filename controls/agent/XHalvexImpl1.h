#pragma once
// TXHalvex: the form of the relaykit control. The control shell gives it the standard members, the
// events and the COM identity; the form resource (TXHALVEX) gives its look, which is nothing:
// the agent's work lies in its methods, which hand the page's arguments to TClientAgent.

#include "controls/agent/ClientAgent.h"
#include "shell/ShellForm.h"
#include "shell/StandardMembers.h"

class TXHalvex : public TShellForm {
 public:
  explicit TXHalvex(TComponent* AOwner);
  ~TXHalvex() override;

  // The control's own members of IXHalvex, after the standard ones (the type library
  // declares them, this table binds them).
  static TMemberTable OwnMembers();

  // The agent keeps nothing between calls: the registry is its only store.
  relaykit::TClientAgent Agent;
};
