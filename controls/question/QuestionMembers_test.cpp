// The question board's own members as a page reaches them: the library loaded with dlopen,
// the control made by its class factory, every member found by name and used through
// IDispatch::Invoke only.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "platform/com/Bstr.h"
#include "platform/com/ComServer.h"
#include "platform/com/Embedding.h"
#include "platform/forms/MessageDialog.h"
#include "platform/registry/RegistryTestSupport.h"
#include "platform/text/CodePage.h"
#include "platform/windows/WindowSystem.h"

namespace {

// Class id handed to the library's DllGetClassObject; SetUp asks for the class factory of exactly
// this id.
const CLSID kClsid = MakeGuid("0F70ADDB-CEDE-4452-83FC-BDF5568DA3F1");

// Opened in binary mode so the "\r\n" pairs in the saved file come back byte for byte; a file that
// cannot be opened reads as an empty string.
std::string ReadAll(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Each test gets a fresh registry from RegistryTest, its own drive C folder, a headless window
// system whose message boxes are answered by boxes_, and a newly loaded control.
class QuestionMembersTest : public RegistryTest {
 protected:
  void SetUp() override {
    RegistryTest::SetUp();
    // The drive C folder sits under the test directory, and BADUK_DRIVE_C points there, so the
    // files the control reads and writes stay inside the test.
    drive_ = std::filesystem::path(dir_) / "drive_c";
    std::filesystem::create_directories(drive_);
    ::setenv("BADUK_DRIVE_C", drive_.c_str(), 1);
    sys_ = std::make_unique<TWindowSystem>(std::make_unique<TVirtualClock>(), MakeHeadlessDriver());
    sys_->SetMessageBoxResponder(&boxes_);
    // RTLD_NOW resolves every symbol at load, so a missing one fails here with dlerror's text
    // rather than partway through a test; RTLD_LOCAL keeps the library's symbols out of the global
    // namespace.
    handle_ = dlopen(ASKGRID_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle_, nullptr) << dlerror();
    auto get = reinterpret_cast<DllGetClassObjectFunction>(dlsym(handle_, "DllGetClassObject"));
    ASSERT_NE(get, nullptr);
    ComPtr<IClassFactory> factory;
    ASSERT_EQ(get(kClsid, IID_IClassFactory, factory.PutVoid()), S_OK);
    // A null outer object means no aggregation; the control is asked for IDispatch directly, the
    // only interface the tests use apart from embedding.
    ASSERT_EQ(factory->CreateInstance(nullptr, IID_IDispatch, d_.PutVoid()), S_OK);
  }
  // The control is released before dlclose because its code lives in the library; the window
  // system, the variable and the registry are torn down after it.
  void TearDown() override {
    d_.Reset();
    if (handle_) dlclose(handle_);
    sys_.reset();
    ::unsetenv("BADUK_DRIVE_C");
    RegistryTest::TearDown();
  }

  // The name is copied because GetIDsOfNames takes a non-const LPOLESTR. An unknown name records a
  // failure and returns DISPID_UNKNOWN, which makes the following Invoke fail as well.
  DISPID Id(const char16_t* name) {
    std::u16string n(name);
    LPOLESTR names[1] = {n.data()};
    DISPID id = DISPID_UNKNOWN;
    EXPECT_EQ(d_->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id), S_OK);
    return id;
  }
  TVariant Get(const char16_t* name) {
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    TVariant out;
    EXPECT_EQ(d_->Invoke(Id(name), IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET, &none, &out, nullptr, nullptr),
              S_OK);
    return out;
  }
  // The BSTR is converted to code page 949 so results compare as byte strings; a value that is not
  // a BSTR becomes "<not text>", which matches no expected text.
  std::string Text(const char16_t* name) {
    TVariant v = Get(name);
    EXPECT_EQ(v.vt, VT_BSTR);
    return v.vt == VT_BSTR ? BstrToCp949(v.bstrVal) : std::string("<not text>");
  }
  // IDispatch requires the single argument of a property put to be named DISPID_PROPERTYPUT. The
  // value is taken by copy, so DISPPARAMS points at a local that stays alive for the whole call.
  HRESULT Put(const char16_t* name, TVariant value, EXCEPINFO* info = nullptr) {
    DISPID named = DISPID_PROPERTYPUT;
    DISPPARAMS p{&value, &named, 1, 1};
    return d_->Invoke(Id(name), IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYPUT, &p, nullptr, info, nullptr);
  }
  HRESULT Put(const char16_t* name, const char* text, EXCEPINFO* info = nullptr) {
    return Put(name, TVariant::Cp949(text), info);
  }
  HRESULT Call(const char16_t* name, EXCEPINFO* info = nullptr) {
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    return d_->Invoke(Id(name), IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &none, nullptr, info, nullptr);
  }
  // The description is read, and ClearExcepInfo frees the EXCEPINFO strings; a missing description
  // gives an empty string.
  static std::string Description(EXCEPINFO& info) {
    const std::string s = info.bstrDescription ? BstrToCp949(info.bstrDescription) : std::string();
    ClearExcepInfo(&info);
    return s;
  }

  std::filesystem::path drive_;
  std::unique_ptr<TWindowSystem> sys_;
  TScriptedResponder boxes_;
  // Stays null if dlopen fails, so TearDown skips dlclose.
  void* handle_ = nullptr;
  ComPtr<IDispatch> d_;
};

// The dispids are fixed numbers, 15 to 27 in this table's order, and a page may rely on them.
TEST_F(QuestionMembersTest, MembersHaveTheirDispids) {
  const std::pair<const char16_t*, DISPID> table[] = {
      {u"webpage", 15}, {u"seqstr", 16}, {u"nonseqstr", 17}, {u"seq", 18},   {u"nonseq", 19},
      {u"mark", 20},    {u"markstr", 21}, {u"WNick", 22},    {u"SaveSgf", 23}, {u"WGlvl", 24},
      {u"BNick", 25},   {u"BGlvl", 26},   {u"client", 27}};
  for (const auto& [name, id] : table) EXPECT_EQ(Id(name), id);
}

TEST_F(QuestionMembersTest, LoadAndReadBackThroughInvoke) {
  EXPECT_EQ(Text(u"seqstr"), ";");
  EXPECT_EQ(Text(u"nonseqstr"), ";");
  EXPECT_EQ(Text(u"markstr"), ";");
  ASSERT_EQ(Put(u"nonseq", "W[pp]B[dd];"), S_OK);
  // The text stays unparsed until the webpage put below loads it.
  ASSERT_EQ(Put(u"seq", "B[pd]W[dp]"), S_OK);  // no terminator: the last move stays unread
  ASSERT_EQ(Put(u"mark", "050[aa]690[cc];"), S_OK);
  EXPECT_EQ(Text(u"seq"), "B[pd]W[dp]");
  // Putting webpage runs the load. Seq keeps only "W[dp]", its unterminated last record; mark is
  // consumed to ";"; nonseq is kept unchanged.
  ASSERT_EQ(Put(u"webpage", "q"), S_OK);
  EXPECT_EQ(Text(u"seq"), "W[dp]");
  EXPECT_EQ(Text(u"mark"), ";");
  EXPECT_EQ(Text(u"nonseq"), "W[pp]B[dd];");
  EXPECT_EQ(Text(u"seqstr"), "B[pd];");
  // Setup stones are written back in row-major order, so B[dd] on row 4 comes before W[pp] on row
  // 16.
  EXPECT_EQ(Text(u"nonseqstr"), "B[dd]W[pp];");
  // The code 050 is written back as 50, without its leading zero.
  EXPECT_EQ(Text(u"markstr"), "50[aa]690[cc];");
  EXPECT_EQ(Get(u"webpage").vt, VT_EMPTY);
  EXPECT_EQ(Get(u"client").vt, VT_EMPTY);
  // The three readers' puts succeed and change nothing.
  EXPECT_EQ(Put(u"seqstr", "B[aa];"), S_OK);
  EXPECT_EQ(Put(u"nonseqstr", "B[aa];"), S_OK);
  EXPECT_EQ(Put(u"markstr", "690[aa];"), S_OK);
  EXPECT_EQ(Text(u"seqstr"), "B[pd];");
  EXPECT_EQ(Text(u"markstr"), "50[aa]690[cc];");
}

TEST_F(QuestionMembersTest, ValuesAreTakenAsText) {
  EXPECT_EQ(Put(u"seq", TVariant::I4(5)), S_OK);
  EXPECT_EQ(Text(u"seq"), "5");
  // Names: an empty value leaves the name as it was.
  const std::pair<const char16_t*, const char*> names[] = {
      {u"WNick", "white"}, {u"WGlvl", "3d"}, {u"BNick", "black"}, {u"BGlvl", "1k"}};
  // After each real value, both an empty string and an empty variant are put; neither replaces the
  // stored name.
  for (const auto& [name, value] : names) {
    ASSERT_EQ(Put(name, value), S_OK);
    ASSERT_EQ(Put(name, ""), S_OK);
    ASSERT_EQ(Put(name, TVariant()), S_OK);
    EXPECT_EQ(Text(name), value);
  }
}

TEST_F(QuestionMembersTest, OnlyBGlvlRefreshesTheLabels) {
  TWindowParams wp;
  wp.Bounds = Rect(0, 0, 460, 580);
  wp.Visible = true;
  HWND page = sys_->CreateWindow(wp);
  ComPtr<IEmbeddedControl> embedded;
  ASSERT_EQ(d_->QueryInterface(IID_IEmbeddedControl, embedded.PutVoid()), S_OK);
  ASSERT_EQ(embedded->Embed(page, 0, 0, 436, 556), S_OK);
  // Pending messages are processed first, so any repaint a put queued reaches the composed
  // picture.
  auto shot = [&] {
    sys_->ProcessMessages();
    TBitmap b;
    sys_->ComposeWindow(page, b);
    return b;
  };
  auto same = [](TBitmap& a, TBitmap& b) {
    for (int y = 0; y < a.Height(); ++y)
      for (int x = 0; x < a.Width(); ++x)
        if (a.ScanLine(y)[x] != b.ScanLine(y)[x]) return false;
    return true;
  };
  TBitmap empty = shot();
  ASSERT_EQ(Put(u"WNick", "white"), S_OK);
  ASSERT_EQ(Put(u"WGlvl", "3d"), S_OK);
  ASSERT_EQ(Put(u"BNick", "black"), S_OK);
  TBitmap stored = shot();
  // A put of WNick, WGlvl or BNick only stores the value; only the BGlvl put below repaints.
  EXPECT_TRUE(same(empty, stored)) << "a name put other than BGlvl changed the picture";
  ASSERT_EQ(Put(u"BGlvl", "1k"), S_OK);
  TBitmap shown = shot();
  EXPECT_FALSE(same(empty, shown)) << "BGlvl did not show the names";
  embedded->Unembed();
}

// W[aa] is surrounded by B[ba] and B[ab] and is captured. A reply page flattens what remains into
// the setup text in row-major order and leaves no moves.
TEST_F(QuestionMembersTest, ReplyPageThroughInvoke) {
  ASSERT_EQ(Put(u"nonseq", "W[aa]B[ab];"), S_OK);
  ASSERT_EQ(Put(u"seq", "B[ba]W[pd];"), S_OK);
  ASSERT_EQ(Put(u"webpage", "reply"), S_OK);
  EXPECT_EQ(Text(u"nonseqstr"), "B[ba]B[ab]W[pd];");
  EXPECT_EQ(Text(u"seqstr"), ";");
}

// A bad code is the integer conversion error; the moves and the marks before it stand.
TEST_F(QuestionMembersTest, BadMarkCodeIsTheConversionErrorAfterTheRecordsBeforeIt) {
  // B[pd] and 690[aa] are applied before 9x0 fails, so the mark text keeps only the bad record and
  // the records after it.
  ASSERT_EQ(Put(u"seq", "B[pd];"), S_OK);
  ASSERT_EQ(Put(u"mark", "690[aa]9x0[bb];"), S_OK);
  EXCEPINFO info{};
  EXPECT_EQ(Put(u"webpage", "q", &info), DISP_E_EXCEPTION);
  EXPECT_EQ(Description(info), "'9x0' is not a valid integer value");
  EXPECT_EQ(Text(u"seqstr"), "B[pd];");
  EXPECT_EQ(Text(u"markstr"), "690[aa];");
  EXPECT_EQ(Text(u"mark"), "9x0[bb];");
}

// The client's folder comes from "quilpath" alone: without a value there is no folder, and a
// "qna.NGF" at the root of drive C is nobody's exchange file. A folder that is the root itself
// reads the file there.
TEST_F(QuestionMembersTest, ClientReadsNothingWithoutAFolder) {
  const std::filesystem::path file = drive_ / "qna.NGF";
  const struct {
    const char* quilpath;  // nullptr: the key holds no such value
    bool read;
  } cases[] = {{nullptr, false}, {"", false}, {"C:\\", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.quilpath ? c.quilpath : "(no value)");
    {
      TRegistry reg;
      ASSERT_TRUE(reg.OpenKey("\\Software\\Quil2000\\DirPath Info", true));
      // The registry persists across loop iterations, so the previous case's value is deleted
      // first.
      reg.DeleteValue("quilpath");
      reg.WriteString("gibodir", "C:\\gibo");
      if (c.quilpath) reg.WriteString("quilpath", c.quilpath);
      reg.CloseKey();
    }
    // A fresh copy is made for each case, because a read removes the file.
    std::filesystem::copy_file(std::string(BADUK_SOURCE_DIR) + "/controls/question/testdata/client_h2.ngf", file,
                               std::filesystem::copy_options::overwrite_existing);
    ASSERT_EQ(Put(u"client", "1"), S_OK);
    // The file is gone exactly when it was read.
    EXPECT_EQ(std::filesystem::exists(file), !c.read);
    EXPECT_EQ(Text(u"seqstr"), c.read ? "B[cc]W[oo]B[bp];" : ";");
    EXPECT_EQ(Text(u"nonseqstr"), c.read ? "B[pd]B[dp];" : ";");
    EXPECT_EQ(Text(u"WNick"), c.read ? Utf8ToCp949("흰돌이") : "");
  }
}

TEST_F(QuestionMembersTest, SaveSgfWritesTheMovesAndTellsTheUser) {
  // Moves taken back are still written; no moves give an empty middle line.
  boxes_.Push(IDOK);
  ASSERT_EQ(Call(u"SaveSgf"), S_OK);
  // With no moves, the file holds only the parentheses and an empty middle line, all with CRLF
  // endings.
  EXPECT_EQ(ReadAll(drive_ / "velmar.sgf"), "(\r\n\r\n)\r\n");
  ASSERT_EQ(Put(u"seq", "B[ba]W[pd];"), S_OK);
  ASSERT_EQ(Put(u"webpage", ""), S_OK);
  boxes_.Push(IDOK);
  ASSERT_EQ(Call(u"SaveSgf"), S_OK);
  EXPECT_EQ(ReadAll(drive_ / "velmar.sgf"), "(\r\n;B[ba];W[pd]\r\n)\r\n");
  // One box per save, each answered by a pushed IDOK; the second box's text and caption are
  // compared in code page 949.
  ASSERT_EQ(boxes_.Boxes().size(), 2u);
  EXPECT_EQ(boxes_.Boxes()[1].Text, Utf8ToCp949("기보가 저장되었습니다."));
  EXPECT_EQ(boxes_.Boxes()[1].Caption, Utf8ToCp949("알림"));
  // No temporary file is left beside it.
  int files = 0;
  // Only velmar.sgf may remain; any other regular file counted here would be a leftover temporary
  // file.
  for (const auto& e : std::filesystem::directory_iterator(drive_)) files += e.is_regular_file();
  EXPECT_EQ(files, 1);
}

TEST_F(QuestionMembersTest, UnwritableFolderIsAnErrorWithoutABox) {
  ::setenv("BADUK_DRIVE_C", (drive_ / "missing" / "deeper").c_str(), 1);
  EXCEPINFO info{};
  EXPECT_EQ(Call(u"SaveSgf", &info), DISP_E_EXCEPTION);
  EXPECT_NE(Description(info).find("velmar.sgf"), std::string::npos);
  EXPECT_TRUE(boxes_.Boxes().empty());
}

}  // namespace
