#pragma once
// TMainForm: the form of the mentorview control. The control shell gives it the standard members, the
// events and the COM identity; the form resource (TMAINFORM) gives its look.

#include "shell/ShellForm.h"
#include "shell/StandardMembers.h"

class TMainForm : public TShellForm {
 public:
  explicit TMainForm(TComponent* AOwner);
  ~TMainForm() override;
  std::string ClassName() const override { return "TMainForm"; }

  // The control's own members of IXUserLecture, after the standard ones (the type library
  // declares them, this table binds them).
  static TMemberTable OwnMembers();

 protected:
  // Frees what ActiveFormCreate made; run by the OnDestroy relay after the page's OnDestroy.
  void FreeOwnObjects() override;

 private:
  // The creation handler the form resource binds to OnCreate.
  void ActiveFormCreate(TObject* Sender);
};
