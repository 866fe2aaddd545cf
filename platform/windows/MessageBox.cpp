/*
 * Shows a modal message box. It measures the caption and text on a scratch bitmap to size the
 * window, then centres it on the owner's top-level window, the active window or an 800x600 area.
 * It creates the box window and one button per entry, either painted here or made by an installed
 * builder, and runs the window system's modal loop until the shared BoxState is marked done. The
 * box procedure, the button procedures, the builder's callbacks and a scripted responder all end
 * the box through Finish, which keeps only the first answer. Once the window exists, a Closer
 * drops the builder's buttons, destroys the box and restores the earlier focus on every exit,
 * exceptions included.
 */
#include "platform/windows/MessageBox.h"

#include <algorithm>
#include <memory>
#include <stdexcept>

namespace {

// Posted by ShowMessageBox when a scripted answer has no delay, so the box finishes on the first
// dispatch of its queue.
constexpr std::uint32_t kAnswerMessage = WM_USER + 0x7A0;  // WParam: the answer
// Used for a delayed scripted answer; the answer is stored in BoxState::Answer before the timer
// starts, and the tick finishes with it.
constexpr std::uintptr_t kAnswerTimer = 1;
constexpr int kCaptionHeight = 20;
constexpr int kMargin = 12;
constexpr int kIconSize = 32;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 23;
constexpr int kButtonGap = 6;
constexpr int kMaxTextWidth = 420;
constexpr int kMinWidth = 140;

// Held through a shared_ptr by the box procedure, every button procedure and the builder's
// callbacks, so each handler sees one copy of the answer and the press state.
struct BoxState {
  TMessageBoxParams Params;
  std::vector<HWND> Buttons;
  int Answer = 0;
  bool Done = false;
  int Pressed = -1;      // the button held down with the mouse
  // True while the pointer of the press held on button Pressed is inside that button; the button
  // draws sunken only while both hold.
  bool PressedIn = false;
  TRect TextRect;
};

TMessageBoxButtonBuilder g_buttonBuilder = nullptr;

// The first answer wins: a later click, key, posted answer or timer tick after Done is ignored.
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

// Draws only when icon equals one of the four kinds exactly; any other value, such as two kinds
// combined, draws nothing.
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
    // The exclamation icon has a yellow fill, so its glyph is black to stay readable.
    c.Font->SetColor(icon == MB_ICONEXCLAMATION ? clBlack : clWhite);
    TRect t = r;
    c.DrawText(l.Glyph, t, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  }
}

void PaintBox(TWindowSystem& sys, HWND w, const BoxState& s) {
  TCanvas& c = sys.Canvas(w);
  TRect all = sys.GetClientRect(w);
  c.Brush->Style = bsSolid;
  c.Brush->Color = clBtnFace;
  c.FillRect(all);
  c.Brush->Color = clWindowFrame;
  c.FrameRect(all);
  // The caption bar lies inside the one-pixel frame, from y=1 down to kCaptionHeight.
  TRect bar{1, 1, all.Right - 1, kCaptionHeight};
  c.Brush->Color = clActiveCaption;
  c.FillRect(bar);
  c.Brush->Style = bsClear;
  SetupFont(c, true);
  c.Font->SetColor(clCaptionText);
  TRect cap = bar;
  cap.Left += 4;
  c.DrawText(s.Params.Caption, cap, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  if (s.Params.Icon)
    DrawIcon(c, Bounds(kMargin, kCaptionHeight + kMargin, kIconSize, kIconSize), s.Params.Icon);
  SetupFont(c, false);
  c.Font->SetColor(clWindowText);
  c.Brush->Style = bsClear;
  // Drawn into a copy, because the state is const here.
  TRect t = s.TextRect;
  c.DrawText(s.Params.Text, t, DT_LEFT | DT_WORDBREAK | DT_NOPREFIX);
}

void PaintButton(TWindowSystem& sys, HWND w, const BoxState& s, std::size_t index) {
  TCanvas& c = sys.Canvas(w);
  TRect r = sys.GetClientRect(w);
  // Dragging the pointer out while holding the button clears PressedIn, so the button is drawn
  // raised again until the pointer returns.
  const bool down = s.Pressed == static_cast<int>(index) && s.PressedIn;
  const bool focused = sys.GetFocus() == w;
  c.Brush->Style = bsSolid;
  c.Brush->Color = clBtnFace;
  c.FillRect(r);
  TRect f = r;
  if (focused) {  // the button Enter chooses carries a dark outer frame
    c.Brush->Color = cl3DDkShadow;
    c.FrameRect(f);
    f.Inflate(-1, -1);
  }
  // Draws the top and left lines in one colour and the bottom and right lines in the other; the
  // two passes, on f and one pixel inside, give a two-pixel raised border.
  auto edge = [&](TColor topLeft, TColor bottomRight, const TRect& e) {
    c.Pen->Color = topLeft;
    c.MoveTo(e.Left, e.Bottom - 2);
    c.LineTo(e.Left, e.Top);
    c.LineTo(e.Right - 1, e.Top);
    c.Pen->Color = bottomRight;
    c.MoveTo(e.Left, e.Bottom - 1);
    c.LineTo(e.Right - 1, e.Bottom - 1);
    c.LineTo(e.Right - 1, e.Top - 1);
  };
  if (down) {
    c.Brush->Color = clBtnShadow;
    c.FrameRect(f);
  } else {
    edge(clBtnHighlight, cl3DDkShadow, f);
    TRect in = f;
    in.Inflate(-1, -1);
    edge(cl3DLight, clBtnShadow, in);
  }
  c.Brush->Style = bsClear;
  SetupFont(c, false);
  c.Font->SetColor(clBtnText);
  TRect t = r;
  // A pressed caption moves one pixel right and down to look pushed in.
  if (down) t.Offset(1, 1);
  c.DrawText(s.Params.Buttons[index].Caption, t,
             DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  if (focused) {
    TRect fr = r;
    fr.Inflate(-4, -4);
    c.Brush->Style = bsSolid;
    c.DrawFocusRect(fr);
  }
}

// Keys common to the box and its buttons; true when handled.
bool BoxKey(TWindowSystem& sys, BoxState& s, HWND w, WPARAM key) {
  // Escape is always consumed, even with no cancel answer, so it never reaches DefWindowProc.
  if (key == VK_ESCAPE) {
    if (s.Params.CancelResult) Finish(s, s.Params.CancelResult);
    return true;
  }
  // With a button focused, Enter or Space chooses it; with the focus elsewhere, only Enter chooses
  // the default button, and Space is swallowed.
  if (key == VK_RETURN || key == VK_SPACE) {
    auto it = std::find(s.Buttons.begin(), s.Buttons.end(), sys.GetFocus());
    if (it == s.Buttons.end()) {
      if (key == VK_RETURN) Finish(s, s.Params.Buttons[s.Params.DefaultButton].Result);
    } else {
      Finish(s, s.Params.Buttons[static_cast<std::size_t>(it - s.Buttons.begin())].Result);
    }
    return true;
  }
  // The arrows walk the tab stops of the box's top-level window, as Tab does in DefWindowProc.
  if (key == VK_LEFT || key == VK_RIGHT) {
    HWND next = sys.NextTabStop(sys.GetTopLevel(w), sys.GetFocus(), key == VK_RIGHT);
    if (next) sys.SetFocus(next);
    return true;
  }
  return false;
}

}  // namespace

// Every box is recorded before it is answered, and the script is consumed one entry per box, in
// order.
std::optional<TScriptedAnswer> TScriptedResponder::Opened(const TMessageBoxRecord& box) {
  boxes_.push_back(box);
  if (next_ >= script_.size())
    throw std::runtime_error("message box \"" + box.Caption + "\" (\"" + box.Text +
                             "\") opened with no scripted answer left");
  return script_[next_++];
}

// Searches from the newest record for the same window still at answer 0, so a window handle reused
// by a later box matches that box's record.
void TScriptedResponder::Closed(const TMessageBoxRecord& box) {
  for (auto it = boxes_.rbegin(); it != boxes_.rend(); ++it)
    if (it->Window == box.Window && it->Answer == 0) {
      it->Answer = box.Answer;
      return;
    }
}

int ShowMessageBox(const TMessageBoxParams& params) {
  // Checked before any window is made, so a failure leaves nothing to destroy.
  if (params.Buttons.empty()) throw std::invalid_argument("message box without buttons");
  if (params.DefaultButton >= params.Buttons.size())
    throw std::invalid_argument("message box default button out of range");
  TWindowSystem& sys = TWindowSystem::Current();
  auto state = std::make_shared<BoxState>();
  state->Params = params;

  // Layout from the measured caption and text.
  TBitmap scratch(1, 1);
  TCanvas& m = *scratch.Canvas();
  SetupFont(m, true);
  // The caption is measured bold, as PaintBox draws it, plus 24 pixels of padding.
  const int captionWidth = m.TextWidth(params.Caption) + 24;
  SetupFont(m, false);
  TRect text{0, 0, kMaxTextWidth, 0};
  // DT_CALCRECT wraps the text at 420 pixels and sets the rectangle to the size the text needs,
  // without drawing.
  m.DrawText(params.Text, text, DT_CALCRECT | DT_LEFT | DT_WORDBREAK | DT_NOPREFIX);
  const int iconSpace = params.Icon ? kIconSize + kMargin : 0;
  const int n = static_cast<int>(params.Buttons.size());
  // For three buttons: 3*75 + 2*6 = 237 pixels, so the box is at least 261 wide with its margins.
  const int rowWidth = n * kButtonWidth + (n - 1) * kButtonGap;
  const int width = std::max({kMinWidth, captionWidth, iconSpace + text.Width() + 2 * kMargin,
                              rowWidth + 2 * kMargin});
  const int bodyHeight = std::max(text.Height(), params.Icon ? kIconSize : 0);
  // For an icon beside one 13-pixel line: bodyHeight = 32, so height = 20+12+32+12+23+12 = 111.
  const int height = kCaptionHeight + kMargin + bodyHeight + kMargin + kButtonHeight + kMargin;
  int textTop = kCaptionHeight + kMargin;
  // Short text is centred on the icon: a 13-pixel line starts at 32 + (32-13)/2 = 41.
  if (params.Icon && text.Height() < kIconSize) textTop += (kIconSize - text.Height()) / 2;
  state->TextRect = Bounds(kMargin + iconSpace, textTop, text.Width(), text.Height());

  // An owner that is no window, or 0, falls back to the active window, and then to an 800x600 area
  // at the origin.
  HWND ownerTop = sys.IsWindow(params.Owner) ? sys.GetTopLevel(params.Owner) : 0;
  if (!ownerTop && sys.IsWindow(sys.GetActiveWindow())) ownerTop = sys.GetActiveWindow();
  TRect around = ownerTop ? sys.GetBounds(ownerTop) : Bounds(0, 0, 800, 600);
  TRect bounds = Bounds(around.Left + (around.Width() - width) / 2,
                        around.Top + (around.Height() - height) / 2, width, height);

  TWindowParams wp;
  wp.Bounds = bounds;
  wp.Caption = params.Caption;
  wp.Proc = [state, &sys](HWND w, TMessage& msg) {
    BoxState& s = *state;
    switch (msg.Msg) {
      case WM_PAINT:
        PaintBox(sys, w, s);
        return;
      case WM_KEYDOWN:
        if (BoxKey(sys, s, w, msg.WParam)) return;
        break;
      // The timer is killed first so the delayed answer fires once; Finish takes the answer stored
      // before the timer started.
      case WM_TIMER:
        if (msg.WParam == kAnswerTimer) {
          sys.KillTimer(w, kAnswerTimer);
          Finish(s, s.Answer);
          return;
        }
        break;
      case kAnswerMessage:
        Finish(s, static_cast<int>(msg.WParam));
        return;
      // Closing never destroys the box here; without a cancel answer the close request is ignored.
      case WM_CLOSE:
        if (s.Params.CancelResult) Finish(s, s.Params.CancelResult);
        return;
      default:
        break;
    }
    sys.DefWindowProc(w, msg);
  };
  // Taken before the box exists, so the Closer can give the focus back to it.
  const HWND focusBefore = sys.GetFocus();
  HWND box = sys.CreateWindow(wp);
  // However the box ends, its window goes and the focus returns where it was.
  struct Closer {
    TWindowSystem& sys;
    HWND box;
    HWND focusBefore;
    std::unique_ptr<TMessageBoxButtons> built{};  // goes before the window it lives in
    ~Closer() {
      built.reset();
      sys.DestroyWindow(box);
      // The earlier focus window may have been destroyed while the box was open.
      if (focusBefore && sys.IsWindow(focusBefore)) sys.SetFocus(focusBefore);
    }
  } closer{sys, box, focusBefore};

  // The button row is centred: for a 261-wide box with a 237-wide row, rowLeft = 12.
  const int rowLeft = (width - rowWidth) / 2;
  const int rowTop = height - kMargin - kButtonHeight;
  std::vector<TRect> buttonBounds;
  for (std::size_t i = 0; i < params.Buttons.size(); ++i)
    buttonBounds.push_back(Bounds(rowLeft + static_cast<int>(i) * (kButtonWidth + kButtonGap),
                                  rowTop, kButtonWidth, kButtonHeight));
  // The builder is read once, so a builder installed while the box is open does not change it.
  const TMessageBoxButtonBuilder builder = g_buttonBuilder;
  if (builder) {
    TMessageBoxButtonRow row;
    row.Box = box;
    row.Params = &state->Params;
    row.Bounds = buttonBounds;
    row.Answer = [state](int result) { Finish(*state, result); };
    row.Key = [state, &sys](HWND from, unsigned key) { return BoxKey(sys, *state, from, key); };
    closer.built = builder(row);
    // A builder that returns null leaves Buttons empty, and the size check below rejects that,
    // since every box has at least one button.
    if (closer.built) state->Buttons = closer.built->Windows();
    if (state->Buttons.size() != params.Buttons.size())
      throw std::logic_error("message box button builder made " +
                             std::to_string(state->Buttons.size()) + " buttons for " +
                             std::to_string(params.Buttons.size()));
    for (HWND b : state->Buttons)
      if (!sys.IsWindow(b) || sys.GetParent(b) != box)
        throw std::logic_error("message box button builder made a button outside the box");
  }
  // Runs only when no builder is installed.
  for (std::size_t i = 0; !builder && i < params.Buttons.size(); ++i) {
    TWindowParams bp;
    bp.Parent = box;
    bp.Bounds = buttonBounds[i];
    bp.Visible = true;
    bp.TabStop = true;
    bp.Caption = params.Buttons[i].Caption;
    // Each procedure captures its index, which selects the button's result and its pressed look.
    bp.Proc = [state, &sys, i](HWND w, TMessage& msg) {
      BoxState& s = *state;
      const int me = static_cast<int>(i);
      switch (msg.Msg) {
        case WM_PAINT:
          PaintButton(sys, w, s, i);
          return;
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
          sys.InvalidateRect(w, nullptr, false);
          return;
        // Capture keeps move and release messages coming while the pointer is outside the button,
        // and the pressed button takes the focus.
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
          s.Pressed = me;
          s.PressedIn = true;
          sys.SetCapture(w);
          sys.SetFocus(w);
          sys.InvalidateRect(w, nullptr, false);
          return;
        case WM_MOUSEMOVE:
          if (s.Pressed == me) {
            bool in = sys.GetClientRect(w).Contains(LParamX(msg.LParam), LParamY(msg.LParam));
            if (in != s.PressedIn) {
              s.PressedIn = in;
              sys.InvalidateRect(w, nullptr, false);
            }
          }
          return;
        case WM_LBUTTONUP:
          if (s.Pressed == me) {
            bool in = sys.GetClientRect(w).Contains(LParamX(msg.LParam), LParamY(msg.LParam));
            s.Pressed = -1;
            s.PressedIn = false;
            sys.ReleaseCapture();
            sys.InvalidateRect(w, nullptr, false);
            // Only a release inside the button chooses it; releasing outside drops the press with
            // no answer.
            if (in) Finish(s, s.Params.Buttons[i].Result);
          }
          return;
        // Losing the capture to another window in the middle of a press cancels the press without
        // an answer.
        case WM_CAPTURECHANGED:
          if (s.Pressed == me) {
            s.Pressed = -1;
            s.PressedIn = false;
            sys.InvalidateRect(w, nullptr, false);
          }
          return;
        case WM_KEYDOWN:
          if (BoxKey(sys, s, w, msg.WParam)) return;
          break;
        default:
          break;
      }
      sys.DefWindowProc(w, msg);
    };
    state->Buttons.push_back(sys.CreateWindow(bp));
  }
  sys.ShowWindow(box, true);
  // The default button takes the focus, so Enter chooses it at first.
  sys.SetFocus(state->Buttons[params.DefaultButton]);

  TMessageBoxRecord record;
  record.Window = box;
  record.Owner = params.Owner;
  record.Caption = params.Caption;
  record.Text = params.Text;
  record.Icon = params.Icon;
  for (const auto& b : params.Buttons) record.Buttons.push_back(b.Caption);
  // An answered box still runs the modal loop, so its answer arrives as a message or timer tick
  // while other windows keep working.
  TMessageBoxResponder* responder = sys.MessageBoxResponder();
  if (responder) {
    if (std::optional<TScriptedAnswer> a = responder->Opened(record)) {
      bool known = std::any_of(params.Buttons.begin(), params.Buttons.end(),
                               [&](const TMessageBoxButton& b) { return b.Result == a->Result; });
      // 0 is rejected even when a button carries it, because a record's Answer of 0 marks a box
      // still open.
      if (!known || a->Result == 0)
        throw std::invalid_argument("scripted answer " + std::to_string(a->Result) +
                                    " is no button of message box \"" + params.Caption + "\"");
      // A zero or negative delay posts the answer at once; a positive delay goes through
      // kAnswerTimer.
      if (a->After <= 0) {
        sys.PostMessage(box, kAnswerMessage, static_cast<WPARAM>(a->Result));
      } else {
        state->Answer = a->Result;  // handed over by the timer
        sys.SetTimer(box, kAnswerTimer, static_cast<std::uint32_t>(a->After));
      }
    }
  }

  // RunModal also returns when the loop is told to quit; the box is then not done and takes its
  // cancel answer.
  sys.RunModal([&] { return state->Done; });
  if (!state->Done) Finish(*state, params.CancelResult);
  record.Answer = state->Answer;
  if (responder) responder->Closed(record);
  return state->Answer;
}

// Returns the builder it replaces, so a caller can put it back.
TMessageBoxButtonBuilder SetMessageBoxButtonBuilder(TMessageBoxButtonBuilder builder) {
  TMessageBoxButtonBuilder before = g_buttonBuilder;
  g_buttonBuilder = builder;
  return before;
}

TMessageBoxButtonBuilder MessageBoxButtonBuilder() { return g_buttonBuilder; }

// Maps the MB_* flags onto TMessageBoxParams: the button set and its cancel answer, the icon bits
// and the default button index.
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
    // Abort/Retry/Ignore and Yes/No have no cancel answer, so Escape and closing the box do
    // nothing.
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
