#pragma once
// TXSpeedTestView2: the form of the tempotrial control. The control shell gives it the standard members, the
// events and the COM identity; the form resource (TXSPEEDTESTVIEW2) gives its look.

#include "shell/ShellForm.h"
#include "shell/StandardMembers.h"

class TXSpeedTestView2 : public TShellForm {
 public:
  explicit TXSpeedTestView2(TComponent* AOwner);
  ~TXSpeedTestView2() override;
  std::string ClassName() const override { return "TXSpeedTestView2"; }

  // The control's own members of IXSpeedTestView2, after the standard ones (the type library
  // declares them, this table binds them).
  static TMemberTable OwnMembers();

 protected:
  // Frees what ActiveFormCreate made; run by the OnDestroy relay after the page's OnDestroy.
  void FreeOwnObjects() override;

 private:
  // The creation handler the form resource binds to OnCreate.
  void ActiveFormCreate(TObject* Sender);
};
