#pragma once
// TXQNABorad: the form of the askgrid control. The control shell gives it the standard members, the
// events and the COM identity; the form resource (TXQNABORAD) gives its look.

#include "shell/ShellForm.h"
#include "shell/StandardMembers.h"

class TXQNABorad : public TShellForm {
 public:
  explicit TXQNABorad(TComponent* AOwner);
  ~TXQNABorad() override;
  std::string ClassName() const override { return "TXQNABorad"; }

  // The control's own members of IXQNABorad, after the standard ones (the type library
  // declares them, this table binds them).
  static TMemberTable OwnMembers();

 protected:
  // Frees what ActiveFormCreate made; run by the OnDestroy relay after the page's OnDestroy.
  void FreeOwnObjects() override;

 private:
  // The creation handler the form resource binds to OnCreate.
  void ActiveFormCreate(TObject* Sender);
};
