#include "platform/forms/Forms.h"

#include <cerrno>
#include <cstdio>

#include "platform/forms/Frame3D.h"
#include "platform/forms/MessageDialog.h"
#include "platform/windows/WindowSystem.h"

TCustomForm* GetParentForm(const TControl* c) {
  TCustomForm* form = nullptr;
  for (const TControl* p = c; p; p = p->Parent())
    if (auto* f = dynamic_cast<const TCustomForm*>(p)) form = const_cast<TCustomForm*>(f);
  return form;
}

// ---- TCustomForm ----

TCustomForm::TCustomForm(TComponent* AOwner) : TCustomControl(AOwner) {
  SetControlStyle(ControlStyle() | csSetCaption);
  SetBounds(0, 0, 320, 240);
}

TCustomForm::~TCustomForm() {
  DoDestroy();
  // The components go while the form is still whole: their windows, notifications and
  // parents find a complete form.
  while (ComponentCount() > 0) delete Components(ComponentCount() - 1);
}

void TCustomForm::DoCreate() {
  if (created_) return;
  created_ = true;
  Fire(OnCreate, this);
}

void TCustomForm::DoDestroy() {
  if (destroyed_) return;
  destroyed_ = true;
  Fire(OnDestroy, this);
}

void TCustomForm::SetAutoSize(bool v) {
  if (ChangeField(autoSize_, v) && v) Realign();
}

void TCustomForm::SetAxBorderStyle(TxActiveFormBorderStyle v) {
  if (v < afbNone || v > afbRaised) throw EConvertError("invalid AxBorderStyle " + std::to_string(v));
  if (!ChangeField(axBorderStyle_, v)) return;
  Realign();
  Invalidate();
}

void TCustomForm::SetPixelsPerInch(int v) {
  if (v <= 0) throw EConvertError("PixelsPerInch must be positive");
  if (ComponentState() & csLoading) loadedPixelsPerInch_ = v;
  pixelsPerInch_ = v;
}

TRect TCustomForm::ClientRect() const {
  TRect r = TCustomControl::ClientRect();
  const int b = axBorderStyle_ == afbNone ? 0 : axBorderStyle_ == afbSingle ? 1 : 2;
  r.Inflate(-b, -b);
  if (r.Right < r.Left) r.Right = r.Left;
  if (r.Bottom < r.Top) r.Bottom = r.Top;
  return r;
}

void TCustomForm::AlignControls(TRect r) {
  TCustomControl::AlignControls(r);
  if (!autoSize_) return;
  int right = 0, bottom = 0;
  for (int i = 0; i < ControlCount(); ++i) {
    TControl* c = Controls(i);
    if (!c->Visible()) continue;
    right = std::max(right, c->Left() + c->Width());
    bottom = std::max(bottom, c->Top() + c->Height());
  }
  const TRect cr = ClientRect();
  SetClientSize(right - cr.Left, bottom - cr.Top);
}

void TCustomForm::Paint() {
  TCanvas* c = Canvas();
  if (axBorderStyle_ != afbNone) {
    TRect r = Rect(0, 0, Width(), Height());
    TPen saved;
    saved.Assign(*c->Pen);
    auto ring = [&](TColor topLeft, TColor bottomRight) {
      PenRing(*c, r, topLeft, bottomRight);
      r.Inflate(-1, -1);
    };
    switch (axBorderStyle_) {
      case afbSingle: ring(clWindowFrame, clWindowFrame); break;
      case afbSunken: ring(clBtnShadow, clBtnHighlight); ring(cl3DDkShadow, cl3DLight); break;
      case afbRaised: ring(cl3DLight, cl3DDkShadow); ring(clBtnHighlight, clBtnShadow); break;
      default: break;
    }
    c->Pen->Assign(saved);
  }
  Fire(OnPaint, this);
}

TWinControl* TCustomForm::ActiveControl() const { return activeControl_; }

void TCustomForm::SetActiveControl(TWinControl* c) {
  if (c && (!ContainsControl(c) || c == this))
    throw EComponentError("Control is not on the form");
  if (c && !c->CanFocus()) throw EComponentError("Cannot focus a disabled or invisible window");
  if (c && c->HandleAllocated() && TWindowSystem::Running()) {
    c->SetFocus();
    return;
  }
  if (activeControl_) activeControl_->RemoveFreeNotification(this);
  activeControl_ = c;
  if (c) c->FreeNotification(this);
}

bool TCustomForm::SelectNext(TWinControl* current, bool forward) {
  if (!HandleAllocated() || !TWindowSystem::Running()) return false;
  HWND from = current && current->HandleAllocated() ? current->Handle() : 0;
  HWND next = WindowSystem().NextTabStop(Handle(), from, forward);
  if (!next) return false;
  WindowSystem().SetFocus(next);
  return true;
}

void TCustomForm::FocusInside() {
  if (!HandleAllocated() || !TWindowSystem::Running() || !CanFocus()) return;
  if (TWinControl* a = activeControl_; a && a->CanFocus()) {
    a->SetFocus();
    return;
  }
  if (!SelectNext(nullptr, true)) WindowSystem().SetFocus(Handle());
}

void TCustomForm::SetActive(bool on) {
  if (!ChangeField(active_, on)) return;
  Fire(on ? OnActivate : OnDeactivate, this);
}

void TCustomForm::WndProc(TMessage& m) {
  switch (m.Msg) {
    case CM_FOCUSCHANGED: {
      auto* c = reinterpret_cast<TWinControl*>(m.LParam);
      if (c && c != this && ContainsControl(c) && c != activeControl_) {
        if (activeControl_) activeControl_->RemoveFreeNotification(this);
        activeControl_ = c;
        c->FreeNotification(this);
      }
      TAliveGuard alive(this);
      SetActive(true);
      if (!alive) return;
      break;
    }
    case CM_DEACTIVATE:
      SetActive(false);
      return;
    case CM_DIALOGKEY:
      if (m.WParam == VK_TAB && !(m.LParam & MK_CONTROL)) {
        SelectNext(activeControl_, !(m.LParam & MK_SHIFT));
        m.Result = 1;
        return;
      }
      break;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
      if (!active_) {
        TAliveGuard alive(this);
        FocusInside();
        if (!alive) return;
      }
      break;
    default:
      break;
  }
  TCustomControl::WndProc(m);
}

void TCustomForm::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomControl::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == activeControl_) activeControl_ = nullptr;
}

void TCustomForm::Loaded() {
  // A form designed at another resolution is brought to the screen's.
  if (scaled_ && loadedPixelsPerInch_ > 0 && loadedPixelsPerInch_ != ScreenPixelsPerInch) {
    const int from = loadedPixelsPerInch_, to = ScreenPixelsPerInch;
    auto scale = [&](int v) { return v * to / from; };
    for (int i = 0; i < ComponentCount(); ++i)
      if (auto* c = dynamic_cast<TControl*>(Components(i))) {
        c->SetBounds(scale(c->Left()), scale(c->Top()), scale(c->Width()), scale(c->Height()));
        if (!c->ParentFont()) c->Font()->SetHeight(scale(c->Font()->Height()));
      }
    SetBounds(Left(), Top(), scale(Width()), scale(Height()));
    Font()->SetHeight(scale(Font()->Height()));
    pixelsPerInch_ = to;
  }
  loadedPixelsPerInch_ = 0;
  TCustomControl::Loaded();
}

// ---- TForm, TActiveForm ----

TForm::TForm(TComponent* AOwner) : TCustomForm(AOwner) { SetVisible(false); }

void TForm::SetVisible(bool v) {
  TAliveGuard alive(this);
  TCustomForm::SetVisible(v);
  if (alive && v && Visible()) FocusInside();
}

TActiveForm::TActiveForm(TComponent* AOwner) : TCustomForm(AOwner) {}

// ---- TApplication ----

TApplication::TApplication() : TComponent(nullptr) {
  title_ = program_invocation_short_name ? program_invocation_short_name : "";
}

void TApplication::HandleException(TObject* Sender, const std::exception& e) {
  if (OnException) {
    auto handler = OnException;
    handler(Sender, e);
    return;
  }
  ShowException(e);
}

void TApplication::ShowException(const std::exception& e) {
  if (!TWindowSystem::Running()) {
    std::fprintf(stderr, "%s: %s\n", title_.c_str(), e.what());
    return;
  }
  MessageBox(e.what(), title_, MB_OK | MB_ICONERROR);
}

void TApplication::ProcessMessages() {
  if (TWindowSystem::Running()) WindowSystem().ProcessMessages();
}

int TApplication::MessageBox(const std::string& text, const std::string& caption, unsigned flags) {
  TWindowSystem& sys = WindowSystem();
  return ::MessageBox(sys.GetActiveWindow(), text, caption, flags);
}

TApplication* Application() {
  static TApplication app;
  return &app;
}
