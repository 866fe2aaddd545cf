#include "platform/forms/MessageDialog.h"

#include <algorithm>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/forms/DialogSupport.h"

namespace {

using forms_detail::kDialogButtonHeight;
using forms_detail::kDialogButtonWidth;
using forms_detail::kDialogCaptionHeight;

constexpr std::uint32_t kAnswerMessage = WM_USER + 0x7A0;  // WParam: the answer
constexpr std::uintptr_t kAnswerTimer = 1;
constexpr int kMargin = 12;
constexpr int kIconSize = 32;
constexpr int kButtonGap = 6;
constexpr int kMaxTextWidth = 420;
constexpr int kMinWidth = 140;
constexpr int kCaptionSpace = 24;  // beside the caption's text in the box's width

struct BoxState {
  TMessageBoxParams Params;
  TMessageBoxLayout Layout;
  std::vector<HWND> Buttons;
  int Answer = 0;
  bool Done = false;
};

void Finish(BoxState& s, int answer) {
  if (s.Done) return;
  s.Answer = answer;
  s.Done = true;
}

void SetupFont(TCanvas& c, bool bold) {
  c.Font->SetName("MS Sans Serif");
  c.Font->SetSize(8);
  c.Font->SetStyle(bold ? fsBold : 0);
}

// ---- layout ----

TMessageBoxMeasures MeasureMessageBox(const TMessageBoxParams& params) {
  TBitmap scratch(1, 1);
  TCanvas& m = *scratch.Canvas();
  TMessageBoxMeasures out;
  SetupFont(m, true);
  out.CaptionWidth = m.TextWidth(params.Caption);
  SetupFont(m, false);
  TRect text{0, 0, kMaxTextWidth, 0};
  m.DrawText(params.Text, text, DT_CALCRECT | DT_LEFT | DT_WORDBREAK | DT_NOPREFIX);
  out.TextWidth = text.Width();
  out.TextHeight = text.Height();
  return out;
}

// ---- painting ----

void DrawIcon(TCanvas& c, const TRect& r, unsigned icon) {
  struct Look {
    unsigned Kind;
    TColor Fill;
    const char* Glyph;
  };
  static constexpr Look looks[] = {{MB_ICONHAND, clRed, "X"},
                                   {MB_ICONQUESTION, clBlue, "?"},
                                   {MB_ICONEXCLAMATION, clYellow, "!"},
                                   {MB_ICONASTERISK, clBlue, "i"}};
  for (const Look& l : looks) {
    if (l.Kind != icon) continue;
    c.Pen->Color = clBlack;
    c.Brush->Style = bsSolid;
    c.Brush->Color = l.Fill;
    c.Ellipse(r);
    c.Brush->Style = bsClear;
    SetupFont(c, true);
    c.Font->SetSize(14);
    c.Font->SetColor(icon == MB_ICONEXCLAMATION ? clBlack : clWhite);
    TRect t = r;
    c.DrawText(l.Glyph, t, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  }
}

void PaintBox(TWindowSystem& sys, HWND w, const BoxState& s) {
  TCanvas& c = sys.Canvas(w);
  const TRect bar = forms_detail::PaintDialogFrame(c, sys.GetClientRect(w));
  c.Brush->Style = bsClear;
  SetupFont(c, true);
  c.Font->SetColor(clCaptionText);
  TRect cap = bar;
  cap.Left += 4;
  c.DrawText(s.Params.Caption, cap, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  if (s.Params.Icon) DrawIcon(c, s.Layout.Icon, s.Params.Icon);
  SetupFont(c, false);
  c.Font->SetColor(clWindowText);
  c.Brush->Style = bsClear;
  TRect t = s.Layout.Text;
  c.DrawText(s.Params.Text, t, DT_LEFT | DT_WORDBREAK | DT_NOPREFIX);
}

// ---- keys and the window procedure ----

// Keys common to the box and its buttons; true when handled.
bool BoxKey(TWindowSystem& sys, BoxState& s, HWND w, WPARAM key) {
  if (key == VK_ESCAPE) {
    if (s.Params.CancelResult) Finish(s, s.Params.CancelResult);
    return true;
  }
  if (key == VK_RETURN || key == VK_SPACE) {
    auto it = std::find(s.Buttons.begin(), s.Buttons.end(), sys.GetFocus());
    if (it == s.Buttons.end()) {
      if (key == VK_RETURN) Finish(s, s.Params.Buttons[s.Params.DefaultButton].Result);
    } else {
      Finish(s, s.Params.Buttons[static_cast<std::size_t>(it - s.Buttons.begin())].Result);
    }
    return true;
  }
  if (key == VK_LEFT || key == VK_RIGHT) {
    HWND next = sys.NextTabStop(sys.GetTopLevel(w), sys.GetFocus(), key == VK_RIGHT);
    if (next) sys.SetFocus(next);
    return true;
  }
  return false;
}

void BoxWindowProc(TWindowSystem& sys, BoxState& s, HWND w, TMessage& msg) {
  switch (msg.Msg) {
    case WM_PAINT:
      PaintBox(sys, w, s);
      return;
    case WM_KEYDOWN:
      if (BoxKey(sys, s, w, msg.WParam)) return;
      break;
    case WM_TIMER:
      if (msg.WParam == kAnswerTimer) {  // a scripted answer's delay is over
        sys.KillTimer(w, kAnswerTimer);
        Finish(s, s.Answer);
        return;
      }
      break;
    case kAnswerMessage:
      Finish(s, static_cast<int>(msg.WParam));
      return;
    case WM_CLOSE:
      if (s.Params.CancelResult) Finish(s, s.Params.CancelResult);
      return;
    default:
      break;
  }
  sys.DefWindowProc(w, msg);
}

// The box's window, not shown yet.
HWND CreateBoxWindow(TWindowSystem& sys, const std::shared_ptr<BoxState>& state) {
  TWindowParams wp;
  wp.Bounds = state->Layout.Bounds;
  wp.Caption = state->Params.Caption;
  wp.Proc = [state, &sys](HWND w, TMessage& msg) { BoxWindowProc(sys, *state, w, msg); };
  return sys.CreateWindow(wp);
}

// ---- the buttons ----

// Every open box's buttons by window, for MessageBoxButtonOf; boxes nest, so several rows
// can be open at once.
std::map<HWND, TButton*>& OpenButtons() {
  static std::map<HWND, TButton*> open;
  return open;
}

// The box shows captions as they stand: "&" is no accelerator mark there.
std::string Literal(const std::string& caption) {
  std::string out;
  for (char ch : caption) {
    out += ch;
    if (ch == '&') out += '&';
  }
  return out;
}

// One TButton per button of the box, placed in its window; none holds the focus yet.
class TButtonRow {
 public:
  TButtonRow(TWindowSystem& sys, HWND box, BoxState& state) : sys_(sys), box_(box), state_(state) {
    try {
      Build();
    } catch (...) {
      Forget();
      throw;
    }
  }
  ~TButtonRow() { Forget(); }
  TButtonRow(const TButtonRow&) = delete;
  TButtonRow& operator=(const TButtonRow&) = delete;

  // The button windows, in the row's order.
  std::vector<HWND> Windows() const {
    std::vector<HWND> out;
    for (const auto& b : buttons_) out.push_back(b->HandleAllocated() ? b->Handle() : 0);
    return out;
  }

 private:
  void Build() {
    const TMessageBoxParams& p = state_.Params;
    for (std::size_t i = 0; i < p.Buttons.size(); ++i) {
      auto b = std::make_unique<TButton>(nullptr);
      const TRect& r = state_.Layout.Buttons.at(i);
      b->SetBounds(r.Left, r.Top, r.Width(), r.Height());
      b->SetCaption(Literal(p.Buttons[i].Caption));
      b->Font()->SetName("MS Sans Serif");
      b->Font()->SetSize(8);
      b->Font()->SetColor(clBtnText);
      b->SetDefault(i == p.DefaultButton);
      b->SetCancel(p.CancelResult != 0 && p.Buttons[i].Result == p.CancelResult);
      const int result = p.Buttons[i].Result;
      b->OnClick = [this, result](TObject*) { Finish(state_, result); };
      TButton* self = b.get();
      // The button Enter chooses is the focused one: the default frame follows the focus.
      b->OnEnter = [this, self](TObject*) {
        for (const auto& other : buttons_) other->SetDefault(other.get() == self);
      };
      // Escape and the arrows are the box's keys.
      b->OnKeyDown = [this, self](TObject*, std::uint16_t& key, TShiftState) {
        if (key == VK_RETURN || key == VK_SPACE || key == VK_TAB) return;
        if (self->HandleAllocated() && BoxKey(sys_, state_, self->Handle(), key)) key = 0;
      };
      buttons_.push_back(std::move(b));
      self->SetParentWindow(box_);
      OpenButtons()[self->Handle()] = self;
    }
  }
  void Forget() {
    for (const auto& b : buttons_)
      if (b->HandleAllocated()) OpenButtons().erase(b->Handle());
  }

  TWindowSystem& sys_;
  HWND box_;
  BoxState& state_;
  std::vector<std::unique_ptr<TButton>> buttons_;
};

// ---- answers ----

TMessageBoxRecord RecordOf(const TMessageBoxParams& params, HWND box) {
  TMessageBoxRecord record;
  record.Window = box;
  record.Owner = params.Owner;
  record.Caption = params.Caption;
  record.Text = params.Text;
  record.Icon = params.Icon;
  for (const auto& b : params.Buttons) record.Buttons.push_back(b.Caption);
  return record;
}

// Shows the open box to the responder. Its answer comes as a message the loop reads at
// once, or after its delay from the box's timer.
void TakeScriptedAnswer(TWindowSystem& sys, TMessageBoxResponder& responder,
                        const TMessageBoxRecord& record, BoxState& s, HWND box) {
  const std::optional<TScriptedAnswer> a = responder.Opened(record);
  if (!a) return;
  const auto& buttons = s.Params.Buttons;
  const bool known = std::any_of(buttons.begin(), buttons.end(),
                                 [&](const TMessageBoxButton& b) { return b.Result == a->Result; });
  if (!known || a->Result == 0)
    throw std::invalid_argument("scripted answer " + std::to_string(a->Result) +
                                " is no button of message box \"" + s.Params.Caption + "\"");
  if (a->After <= 0) {
    sys.PostMessage(box, kAnswerMessage, static_cast<WPARAM>(a->Result));
  } else {
    s.Answer = a->Result;  // handed over by the timer
    sys.SetTimer(box, kAnswerTimer, static_cast<std::uint32_t>(a->After));
  }
}

// Runs the loop until the box is answered; a quit closes it with its cancel answer.
int RunBox(TWindowSystem& sys, BoxState& s) {
  sys.RunModal([&s] { return s.Done; });
  if (!s.Done) Finish(s, s.Params.CancelResult);
  return s.Answer;
}

}  // namespace

std::optional<TScriptedAnswer> TScriptedResponder::Opened(const TMessageBoxRecord& box) {
  boxes_.push_back(box);
  if (next_ >= script_.size())
    throw std::runtime_error("message box \"" + box.Caption + "\" (\"" + box.Text +
                             "\") opened with no scripted answer left");
  return script_[next_++];
}

void TScriptedResponder::Closed(const TMessageBoxRecord& box) {
  for (auto it = boxes_.rbegin(); it != boxes_.rend(); ++it)
    if (it->Window == box.Window && it->Answer == 0) {
      it->Answer = box.Answer;
      return;
    }
}

TMessageBoxLayout LayOutMessageBox(const TMessageBoxMeasures& measures, bool icon,
                                   std::size_t buttons, const TRect& around) {
  const int iconSpace = icon ? kIconSize + kMargin : 0;
  const int n = static_cast<int>(buttons);
  const int rowWidth = n * kDialogButtonWidth + (n - 1) * kButtonGap;
  const int width = std::max({kMinWidth, measures.CaptionWidth + kCaptionSpace,
                              iconSpace + measures.TextWidth + 2 * kMargin, rowWidth + 2 * kMargin});
  const int bodyHeight = std::max(measures.TextHeight, icon ? kIconSize : 0);
  const int height = kDialogCaptionHeight + kMargin + bodyHeight + kMargin + kDialogButtonHeight + kMargin;
  int textTop = kDialogCaptionHeight + kMargin;
  if (icon && measures.TextHeight < kIconSize) textTop += (kIconSize - measures.TextHeight) / 2;

  TMessageBoxLayout out;
  out.Bounds = forms_detail::CentredOn(around, width, height);
  out.Icon = Bounds(kMargin, kDialogCaptionHeight + kMargin, kIconSize, kIconSize);
  out.Text = Bounds(kMargin + iconSpace, textTop, measures.TextWidth, measures.TextHeight);
  const int rowLeft = (width - rowWidth) / 2;
  const int rowTop = height - kMargin - kDialogButtonHeight;
  for (int i = 0; i < n; ++i)
    out.Buttons.push_back(Bounds(rowLeft + i * (kDialogButtonWidth + kButtonGap), rowTop, kDialogButtonWidth,
                                 kDialogButtonHeight));
  return out;
}

int ShowMessageBox(const TMessageBoxParams& params) {
  if (params.Buttons.empty()) throw std::invalid_argument("message box without buttons");
  if (params.DefaultButton >= params.Buttons.size())
    throw std::invalid_argument("message box default button out of range");
  TWindowSystem& sys = TWindowSystem::Current();
  auto state = std::make_shared<BoxState>();
  state->Params = params;
  state->Layout = LayOutMessageBox(MeasureMessageBox(params), params.Icon != 0,
                                   params.Buttons.size(), forms_detail::DialogSurroundings(sys, params.Owner));

  const HWND focusBefore = sys.GetFocus();
  const HWND box = CreateBoxWindow(sys, state);
  // However the box ends, its buttons go (declared last, they go first), then its window, and
  // the focus returns where it was.
  forms_detail::TDialogCloser closer(sys, box, focusBefore);
  TButtonRow row(sys, box, *state);
  state->Buttons = row.Windows();
  sys.ShowWindow(box, true);
  sys.SetFocus(state->Buttons[params.DefaultButton]);

  TMessageBoxRecord record = RecordOf(params, box);
  TMessageBoxResponder* responder = sys.MessageBoxResponder();
  if (responder) TakeScriptedAnswer(sys, *responder, record, *state, box);
  record.Answer = RunBox(sys, *state);
  if (responder) responder->Closed(record);
  return record.Answer;
}

int MessageBox(HWND owner, const std::string& text, const std::string& caption, unsigned type) {
  struct Set {
    std::vector<TMessageBoxButton> Buttons;
    int Cancel;
  };
  const TMessageBoxButton ok{"OK", IDOK}, cancel{"Cancel", IDCANCEL}, abort{"Abort", IDABORT},
      retry{"Retry", IDRETRY}, ignore{"Ignore", IDIGNORE}, yes{"Yes", IDYES}, no{"No", IDNO};
  Set set;
  switch (type & MB_TYPEMASK) {
    case MB_OK: set = {{ok}, IDOK}; break;
    case MB_OKCANCEL: set = {{ok, cancel}, IDCANCEL}; break;
    case MB_ABORTRETRYIGNORE: set = {{abort, retry, ignore}, 0}; break;
    case MB_YESNOCANCEL: set = {{yes, no, cancel}, IDCANCEL}; break;
    case MB_YESNO: set = {{yes, no}, 0}; break;
    case MB_RETRYCANCEL: set = {{retry, cancel}, IDCANCEL}; break;
    default: throw std::invalid_argument("MessageBox: unknown button set " + std::to_string(type & MB_TYPEMASK));
  }
  TMessageBoxParams p;
  p.Owner = owner;
  p.Caption = caption;
  p.Text = text;
  p.Icon = type & MB_ICONMASK;
  p.Buttons = set.Buttons;
  p.CancelResult = set.Cancel;
  // A default beyond the last button falls back to the first, as a careful box does.
  std::size_t def = (type & MB_DEFMASK) >> 8;
  p.DefaultButton = def < p.Buttons.size() ? def : 0;
  return ShowMessageBox(p);
}

TButton* MessageBoxButtonOf(HWND w) {
  auto it = OpenButtons().find(w);
  return it == OpenButtons().end() ? nullptr : it->second;
}
