#include "host/PageHost.h"

#include <duktape.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <iostream>

#include "host/StopSignals.h"
#include "platform/com/Bstr.h"
#include "platform/com/ComServer.h"
#include "platform/com/ErrorInfo.h"
#include "platform/com/TypeLib.h"
#include "platform/text/AsciiCase.h"
#include "platform/text/CodePage.h"

// The sink a page connects to each object's events: answers for the events interface and
// hands every call to the host, which runs the page's handlers.
class TPageSink final : public TComObject, public IDispatch {
 public:
  TPageSink(TPageHost* host, std::size_t object, const IID& events)
      : host_(host), object_(object), iid_(events) {}
  HRESULT QueryInterface(REFIID iid, void** object) override {
    return QueryInterfaceAs<IDispatch>(this, iid, object, {IID_IUnknown, IID_IDispatch, iid_});
  }
  BADUK_COM_REFCOUNT
  HRESULT GetTypeInfoCount(UINT* count) override {
    if (count == nullptr) return E_POINTER;
    *count = 0;
    return S_OK;
  }
  HRESULT GetTypeInfo(UINT, LCID, ITypeInfo** info) override {
    if (info) *info = nullptr;
    return DISP_E_BADINDEX;
  }
  HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return DISP_E_UNKNOWNNAME; }
  HRESULT Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT* result,
                 EXCEPINFO* info, UINT*) override {
    if (result) VariantInit(result);
    if (host_ == nullptr) return S_OK;  // the page is gone; a late event has no one to hear it
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    return host_->OnEvent(object_, id, params ? params : &none, info);
  }
  // The host goes: the control may still hold this sink for a while.
  void Detach() { host_ = nullptr; }

 private:
  TPageHost* host_;
  std::size_t object_;
  IID iid_;
};

namespace {

// Posted to the page's window by a stop from another thread; WParam: the signal.
constexpr std::uint32_t kStopMessage = WM_USER + 1;

std::string ErrorText(HRESULT hr) {
  ComPtr<IErrorInfo> info;
  std::string text;
  if (GetErrorInfo(0, info.Put()) == S_OK && info) {
    TBstr d;
    if (SUCCEEDED(info->GetDescription(d.Put())) && d.Length() > 0) text = BstrToUtf8(d.Get());
  }
  return FailureText(text, hr);
}

// The failure of an Invoke, with the object's own description when it gave one.
std::string InvokeErrorText(HRESULT hr, EXCEPINFO& info) {
  if (info.pfnDeferredFillIn) info.pfnDeferredFillIn(&info);
  std::string text;
  HRESULT code = hr;
  if (hr == DISP_E_EXCEPTION) {
    if (info.scode != 0) code = info.scode;
    if (info.bstrDescription) text = BstrToUtf8(info.bstrDescription);
  }
  ClearExcepInfo(&info);
  return FailureText(text, code);
}

std::string FormatArg(const VARIANT& v) {
  TVariant d;
  if (FAILED(VariantCopyInd(&d, &v))) return "?";
  switch (d.vt) {
    case VT_EMPTY: return "undefined";
    case VT_NULL: return "null";
    case VT_BOOL: return d.boolVal ? "true" : "false";
    case VT_BSTR: return "\"" + BstrToUtf8(d.bstrVal) + "\"";
    case VT_DISPATCH:
    case VT_UNKNOWN: return d.punkVal ? "[object]" : "null";
    default: break;
  }
  TVariant n;
  if (FAILED(VariantChangeType(&n, &d, 0, VT_R8))) return "?";
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.15g", n.dblVal);
  return buf;
}

bool IsMissing(duk_context* ctx, int index) {
  const duk_int_t t = duk_get_type(ctx, index);
  return t == DUK_TYPE_NONE || t == DUK_TYPE_UNDEFINED;
}

int IntArg(duk_context* ctx, int index, const char* what) {
  if (!duk_is_number(ctx, index))
    throw EScriptThrow(EScriptThrow::TypeError, std::string(what) + " must be a number");
  const double d = duk_get_number(ctx, index);
  if (!std::isfinite(d) || d < -1e9 || d > 1e9)
    throw EScriptThrow(EScriptThrow::RangeError, std::string(what) + " is out of range");
  return static_cast<int>(std::lround(d));
}

TInputButton ButtonArg(duk_context* ctx, int index) {
  if (IsMissing(ctx, index)) return ibLeft;
  if (duk_is_string(ctx, index)) {
    const std::string b = duk_get_string(ctx, index);
    if (SameTextAscii(b, "left")) return ibLeft;
    if (SameTextAscii(b, "right")) return ibRight;
    if (SameTextAscii(b, "middle")) return ibMiddle;
  } else if (duk_is_number(ctx, index)) {
    const double d = duk_get_number(ctx, index);
    if (d == 0) return ibLeft;
    if (d == 1) return ibRight;
    if (d == 2) return ibMiddle;
  }
  throw EScriptThrow(EScriptThrow::TypeError, "button must be \"left\", \"right\" or \"middle\"");
}

}  // namespace

TPageHost::TPageHost(TPageHostOptions options) : options_(std::move(options)) {
  if (!options_.Create) {
    options_.Create = [](REFCLSID clsid, IUnknown** object) {
      return CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                              reinterpret_cast<void**>(object));
    };
  }
  if (options_.Window) {
    std::unique_ptr<TClock> clock;
    if (options_.VirtualClock) clock = std::make_unique<TVirtualClock>();
    else clock = std::make_unique<TRealClock>();
    system_ = std::make_unique<TWindowSystem>(std::move(clock), MakeSdlDriver());
  } else {
    system_ = std::make_unique<TWindowSystem>(std::make_unique<TVirtualClock>(), MakeHeadlessDriver());
  }
  system_->SetMessageBoxResponder(&boxes_);
  if (!options_.Window) TOpenDialog::SetResponder(&files_);
  engine_ = std::make_unique<TScriptEngine>(options_.PagePath);
  engine_->ShouldAbort = [this] { return ScriptsStopped(); };
  InstallHostObject();
}

TPageHost::~TPageHost() {
  ReleaseAll();
  // An object someone else still holds keeps its sink; what it fires later has no page.
  for (Entry& e : objects_)
    if (e.Sink) e.Sink->Detach();
  engine_.reset();
  if (system_->IsWindow(page_)) system_->DestroyWindow(page_);
  system_->SetMessageBoxResponder(nullptr);
  if (TOpenDialog::Responder() == &files_) TOpenDialog::SetResponder(nullptr);
  PageFileDialogAnswers().Clear();
}

std::ostream& TPageHost::Out() const { return options_.Out ? *options_.Out : std::cout; }

void TPageHost::Fail(int line, const std::string& message) const { Fail(options_.PagePath, line, message); }

void TPageHost::Fail(const std::string& file, int line, const std::string& message) const {
  throw EPageHostError(file + ":" + std::to_string(line) + ": " + message);
}

// The file is looked for where a browser would fetch it for a page opened from disk: below the
// page's folder (a link that leads out of it is refused), in the page's character set.
void TPageHost::ReadScriptFile(TPageScript& script, bool cp949) const {
  namespace fs = std::filesystem;
  const std::string what = "<script src=\"" + script.Src + "\">";
  const fs::path folder = fs::path(options_.PagePath).parent_path();
  const fs::path file = folder / script.Src;
  std::error_code ec;
  const fs::path realFolder = fs::weakly_canonical(folder.empty() ? fs::path(".") : folder, ec);
  const fs::path realFile = fs::weakly_canonical(file, ec);
  const auto [end, inside] = std::mismatch(realFolder.begin(), realFolder.end(), realFile.begin(), realFile.end());
  if (ec || end != realFolder.end() || inside == realFile.end())
    Fail(script.Line, what + ": the file is outside the page's folder");
  std::string code;
  try {
    code = ReadPageFile(realFile.string(), file.string());
  } catch (const EPageFileError& e) {
    Fail(script.Line, what + ": " + e.what());
  }
  if (code.starts_with("\xEF\xBB\xBF")) code.erase(0, 3);
  script.Code = cp949 ? Cp949ToUtf8(code) : code;
  script.File = file.string();
}

void TPageHost::Load(const TPage& page) {
  TPageLayout layout;
  try {
    layout = LayoutPage(page);
  } catch (const EPageError& e) {
    std::string message = e.what();
    const std::string prefix = "line " + std::to_string(e.Line()) + ": ";
    if (message.starts_with(prefix)) message = message.substr(prefix.size());
    Fail(e.Line(), message);
  }
  TWindowParams wp;
  wp.Bounds = Bounds(0, 0, layout.Page.cx, layout.Page.cy);
  wp.Visible = true;
  wp.Caption = Utf8ToCp949(page.Title.empty() ? "pagehost" : page.Title);
  wp.Proc = [this](HWND w, TMessage& m) {
    if (m.Msg == kStopMessage) {
      EndLoops();
      return;
    }
    if (m.Msg == WM_CLOSE) {
      // The objects leave the window before it goes (ReleaseAll), not with it.
      closed_ = true;
      system_->ShowWindow(w, false);
      return;
    }
    PaintPage(w, m);
  };
  page_ = system_->CreateWindow(wp);
  // A stop that came before the window could take its message.
  if (StopSignal() != 0) EndLoops();

  scripts_ = page.Scripts;
  for (TPageScript& s : scripts_)
    if (!s.Src.empty()) ReadScriptFile(s, page.Cp949);
  // Each event script names an object of the page: the one of that id, else the one whose
  // id differs only in letter case. Its handler is bound when that object is created.
  scriptObject_.assign(scripts_.size(), kNoObject);
  for (std::size_t k = 0; k < scripts_.size(); ++k) {
    const TPageScript& s = scripts_[k];
    if (s.For.empty()) continue;
    for (std::size_t i = 0; i < page.Objects.size() && scriptObject_[k] == kNoObject; ++i)
      if (page.Objects[i].Id == s.For) scriptObject_[k] = i;
    for (std::size_t i = 0; i < page.Objects.size() && scriptObject_[k] == kNoObject; ++i)
      if (SameTextAscii(page.Objects[i].Id, s.For)) scriptObject_[k] = i;
    if (scriptObject_[k] == kNoObject)
      Fail(s.Line, "script for '" + s.For + "': the page has no object of that id");
  }

  // Objects and scripts in document order, as a browser loads a page: a script sees the
  // objects above it, and an object's handlers may call what the scripts above defined.
  objects_.reserve(page.Objects.size());
  try {
    LoadInOrder(page, layout);
  } catch (const EPageHostError&) {
    // Nothing more of a failed page runs, not even its handlers as its objects go.
    exitRequested_ = true;
    exitCode_ = 1;
    throw;
  }
}

void TPageHost::LoadInOrder(const TPage& page, const TPageLayout& layout) {
  for (const TPageItem& item : page.Order) {
    if (exitRequested_ || StopSignal() != 0) return;
    if (item.Type == TPageItem::Object) {
      LoadObject(page.Objects[item.Index], layout.Objects[item.Index]);
      ConnectObject(item.Index);
      CheckError();
    } else if (scripts_[item.Index].For.empty()) {
      const TPageScript& s = scripts_[item.Index];
      // What the page shows so far is painted before the script runs.
      Pump();
      CheckError();
      const bool file = !s.File.empty();
      auto err = file ? engine_->Run(s.Code, 1, s.File) : engine_->Run(s.Code, s.Line);
      CheckError();
      if (exitRequested_ || StopSignal() != 0) return;
      if (err && file) Fail(s.File, err->Line ? err->Line : 1, err->Message);
      if (err) Fail(err->Line ? err->Line : s.Line, err->Message);
    }
  }
}

// The object's script variable and its event handlers, then its event sink: events the
// object fires on connecting (an OnCreate) find the page's handlers in place.
void TPageHost::ConnectObject(std::size_t pageIndex) {
  const std::size_t index = objects_.size() - 1;
  Entry& e = objects_[index];
  e.Script = engine_->DefineObject(e.Id, e.Dispatch);
  for (std::size_t k = 0; k < scripts_.size(); ++k) {
    if (scriptObject_[k] != pageIndex) continue;
    const TPageScript& s = scripts_[k];
    if (!e.Events) Fail(s.Line, "script for '" + s.For + "': the object has no events");
    bool known = false;
    for (const FuncDescription& f : e.Events->GetDescription()->funcs)
      if (SameTextAscii(f.name, s.Event)) known = true;
    if (!known) Fail(s.Line, "script for '" + s.For + "': the object has no event '" + s.Event + "'");
    int handler = 0;
    if (auto err = engine_->CompileHandler(s.Code, s.Args, s.Line, &handler))
      Fail(err->Line ? err->Line : s.Line, err->Message);
    e.Handlers.push_back({s.Event, handler, s.Line});
  }
  if (!e.Events) return;
  const IID iid = e.Events->GetDescription()->guid;
  ComPtr<IConnectionPointContainer> cpc;
  if (FAILED(e.Unknown.As(IID_IConnectionPointContainer, cpc))) return;
  if (FAILED(cpc->FindConnectionPoint(iid, e.Point.Put()))) return;
  e.Sink = MakeComObject<TPageSink>(this, index, iid);
  HRESULT hr = e.Point->Advise(static_cast<IDispatch*>(e.Sink.Get()), &e.Cookie);
  if (FAILED(hr)) Fail(e.Line, "object '" + e.Id + "': its events cannot be connected: " + ErrorText(hr));
}

// The page and the objects' boxes: white where no object paints.
void TPageHost::PaintPage(HWND w, TMessage& m) {
  if (m.Msg == WM_ERASEBKGND || m.Msg == WM_PAINT) {
    TCanvas& c = system_->Canvas(w);
    c.Brush->Color = clWhite;
    c.Brush->Style = bsSolid;
    c.FillRect(system_->GetClientRect(w));
    return;
  }
  system_->DefWindowProc(w, m);
}

void TPageHost::LoadObject(const TPageObject& o, const TRect& bounds) {
  objects_.emplace_back();
  Entry& e = objects_.back();
  e.Id = o.Id;
  e.Line = o.Line;
  e.Bounds = bounds;
  const std::string what = "object '" + o.Id + "'";
  const std::optional<GUID> clsid = GuidFromString(o.ClassId);
  if (!clsid) Fail(o.Line, what + ": bad class id " + o.ClassId);
  HRESULT hr = options_.Create(*clsid, e.Unknown.Put());
  if (FAILED(hr) || !e.Unknown)
    Fail(o.Line, what + " (clsid " + o.ClassId + ") cannot be created: " + ErrorText(FAILED(hr) ? hr : E_POINTER));
  hr = e.Unknown.As(IID_IDispatch, e.Dispatch);
  if (FAILED(hr)) Fail(o.Line, what + " has no dispatch interface: " + ErrorText(hr));
  // An object without a window of its own (no embedding) is still scriptable. One with a
  // window goes into a window of the object's box, which clips it as a browser does: a
  // control that grows (AutoSize) never paints over its neighbours.
  if (SUCCEEDED(e.Unknown.As(IID_IEmbeddedControl, e.Embedded))) {
    TWindowParams site;
    site.Parent = page_;
    site.Bounds = bounds;
    site.Visible = true;
    site.Proc = [this](HWND w, TMessage& m) { PaintPage(w, m); };
    e.Site = system_->CreateWindow(site);
    hr = e.Embedded->Embed(e.Site, 0, 0, bounds.Width(), bounds.Height());
    if (FAILED(hr)) Fail(o.Line, what + " cannot be embedded: " + ErrorText(hr));
  }
  for (const TPageParam& p : o.Params) {
    TBstr name = TBstr::Attach(BstrFromUtf8(p.Name));
    LPOLESTR names[1] = {name.Get()};
    DISPID id = DISPID_UNKNOWN;
    hr = e.Dispatch->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
    if (FAILED(hr)) Fail(o.Line, what + ": param '" + p.Name + "': no such property " + ErrorText(hr));
    TVariant value;
    value.vt = VT_BSTR;
    value.bstrVal = BstrFromUtf8(p.Value);
    DISPID named = DISPID_PROPERTYPUT;
    DISPPARAMS params{&value, &named, 1, 1};
    EXCEPINFO info{};
    UINT argErr = 0;
    hr = e.Dispatch->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYPUT, &params,
                            nullptr, &info, &argErr);
    if (FAILED(hr))
      Fail(o.Line, what + ": param '" + p.Name + "' = \"" + p.Value + "\" cannot be set: " + InvokeErrorText(hr, info));
    ClearExcepInfo(&info);
  }
  FindEvents(e, *clsid);
}

// The default source interface of the object's class, from its type information.
void TPageHost::FindEvents(Entry& e, const CLSID& clsid) {
  ComPtr<ITypeInfo> info;
  ComPtr<ITypeLib> lib;
  UINT index = 0;
  if (FAILED(e.Dispatch->GetTypeInfo(0, LOCALE_USER_DEFAULT, info.Put())) || !info) return;
  if (FAILED(info->GetContainingTypeLib(lib.Put(), &index)) || !lib) return;
  const LibraryDescription* d = lib->GetDescription();
  const TypeDescription* coclass = d->FindType(clsid);
  if (coclass == nullptr || coclass->kind != TypeKind::CoClass) {
    // A class registered under another CLSID: the coclass whose default interface it is.
    coclass = nullptr;
    const GUID iface = info->GetDescription()->guid;
    for (const TypeDescription& t : d->types) {
      if (t.kind != TypeKind::CoClass) continue;
      if (const ImplementedInterface* i = t.FindInterface(IMPLTYPEFLAG_FDEFAULT); i && i->iid == iface) coclass = &t;
    }
  }
  if (coclass == nullptr) return;
  const ImplementedInterface* source = coclass->FindInterface(IMPLTYPEFLAG_FDEFAULT | IMPLTYPEFLAG_FSOURCE);
  if (source == nullptr) return;
  lib->GetTypeInfoOfGuid(source->iid, e.Events.Put());
}

TPageHost::Entry* TPageHost::FindEntry(const std::string& id) {
  for (Entry& e : objects_)
    if (e.Id == id) return &e;
  for (Entry& e : objects_)
    if (SameTextAscii(e.Id, id)) return &e;
  return nullptr;
}

void TPageHost::RunScript(const std::string& code, int line) {
  auto err = engine_->Run(code, line);
  CheckError();
  if (err && !exitRequested_ && StopSignal() == 0) Fail(err->Line ? err->Line : line, err->Message);
}

void TPageHost::CheckError() {
  if (pendingError_) {
    std::string message = *pendingError_;
    pendingError_.reset();
    // Scripts stay stopped: the page has failed.
    exitRequested_ = true;
    exitCode_ = 1;
    throw EPageHostError(message);
  }
}

void TPageHost::Pump() {
  system_->ProcessMessages();
}

void TPageHost::Finish() {
  Pump();
  CheckError();
  if (!options_.PngDir.empty() && system_->IsWindow(page_)) {
    std::filesystem::create_directories(options_.PngDir);
    system_->SavePicture(page_, (std::filesystem::path(options_.PngDir) / "final.png").string());
  }
}

void TPageHost::RunWindow() {
  system_->RunModal([this] { return closed_ || ScriptsStopped(); });
  CheckError();
}

bool TPageHost::ScriptsStopped() const {
  return exitRequested_ || pendingError_.has_value() || (StopSignal() != 0 && !releasing_);
}

void TPageHost::Stop(int signal) {
  int none = 0;
  if (signal == 0 || !stopSignal_.compare_exchange_strong(none, signal)) return;
  // The loop hears it through the page's window; before there is one, Load looks.
  if (const HWND page = page_.load()) system_->PostMessage(page, kStopMessage, static_cast<WPARAM>(signal));
}

void TPageHost::EndLoops() { system_->PostQuitMessage(128 + StopSignal()); }

void TPageHost::ReleaseObject(Entry& e) {
  if (e.Released) return;
  e.Released = true;
  if (e.Script) {
    e.Script->Released = true;
    e.Script->Dispatch.Reset();
  }
  // Objects the scripts were handed by the object itself go with it.
  if (e.Unknown && engine_) {
    ComPtr<IUnknown> identity;
    if (SUCCEEDED(e.Unknown.As(IID_IUnknown, identity))) engine_->ReleaseObject(identity.Get());
  }
  if (e.Embedded) e.Embedded->Unembed();
  e.Embedded.Reset();
  if (e.Site && system_->IsWindow(e.Site)) system_->DestroyWindow(e.Site);
  e.Site = 0;
  // The event sink stays connected: the object's last release brings the page its
  // OnDestroy before the object frees its own things, and the connection goes with it.
  // The events' names stay for an object someone else still holds: it goes later.
  e.Point.Reset();
  e.Dispatch.Reset();
  e.Unknown.Reset();
}

void TPageHost::ReleaseAll() {
  releasing_ = true;
  for (auto it = objects_.rbegin(); it != objects_.rend(); ++it) ReleaseObject(*it);
}

std::uint32_t TPageHost::Pixel(int x, int y) {
  Pump();
  const TRect page = system_->GetClientRect(page_);
  if (x < 0 || y < 0 || x >= page.Width() || y >= page.Height())
    throw std::out_of_range("pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") is outside the page");
  // The one point as the page's picture shows it, without composing the whole page.
  return system_->ComposedPixel(page_, x, y) & 0xFFFFFFu;
}

TPoint TPageHost::ToScreen(int x, int y) const { return system_->ClientToScreen(page_, {x, y}); }

HRESULT TPageHost::OnEvent(std::size_t object, DISPID id, DISPPARAMS* params, EXCEPINFO* info) {
  if (object >= objects_.size()) return S_OK;
  Entry& e = objects_[object];
  std::string name = "#" + std::to_string(id);
  if (e.Events) {
    if (const FuncDescription* f = e.Events->GetDescription()->FindFunc(id, DISPATCH_METHOD)) name = f->name;
  }
  std::vector<VARIANT*> args;
  for (UINT i = 0; i < params->cArgs; ++i) args.push_back(&params->rgvarg[params->cArgs - 1 - i]);
  events_.push_back(e.Id + "." + name);
  if (options_.LogEvents) {
    std::string line = "event " + e.Id + "." + name + "(";
    for (std::size_t i = 0; i < args.size(); ++i) line += (i ? ", " : "") + FormatArg(*args[i]);
    Out() << line << ")" << std::endl;
  }
  if (ScriptsStopped()) return S_OK;
  for (const Entry::Handler& h : e.Handlers) {
    if (!SameTextAscii(h.Event, name)) continue;
    auto err = engine_->CallHandler(h.Index, args);
    if (!err) continue;
    if (!err->Aborted && !pendingError_) {
      pendingError_ = options_.PagePath + ":" + std::to_string(err->Line ? err->Line : h.Line) +
                      ": in the handler of " + e.Id + "." + name + ": " + err->Message;
    }
    if (info) {
      *info = EXCEPINFO{};
      info->bstrSource = BstrFromCp949("pagehost");
      info->bstrDescription = BstrFromUtf8(err->Message);
      info->scode = E_FAIL;
    }
    return DISP_E_EXCEPTION;
  }
  return S_OK;
}

std::optional<TScriptedAnswer> TPageHost::BoxResponder::Opened(const TMessageBoxRecord& box) {
  if (host_.options_.LogEvents) {
    host_.Out() << "messagebox \"" << Cp949ToUtf8(box.Caption) << "\": " << Cp949ToUtf8(box.Text)
                << std::endl;
  }
  if (Next < Answers.size()) return TScriptedAnswer{Answers[Next++], 0};
  if (host_.options_.Window) return std::nullopt;  // the user answers
  throw std::runtime_error("a message box opened with no answer queued (host.answerBox): \"" +
                           Cp949ToUtf8(box.Caption) + "\": " + Cp949ToUtf8(box.Text));
}

std::optional<std::string> TPageHost::FileResponder::Opened(const TFileDialogRecord& dialog) {
  if (host_.options_.LogEvents) {
    host_.Out() << "filedialog \"" << Cp949ToUtf8(dialog.Title) << "\": " << Cp949ToUtf8(dialog.Folder)
                << std::endl;
  }
  auto answer = PageFileDialogAnswers().Take();
  if (host_.options_.Window && PageFileDialogAnswers().Pending() == 0)
    TOpenDialog::SetResponder(nullptr);
  if (!answer) {
    if (host_.options_.Window) return std::nullopt;
    throw std::runtime_error("a file dialog opened with no answer queued (host.answerFile): \"" +
                             Cp949ToUtf8(dialog.Title) + "\"");
  }
  if (answer->Cancelled) return std::nullopt;
  return answer->Path;
}

// The members of the page's `host` object, one function each; InstallHostObject binds them
// by the table there.
struct TPageHost::HostMembers {
  static TPoint Point(TPageHost& h, duk_context* ctx) {
    return h.ToScreen(IntArg(ctx, 0, "x"), IntArg(ctx, 1, "y"));
  }

  static int Click(TPageHost& h, duk_context* ctx) {
    const TPoint p = Point(h, ctx);
    h.system_->InjectClick(p.X, p.Y, ButtonArg(ctx, 2));
    h.Pump();
    return 0;
  }

  static int DblClick(TPageHost& h, duk_context* ctx) {
    const TPoint p = Point(h, ctx);
    const TInputButton b = ButtonArg(ctx, 2);
    h.system_->InjectClick(p.X, p.Y, b);
    h.system_->InjectClick(p.X, p.Y, b);
    h.Pump();
    return 0;
  }

  // A button pressed or let go at the point, the pointer moved there first.
  static int Press(TPageHost& h, duk_context* ctx, bool down) {
    const TPoint p = Point(h, ctx);
    h.system_->InjectMouseMove(p.X, p.Y);
    const TInputButton b = ButtonArg(ctx, 2);
    if (down)
      h.system_->InjectMouseDown(p.X, p.Y, b);
    else
      h.system_->InjectMouseUp(p.X, p.Y, b);
    h.Pump();
    return 0;
  }

  static int MouseDown(TPageHost& h, duk_context* ctx) { return Press(h, ctx, true); }
  static int MouseUp(TPageHost& h, duk_context* ctx) { return Press(h, ctx, false); }

  static int Move(TPageHost& h, duk_context* ctx) {
    const TPoint p = Point(h, ctx);
    h.system_->InjectMouseMove(p.X, p.Y);
    h.Pump();
    return 0;
  }

  static int Wheel(TPageHost& h, duk_context* ctx) {
    const TPoint p = Point(h, ctx);
    const int delta = IntArg(ctx, 2, "delta");
    if (delta < -32768 || delta > 32767)
      throw EScriptThrow(EScriptThrow::RangeError, "delta must be -32768..32767 (120 a notch)");
    h.system_->InjectWheel(p.X, p.Y, delta);
    h.Pump();
    return 0;
  }

  static int Type(TPageHost& h, duk_context* ctx) {
    h.system_->InjectText(Utf16ToCp949(TScriptEngine::StringAt(ctx, 0)));
    h.Pump();
    return 0;
  }

  static int Key(TPageHost& h, duk_context* ctx) {
    const int vk = IntArg(ctx, 0, "key");
    if (vk <= 0 || vk > 255) throw EScriptThrow(EScriptThrow::RangeError, "key must be a virtual key 1..255");
    h.system_->InjectKeyDown(static_cast<unsigned>(vk));
    h.system_->InjectKeyUp(static_cast<unsigned>(vk));
    h.Pump();
    return 0;
  }

  static int Wait(TPageHost& h, duk_context* ctx) {
    const int ms = IntArg(ctx, 0, "ms");
    if (ms < 0 || ms > 24 * 3600 * 1000)
      throw EScriptThrow(EScriptThrow::RangeError, "ms must be 0..86400000");
    h.system_->RunFor(ms);
    return 0;
  }

  static int AnswerBox(TPageHost& h, duk_context* ctx) {
    h.boxes_.Answers.push_back(IntArg(ctx, 0, "buttonId"));
    return 0;
  }

  static int AnswerFile(TPageHost& h, duk_context* ctx) {
    if (duk_is_null_or_undefined(ctx, 0)) {
      PageFileDialogAnswers().Push({true, {}});
    } else {
      PageFileDialogAnswers().Push({false, Utf16ToCp949(TScriptEngine::StringAt(ctx, 0))});
    }
    TOpenDialog::SetResponder(&h.files_);
    return 0;
  }

  static int SavePng(TPageHost& h, duk_context* ctx) {
    std::string name = TScriptEngine::Utf8At(ctx, 0);
    if (name.empty() || name.find('/') != std::string::npos || name.find('\\') != std::string::npos ||
        name.find('\0') != std::string::npos || name == "." || name == "..")
      throw EScriptThrow(EScriptThrow::TypeError, "host.savePng: '" + name + "' is not a plain file name");
    if (name.size() < 4 || !SameTextAscii(name.substr(name.size() - 4), ".png")) name += ".png";
    // A page shown in a window without --png saves nothing: it still runs.
    if (h.options_.PngDir.empty()) {
      if (h.options_.LogEvents)
        h.Out() << "host.savePng: " << name << " not saved (no --png folder)" << std::endl;
      return 0;
    }
    std::filesystem::create_directories(h.options_.PngDir);
    h.Pump();
    h.system_->SavePicture(h.page_, (std::filesystem::path(h.options_.PngDir) / name).string());
    return 0;
  }

  static int Pixel(TPageHost& h, duk_context* ctx) {
    const int x = IntArg(ctx, 0, "x"), y = IntArg(ctx, 1, "y");
    std::uint32_t c = 0;
    try {
      c = h.Pixel(x, y);
    } catch (const std::out_of_range& e) {
      throw EScriptThrow(EScriptThrow::RangeError, e.what());
    }
    duk_push_number(ctx, c);
    return 1;
  }

  static int Log(TPageHost& h, duk_context* ctx) {
    std::string text = TScriptEngine::Utf8At(ctx, 0);
    for (char& c : text)
      if (c == '\n' || c == '\r') c = ' ';
    h.Out() << text << std::endl;
    return 0;
  }

  static int Release(TPageHost& h, duk_context* ctx) {
    const std::string id = TScriptEngine::Utf8At(ctx, 0);
    Entry* e = h.FindEntry(id);
    if (e == nullptr)
      throw EScriptThrow(EScriptThrow::Error, "host.release: the page has no object '" + id + "'");
    h.ReleaseObject(*e);
    return 0;
  }

  static int Events(TPageHost& h, duk_context* ctx) {
    const duk_idx_t arr = duk_push_array(ctx);
    for (std::size_t i = 0; i < h.events_.size(); ++i) {
      TScriptEngine::PushString(ctx, Utf8ToUtf16(h.events_[i]));
      duk_put_prop_index(ctx, arr, static_cast<duk_uarridx_t>(i));
    }
    return 1;
  }

  static int Exit(TPageHost& h, duk_context* ctx) {
    int code = 0;
    if (!IsMissing(ctx, 0)) code = IntArg(ctx, 0, "code");
    if (code < 0 || code > 255)
      throw EScriptThrow(EScriptThrow::RangeError, "host.exit: code must be 0..255");
    h.exitRequested_ = true;
    h.exitCode_ = code;
    return 0;
  }
};

void TPageHost::InstallHostObject() {
  using M = HostMembers;
  static constexpr struct {
    const char* Name;
    int (*Fn)(TPageHost&, duk_context*);
  } kMembers[] = {
      {"click", &M::Click},         {"dblclick", &M::DblClick},     {"mouseDown", &M::MouseDown},
      {"mouseUp", &M::MouseUp},     {"move", &M::Move},             {"wheel", &M::Wheel},
      {"type", &M::Type},           {"key", &M::Key},               {"wait", &M::Wait},
      {"answerBox", &M::AnswerBox}, {"answerFile", &M::AnswerFile}, {"savePng", &M::SavePng},
      {"pixel", &M::Pixel},         {"log", &M::Log},               {"release", &M::Release},
      {"events", &M::Events},       {"exit", &M::Exit},
  };
  for (const auto& m : kMembers)
    engine_->DefineNative("host", m.Name, [this, fn = m.Fn](duk_context* ctx) { return fn(*this, ctx); });
}

int RunPageFile(const std::string& path, TPageHostOptions options, std::ostream& err) {
  // From here on Ctrl-C and SIGTERM end the run in order, not the process on the spot.
  TStopSignals signals;
  options.PagePath = path;
  TPage page;
  try {
    page = ReadPage(ReadPageFile(path, path));
  } catch (const EPageFileError& e) {
    err << "pagehost: " << e.what() << std::endl;
    return 1;
  } catch (const EPageError& e) {
    std::string message = e.what();
    const std::string prefix = "line " + std::to_string(e.Line()) + ": ";
    if (message.starts_with(prefix)) message = message.substr(prefix.size());
    err << "pagehost: " << path << ":" << e.Line() << ": " << message << std::endl;
    return 1;
  }
  try {
    TPageHost host(options);
    // The host hears a stop until it goes; one that came before it was made, at once.
    signals.Receive([&host](int signal) { host.Stop(signal); });
    const struct TDeaf {
      TStopSignals& s;
      ~TDeaf() { s.Receive(nullptr); }
    } deaf{signals};
    const auto stopped = [&host] { return host.StopSignal() != 0; };
    try {
      host.Load(page);
      if (stopped()) {
        // Straight to the end: the objects go.
      } else if (options.Window && !host.ExitRequested()) {
        host.RunWindow();
      } else {
        host.Finish();
      }
      // The objects' OnDestroy handlers run here; one that fails fails the page.
      host.ReleaseAll();
      host.CheckError();
      if (stopped()) return 128 + host.StopSignal();
      return host.ExitRequested() ? host.ExitCode() : 0;
    } catch (const EPageHostError& e) {
      err << "pagehost: " << e.what() << std::endl;
      return stopped() ? 128 + host.StopSignal() : 1;
    }
  } catch (const std::exception& e) {
    err << "pagehost: " << path << ": " << e.what() << std::endl;
    return 1;
  }
}
