// Self-registration of a control library as an installer meets it: a copy of the built
// library in a folder whose name is not ASCII registers, is created through the registry by
// CLSID and by ProgID and unregisters; a registration that fails half way leaves the
// registry as it found it.
#include <dlfcn.h>
#include <limits.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

#include "platform/com/ComServer.h"
#include "platform/com/ComTestSupport.h"
#include "platform/com/TypeLib.h"
#include "platform/registry/RegistryTestSupport.h"
#include "platform/windows/WindowSystem.h"

namespace {

namespace fs = std::filesystem;

const char* const kBuiltLibrary = ASKGRID_PATH;
const char* const kClsid = "{0F70ADDB-CEDE-4452-83FC-BDF5568DA3F1}";
const char* const kLibid = "{E54FA0A7-4BC9-4172-A2E7-7417E139E7A7}";
const char* const kIid = "{E6AB7B7F-E002-4F7F-AA22-C085F8ED803F}";
const char* const kProgId = "askgrid.XQNABorad";

GUID Guid(const char* text) { return *GuidFromString(text); }

// The registry-editor text's line for a key's default value: @="TEXT" with \ and " escaped.
std::string DefaultValueLine(const std::string& text) {
  std::string out = "@=\"";
  for (char c : text) {
    if (c == '\\' || c == '"') out += '\\';
    out += c;
  }
  return out + "\"";
}

class ControlRegistrationTest : public RegistryTest {
 protected:
  void SetUp() override {
    RegistryTest::SetUp();
    sys_ = std::make_unique<TWindowSystem>(std::make_unique<TVirtualClock>(), MakeHeadlessDriver());
    char buf[PATH_MAX];
    ASSERT_NE(realpath(dir_.c_str(), buf), nullptr);
    base_ = buf;
  }
  void TearDown() override {
    CoFreeUnusedLibraries();
    sys_.reset();
    RegistryTest::TearDown();
  }

  // A copy of the built library at FOLDER/askgrid.so below the test's folder (UTF-8 names).
  std::string CopyInto(const std::string& folder) {
    fs::path dir = fs::path(base_) / fs::u8path(folder);
    fs::create_directories(dir);
    fs::path copy = dir / "askgrid.so";
    fs::copy_file(kBuiltLibrary, copy, fs::copy_options::overwrite_existing);
    return copy.string();
  }

  std::unique_ptr<TWindowSystem> sys_;
  std::string base_;
};

// Folders an installer may well use: Korean letters (all of them in the code page), and a
// letter the code page has no place for.
struct Folder {
  const char* label;
  const char* name;  // UTF-8
};

const Folder kFolders[] = {
    {"korean", "바둑컨트롤/한글"},
    {"accented", "libs/café"},
};

TEST_F(ControlRegistrationTest, RegistersCreatesAndUnregistersFromAFolderNamedInAnyLetters) {
  for (const Folder& f : kFolders) {
    SCOPED_TRACE(f.label);
    const std::string path = CopyInto(f.name);
    {
      TLoadedServer lib;  // the library's own exports, from the loaded copy
      ASSERT_TRUE(lib.Load(path)) << dlerror();
      ASSERT_EQ(lib.RegisterServer(), S_OK);

      // The registry keeps the file's name whole: its text export (UTF-8) shows it.
      const std::string server = RegExportText(std::string("HKEY_CLASSES_ROOT\\CLSID\\") + kClsid +
                                               "\\InprocServer32");
      EXPECT_NE(server.find(DefaultValueLine(path) + "\n"), std::string::npos) << server;
      const std::string bitmap = RegExportText(std::string("HKEY_CLASSES_ROOT\\CLSID\\") + kClsid +
                                               "\\ToolboxBitmap32");
      EXPECT_NE(bitmap.find(DefaultValueLine(path + ",1") + "\n"), std::string::npos) << bitmap;
      const std::string typeLib =
          RegExportText(std::string("HKEY_CLASSES_ROOT\\TypeLib\\") + kLibid + "\\1.0\\0\\win32");
      EXPECT_NE(typeLib.find(DefaultValueLine(path) + "\n"), std::string::npos) << typeLib;

      {
        ComPtr<IDispatch> byClsid, byProgId;
        ASSERT_EQ(CoCreateInstance(Guid(kClsid), nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch,
                                   byClsid.PutVoid()),
                  S_OK);
        CLSID named{};
        ASSERT_EQ(CLSIDFromProgID(kProgId, &named), S_OK);
        EXPECT_EQ(named, Guid(kClsid));
        ASSERT_EQ(CoCreateInstance(named, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch,
                                   byProgId.PutVoid()),
                  S_OK);
        for (IDispatch* d : {byClsid.Get(), byProgId.Get()}) {
          ComPtr<IUnknown> dual;
          EXPECT_EQ(d->QueryInterface(Guid(kIid), dual.PutVoid()), S_OK);
        }
        ComPtr<ITypeLib> tl;
        ASSERT_EQ(LoadRegTypeLib(Guid(kLibid), 1, 0, 0, tl.Put()), S_OK);
        EXPECT_EQ(tl->GetDescription()->name, "askgrid");
      }

      ASSERT_EQ(lib.UnregisterServer(), S_OK);
    }
    for (const std::string& key : {std::string("CLSID\\") + kClsid, std::string(kProgId),
                                   std::string("TypeLib\\") + kLibid, std::string("Interface\\") + kIid}) {
      HKEY h = 0;
      EXPECT_EQ(RegOpenKeyEx(HKEY_CLASSES_ROOT, key.c_str(), KEY_READ, &h), ERROR_FILE_NOT_FOUND) << key;
      if (h) RegCloseKey(h);
    }
    ComPtr<IDispatch> gone;
    EXPECT_EQ(CoCreateInstance(Guid(kClsid), nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch, gone.PutVoid()),
              REGDB_E_CLASSNOTREG);
    CoFreeUnusedLibraries();
  }
}

// Makes the database refuse to create a key of the given name, as a full disk would refuse
// at that moment: a trigger, set up beside the registry's own connection.
void RefuseKey(const std::string& dbPath, const std::string& foldedName) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(dbPath.c_str(), &db), SQLITE_OK);
  const std::string sql = "CREATE TRIGGER refuse BEFORE INSERT ON keys WHEN NEW.folded = '" + foldedName +
                          "' BEGIN SELECT RAISE(ABORT, 'refused'); END";
  char* err = nullptr;
  EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "");
  sqlite3_free(err);
  sqlite3_close(db);
}

void AllowKeys(const std::string& dbPath) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(dbPath.c_str(), &db), SQLITE_OK);
  EXPECT_EQ(sqlite3_exec(db, "DROP TRIGGER refuse", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);
}

TEST_F(ControlRegistrationTest, ARegistrationThatFailsHalfWayLeavesTheRegistryAsItWas) {
  const std::string path = CopyInto("libs/café");
  TLoadedServer lib;
  ASSERT_TRUE(lib.Load(path)) << dlerror();
  // What was there before: an older registration of the same class from elsewhere, whose
  // values the new one overwrites, and keys of other classes.
  RegImportText(std::string("Windows Registry Editor Version 5.00\n\n") +
                "[HKEY_CLASSES_ROOT\\CLSID\\" + kClsid + "]\n@=\"older\"\n\n" +
                "[HKEY_CLASSES_ROOT\\CLSID\\" + kClsid + "\\InprocServer32]\n" +
                "@=\"/opt/old/askgrid.so\"\n\"ThreadingModel\"=\"Both\"\n\n" +
                "[HKEY_CLASSES_ROOT\\other.Class\\Clsid]\n@=\"{12345678-1234-1234-1234-123456789ABC}\"\n\n" +
                "[HKEY_CURRENT_USER\\Software\\Kept]\n\"n\"=dword:00000007\n");
  const std::string classesBefore = RegExportText("HKEY_CLASSES_ROOT");
  const std::string userBefore = RegExportText("HKEY_CURRENT_USER");

  // Where it fails: in the type library's keys, among the class keys, at the last keys.
  for (const char* refused : {"flags", "miscstatus", "verb"}) {
    SCOPED_TRACE(refused);
    RefuseKey(dbPath_, refused);
    EXPECT_EQ(lib.RegisterServer(), E_FAIL);
    EXPECT_EQ(RegExportText("HKEY_CLASSES_ROOT"), classesBefore);
    EXPECT_EQ(RegExportText("HKEY_CURRENT_USER"), userBefore);
    AllowKeys(dbPath_);
  }

  // Nothing is left half done: the same registration now goes through.
  ASSERT_EQ(lib.RegisterServer(), S_OK);
  const std::string server =
      RegExportText(std::string("HKEY_CLASSES_ROOT\\CLSID\\") + kClsid + "\\InprocServer32");
  EXPECT_NE(server.find(DefaultValueLine(path) + "\n"), std::string::npos) << server;
  EXPECT_NE(server.find("\"ThreadingModel\"=\"Apartment\"\n"), std::string::npos) << server;
}

}  // namespace
