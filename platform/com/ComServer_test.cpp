// An in-process server built as its own library: its exports, self-registration, creation
// through the registry by CLSID and by ProgID, the type library by LIBID and version, and
// the object count that DllCanUnloadNow answers from.
#include <dlfcn.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <functional>
#include <set>

#include "platform/com/Bstr.h"
#include "platform/com/ComServer.h"
#include "platform/com/ComTestSupport.h"
#include "platform/com/testdata/Sample.h"
#include "platform/registry/RegistryTestSupport.h"

namespace {

const char* kLibrary = COMSAMPLE_PATH;
const std::string kClsidKey = "CLSID\\{5A1B7C13-0D2E-4F3A-9B4C-1D2E3F405060}";
const std::string kLibKey = "TypeLib\\{5A1B7C10-0D2E-4F3A-9B4C-1D2E3F405060}";

std::string LibraryPath() {
  char buf[PATH_MAX];
  return realpath(kLibrary, buf) ? buf : kLibrary;
}

// The default (or named) string value of a key below HKEY_CLASSES_ROOT; "<missing>" when
// the key or value is not there.
std::string ClassesValue(const std::string& key, const char* name = "") {
  HKEY h = 0;
  if (RegOpenKeyEx(HKEY_CLASSES_ROOT, key.c_str(), KEY_READ, &h) != ERROR_SUCCESS) return "<missing>";
  char data[1024];
  DWORD size = sizeof data, type = 0;
  LONG r = RegQueryValueEx(h, name, &type, reinterpret_cast<BYTE*>(data), &size);
  RegCloseKey(h);
  if (r != ERROR_SUCCESS || type != REG_SZ) return "<missing>";
  return std::string(data, size > 0 ? size - 1 : 0);
}

bool ClassesKeyExists(const std::string& key) {
  HKEY h = 0;
  if (RegOpenKeyEx(HKEY_CLASSES_ROOT, key.c_str(), KEY_READ, &h) != ERROR_SUCCESS) return false;
  RegCloseKey(h);
  return true;
}

class ComServerTest : public RegistryTest {
 protected:
  void SetUp() override {
    RegistryTest::SetUp();
    ASSERT_TRUE(server_.Load(kLibrary)) << dlerror();
  }
  void TearDown() override {
    server_.Unload();
    RegistryTest::TearDown();
  }

  TLoadedServer server_;
};

TEST(ComServerExports, AreExactlyTheFour) {
  const auto exported = ExportedNames(kLibrary);
  ASSERT_TRUE(exported);
  EXPECT_EQ(*exported, (std::set<std::string>{"DllCanUnloadNow", "DllGetClassObject", "DllRegisterServer",
                                          "DllUnregisterServer"}));
}

TEST_F(ComServerTest, RegistersCreatesByClsidAndProgIdAndUnregisters) {
  ASSERT_EQ(server_.RegisterServer(), S_OK);
  const std::string path = LibraryPath();
  EXPECT_EQ(ClassesValue(kClsidKey), "Sample Control");
  EXPECT_EQ(ClassesValue(kClsidKey + "\\InprocServer32"), path);
  EXPECT_EQ(ClassesValue(kClsidKey + "\\InprocServer32", "ThreadingModel"), "Apartment");
  EXPECT_EQ(ClassesValue(kClsidKey + "\\ProgID"), "comsample.Sample");
  EXPECT_EQ(ClassesValue("comsample.Sample\\Clsid"), "{5A1B7C13-0D2E-4F3A-9B4C-1D2E3F405060}");
  EXPECT_EQ(ClassesValue(kLibKey + "\\1.0"), "comsample Library");
  EXPECT_EQ(ClassesValue(kLibKey + "\\1.0\\0\\win32"), path);
  EXPECT_EQ(ClassesValue("Interface\\{5A1B7C11-0D2E-4F3A-9B4C-1D2E3F405060}"), "ISample");

  {
    ComPtr<IDispatch> byClsid, byProgId;
    ASSERT_EQ(CoCreateInstance(CLSID_Sample, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch,
                               byClsid.PutVoid()),
              S_OK);
    CLSID clsid;
    ASSERT_EQ(CLSIDFromProgID("comsample.Sample", &clsid), S_OK);
    EXPECT_EQ(clsid, CLSID_Sample);
    ASSERT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_ALL, IID_IDispatch, byProgId.PutVoid()), S_OK);
    EXPECT_NE(byClsid.Get(), byProgId.Get());
    for (IDispatch* d : {byClsid.Get(), byProgId.Get()}) {
      ComPtr<ITypeInfo> info;
      ASSERT_EQ(d->GetTypeInfo(0, 0, info.Put()), S_OK);
      EXPECT_EQ(info->GetDescription()->guid, IID_ISample);
      ComPtr<IUnknown> asSample;
      EXPECT_EQ(d->QueryInterface(IID_ISample, asSample.PutVoid()), S_OK);
    }
    TVariant args[] = {TVariant::I4(3), TVariant::I4(2)};
    DISPPARAMS p{args, nullptr, 2, 0};
    TVariant sum;
    ASSERT_EQ(byProgId->Invoke(15, IID_NULL, 0, DISPATCH_METHOD, &p, &sum, nullptr, nullptr), S_OK);
    EXPECT_EQ(sum.lVal, 5);

    std::string progId;
    ASSERT_EQ(ProgIDFromCLSID(CLSID_Sample, &progId), S_OK);
    EXPECT_EQ(progId, "comsample.Sample");

    ComPtr<ITypeLib> lib;
    ASSERT_EQ(LoadRegTypeLib(LIBID_comsample, 1, 0, 0, lib.Put()), S_OK);
    EXPECT_EQ(lib->GetDescription()->name, "comsample");
    EXPECT_EQ(LoadRegTypeLib(LIBID_comsample, 2, 0, 0, lib.Put()), TYPE_E_LIBNOTREGISTERED);
  }

  ASSERT_EQ(server_.UnregisterServer(), S_OK);
  for (const std::string& key : {kClsidKey, std::string("comsample.Sample"), kLibKey,
                                 std::string("Interface\\{5A1B7C11-0D2E-4F3A-9B4C-1D2E3F405060}"),
                                 std::string("Interface\\{5A1B7C12-0D2E-4F3A-9B4C-1D2E3F405060}")})
    EXPECT_FALSE(ClassesKeyExists(key)) << key;
  ComPtr<IDispatch> gone;
  EXPECT_EQ(CoCreateInstance(CLSID_Sample, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch, gone.PutVoid()),
            REGDB_E_CLASSNOTREG);
  CLSID clsid;
  EXPECT_EQ(CLSIDFromProgID("comsample.Sample", &clsid), CO_E_CLASSSTRING);
  ComPtr<ITypeLib> lib;
  EXPECT_EQ(LoadRegTypeLib(LIBID_comsample, 1, 0, 0, lib.Put()), TYPE_E_LIBNOTREGISTERED);
}

TEST_F(ComServerTest, UnknownClassesAreRefused) {
  const CLSID other = MakeGuid("0F0F0F0F-1111-2222-3333-444444444444");
  ComPtr<IClassFactory> factory;
  IClassFactory* raw = reinterpret_cast<IClassFactory*>(0x1);
  EXPECT_EQ(server_.GetClassObject(other, IID_IClassFactory, reinterpret_cast<void**>(&raw)),
            CLASS_E_CLASSNOTAVAILABLE);
  EXPECT_EQ(raw, nullptr);
  // The library's own class, asked for an interface a factory lacks.
  EXPECT_EQ(server_.GetClassObject(CLSID_Sample, IID_IDispatch, reinterpret_cast<void**>(&raw)), E_NOINTERFACE);
  EXPECT_EQ(raw, nullptr);

  ComPtr<IUnknown> object;
  EXPECT_EQ(CoCreateInstance(other, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, object.PutVoid()),
            REGDB_E_CLASSNOTREG);
  // Registered to the library, which does not serve it.
  RegImportText("Windows Registry Editor Version 5.00\n\n"
                "[HKEY_CLASSES_ROOT\\CLSID\\{0F0F0F0F-1111-2222-3333-444444444444}\\InprocServer32]\n"
                "@=\"" + LibraryPath() + "\"\n");
  EXPECT_EQ(CoCreateInstance(other, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, object.PutVoid()),
            CLASS_E_CLASSNOTAVAILABLE);
  EXPECT_FALSE(object);
  // Registered to a library that does not exist.
  RegImportText("Windows Registry Editor Version 5.00\n\n"
                "[HKEY_CLASSES_ROOT\\CLSID\\{0F0F0F0F-1111-2222-3333-444444444444}\\InprocServer32]\n"
                "@=\"/nonexistent/lib.so\"\n");
  EXPECT_EQ(CoCreateInstance(other, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, object.PutVoid()),
            CO_E_DLLNOTFOUND);
  // Aggregation is not offered.
  ASSERT_EQ(server_.GetClassObject(CLSID_Sample, IID_IClassFactory, factory.PutVoid()), S_OK);
  auto outer = reinterpret_cast<IUnknown*>(factory.Get());
  EXPECT_EQ(factory->CreateInstance(outer, IID_IUnknown, object.PutVoid()), CLASS_E_NOAGGREGATION);
}

// Creation and type library loading, after an earlier failure left its error on the thread:
// what a caller finds afterwards is the call's own error or none.
TEST_F(ComServerTest, CreationAndLoadingLeaveOnlyTheirOwnError) {
  const CLSID other = MakeGuid("0F0F0F0F-1111-2222-3333-444444444445");
  const CLSID missing = MakeGuid("0F0F0F0F-1111-2222-3333-444444444446");
  RegImportText("Windows Registry Editor Version 5.00\n\n"
                "[HKEY_CLASSES_ROOT\\CLSID\\{0F0F0F0F-1111-2222-3333-444444444446}\\InprocServer32]\n"
                "@=\"/nonexistent/lib.so\"\n");
  struct Row {
    const char* what;
    std::function<HRESULT()> call;
    HRESULT hr;
    const char* source;  // of the call's own error information; nullptr: none
  } rows[] = {
      {"a class not registered",
       [&] {
         ComPtr<IUnknown> o;
         return CoCreateInstance(other, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, o.PutVoid());
       },
       REGDB_E_CLASSNOTREG, nullptr},
      {"a library that does not load",
       [&] {
         ComPtr<IUnknown> o;
         return CoCreateInstance(missing, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, o.PutVoid());
       },
       CO_E_DLLNOTFOUND, "/nonexistent/lib.so"},
      {"a created object",
       [&] {
         ComPtr<IUnknown> o;
         return CoCreateInstance(CLSID_Sample, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, o.PutVoid());
       },
       S_OK, nullptr},
      {"a type library file that is not there",
       [&] {
         ComPtr<ITypeLib> lib;
         return LoadTypeLib("/nonexistent/file.tlb", lib.Put());
       },
       TYPE_E_CANTLOADLIBRARY, nullptr},
      {"a type library that loads",
       [&] {
         ComPtr<ITypeLib> lib;
         return LoadTypeLib(SAMPLE_IDL, lib.Put());
       },
       S_OK, nullptr},
  };
  ASSERT_EQ(server_.RegisterServer(), S_OK);
  for (const Row& r : rows) {
    SetErrorInfoText(IID_IDispatch, "earlier", "an earlier failure");
    EXPECT_EQ(r.call(), r.hr) << r.what;
    const std::optional<TThreadError> error = TakeThreadError();
    EXPECT_EQ(error.has_value(), r.source != nullptr) << r.what;
    if (error && r.source) {
      EXPECT_EQ(error->source, r.source) << r.what;
    }
  }
}

TEST_F(ComServerTest, CanUnloadNowFollowsLivingObjects) {
  EXPECT_EQ(server_.CanUnloadNow(), S_OK);
  ComPtr<IClassFactory> factory;
  ASSERT_EQ(server_.GetClassObject(CLSID_Sample, IID_IClassFactory, factory.PutVoid()), S_OK);
  EXPECT_EQ(server_.CanUnloadNow(), S_FALSE);  // a factory in use
  ComPtr<IDispatch> a, b;
  ASSERT_EQ(factory->CreateInstance(nullptr, IID_IDispatch, a.PutVoid()), S_OK);
  ASSERT_EQ(factory->CreateInstance(nullptr, IID_IDispatch, b.PutVoid()), S_OK);
  ASSERT_EQ(factory->LockServer(1), S_OK);
  factory.Reset();
  a.Reset();
  EXPECT_EQ(server_.CanUnloadNow(), S_FALSE);  // b lives, and the lock
  b.Reset();
  EXPECT_EQ(server_.CanUnloadNow(), S_FALSE);  // the lock
  ASSERT_EQ(server_.GetClassObject(CLSID_Sample, IID_IClassFactory, factory.PutVoid()), S_OK);
  ASSERT_EQ(factory->LockServer(0), S_OK);
  factory.Reset();
  EXPECT_EQ(server_.CanUnloadNow(), S_OK);
}

TEST_F(ComServerTest, TypeLibraryLoadsFromTheLibraryFileOrText) {
  ComPtr<ITypeLib> lib;
  ASSERT_EQ(LoadTypeLib(kLibrary, lib.Put()), S_OK);
  EXPECT_EQ(lib->GetDescription()->libid, LIBID_comsample);
  ASSERT_EQ(LoadTypeLib(SAMPLE_IDL, lib.Put()), S_OK);
  EXPECT_EQ(lib->GetDescription()->name, "comsample");
  EXPECT_EQ(LoadTypeLib("/nonexistent/file.tlb", lib.Put()), TYPE_E_CANTLOADLIBRARY);
  EXPECT_FALSE(lib);
}

}  // namespace

namespace {

bool LibraryLoaded() {
  void* h = dlopen(kLibrary, RTLD_NOW | RTLD_NOLOAD);
  if (h) dlclose(h);
  return h != nullptr;
}

TEST_F(ComServerTest, UnusedLibrariesAreUnloadedAndUsedOnesKept) {
  ASSERT_EQ(server_.RegisterServer(), S_OK);
  server_.Unload();  // from here on only the COM runtime holds the library
  ComPtr<IDispatch> object;
  ASSERT_EQ(CoCreateInstance(CLSID_Sample, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch, object.PutVoid()),
            S_OK);
  CoFreeUnusedLibraries();
  EXPECT_TRUE(LibraryLoaded());  // an object lives
  object.Reset();
  CoFreeUnusedLibraries();
  EXPECT_FALSE(LibraryLoaded());
  // Created again after unloading, the class works as before.
  ASSERT_EQ(CoCreateInstance(CLSID_Sample, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch, object.PutVoid()),
            S_OK);
  UINT count = 0;
  EXPECT_EQ(object->GetTypeInfoCount(&count), S_OK);
  EXPECT_EQ(count, 1u);
  object.Reset();
  CoFreeUnusedLibraries();
}

}  // namespace
