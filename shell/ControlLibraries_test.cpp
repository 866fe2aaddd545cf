// The five control libraries as a page meets them: each loaded with dlopen, registered into
// a private registry, created through the registry by CLSID and by ProgID, and used through
// IDispatch::Invoke only, on a headless window system with a virtual clock.
#include <dlfcn.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/com/Bstr.h"
#include "platform/com/ComServer.h"
#include "platform/com/ComTestSupport.h"
#include "platform/com/ConnectionPoint.h"
#include "platform/com/Embedding.h"
#include "platform/com/ErrorInfo.h"
#include "platform/com/TypeLib.h"
#include "platform/registry/RegistryTestSupport.h"
#include "platform/resources/Resources.h"
#include "platform/windows/WindowSystem.h"
#include "shell/ActiveFormControl.h"

namespace {

struct Library {
  const char* name;
  const char* path;
  const char* coclass;
  const char* clsid;
  const char* iid;
  const char* eventsIid;
  const char* libid;
  const char* fileVersion;
  bool agent;
};

const Library kLibraries[] = {
    {"mentorview", MENTORVIEW_PATH, "XUserLecture", "{66F710E0-00B1-43A9-B57E-981931768696}",
     "{A2075191-CE7B-4958-89E1-63ED87AA7D19}", "{D956586E-00E2-4482-940A-483218B4044E}",
     "{B27AF8C4-5648-470E-845F-15C60F29A26E}", "1.0.8.0", false},
    {"tempotrial", TEMPOTRIAL_PATH, "XSpeedTestView2", "{BADC1187-C854-4D23-90A1-C8DC701F62E9}",
     "{A9664DF9-1F7E-4C3B-B1AE-8FA8F356A738}", "{88EBAFAD-3A79-4D71-A529-E8E0BA4F63E5}",
     "{DC390A3D-4159-4644-9905-AA01926763B4}", "1.0.2.0", false},
    {"dawnpuzzle", DAWNPUZZLE_PATH, "XTodayDeadLife", "{8E4D5D95-953D-44B8-A49F-7FF6805CA8F2}",
     "{480504C2-6378-4F98-ABAA-CE52F328FF0D}", "{3F324D96-2A95-43CC-9286-CBDFD1CD3E0C}",
     "{DFBF55B3-72C7-41E3-A142-B42DF88A91CB}", "1.0.4.0", false},
    {"askgrid", ASKGRID_PATH, "XQNABorad", "{0F70ADDB-CEDE-4452-83FC-BDF5568DA3F1}",
     "{E6AB7B7F-E002-4F7F-AA22-C085F8ED803F}", "{15B22205-3F09-40C5-BF0C-BE2189358B9B}",
     "{E54FA0A7-4BC9-4172-A2E7-7417E139E7A7}", "1.0.17.0", false},
    {"relaykit", RELAYKIT_PATH, "XHalvex", "{D4320275-7D73-48AF-90F5-D088AF4B451C}",
     "{0C2AB38F-1737-4936-8E9A-FC463454E0ED}", "{E13F8EE4-AB84-40F8-8030-AC5FD9BAA395}",
     "{3729C012-5F20-4FD3-AA3D-5AFF74BA9C44}", "1.0.1.0", true},
};

void PrintTo(const Library& l, std::ostream* os) { *os << l.name; }

GUID Guid(const char* text) { return *GuidFromString(text); }

std::string RealPath(const char* path) {
  char buf[PATH_MAX];
  return realpath(path, buf) ? buf : path;
}

// Every key below HKEY_CLASSES_ROOT\root (root included) with its values, as
// "KEY|NAME=DATA" lines and "KEY|" for each key.
void Walk(const std::string& key, std::set<std::string>& out) {
  HKEY h = 0;
  if (RegOpenKeyEx(HKEY_CLASSES_ROOT, key.c_str(), KEY_READ, &h) != ERROR_SUCCESS) return;
  out.insert(key + "|");
  for (DWORD i = 0;; ++i) {
    char name[256];
    BYTE data[1024];
    DWORD cch = sizeof name, type = 0, size = sizeof data;
    if (RegEnumValue(h, i, name, &cch, &type, data, &size) != ERROR_SUCCESS) break;
    std::string text(reinterpret_cast<char*>(data), size > 0 ? size - 1 : 0);
    out.insert(key + "|" + std::string(name, cch) + "=" + (type == REG_SZ ? text : "<not a string>"));
  }
  std::vector<std::string> subs;
  for (DWORD i = 0;; ++i) {
    char name[256];
    DWORD cch = sizeof name;
    if (RegEnumKeyEx(h, i, name, &cch) != ERROR_SUCCESS) break;
    subs.emplace_back(name, cch);
  }
  RegCloseKey(h);
  for (const auto& s : subs) Walk(key + "\\" + s, out);
}

bool ClassesKeyExists(const std::string& key) {
  HKEY h = 0;
  if (RegOpenKeyEx(HKEY_CLASSES_ROOT, key.c_str(), KEY_READ, &h) != ERROR_SUCCESS) return false;
  RegCloseKey(h);
  return true;
}

// A font object as a page might make one.
class TPageFont final : public TComObject, public IDispatch {
 public:
  HRESULT QueryInterface(REFIID iid, void** object) override {
    return QueryInterfaceAs<IDispatch>(this, iid, object, {IID_IUnknown, IID_IDispatch});
  }
  BADUK_COM_REFCOUNT
  HRESULT GetTypeInfoCount(UINT* count) override {
    *count = 0;
    return S_OK;
  }
  HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT GetIDsOfNames(REFIID, LPOLESTR* names, UINT, LCID, DISPID* ids) override {
    std::u16string n(names[0]);
    static const std::map<std::u16string, DISPID> known{
        {u"Name", 0}, {u"Size", 2}, {u"Bold", 3}, {u"Italic", 4}, {u"Underline", 5}, {u"Strikethrough", 6}, {u"Charset", 8}};
    auto it = known.find(n);
    if (it == known.end()) return DISP_E_UNKNOWNNAME;
    ids[0] = it->second;
    return S_OK;
  }
  HRESULT Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS*, VARIANT* result, EXCEPINFO*, UINT*) override {
    TVariant v;
    switch (id) {
      case 0: v = TVariant::Str(u"굴림체"); break;
      case 2: v = TVariant::I4(14); break;
      case 3: v = TVariant::Bool(true); break;
      case 4: v = TVariant::Bool(false); break;
      case 5: v = TVariant::Bool(true); break;
      case 6: v = TVariant::Bool(false); break;
      case 8: v = TVariant::I2(129); break;
      default: return DISP_E_MEMBERNOTFOUND;
    }
    *result = v.Detach();
    return S_OK;
  }
};

class ControlLibraryTest : public RegistryTest, public ::testing::WithParamInterface<Library> {
 protected:
  void SetUp() override {
    RegistryTest::SetUp();
    sys_ = std::make_unique<TWindowSystem>(std::make_unique<TVirtualClock>(), MakeHeadlessDriver());
    lib_ = GetParam();
    ASSERT_TRUE(server_.Load(lib_.path)) << dlerror();
    ASSERT_EQ(server_.RegisterServer(), S_OK);
  }
  void TearDown() override {
    server_.Unload();
    sys_.reset();
    RegistryTest::TearDown();
  }

  ComPtr<IDispatch> Create() {
    ComPtr<IDispatch> d;
    EXPECT_EQ(CoCreateInstance(Guid(lib_.clsid), nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch, d.PutVoid()), S_OK);
    return d;
  }
  DISPID Id(IDispatch* d, const char16_t* name) {
    std::u16string n(name);
    LPOLESTR names[1] = {n.data()};
    DISPID id = DISPID_UNKNOWN;
    EXPECT_EQ(d->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id), S_OK) << "no member";
    return id;
  }
  HRESULT Get(IDispatch* d, const char16_t* name, TVariant& out, EXCEPINFO* info = nullptr) {
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    VariantClear(&out);
    return d->Invoke(Id(d, name), IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET, &none, &out, info, nullptr);
  }
  TVariant Get(IDispatch* d, const char16_t* name) {
    TVariant v;
    EXPECT_EQ(Get(d, name, v), S_OK);
    return v;
  }
  HRESULT Put(IDispatch* d, const char16_t* name, TVariant value, WORD kind = DISPATCH_PROPERTYPUT,
              EXCEPINFO* info = nullptr) {
    DISPID named = DISPID_PROPERTYPUT;
    DISPPARAMS p{&value, &named, 1, 1};
    return d->Invoke(Id(d, name), IID_NULL, LOCALE_USER_DEFAULT, kind, &p, nullptr, info, nullptr);
  }
  // Connects a sink to the control's events; the cookie, or 0 when refused (hr says why).
  DWORD Connect(IDispatch* d, TEventSink* sink, HRESULT* hr = nullptr) {
    ComPtr<IConnectionPointContainer> c;
    EXPECT_EQ(d->QueryInterface(IID_IConnectionPointContainer, c.PutVoid()), S_OK);
    ComPtr<IConnectionPoint> p;
    EXPECT_EQ(c->FindConnectionPoint(Guid(lib_.eventsIid), p.Put()), S_OK);
    DWORD cookie = 0;
    HRESULT r = p->Advise(static_cast<IDispatch*>(sink), &cookie);
    if (hr) *hr = r;
    return SUCCEEDED(r) ? cookie : 0;
  }
  void Disconnect(IDispatch* d, DWORD cookie) {
    ComPtr<IConnectionPointContainer> c;
    ASSERT_EQ(d->QueryInterface(IID_IConnectionPointContainer, c.PutVoid()), S_OK);
    ComPtr<IConnectionPoint> p;
    ASSERT_EQ(c->FindConnectionPoint(Guid(lib_.eventsIid), p.Put()), S_OK);
    ASSERT_EQ(p->Unadvise(cookie), S_OK);
  }
  // Puts the control into a page window of its own; the page window's handle.
  HWND EmbedInPage(IDispatch* d, ComPtr<IEmbeddedControl>& embedded) {
    TWindowParams wp;
    wp.Bounds = Rect(0, 0, 700, 600);
    wp.Visible = true;
    wp.Caption = "page";
    HWND page = sys_->CreateWindow(wp);
    EXPECT_EQ(d->QueryInterface(IID_IEmbeddedControl, embedded.PutVoid()), S_OK);
    EXPECT_EQ(embedded->Embed(page, 10, 10, 300, 200), S_OK);
    sys_->ProcessMessages();
    return page;
  }
  void Compose(HWND page, TBitmap& out) {
    sys_->ProcessMessages();
    sys_->ComposeWindow(page, out);
  }
  DISPID Event(DISPID board, DISPID agent) const { return lib_.agent ? agent : board; }

  Library lib_{};
  std::unique_ptr<TWindowSystem> sys_;
  TLoadedServer server_;
};

bool SamePicture(TBitmap& a, TBitmap& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x)
      if (a.ScanLine(y)[x] != b.ScanLine(y)[x]) return false;
  return true;
}

TEST_P(ControlLibraryTest, RegistersExactlyTheListedKeys) {
  const std::string path = RealPath(lib_.path);
  const std::string k = std::string("CLSID\\") + lib_.clsid;
  const std::string progId = std::string(lib_.name) + "." + lib_.coclass;
  const std::string description = std::string(lib_.coclass) + " Control";
  std::set<std::string> keys;
  Walk(k, keys);
  Walk(progId, keys);
  const std::set<std::string> expected{
      k + "|",
      k + "|=" + description,
      k + "\\InprocServer32|",
      k + "\\InprocServer32|=" + path,
      k + "\\InprocServer32|ThreadingModel=Apartment",
      progId + "|",
      progId + "|=" + description,
      progId + "\\Clsid|",
      progId + "\\Clsid|=" + lib_.clsid,
      k + "\\ProgID|",
      k + "\\ProgID|=" + progId,
      k + "\\Version|",
      k + "\\Version|=1.0",
      k + "\\TypeLib|",
      k + "\\TypeLib|=" + lib_.libid,
      k + "\\MiscStatus|",
      k + "\\MiscStatus|=0",
      k + "\\MiscStatus\\1|",
      k + "\\MiscStatus\\1|=205201",
      k + "\\ToolboxBitmap32|",
      k + "\\ToolboxBitmap32|=" + path + ",1",
      k + "\\Control|",
      k + "\\Verb|",
      k + "\\Verb\\0|",
      k + "\\Verb\\0|=Properties,0,2",
  };
  EXPECT_EQ(keys, expected);
  EXPECT_TRUE(ClassesKeyExists(std::string("TypeLib\\") + lib_.libid + "\\1.0"));
  EXPECT_TRUE(ClassesKeyExists(std::string("Interface\\") + lib_.iid));
}

TEST_P(ControlLibraryTest, UnregisterLeavesNoKey) {
  ASSERT_EQ(server_.UnregisterServer(), S_OK);
  for (const std::string& key : {std::string("CLSID\\") + lib_.clsid, std::string(lib_.name) + "." + lib_.coclass,
                                 std::string("TypeLib\\") + lib_.libid, std::string("Interface\\") + lib_.iid,
                                 std::string("Interface\\") + lib_.eventsIid})
    EXPECT_FALSE(ClassesKeyExists(key)) << key;
  ComPtr<IDispatch> d;
  EXPECT_EQ(CoCreateInstance(Guid(lib_.clsid), nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch, d.PutVoid()),
            REGDB_E_CLASSNOTREG);
}

// What other programs put below the control's keys outlives its unregistration: each key
// goes only when nothing but what registration wrote is left in it.
TEST_P(ControlLibraryTest, UnregisterLeavesWhatOthersAdded) {
  const std::string k = std::string("CLSID\\") + lib_.clsid;
  const std::string progId = std::string(lib_.name) + "." + lib_.coclass;
  const std::string root = "HKEY_CLASSES_ROOT\\";
  const std::string category = "{40FC6ED4-2438-11CF-A3DB-080036F12502}";
  RegImportText("Windows Registry Editor Version 5.00\n\n"
                "[" + root + k + "\\Implemented Categories\\" + category + "]\n\n"
                "[" + root + k + "\\InprocServer32]\n\"Assembly\"=\"other\"\n\n"
                "[" + root + k + "\\Verb\\1]\n@=\"Open,0,2\"\n\n"
                "[" + root + k + "\\MiscStatus\\2]\n\n"
                "[" + root + progId + "\\CurVer]\n@=\"" + progId + ".1\"\n");
  ASSERT_EQ(server_.UnregisterServer(), S_OK);
  std::set<std::string> keys;
  Walk(k, keys);
  Walk(progId, keys);
  const std::set<std::string> expected{
      k + "|",
      k + "\\Implemented Categories|",
      k + "\\Implemented Categories\\" + category + "|",
      k + "\\InprocServer32|",
      k + "\\InprocServer32|Assembly=other",
      k + "\\MiscStatus|",
      k + "\\MiscStatus\\2|",
      k + "\\Verb|",
      k + "\\Verb\\1|",
      k + "\\Verb\\1|=Open,0,2",
      progId + "|",
      progId + "\\CurVer|",
      progId + "\\CurVer|=" + progId + ".1",
  };
  EXPECT_EQ(keys, expected);
  // The class is no longer there to be created.
  ComPtr<IDispatch> d;
  EXPECT_EQ(CoCreateInstance(Guid(lib_.clsid), nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch, d.PutVoid()),
            REGDB_E_CLASSNOTREG);
  CLSID named{};
  EXPECT_EQ(CLSIDFromProgID(progId, &named), CO_E_CLASSSTRING);
}

TEST_P(ControlLibraryTest, RegistrationFailsWhereTheRegistryCannotBeWritten) {
  UseDatabase("/proc/baduk-no-such-folder/registry.db");
  EXPECT_EQ(server_.RegisterServer(), E_FAIL);
}

TEST_P(ControlLibraryTest, CreatedByClsidAndByProgIdAsTheSameClass) {
  CLSID byName{};
  ASSERT_EQ(CLSIDFromProgID(std::string(lib_.name) + "." + lib_.coclass, &byName), S_OK);
  EXPECT_EQ(byName, Guid(lib_.clsid));
  ComPtr<IDispatch> a = Create(), b;
  ASSERT_EQ(CoCreateInstance(byName, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch, b.PutVoid()), S_OK);
  ASSERT_TRUE(a && b);
  EXPECT_NE(a.Get(), b.Get());
  for (IDispatch* d : {a.Get(), b.Get()}) {
    ComPtr<IUnknown> dual;
    EXPECT_EQ(d->QueryInterface(Guid(lib_.iid), dual.PutVoid()), S_OK);
    ComPtr<ITypeInfo> info;
    ASSERT_EQ(d->GetTypeInfo(0, 0, info.Put()), S_OK);
    EXPECT_EQ(info->GetDescription()->name, std::string("I") + lib_.coclass);
    ComPtr<IProvideClassInfo> provide;
    ASSERT_EQ(d->QueryInterface(IID_IProvideClassInfo, provide.PutVoid()), S_OK);
    ComPtr<ITypeInfo> coclass;
    ASSERT_EQ(provide->GetClassInfo(coclass.Put()), S_OK);
    EXPECT_EQ(coclass->GetDescription()->name, lib_.coclass);
    EXPECT_EQ(coclass->GetDescription()->guid, Guid(lib_.clsid));
  }
}

TEST_P(ControlLibraryTest, ClassObjectErrorsLeaveNoResult) {
  void* object = reinterpret_cast<void*>(1);
  EXPECT_EQ(server_.GetClassObject(Guid("{12345678-1234-1234-1234-123456789ABC}"), IID_IClassFactory, &object),
            CLASS_E_CLASSNOTAVAILABLE);
  EXPECT_EQ(object, nullptr);
  object = reinterpret_cast<void*>(1);
  EXPECT_EQ(server_.GetClassObject(Guid(lib_.clsid), IID_IDispatch, &object), E_NOINTERFACE);
  EXPECT_EQ(object, nullptr);
  ComPtr<IDispatch> d;
  EXPECT_EQ(CoCreateInstance(Guid("{12345678-1234-1234-1234-123456789ABC}"), nullptr, CLSCTX_INPROC_SERVER,
                             IID_IDispatch, d.PutVoid()),
            REGDB_E_CLASSNOTREG);
}

TEST_P(ControlLibraryTest, CanUnloadFollowsObjectsAndLocks) {
  EXPECT_EQ(server_.CanUnloadNow(), S_OK);
  ComPtr<IClassFactory> factory, again;
  ASSERT_EQ(server_.GetClassObject(Guid(lib_.clsid), IID_IClassFactory, factory.PutVoid()), S_OK);
  ASSERT_EQ(server_.GetClassObject(Guid(lib_.clsid), IID_IClassFactory, again.PutVoid()), S_OK);
  EXPECT_EQ(factory.Get(), again.Get()) << "one factory serves the library";
  EXPECT_EQ(server_.CanUnloadNow(), S_FALSE);
  ComPtr<IDispatch> d;
  ASSERT_EQ(factory->CreateInstance(nullptr, IID_IDispatch, d.PutVoid()), S_OK);
  factory.Reset();
  again.Reset();
  EXPECT_EQ(server_.CanUnloadNow(), S_FALSE);
  d.Reset();
  EXPECT_EQ(server_.CanUnloadNow(), S_OK);
  ASSERT_EQ(server_.GetClassObject(Guid(lib_.clsid), IID_IClassFactory, factory.PutVoid()), S_OK);
  factory->LockServer(1);
  factory.Reset();
  EXPECT_EQ(server_.CanUnloadNow(), S_FALSE);
  ASSERT_EQ(server_.GetClassObject(Guid(lib_.clsid), IID_IClassFactory, factory.PutVoid()), S_OK);
  factory->LockServer(0);
  factory.Reset();
  EXPECT_EQ(server_.CanUnloadNow(), S_OK);
}

TEST_P(ControlLibraryTest, TypeLibraryLoadsByLibidAndVersion) {
  ComPtr<ITypeLib> tl;
  ASSERT_EQ(LoadRegTypeLib(Guid(lib_.libid), 1, 0, 0, tl.Put()), S_OK);
  const LibraryDescription& d = *tl->GetDescription();
  EXPECT_EQ(d.name, lib_.name);
  EXPECT_EQ(d.helpString, std::string(lib_.name) + " Library");
  EXPECT_EQ(d.lcid, 0x409u);
  EXPECT_TRUE(d.flags & LIBFLAG_FCONTROL);
  ASSERT_EQ(d.types.size(), 6u);
  const std::string co = lib_.coclass;
  const std::array<std::string, 6> names{"I" + co, "I" + co + "Events", co, "TxActiveFormBorderStyle",
                                         "TxPrintScale", "TxMouseButton"};
  for (std::size_t i = 0; i < names.size(); ++i) EXPECT_EQ(d.types[i].name, names[i]);
  EXPECT_EQ(d.types[0].helpString, "Dispatch interface for " + co + " Control");
  EXPECT_EQ(d.types[1].helpString, "Events interface for " + co + " Control");
  EXPECT_EQ(d.types[2].helpString, co + " Control");
  EXPECT_EQ(d.types[0].guid, Guid(lib_.iid));
  EXPECT_EQ(d.types[1].guid, Guid(lib_.eventsIid));
  EXPECT_EQ(d.types[2].guid, Guid(lib_.clsid));
  // The hidden flags and DISPIDs of a few standard members, and the events' DISPIDs.
  struct Member {
    const char* name;
    DISPID board, agent;
    bool hidden;
  };
  for (const Member& m : {Member{"Visible", 1, 201, true}, Member{"AutoScroll", 2, 202, false},
                          Member{"Caption", -518, -518, false}, Member{"Active", 9, 209, true},
                          Member{"HelpFile", 11, 211, true}, Member{"Enabled", -514, -514, true},
                          Member{"VisibleDockClientCount", 13, 216, true}}) {
    const FuncDescription* f = d.types[0].FindFunc(lib_.agent ? m.agent : m.board, DISPATCH_PROPERTYGET);
    ASSERT_NE(f, nullptr) << m.name;
    EXPECT_EQ(f->name, m.name);
    EXPECT_EQ((f->flags & FUNCFLAG_FHIDDEN) != 0, m.hidden) << m.name;
  }
  const std::array<const char*, 8> events{"OnActivate", "OnClick",      "OnCreate",   "OnDblClick",
                                          "OnDestroy",  "OnDeactivate", "OnKeyPress", "OnPaint"};
  const std::array<DISPID, 8> board{1, 2, 3, 5, 6, 7, 11, 16}, agent{201, 202, 203, 204, 205, 206, 207, 208};
  ASSERT_EQ(d.types[1].funcs.size(), 8u);
  for (std::size_t i = 0; i < 8; ++i) {
    EXPECT_EQ(d.types[1].funcs[i].name, events[i]);
    EXPECT_EQ(d.types[1].funcs[i].id, lib_.agent ? agent[i] : board[i]);
  }
}

TEST_P(ControlLibraryTest, BooleansReadBackAsMinusOne) {
  ComPtr<IDispatch> d = Create();
  for (const char16_t* name : {u"AutoScroll", u"Scaled", u"KeyPreview", u"DropTarget", u"DoubleBuffered",
                               u"Enabled", u"Visible", u"AutoSize"}) {
    ASSERT_EQ(Put(d.Get(), name, TVariant::I4(0)), S_OK);
    TVariant off = Get(d.Get(), name);
    EXPECT_EQ(off.vt, VT_BOOL);
    EXPECT_EQ(off.boolVal, 0);
    ASSERT_EQ(Put(d.Get(), name, TVariant::I4(1)), S_OK);
    TVariant on = Get(d.Get(), name);
    EXPECT_EQ(on.vt, VT_BOOL);
    EXPECT_EQ(on.boolVal, -1) << "after setting 1";
  }
}

TEST_P(ControlLibraryTest, ReadOnlyPropertiesReadAndRefuseWrites) {
  ComPtr<IDispatch> d = Create();
  TVariant active = Get(d.Get(), u"Active");
  EXPECT_EQ(active.vt, VT_BOOL);
  EXPECT_EQ(active.boolVal, 0) << "a control nobody focused is not active";
  TVariant docked = Get(d.Get(), u"VisibleDockClientCount");
  EXPECT_EQ(docked.vt, VT_I4);
  EXPECT_EQ(docked.lVal, 0);
  EXPECT_EQ(Put(d.Get(), u"Active", TVariant::Bool(true)), DISP_E_MEMBERNOTFOUND);
  EXPECT_EQ(Put(d.Get(), u"VisibleDockClientCount", TVariant::I4(3)), DISP_E_MEMBERNOTFOUND);
  DISPPARAMS none{nullptr, nullptr, 0, 0};
  TVariant out;
  EXPECT_EQ(d->Invoke(4711, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET, &none, &out, nullptr, nullptr),
            DISP_E_MEMBERNOTFOUND);
}

TEST_P(ControlLibraryTest, KoreanCaptionRoundTrips) {
  ComPtr<IDispatch> d = Create();
  ASSERT_EQ(Put(d.Get(), u"Caption", TVariant::Str(u"오늘의 사활 문제")), S_OK);
  TVariant v = Get(d.Get(), u"caption");
  ASSERT_EQ(v.vt, VT_BSTR);
  EXPECT_EQ(BstrView(v.bstrVal), u"오늘의 사활 문제");
}

TEST_P(ControlLibraryTest, ColourPassesUnchanged) {
  ComPtr<IDispatch> d = Create();
  for (ULONG c : {0x00123456u, 0x8000000Fu}) {
    ASSERT_EQ(Put(d.Get(), u"Color", TVariant::UI4(c)), S_OK);
    TVariant v = Get(d.Get(), u"Color");
    ASSERT_EQ(VariantChangeType(&v, &v, 0, VT_UI4), S_OK);
    EXPECT_EQ(v.ulVal, c);
  }
}

TEST_P(ControlLibraryTest, StoreOnlySettersChangeNoPicture) {
  ComPtr<IDispatch> d = Create();
  ComPtr<IEmbeddedControl> embedded;
  HWND page = EmbedInPage(d.Get(), embedded);
  TBitmap before, after;
  Compose(page, before);
  ASSERT_EQ(Put(d.Get(), u"KeyPreview", TVariant::Bool(true)), S_OK);
  ASSERT_EQ(Put(d.Get(), u"PrintScale", TVariant::I4(2)), S_OK);
  ASSERT_EQ(Put(d.Get(), u"DropTarget", TVariant::Bool(true)), S_OK);
  ASSERT_EQ(Put(d.Get(), u"DoubleBuffered", TVariant::Bool(true)), S_OK);
  ASSERT_EQ(Put(d.Get(), u"HelpFile", TVariant::Str(u"도움말.hlp")), S_OK);
  Compose(page, after);
  EXPECT_TRUE(SamePicture(before, after));
  EXPECT_EQ(Get(d.Get(), u"PrintScale").lVal, 2);
  EXPECT_EQ(BstrView(Get(d.Get(), u"HelpFile").bstrVal), u"도움말.hlp");
  // A property that does show changes the picture, so the comparison can tell. (Not Color:
  // a control's own components may cover the whole form.)
  ASSERT_EQ(Put(d.Get(), u"Visible", TVariant::Bool(false)), S_OK);
  Compose(page, after);
  EXPECT_FALSE(SamePicture(before, after));
  EXPECT_EQ(embedded->Unembed(), S_OK);
}

TEST_P(ControlLibraryTest, FontByValueAndByReferenceGiveTheSameFont) {
  ComPtr<IDispatch> a = Create(), b = Create();
  ComPtr<TPageFont> font(new TPageFont);
  ASSERT_EQ(Put(a.Get(), u"Font", TVariant::Dispatch(font.Get()), DISPATCH_PROPERTYPUT), S_OK);
  ASSERT_EQ(Put(b.Get(), u"Font", TVariant::Dispatch(font.Get()), DISPATCH_PROPERTYPUTREF), S_OK);
  for (IDispatch* d : {a.Get(), b.Get()}) {
    TVariant f = Get(d, u"Font");
    ASSERT_EQ(f.vt, VT_DISPATCH);
    ComPtr<IUnknown> fontDisp;
    EXPECT_EQ(f.pdispVal->QueryInterface(IID_IFontDisp, fontDisp.PutVoid()), S_OK);
    EXPECT_EQ(BstrView(Get(f.pdispVal, u"Name").bstrVal), u"굴림체");
    EXPECT_EQ(Get(f.pdispVal, u"Size").AsLong(), 14);
    EXPECT_EQ(Get(f.pdispVal, u"Bold").boolVal, -1);
    EXPECT_EQ(Get(f.pdispVal, u"Italic").boolVal, 0);
    EXPECT_EQ(Get(f.pdispVal, u"Underline").boolVal, -1);
    EXPECT_EQ(Get(f.pdispVal, u"Weight").AsLong(), 700);
    EXPECT_EQ(Get(f.pdispVal, u"Charset").AsLong(), 129);
  }
  // The font object a control hands out changes that control's font.
  TVariant f = Get(a.Get(), u"Font");
  ASSERT_EQ(Put(f.pdispVal, u"Size", TVariant::I4(20)), S_OK);
  EXPECT_EQ(Get(Get(a.Get(), u"Font").pdispVal, u"Size").AsLong(), 20);
  // Something that is not a font is refused and leaves the font as it was.
  ComPtr<TEventSink> notFont(new TEventSink(IID_IDispatch));
  EXCEPINFO info{};
  EXPECT_EQ(Put(a.Get(), u"Font", TVariant::Dispatch(notFont.Get()), DISPATCH_PROPERTYPUT, &info), DISP_E_EXCEPTION);
  ClearExcepInfo(&info);
  EXPECT_EQ(Get(Get(a.Get(), u"Font").pdispVal, u"Size").AsLong(), 20);
}

TEST_P(ControlLibraryTest, FailingSetterGivesErrorInformation) {
  ComPtr<IDispatch> d = Create();
  ASSERT_EQ(Put(d.Get(), u"AxBorderStyle", TVariant::I4(1)), S_OK);
  for (const char16_t* name : {u"AxBorderStyle", u"PrintScale"}) {
    EXCEPINFO info{};
    EXPECT_EQ(Put(d.Get(), name, TVariant::I4(9), DISPATCH_PROPERTYPUT, &info), DISP_E_EXCEPTION);
    EXPECT_EQ(info.scode, E_UNEXPECTED);
    EXPECT_EQ(BstrToCp949(info.bstrSource), std::string(lib_.name) + "." + lib_.coclass);
    EXPECT_NE(BstrToCp949(info.bstrDescription).find("9"), std::string::npos);
    ClearExcepInfo(&info);
    ComPtr<IErrorInfo> error;
    ASSERT_EQ(GetErrorInfo(0, error.Put()), S_OK);
    GUID iid{};
    error->GetGUID(&iid);
    EXPECT_EQ(iid, Guid(lib_.iid));
  }
  EXPECT_EQ(Get(d.Get(), u"AxBorderStyle").lVal, 1);
  ComPtr<ISupportErrorInfo> support;
  ASSERT_EQ(d->QueryInterface(IID_ISupportErrorInfo, support.PutVoid()), S_OK);
  EXPECT_EQ(support->InterfaceSupportsErrorInfo(Guid(lib_.iid)), S_OK);
}

TEST_P(ControlLibraryTest, KeyPressReachesThePageAndComesBack) {
  ComPtr<IDispatch> d = Create();
  ComPtr<IEmbeddedControl> embedded;
  EmbedInPage(d.Get(), embedded);
  HWND w = 0;
  ASSERT_EQ(embedded->GetWindow(&w), S_OK);
  ASSERT_NE(w, 0u);
  auto type = [&](const char* text) {
    sys_->SetFocus(w);
    sys_->InjectText(text);
    sys_->ProcessMessages();
  };
  type("a");  // no sink: nothing to call, nothing fails
  // The page's handler records the key, answers with another, or fails as told.
  ComPtr<TEventSink> sink(new TEventSink(Guid(lib_.eventsIid)));
  const DISPID keyPress = Event(11, 207);
  std::vector<SHORT> keysSeen;
  std::optional<SHORT> newKey;
  bool fail = false;
  sink->OnEvent = [&](DISPID id, DISPPARAMS* params, EXCEPINFO* info) -> HRESULT {
    if (SHORT* key = TEventSink::KeyArgument(params); key && id == keyPress) {
      keysSeen.push_back(*key);
      if (newKey) *key = *newKey;
    }
    if (!fail) return S_OK;
    SetErrorInfoText(Guid(lib_.eventsIid), "page", "the page's handler failed");
    if (info) info->bstrDescription = BstrFromCp949("the page's handler failed");
    return DISP_E_EXCEPTION;
  };
  DWORD cookie = Connect(d.Get(), sink.Get());
  ASSERT_NE(cookie, 0u);
  newKey = 0x141;
  type("\xE1");  // a byte above 127 arrives widened without sign
  ASSERT_EQ(keysSeen.size(), 1u);
  EXPECT_EQ(keysSeen[0], 0xE1);
  fail = true;
  type("b");
  ASSERT_EQ(keysSeen.size(), 2u);
  EXPECT_EQ(keysSeen[1], 'b');
  ComPtr<IErrorInfo> left;
  EXPECT_EQ(GetErrorInfo(0, left.Put()), S_FALSE) << "the page's failure stays with the page";
  // The control keeps working after a failing handler.
  EXPECT_EQ(Get(d.Get(), u"Caption").vt, VT_BSTR);
  for (WORD f : sink->flagsSeen) EXPECT_EQ(f, DISPATCH_METHOD);
  Disconnect(d.Get(), cookie);
  embedded->Unembed();
}

TEST_P(ControlLibraryTest, EmbedsIntoThePageWindow) {
  ComPtr<IDispatch> d = Create();
  ComPtr<IEmbeddedControl> embedded;
  ASSERT_EQ(d->QueryInterface(IID_IEmbeddedControl, embedded.PutVoid()), S_OK);
  EXPECT_EQ(embedded->SetBounds(0, 0, 10, 10), E_UNEXPECTED);
  EXPECT_EQ(embedded->Unembed(), S_FALSE);
  HWND page = EmbedInPage(d.Get(), embedded);
  HWND w = 0;
  ASSERT_EQ(embedded->GetWindow(&w), S_OK);
  EXPECT_EQ(sys_->GetParent(w), page);
  EXPECT_EQ(sys_->GetBounds(w), Rect(10, 10, 310, 210));
  EXPECT_TRUE(sys_->IsWindowVisible(w));
  EXPECT_EQ(embedded->Embed(page, 0, 0, 5, 5), E_UNEXPECTED);
  EXPECT_EQ(embedded->SetBounds(20, 30, 200, 100), S_OK);
  EXPECT_EQ(sys_->GetBounds(w), Rect(20, 30, 220, 130));
  EXPECT_EQ(embedded->Unembed(), S_OK);
  EXPECT_FALSE(sys_->IsWindowVisible(w));
  EXPECT_NE(sys_->GetParent(w), page);
}

TEST_P(ControlLibraryTest, SinkWithoutTheEventsInterfaceIsRefused) {
  ComPtr<IDispatch> d = Create();
  ComPtr<TEventSink> sink(new TEventSink(Guid(lib_.eventsIid), false));
  HRESULT hr = S_OK;
  EXPECT_EQ(Connect(d.Get(), sink.Get(), &hr), 0u);
  EXPECT_TRUE(FAILED(hr));
  EXPECT_TRUE(sink->heard.empty());
}

TEST_P(ControlLibraryTest, OnCreateOnlyForTheAgentOnFirstConnection) {
  ComPtr<IDispatch> d = Create();
  ComPtr<TEventSink> sink(new TEventSink(Guid(lib_.eventsIid)));
  DWORD cookie = Connect(d.Get(), sink.Get());
  ASSERT_NE(cookie, 0u);
  Disconnect(d.Get(), cookie);
  cookie = Connect(d.Get(), sink.Get());
  ASSERT_NE(cookie, 0u);
  ComPtr<IEmbeddedControl> embedded;
  EmbedInPage(d.Get(), embedded);
  embedded->Unembed();
  std::vector<DISPID> creates;
  for (DISPID id : sink->heard)
    if (id == Event(3, 203)) creates.push_back(id);
  if (lib_.agent) {
    ASSERT_FALSE(sink->heard.empty());
    EXPECT_EQ(sink->heard.front(), 203);
    EXPECT_EQ(creates.size(), 1u);
  } else {
    EXPECT_TRUE(creates.empty());
  }
  d.Reset();
}

TEST_P(ControlLibraryTest, OnDestroyArrivesOnRelease) {
  ComPtr<IDispatch> d = Create();
  ComPtr<TEventSink> sink(new TEventSink(Guid(lib_.eventsIid)));
  ASSERT_NE(Connect(d.Get(), sink.Get()), 0u);
  const std::size_t before = sink->heard.size();
  EXPECT_EQ(server_.CanUnloadNow(), S_FALSE);
  d.Reset();
  ASSERT_EQ(sink->heard.size(), before + 1);
  EXPECT_EQ(sink->heard.back(), Event(6, 205));
  EXPECT_EQ(server_.CanUnloadNow(), S_OK);
}

TEST_P(ControlLibraryTest, VersionBlockAndToolboxPicture) {
  HMODULE module = FindComModule(lib_.path);
  ASSERT_NE(module, nullptr);
  auto bmp = ResourceBytes(FindResource(module, 1, RT_BITMAP));
  ASSERT_GE(bmp.size(), 54u);
  auto u32 = [&](std::size_t at) { return bmp[at] | bmp[at + 1] << 8 | bmp[at + 2] << 16 | bmp[at + 3] << 24; };
  EXPECT_EQ(bmp[0], 'B');
  EXPECT_EQ(u32(18), 16u);
  EXPECT_EQ(u32(22), 15u);
  EXPECT_EQ(bmp[28], 4) << "16 colours";
  auto version = ResourceBytes(FindResource(module, 1, RT_VERSION));
  std::string text(version.begin(), version.end());
  EXPECT_NE(text.find(std::string("\"FileVersion\", \"") + lib_.fileVersion + "\""), std::string::npos);
  EXPECT_NE(text.find("\"ProductVersion\", \"1.0.0.0\""), std::string::npos);
  EXPECT_NE(text.find("\"OleSelfRegister\", \"1\""), std::string::npos);
  EXPECT_NE(text.find("041203B5"), std::string::npos);
}

TEST_P(ControlLibraryTest, ExportsExactlyTheFour) {
  const auto exported = ExportedNames(lib_.path);
  ASSERT_TRUE(exported);
  EXPECT_EQ(*exported, (std::set<std::string>{"DllCanUnloadNow", "DllGetClassObject", "DllRegisterServer",
                                          "DllUnregisterServer"}));
}

std::string LibraryName(const ::testing::TestParamInfo<Library>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(Libraries, ControlLibraryTest, ::testing::ValuesIn(kLibraries), LibraryName);

// ---- what only the agent's shell has ----

class AgentShellTest : public ControlLibraryTest {};

TEST_P(AgentShellTest, ScreenSnapAlignDisabledAndNoCursor) {
  ComPtr<IDispatch> d = Create();
  ASSERT_EQ(Put(d.Get(), u"ScreenSnap", TVariant::I4(5)), S_OK);
  EXPECT_EQ(Get(d.Get(), u"ScreenSnap").boolVal, -1);
  ASSERT_EQ(Put(d.Get(), u"ScreenSnap", TVariant::I4(0)), S_OK);
  EXPECT_EQ(Get(d.Get(), u"ScreenSnap").boolVal, 0);
  ASSERT_EQ(Put(d.Get(), u"SnapBuffer", TVariant::I4(17)), S_OK);
  EXPECT_EQ(Get(d.Get(), u"SnapBuffer").lVal, 17);
  EXPECT_EQ(Get(d.Get(), u"AlignDisabled").vt, VT_BOOL);
  EXPECT_EQ(Put(d.Get(), u"AlignDisabled", TVariant::Bool(true)), DISP_E_MEMBERNOTFOUND);
  std::u16string cursor = u"Cursor";
  LPOLESTR names[1] = {cursor.data()};
  DISPID id = 0;
  EXPECT_EQ(d->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id), DISP_E_UNKNOWNNAME);
  EXPECT_EQ(Id(d.Get(), u"Visible"), 201);
  EXPECT_EQ(Id(d.Get(), u"Enabled"), -514);
}

INSTANTIATE_TEST_SUITE_P(Agent, AgentShellTest, ::testing::Values(kLibraries[4]), LibraryName);

class BoardShellTest : public ControlLibraryTest {};

TEST_P(BoardShellTest, CursorIsAStandardMember) {
  ComPtr<IDispatch> d = Create();
  EXPECT_EQ(Id(d.Get(), u"Cursor"), 14);
  ASSERT_EQ(Put(d.Get(), u"Cursor", TVariant::I2(-21)), S_OK);
  EXPECT_EQ(Get(d.Get(), u"Cursor").iVal, -21);
  std::u16string snap = u"ScreenSnap";
  LPOLESTR names[1] = {snap.data()};
  DISPID id = 0;
  EXPECT_EQ(d->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id), DISP_E_UNKNOWNNAME);
}

INSTANTIATE_TEST_SUITE_P(Board, BoardShellTest, ::testing::ValuesIn(kLibraries, kLibraries + 4), LibraryName);

}  // namespace
