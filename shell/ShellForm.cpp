#include "shell/ShellForm.h"

#include <array>

TShellForm::TShellForm(TComponent* AOwner, TShellVariant variant)
    : TActiveForm(AOwner), variant_(variant), life_(std::make_shared<TShellFormLife>()) {
  life_->Form = this;
}

TShellForm::~TShellForm() {
  // The control object runs DoDestroy before deleting the form, while the derived form is
  // still whole; this is for a form deleted any other way.
  DoDestroy();
  life_->LastFont.Assign(*Font());
  life_->Form = nullptr;
  FEvents.Reset();
}

void TShellForm::EventSinkChanged(IDispatch* sink) {
  ComPtr<IDispatch> events;
  if (sink != nullptr) {
    const IID* iid = eventSource_ ? &eventSource_->Events().guid : &IID_IDispatch;
    if (FAILED(sink->QueryInterface(*iid, events.PutVoid()))) events.Reset();
  }
  FEvents = events;
  if (variant_ != TShellVariant::Agent) return;
  // The agent's form counts the changes of its sink and runs its creation step, whose
  // OnCreate is now the relay, on the first one when it is a connection.
  if (sinkChanges_ == 0 && sink != nullptr) ::Fire(OnCreate, this);
  ++sinkChanges_;
}

void TShellForm::Initialize() {
  TActiveForm::Initialize();
  OnActivate = [this](TObject* s) { FireActivate(s); };
  OnClick = [this](TObject* s) { FireClick(s); };
  OnCreate = [this](TObject* s) { FireCreate(s); };
  OnDblClick = [this](TObject* s) { FireDblClick(s); };
  OnDeactivate = [this](TObject* s) { FireDeactivate(s); };
  OnDestroy = [this](TObject* s) { FireDestroy(s); };
  OnKeyPress = [this](TObject* s, char& key) { FireKeyPress(s, key); };
  OnPaint = [this](TObject* s) { FirePaint(s); };
}

void TShellForm::Fire(DISPID id) {
  if (!FEvents) return;
  // The sink is the framework's wrapper, which reports success whatever the page did.
  if (eventSource_) (void)eventSource_->Fire(FEvents.Get(), id, {});
  else (void)InvokeEvent(FEvents.Get(), id, {});
}

void TShellForm::FireActivate(TObject*) { Fire(EventIds().activate); }
void TShellForm::FireClick(TObject*) { Fire(EventIds().click); }
void TShellForm::FireCreate(TObject*) { Fire(EventIds().create); }
void TShellForm::FireDblClick(TObject*) { Fire(EventIds().dblClick); }
void TShellForm::FireDeactivate(TObject*) { Fire(EventIds().deactivate); }
void TShellForm::FirePaint(TObject*) { Fire(EventIds().paint); }

void TShellForm::FireDestroy(TObject*) {
  Fire(EventIds().destroy);
  if (cleanedUp_) return;
  cleanedUp_ = true;
  FreeOwnObjects();
}

void TShellForm::FireKeyPress(TObject*, char& Key) {
  if (!FEvents) return;
  // Widened without sign, passed by reference; the low byte of what comes back is the key.
  SHORT key = static_cast<SHORT>(static_cast<unsigned char>(Key));
  std::array<VARIANT, 1> args{TVariant::RefI2(&key)};
  if (eventSource_) (void)eventSource_->Fire(FEvents.Get(), EventIds().keyPress, args);
  else (void)InvokeEvent(FEvents.Get(), EventIds().keyPress, args);
  Key = static_cast<char>(static_cast<unsigned char>(key & 0xFF));
}

bool TShellForm::AlignDisabled() const { return TActiveForm::AlignDisabled(); }

const TClassRegistry& ShellClasses() {
  static const TClassRegistry classes = [] {
    TClassRegistry r(&StandardClasses());
    r.Register("TActiveForm", "TCustomForm", nullptr);
    TPropertySetter ignore = [](TComponent&, const TFormValue&, TFormReader&) {};
    r.Property("TActiveForm", "OldCreateOrder", ignore);
    r.Property("TActiveForm", "TextHeight", ignore);
    return r;
  }();
  return classes;
}
