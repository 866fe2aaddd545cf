#include "shell/ControlServer.h"

#include <memory>
#include <mutex>

#include "platform/com/ErrorInfo.h"

namespace {

// What makes the class a control in the registry: the status the factory is given plus
// what it adds, toolbox picture 1, and the one verb.
const TComControlInfo kControlKeys{kControlMiscStatus, 1, "Properties,0,2"};

}  // namespace

const TControlRuntime& ControlRuntime(const TControlClass& cls) {
  // A failed first attempt is tried again on the next creation.
  static std::mutex m;
  static std::unique_ptr<TControlRuntime> runtime;
  std::lock_guard lock(m);
  if (!runtime) runtime = std::make_unique<TControlRuntime>(cls);
  return *runtime;
}

HRESULT CreateControl(const TControlClass& cls, IUnknown* outer, REFIID iid, void** object) noexcept {
  SetErrorInfo(0, nullptr);
  if (object == nullptr) return E_POINTER;
  *object = nullptr;
  if (outer != nullptr) return CLASS_E_NOAGGREGATION;
  const TControlRuntime* runtime = nullptr;
  try {
    runtime = &ControlRuntime(cls);
  } catch (...) {
    return HandleComException(cls.identity.iid, cls.identity.ProgId());
  }
  return TActiveFormControl::Create(*runtime, iid, object);
}

TComServerClass ControlServerClass(const TControlClass& cls, ComCreateFunction create) {
  // No description of its own: the coclass's help string in the type library is it.
  return TComServerClass{cls.identity.clsid, cls.identity.ProgId(), {}, "Apartment", create, &kControlKeys};
}
