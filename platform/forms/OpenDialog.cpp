#include "platform/forms/OpenDialog.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <system_error>

#include "platform/forms/DialogSupport.h"
#include "platform/forms/FormReader.h"
#include "platform/forms/Frame3D.h"
#include "platform/system/Paths.h"
#include "platform/text/CodePage.h"
#include "platform/windows/WindowSystem.h"

namespace fs = std::filesystem;

// ---- scripted answers ----

std::optional<std::string> TScriptedFileResponder::Opened(const TFileDialogRecord& dialog) {
  dialogs_.push_back(dialog);
  if (next_ >= script_.size())
    throw std::runtime_error("file dialog \"" + dialog.Title + "\" opened with no scripted answer left");
  return script_[next_++];
}

namespace {

TFileDialogResponder*& ResponderSlot() {
  static TFileDialogResponder* r = nullptr;
  return r;
}

std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

}  // namespace

// ---- the list ----

void TFileChooserList::Load(const std::string& folder, const std::string& pattern) {
  folder_ = fs::path(folder).lexically_normal().string();
  if (folder_.size() > 1 && folder_.back() == '/') folder_.pop_back();
  entries_.clear();
  std::vector<Entry> folders, files;
  std::error_code ec;
  for (fs::directory_iterator it(folder_, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = Platform::FileNameText(it->path().filename().string());
    std::error_code typeError;
    if (it->is_directory(typeError))
      folders.push_back({"[" + name + "]", it->path().string(), true});
    else if (MatchesPattern(name, pattern))
      files.push_back({name, it->path().string(), false});
  }
  auto byName = [](const Entry& a, const Entry& b) {
    const auto la = Lower(a.Name), lb = Lower(b.Name);
    return la != lb ? la < lb : a.Name < b.Name;
  };
  std::sort(folders.begin(), folders.end(), byName);
  std::sort(files.begin(), files.end(), byName);
  const fs::path parent = fs::path(folder_).parent_path();
  if (!parent.empty() && parent != fs::path(folder_)) entries_.push_back({"..", parent.string(), true});
  entries_.insert(entries_.end(), folders.begin(), folders.end());
  const int firstFile = static_cast<int>(entries_.size());
  entries_.insert(entries_.end(), files.begin(), files.end());
  top_ = 0;
  selected_ = -1;
  if (!entries_.empty()) Select(firstFile < static_cast<int>(entries_.size()) ? firstFile : 0);
}

void TFileChooserList::SetRows(int rows) {
  rows_ = std::max(rows, 1);
  Select(selected_);
}

void TFileChooserList::Select(int index) {
  if (entries_.empty()) {
    selected_ = -1;
    top_ = 0;
    return;
  }
  selected_ = std::clamp(index, 0, static_cast<int>(entries_.size()) - 1);
  if (selected_ < top_) top_ = selected_;
  if (selected_ >= top_ + rows_) top_ = selected_ - rows_ + 1;
}

bool TFileChooserList::Key(unsigned vk) {
  const int last = static_cast<int>(entries_.size()) - 1;
  switch (vk) {
    case VK_UP: Select(selected_ - 1); return true;
    case VK_DOWN: Select(selected_ + 1); return true;
    case VK_HOME: Select(0); return true;
    case VK_END: Select(last); return true;
    case VK_PRIOR: Select(selected_ - rows_); return true;
    case VK_NEXT: Select(selected_ + rows_); return true;
    default: return false;
  }
}

// ---- the dialog ----

void TOpenDialog::SetResponder(TFileDialogResponder* r) { ResponderSlot() = r; }
TFileDialogResponder* TOpenDialog::Responder() { return ResponderSlot(); }

std::string TOpenDialog::StartFolder() const {
  std::error_code ec;
  const std::string initial = Platform::MapWindowsPath(InitialDir);
  if (!initial.empty() && fs::is_directory(initial, ec)) return fs::absolute(initial, ec).string();
  if (!lastFolder_.empty() && fs::is_directory(lastFolder_, ec)) return lastFolder_;
  return fs::current_path(ec).string();
}

namespace {

using forms_detail::kDialogButtonHeight;
using forms_detail::kDialogButtonWidth;
using forms_detail::kDialogCaptionHeight;

constexpr int kWidth = 440;
constexpr int kHeight = 330;
constexpr int kMargin = 10;
constexpr int kListTop = 46;
constexpr int kListHeight = 208;

struct DialogState {
  TFileChooserList List;
  std::string Pattern;
  std::string Title;
  std::string FilterText;
  HWND Box = 0, ListWnd = 0, OpenWnd = 0, CancelWnd = 0;
  bool Done = false;
  std::optional<std::string> Chosen;  // UTF-8 path
  HWND PressedButton = 0;
  bool PressedIn = false;
};

void SetupFont(TCanvas& c) {
  c.Font->SetName(Utf8ToCp949("굴림"));
  c.Font->SetHeight(-12);
  c.Font->SetStyle(0);
}

void Repaint(TWindowSystem& sys, const DialogState& s) {
  for (HWND w : {s.Box, s.ListWnd, s.OpenWnd, s.CancelWnd}) sys.InvalidateRect(w, nullptr, false);
}

// The selected entry: a folder is entered, a file ends the dialog.
void OpenSelected(TWindowSystem& sys, DialogState& s) {
  const int i = s.List.Selected();
  if (i < 0) return;
  const auto& e = s.List.Entries()[static_cast<std::size_t>(i)];
  if (e.Folder) {
    s.List.Load(e.Path, s.Pattern);
    Repaint(sys, s);
    return;
  }
  s.Chosen = e.Path;
  s.Done = true;
}

void Cancel(DialogState& s) {
  s.Chosen.reset();
  s.Done = true;
}

// Keys every part of the dialog shares; true when handled.
bool DialogKey(TWindowSystem& sys, DialogState& s, HWND w, WPARAM key) {
  switch (key) {
    case VK_ESCAPE:
      Cancel(s);
      return true;
    case VK_RETURN:
      if (w == s.CancelWnd) Cancel(s);
      else OpenSelected(sys, s);
      return true;
    case VK_SPACE:
      if (w == s.CancelWnd) Cancel(s);
      else if (w == s.OpenWnd) OpenSelected(sys, s);
      return w == s.CancelWnd || w == s.OpenWnd;
    case VK_TAB: {
      const bool back = sys.GetKeyState(VK_SHIFT) < 0;
      if (HWND next = sys.NextTabStop(s.Box, w, !back)) sys.SetFocus(next);
      return true;
    }
    default:
      if (s.List.Key(static_cast<unsigned>(key))) {
        sys.InvalidateRect(s.ListWnd, nullptr, false);
        return true;
      }
      return false;
  }
}

void PaintBox(TWindowSystem& sys, const DialogState& s) {
  TCanvas& c = sys.Canvas(s.Box);
  const TRect all = sys.GetClientRect(s.Box);
  forms_detail::PaintDialogFrame(c, all);
  c.Brush->Style = bsClear;
  SetupFont(c);
  c.Font->SetStyle(fsBold);
  c.Font->SetColor(clCaptionText);
  TRect cap{5, 1, all.Right - 5, kDialogCaptionHeight};
  c.DrawText(s.Title, cap, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  SetupFont(c);
  c.Font->SetColor(clWindowText);
  TRect folder{kMargin, kDialogCaptionHeight + 6, all.Right - kMargin, kListTop - 2};
  c.DrawText(Platform::FileSystemPathText(s.List.Folder()), folder, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX);
  TRect filter{kMargin, kListTop + kListHeight + 8, all.Right - kMargin, kListTop + kListHeight + 26};
  c.DrawText(s.FilterText, filter, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX);
}

void PaintList(TWindowSystem& sys, const DialogState& s) {
  TCanvas& c = sys.Canvas(s.ListWnd);
  const TRect all = sys.GetClientRect(s.ListWnd);
  c.Brush->Style = bsSolid;
  c.Brush->Color = clWindow;
  c.FillRect(all);
  SetupFont(c);
  const auto& entries = s.List.Entries();
  for (int i = s.List.Top(), y = 1; i < static_cast<int>(entries.size()) && y < all.Bottom;
       ++i, y += TOpenDialog::RowHeight) {
    const TRect row{1, y, all.Right - 1, y + TOpenDialog::RowHeight};
    const bool selected = i == s.List.Selected();
    c.Brush->Style = bsSolid;
    c.Brush->Color = selected ? clHighlight : clWindow;
    c.FillRect(row);
    c.Brush->Style = bsClear;
    c.Font->SetColor(selected ? clHighlightText : clWindowText);
    TRect t = row;
    t.Left += 3;
    c.DrawText(entries[static_cast<std::size_t>(i)].Name, t,
               DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    if (selected && sys.GetFocus() == s.ListWnd) c.DrawFocusRect(row);
  }
  c.Brush->Style = bsSolid;
  c.Brush->Color = clBtnShadow;
  c.FrameRect(all);
}

void PaintButton(TWindowSystem& sys, const DialogState& s, HWND w, const std::string& caption) {
  TCanvas& c = sys.Canvas(w);
  const TRect r = sys.GetClientRect(w);
  const bool down = s.PressedButton == w && s.PressedIn;
  c.Brush->Style = bsSolid;
  c.Brush->Color = clBtnFace;
  c.FillRect(r);
  PenRing(c, r, down ? clBtnShadow : clBtnHighlight, down ? clBtnHighlight : cl3DDkShadow);
  c.Brush->Style = bsClear;
  SetupFont(c);
  c.Font->SetColor(clBtnText);
  TRect t = r;
  if (down) t.Offset(1, 1);
  c.DrawText(caption, t, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  if (sys.GetFocus() == w) {
    TRect f = r;
    f.Inflate(-4, -4);
    c.DrawFocusRect(f);
  }
}

// ---- the window procedures ----

// What every window of the dialog does with a message its own procedure leaves: the
// dialog's keys, then the system's default.
void DialogDefault(TWindowSystem& sys, DialogState& s, HWND w, TMessage& m) {
  if (m.Msg == WM_KEYDOWN && DialogKey(sys, s, w, m.WParam)) return;
  sys.DefWindowProc(w, m);
}

void DialogWindowProc(TWindowSystem& sys, DialogState& s, HWND w, TMessage& m) {
  switch (m.Msg) {
    case WM_PAINT: PaintBox(sys, s); return;
    case WM_CLOSE: Cancel(s); return;
    default: DialogDefault(sys, s, w, m); return;
  }
}

void ListWindowProc(TWindowSystem& sys, DialogState& s, HWND w, TMessage& m) {
  switch (m.Msg) {
    case WM_PAINT: PaintList(sys, s); return;
    case WM_SETFOCUS:
    case WM_KILLFOCUS: sys.InvalidateRect(w, nullptr, false); return;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      sys.SetFocus(w);
      const int row = (LParamY(m.LParam) - 1) / TOpenDialog::RowHeight;
      const int i = s.List.Top() + row;
      if (LParamY(m.LParam) >= 1 && i < static_cast<int>(s.List.Entries().size())) {
        s.List.Select(i);
        sys.InvalidateRect(w, nullptr, false);
        if (m.Msg == WM_LBUTTONDBLCLK) OpenSelected(sys, s);
      }
      return;
    }
    default: DialogDefault(sys, s, w, m); return;
  }
}

// The button comes up: no press is held any more.
void DropPress(TWindowSystem& sys, DialogState& s, HWND w) {
  s.PressedButton = 0;
  s.PressedIn = false;
  sys.InvalidateRect(w, nullptr, false);
}

// The push button of the dialog: pressed by the left button, it answers when the button is
// let go over it (open: Open, else Cancel); dragged off, it comes up without answering.
void ButtonWindowProc(TWindowSystem& sys, DialogState& s, HWND w, TMessage& m,
                      const std::string& caption, bool open) {
  const bool in = sys.GetClientRect(w).Contains(LParamX(m.LParam), LParamY(m.LParam));
  switch (m.Msg) {
    case WM_PAINT: PaintButton(sys, s, w, caption); return;
    case WM_SETFOCUS:
    case WM_KILLFOCUS: sys.InvalidateRect(w, nullptr, false); return;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      s.PressedButton = w;
      s.PressedIn = true;
      sys.SetCapture(w);
      sys.InvalidateRect(w, nullptr, false);
      return;
    case WM_MOUSEMOVE:
      if (s.PressedButton == w && in != s.PressedIn) {
        s.PressedIn = in;
        sys.InvalidateRect(w, nullptr, false);
      }
      return;
    case WM_LBUTTONUP:
      if (s.PressedButton == w) {
        DropPress(sys, s, w);
        sys.ReleaseCapture();
        if (in) {
          if (open) OpenSelected(sys, s);
          else Cancel(s);
        }
      }
      return;
    case WM_CAPTURECHANGED:
      if (s.PressedButton == w) DropPress(sys, s, w);
      return;
    default: DialogDefault(sys, s, w, m); return;
  }
}

// ---- the steps of Execute ----

// What the filter and the title ask for; an index outside the entries takes the first.
struct Request {
  std::string Title;
  int FilterIndex = 1;
  TFilterEntry Entry;
};

Request RequestOf(const std::string& filter, int filterIndex, const std::string& title) {
  const auto entries = ParseFilter(filter);
  Request r;
  r.Title = title.empty() ? std::string("Open") : title;
  r.FilterIndex = filterIndex >= 1 && filterIndex <= static_cast<int>(entries.size()) ? filterIndex : 1;
  r.Entry = entries.empty() ? TFilterEntry{"", "*"} : entries[static_cast<std::size_t>(r.FilterIndex - 1)];
  return r;
}

// The responder's answer as a UTF-8 path (a relative one is in the listed folder); none:
// cancelled.
std::optional<std::string> ScriptedChoice(TFileDialogResponder& responder, const Request& request,
                                          const std::string& filter, const TFileChooserList& list) {
  TFileDialogRecord rec;
  rec.Title = request.Title;
  rec.Filter = filter;
  rec.FilterIndex = request.FilterIndex;
  rec.Folder = Platform::FileSystemPathText(list.Folder());
  for (const auto& e : list.Entries())
    if (!e.Folder) rec.Files.push_back(e.Name);
  const std::optional<std::string> answer = responder.Opened(rec);
  if (!answer) return std::nullopt;
  return fs::path(Platform::MapWindowsPath(*answer, list.Folder())).lexically_normal().string();
}

// The list and the Open and Cancel buttons in the dialog's window: shown, tab stops.
void CreateChooserWindows(TWindowSystem& sys, const std::shared_ptr<DialogState>& state) {
  DialogState& s = *state;
  auto makePart = [&](const TRect& bounds, const std::string& caption, TWindowProc proc) {
    TWindowParams p;
    p.Parent = s.Box;
    p.Bounds = bounds;
    p.Visible = true;
    p.TabStop = true;
    p.Caption = caption;
    p.Proc = std::move(proc);
    return sys.CreateWindow(p);
  };
  s.ListWnd = makePart(Bounds(kMargin, kListTop, kWidth - 2 * kMargin, kListHeight), "",
                       [state, &sys](HWND w, TMessage& m) { ListWindowProc(sys, *state, w, m); });
  auto makeButton = [&](int left, const std::string& caption, bool open) {
    return makePart(Bounds(left, kHeight - kMargin - kDialogButtonHeight, kDialogButtonWidth, kDialogButtonHeight),
                    caption, [state, &sys, caption, open](HWND w, TMessage& m) {
                      ButtonWindowProc(sys, *state, w, m, caption, open);
                    });
  };
  const int cancelLeft = kWidth - kMargin - kDialogButtonWidth;
  s.OpenWnd = makeButton(cancelLeft - 6 - kDialogButtonWidth, "Open", true);
  s.CancelWnd = makeButton(cancelLeft, "Cancel", false);
}

// The user's answer: the dialog, centred on the active window, shown as a modal loop until a
// file is chosen or it is cancelled; its window goes and the focus returns where it was.
std::optional<std::string> UserChoice(const std::shared_ptr<DialogState>& state) {
  if (!TWindowSystem::Running())
    throw std::logic_error("file dialog: no window system to show it and no responder");
  TWindowSystem& sys = TWindowSystem::Current();
  DialogState& s = *state;
  TWindowParams wp;
  wp.Bounds = forms_detail::CentredOn(forms_detail::DialogSurroundings(sys, 0), kWidth, kHeight);
  wp.Caption = s.Title;
  wp.Proc = [state, &sys](HWND w, TMessage& m) { DialogWindowProc(sys, *state, w, m); };
  s.Box = sys.CreateWindow(wp);
  {
    forms_detail::TDialogCloser closer(sys, s.Box, sys.GetFocus());
    CreateChooserWindows(sys, state);
    sys.ShowWindow(s.Box, true);
    sys.SetFocus(s.ListWnd);
    sys.RunModal([state] { return state->Done; });
  }
  return s.Chosen;
}

}  // namespace

bool TOpenDialog::Execute() {
  const Request request = RequestOf(Filter, FilterIndex, Title);
  auto state = std::make_shared<DialogState>();
  DialogState& s = *state;
  s.Pattern = request.Entry.Pattern;
  s.Title = request.Title;
  s.FilterText = request.Entry.Description;
  s.List.SetRows((kListHeight - 2) / RowHeight);
  s.List.Load(StartFolder(), s.Pattern);

  TFileDialogResponder* responder = Responder();
  const std::optional<std::string> chosen =
      responder ? ScriptedChoice(*responder, request, Filter, s.List) : UserChoice(state);
  if (!chosen) return false;
  lastFolder_ = fs::path(*chosen).parent_path().string();
  FileName = Platform::FileSystemPathText(*chosen);
  files_ = {FileName};
  return true;
}

void RegisterOpenDialog(TClassRegistry& reg) {
  using V = const TFormValue&;
  using R = TFormReader&;
  reg.Register("TOpenDialog", "TComponent", [](TComponent* o) -> TComponent* { return new TOpenDialog(o); });
  auto text = [&reg](const char* name, std::string TOpenDialog::*field) {
    reg.Property("TOpenDialog", name, [field](TComponent& c, V v, R r) {
      dynamic_cast<TOpenDialog&>(c).*field = r.AsString(v);
    });
  };
  text("Filter", &TOpenDialog::Filter);
  text("InitialDir", &TOpenDialog::InitialDir);
  text("FileName", &TOpenDialog::FileName);
  text("Title", &TOpenDialog::Title);
  reg.Property("TOpenDialog", "FilterIndex", [](TComponent& c, V v, R r) {
    dynamic_cast<TOpenDialog&>(c).FilterIndex = r.AsInt(v);
  });
}
