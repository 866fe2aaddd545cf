// The display driver without a screen: input comes only from the caller, pictures are
// written on request (TWindowSystem::SavePicture).

#include <stdexcept>

#include "platform/windows/WindowSystem.h"

namespace {
class THeadlessDriver : public TDisplayDriver {
 public:
  void Present(bool) override {}
  void Poll() override {}
  void Wait(std::optional<TMillis> deadline) override {
    // Input comes only from the caller, who is blocked in this loop: a wait without a
    // deadline would never end.
    if (!deadline)
      throw std::logic_error(
          "message loop waits for input that cannot come: no timer runs and the headless "
          "display has no user");
    system_->Clock().SleepUntil(*deadline);
  }
};
}  // namespace

std::unique_ptr<TDisplayDriver> MakeHeadlessDriver() { return std::make_unique<THeadlessDriver>(); }
