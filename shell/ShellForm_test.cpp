// The form side of the shell in-process: what a page handler's answer to OnKeyPress does to
// the key the form goes on with, and the order of OnDestroy and the control's own clean-up.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/com/ConnectionPoint.h"
#include "platform/com/ErrorInfo.h"
#include "shell/ShellForm.h"

namespace {

constexpr IID kEvents = MakeGuid("0B1C2D3E-4F50-4617-8293-A4B5C6D7E8F9");

// A page's sink: logs what it hears, answers OnKeyPress as told, may fail.
class TSink final : public TComObject, public IDispatch {
 public:
  explicit TSink(std::vector<std::string>& log) : log_(log) {}
  HRESULT QueryInterface(REFIID iid, void** object) override {
    return QueryInterfaceAs<IDispatch>(this, iid, object, {IID_IUnknown, IID_IDispatch, kEvents});
  }
  BADUK_COM_REFCOUNT
  HRESULT GetTypeInfoCount(UINT* count) override {
    *count = 0;
    return S_OK;
  }
  HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  HRESULT Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*, UINT*) override {
    log_.push_back("event " + std::to_string(id));
    if (newKey && params && params->cArgs == 1 && params->rgvarg[0].vt == (VT_BYREF | VT_I2))
      *params->rgvarg[0].piVal = *newKey;
    return fail ? E_FAIL : S_OK;
  }
  std::optional<SHORT> newKey;
  bool fail = false;

 private:
  std::vector<std::string>& log_;
};

class TProbeForm final : public TShellForm {
 public:
  TProbeForm(std::vector<std::string>& log, TShellVariant variant) : TShellForm(nullptr, variant), log_(log) {
    OnCreate = [this](TObject*) { log_.push_back("creation handler"); };
    DoCreate();
    Initialize();
  }
  ~TProbeForm() override { DoDestroy(); }
  // The key as the form goes on with it, after the relay.
  std::vector<int> keysAfter;

 protected:
  void KeyPress(char& key) override {
    TShellForm::KeyPress(key);
    keysAfter.push_back(static_cast<unsigned char>(key));
  }
  void FreeOwnObjects() override { log_.push_back("free"); }

 private:
  std::vector<std::string>& log_;
};

void Connect(TShellForm& form, TSink* sink) {
  ComPtr<TEventSinkWrapper> wrapper(new TEventSinkWrapper(ComPtr<IDispatch>(sink), kEvents));
  form.EventSinkChanged(wrapper.Get());
}

TEST(ShellForm, KeyPressAnswers) {
  struct Case {
    const char* what;
    bool sink;
    std::optional<SHORT> answer;
    bool fail;
    char typed;
    int expected;
  };
  const Case cases[] = {
      {"no sink leaves the key", false, std::nullopt, false, 'a', 'a'},
      {"a handler that leaves it", true, std::nullopt, false, 'a', 'a'},
      {"a changed key", true, SHORT('x'), false, 'a', 'x'},
      {"above 255: the low byte", true, SHORT(0x141), false, 'a', 0x41},
      {"0 cancels", true, SHORT(0), false, 'a', 0},
      {"a byte above 127", true, std::nullopt, false, '\xE1', 0xE1},
      {"a failing handler", true, std::nullopt, true, 'q', 'q'},
  };
  for (const Case& c : cases) {
    std::vector<std::string> log;
    TProbeForm form(log, TShellVariant::Board);
    ComPtr<TSink> sink(new TSink(log));
    sink->newKey = c.answer;
    sink->fail = c.fail;
    if (c.sink) Connect(form, sink.Get());
    char key = c.typed;
    form.DoKeyPress(key);
    ASSERT_EQ(form.keysAfter.size(), 1u) << c.what;
    EXPECT_EQ(form.keysAfter[0], c.expected) << c.what;
    const std::vector<std::string> heard = c.sink ? std::vector<std::string>{"creation handler", "event 11"}
                                                  : std::vector<std::string>{"creation handler"};
    EXPECT_EQ(log, heard) << c.what;
    ComPtr<IErrorInfo> left;
    EXPECT_EQ(GetErrorInfo(0, left.Put()), S_FALSE) << c.what;
    form.EventSinkChanged(nullptr);
  }
}

TEST(ShellForm, OnDestroyBeforeTheControlsCleanUp) {
  for (TShellVariant v : {TShellVariant::Board, TShellVariant::Agent}) {
    std::vector<std::string> log;
    ComPtr<TSink> sink(new TSink(log));
    {
      TProbeForm form(log, v);
      Connect(form, sink.Get());
      log.clear();
    }
    const std::string destroy = v == TShellVariant::Agent ? "event 205" : "event 6";
    EXPECT_EQ(log, (std::vector<std::string>{destroy, "free"}));
  }
  std::vector<std::string> log;
  { TProbeForm form(log, TShellVariant::Board); }
  EXPECT_EQ(log, (std::vector<std::string>{"creation handler", "free"})) << "without a sink the clean-up still runs";
}

TEST(ShellForm, AgentCreationStepOnFirstSinkChangeOnly) {
  struct Case {
    const char* what;
    std::vector<bool> changes;  // true: connect, false: disconnect
    int creates;
  };
  const Case cases[] = {
      {"first connection", {true}, 1},
      {"reconnection brings no second", {true, false, true}, 1},
      {"first change a disconnection", {false, true}, 0},
  };
  for (const Case& c : cases) {
    std::vector<std::string> log;
    TProbeForm form(log, TShellVariant::Agent);
    ComPtr<TSink> sink(new TSink(log));
    log.clear();
    for (bool on : c.changes) {
      if (on) Connect(form, sink.Get());
      else form.EventSinkChanged(nullptr);
    }
    int creates = 0;
    for (const auto& e : log) creates += e == "event 203";
    EXPECT_EQ(creates, c.creates) << c.what;
    if (c.creates) {
      EXPECT_EQ(log.front(), "event 203") << c.what;
    }
    form.EventSinkChanged(nullptr);
  }
  // A board form never runs its creation step again for a sink.
  std::vector<std::string> log;
  TProbeForm board(log, TShellVariant::Board);
  ComPtr<TSink> sink(new TSink(log));
  log.clear();
  Connect(board, sink.Get());
  EXPECT_TRUE(log.empty());
  board.EventSinkChanged(nullptr);
}

}  // namespace
