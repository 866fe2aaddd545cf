#pragma once
// The form side of the control shell: what every control's form class adds to the active
// form so that a page can use it. The three overrides (DefinePropertyPages,
// EventSinkChanged, Initialize), FEvents (the page's connected sink), the eight relays that
// pass the form's own events on to the page, and the clean-up hook that the OnDestroy relay
// runs after the page has heard OnDestroy.
//
// A control's form class derives from TShellForm, reads its form resource in its
// constructor (InitFormFromResource with ShellClasses()) and overrides FreeOwnObjects to
// free what its creation handler made. The control object (ActiveFormControl.h) makes the
// form, calls Initialize, passes sink changes on and destroys the form.

#include <memory>

#include "platform/com/DispatchImpl.h"
#include "platform/forms/FormReader.h"
#include "platform/forms/Forms.h"
#include "shell/ControlIdentity.h"

// The DISPIDs of the eight events, in the order the relays are installed.
struct TShellEventIds {
  DISPID activate, click, create, dblClick, destroy, deactivate, keyPress, paint;
};
inline constexpr TShellEventIds kBoardEventIds{1, 2, 3, 5, 6, 7, 11, 16};
inline constexpr TShellEventIds kAgentEventIds{201, 202, 203, 204, 205, 206, 207, 208};

class TShellForm;

// What a form leaves to the objects a page may keep after the control is gone (the font
// object): the form while it lives, then the font it had last.
struct TShellFormLife {
  TShellForm* Form = nullptr;
  TFont LastFont;
};

class TShellForm : public TActiveForm {
 public:
  TShellForm(TComponent* AOwner, TShellVariant variant);
  ~TShellForm() override;

  // ---- the overrides, in slot order ----
  // The controls have no property pages.
  virtual void DefinePropertyPages() {}
  // The host connected (sink) or disconnected (nullptr) its events. The agent also counts
  // the changes and runs the form's creation step on the first connection.
  virtual void EventSinkChanged(IDispatch* sink);
  // Hooks the form's eight events to the relays; bindings from the form resource go.
  void Initialize() override;

  // The connected sink, held as the control's events interface; nil while none.
  ComPtr<IDispatch> FEvents;

  // ---- the relays ----
  void FireActivate(TObject* Sender);
  void FireClick(TObject* Sender);
  void FireCreate(TObject* Sender);
  void FireDblClick(TObject* Sender);
  void FireDestroy(TObject* Sender);
  void FireDeactivate(TObject* Sender);
  void FireKeyPress(TObject* Sender, char& Key);
  void FirePaint(TObject* Sender);

  TShellVariant Variant() const { return variant_; }
  const TShellEventIds& EventIds() const {
    return variant_ == TShellVariant::Agent ? kAgentEventIds : kBoardEventIds;
  }
  // The events' type information, used to check every firing (set by the control object
  // before Initialize; without it events go to the sink unchecked).
  void SetEventSource(const TEventSource* source) { eventSource_ = source; }

  // The agent's extra form fields: snap to the screen's edges and the snapping distance.
  bool ScreenSnap = false;
  LONG SnapBuffer = 10;
  // Whether the form's alignment of its children is suspended.
  bool AlignDisabled() const;

  // Shared with the objects (the font object) that a page may keep after the control is gone.
  std::shared_ptr<TShellFormLife> LifeToken() const { return life_; }

 protected:
  // The control's own clean-up: frees what its creation handler made. Runs once, from
  // the OnDestroy relay, after the page's OnDestroy.
  virtual void FreeOwnObjects() {}

 private:
  void Fire(DISPID id);
  TShellVariant variant_;
  const TEventSource* eventSource_ = nullptr;
  int sinkChanges_ = 0;
  bool cleanedUp_ = false;
  std::shared_ptr<TShellFormLife> life_;
};

// The classes a control's form resource may use: the platform's standard components, and
// the designer's form properties that mean nothing here (OldCreateOrder, TextHeight).
const TClassRegistry& ShellClasses();
