#pragma once
// TXTodayDeadLife: the form of the dawnpuzzle control. The control shell gives it the standard members, the
// events and the COM identity; the form resource (TXTODAYDEADLIFE) gives its look.

#include "shell/ShellForm.h"
#include "shell/StandardMembers.h"

class TXTodayDeadLife : public TShellForm {
 public:
  explicit TXTodayDeadLife(TComponent* AOwner);
  ~TXTodayDeadLife() override;
  std::string ClassName() const override { return "TXTodayDeadLife"; }

  // The control's own members of IXTodayDeadLife, after the standard ones (the type library
  // declares them, this table binds them).
  static TMemberTable OwnMembers();

 protected:
  // Frees what ActiveFormCreate made; run by the OnDestroy relay after the page's OnDestroy.
  void FreeOwnObjects() override;

 private:
  // The creation handler the form resource binds to OnCreate.
  void ActiveFormCreate(TObject* Sender);
};
