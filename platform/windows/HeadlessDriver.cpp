// The display driver without a screen: input comes only from the caller, pictures are
// written on request (TWindowSystem::SavePicture). It has no descriptor of its own: the
// loop's wait ends only for timers, registered descriptors and posts from other threads.

#include "platform/windows/WindowSystem.h"

namespace {
class THeadlessDriver : public TDisplayDriver {
 public:
  void Present(bool) override {}
  void Poll() override {}
};
}  // namespace

std::unique_ptr<TDisplayDriver> MakeHeadlessDriver() { return std::make_unique<THeadlessDriver>(); }
