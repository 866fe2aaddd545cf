#pragma once
// The relaykit control as a page meets it, for the tests: the library loaded with dlopen and
// registered into a private registry, one control created by its CLSID and driven through
// IDispatch::Invoke only, drive C in a temporary folder, and fake client programs (small
// shell scripts) written there.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/com/Bstr.h"
#include "platform/com/ComServer.h"
#include "platform/com/Variant.h"
#include "platform/registry/RegistryTestSupport.h"
#include "platform/system/Process.h"
#include "platform/windows/WindowSystem.h"

namespace halvex_test {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

inline constexpr const char* kClsid = "{D4320275-7D73-48AF-90F5-D088AF4B451C}";

// The outcome of one Invoke.
struct TCallResult {
  HRESULT hr = E_FAIL;
  TVariant result;
  std::string error;   // the error description (code page 949)
  std::string source;  // the error source
  std::string Text() const { return result.vt == VT_BSTR ? BstrToCp949(result.bstrVal) : "<not text>"; }
};

// The names of every fake program the tests start: stopped after each test.
inline const std::vector<std::string> kFakeNames = {"Quil2000.exe", "QUIL20.EXE", "Brastell.exe",
                                                    "Viewer.exe"};

// A private registry, drive C in its temporary folder, and the fake programs' helpers.
class FakeProgramsTest : public RegistryTest {
 protected:
  void SetUp() override {
    RegistryTest::SetUp();
    drive_ = fs::path(dir_) / "drive_c";
    fs::create_directories(drive_);
    ::setenv("BADUK_DRIVE_C", drive_.c_str(), 1);
    ::unsetenv("BADUK_AGENT_PRIMING_KEY");
  }
  void TearDown() override {
    for (const auto& name : kFakeNames) Platform::KillProcessesByName(name);
    ::unsetenv("BADUK_DRIVE_C");
    RegistryTest::TearDown();
  }

  // Registry values below HKEY_CURRENT_USER, without the control.
  static std::string ReadValue(const std::string& key, const std::string& name) {
    TRegistry reg;
    if (!reg.OpenKey(key, false)) return "<no key>";
    if (!reg.ValueExists(name)) return "<no value>";
    return reg.ReadString(name);
  }
  static void SetValue(const std::string& key, const std::string& name, const std::string& value) {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(key, true));
    reg.WriteString(name, value);
  }
  static void DeleteKey(const std::string& key) {
    TRegistry reg;
    reg.DeleteKey(key);
  }

  // A fake program: notes the folder it runs in (started.txt), then either waits to be
  // stopped or becomes execNext, found in the same folder.
  static fs::path Fake(const fs::path& folder, const std::string& file, const std::string& execNext = "") {
    fs::create_directories(folder);
    const fs::path p = folder / file;
    std::ofstream out(p);
    out << "#!/bin/sh\npwd > started.txt\n";
    if (execNext.empty()) out << "while :; do sleep 1; done\n";
    else out << "exec ./" << execNext << "\n";
    out.close();
    ::chmod(p.c_str(), 0755);
    return p;
  }
  // The folder a fake program noted, waiting a little for it to be written.
  static std::string StartedIn(const fs::path& folder) {
    const fs::path note = folder / "started.txt";
    for (int i = 0; i < 400; ++i) {
      std::error_code ec;
      if (fs::exists(note, ec) && fs::file_size(note, ec) > 0) break;
      std::this_thread::sleep_for(5ms);
    }
    std::string line;
    std::getline(std::ifstream(note), line);
    return line.empty() ? "<not started>" : fs::canonical(line).string();
  }
  static int Running(const std::string& exactName) {
    int n = 0;
    for (const auto& e : Platform::ListProcesses())
      if (e.ExeName == exactName) ++n;
    return n;
  }
  // The number still running after waiting a little for them to go.
  static int RunningAfterStop(const std::string& exactName) {
    for (int i = 0; i < 200 && Running(exactName) > 0; ++i) std::this_thread::sleep_for(5ms);
    return Running(exactName);
  }

  fs::path drive_;
};

// One relaykit control, created through the registry as a page creates it.
class HalvexTest : public FakeProgramsTest {
 protected:
  void SetUp() override {
    FakeProgramsTest::SetUp();
    sys_ = std::make_unique<TWindowSystem>(std::make_unique<TVirtualClock>(), MakeHeadlessDriver());
    handle_ = dlopen(RELAYKIT_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle_, nullptr) << dlerror();
    auto reg = reinterpret_cast<DllRegisterServerFunction>(dlsym(handle_, "DllRegisterServer"));
    ASSERT_NE(reg, nullptr);
    ASSERT_EQ(reg(), S_OK);
    ASSERT_EQ(CoCreateInstance(*GuidFromString(kClsid), nullptr, CLSCTX_INPROC_SERVER,
                               IID_IDispatch, d_.PutVoid()),
              S_OK);
  }
  void TearDown() override {
    d_.Reset();
    if (handle_) dlclose(handle_);
    sys_.reset();
    FakeProgramsTest::TearDown();
  }

  DISPID Id(const char16_t* name) {
    std::u16string n(name);
    LPOLESTR names[1] = {n.data()};
    DISPID id = DISPID_UNKNOWN;
    EXPECT_EQ(d_->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id), S_OK) << "no member";
    return id;
  }

  // Calls a method with its arguments in declaration order.
  TCallResult Call(const char16_t* name, std::vector<TVariant> args = {}) {
    std::vector<VARIANT> reversed(args.rbegin(), args.rend());
    DISPPARAMS p{reversed.data(), nullptr, static_cast<UINT>(reversed.size()), 0};
    TCallResult r;
    EXCEPINFO info{};
    r.hr = d_->Invoke(Id(name), IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &p, &r.result, &info,
                      nullptr);
    if (r.hr == DISP_E_EXCEPTION) {
      r.error = info.bstrDescription ? BstrToCp949(info.bstrDescription) : "";
      r.source = info.bstrSource ? BstrToCp949(info.bstrSource) : "";
    }
    ClearExcepInfo(&info);
    return r;
  }
  // A call that must succeed; its result.
  TVariant Ok(const char16_t* name, std::vector<TVariant> args = {}) {
    TCallResult r = Call(name, std::move(args));
    EXPECT_EQ(r.hr, S_OK) << r.error;
    return r.result;
  }
  std::string OkText(const char16_t* name, std::vector<TVariant> args = {}) {
    TVariant v = Ok(name, std::move(args));
    EXPECT_EQ(v.vt, VT_BSTR);
    return v.vt == VT_BSTR ? BstrToCp949(v.bstrVal) : "<not text>";
  }

  static TVariant S(const std::string& cp949) { return TVariant::Cp949(cp949); }

  std::unique_ptr<TWindowSystem> sys_;
  void* handle_ = nullptr;
  ComPtr<IDispatch> d_;
};

}  // namespace halvex_test
