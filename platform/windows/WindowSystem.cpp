// The facade's life: the one running system, its owning thread, and the common calls.

#include "platform/windows/WindowSystem.h"

#include "platform/windows/WindowRecord.h"

namespace {
std::atomic<TWindowSystem*> gCurrent{nullptr};
}  // namespace

TWindowSystem::TWindowSystem(std::unique_ptr<TClock> clock, std::unique_ptr<TDisplayDriver> driver)
    : owner_(std::this_thread::get_id()), clock_(std::move(clock)), driver_(std::move(driver)) {
  if (!clock_) throw std::invalid_argument("window system: no clock");
  if (!driver_) throw std::invalid_argument("window system: no display driver");
  TWindowSystem* none = nullptr;
  if (!gCurrent.compare_exchange_strong(none, this))
    throw std::logic_error("window system: another one is already running");
  driver_->Attach(*this);
}

TWindowSystem::~TWindowSystem() {
  // The driver lets go of its native windows first; the windows die without messages, as
  // their handlers may belong to objects that are already gone.
  driver_.reset();
  windows_.clear();
  TWindowSystem* self = this;
  gCurrent.compare_exchange_strong(self, nullptr);
}

TWindowSystem& TWindowSystem::Current() {
  TWindowSystem* s = gCurrent.load();
  if (!s) throw std::logic_error("no window system is running");
  return *s;
}

bool TWindowSystem::Running() { return gCurrent.load() != nullptr; }

void TWindowSystem::ThreadError(const char* call) {
  throw std::logic_error(std::string("window system: ") + call +
                         " called from a thread that does not run the windows (only "
                         "PostMessage and WakeUp may be)");
}

// ---------------------------------------------------------------------------------------
// The common calls

void Sleep(TMillis ms) { TWindowSystem::Current().Sleep(ms); }

std::uint32_t GetTickCount() { return static_cast<std::uint32_t>(TWindowSystem::Current().Now()); }

bool PostMessage(HWND w, std::uint32_t msg, WPARAM wp, LPARAM lp) {
  return TWindowSystem::Current().PostMessage(w, msg, wp, lp);
}

LRESULT SendMessage(HWND w, std::uint32_t msg, WPARAM wp, LPARAM lp) {
  return TWindowSystem::Current().SendMessage(w, msg, wp, lp);
}

std::unique_ptr<TDisplayDriver> MakeDisplayDriver(TDisplayKind kind) {
  return kind == TDisplayKind::Sdl ? MakeSdlDriver() : MakeHeadlessDriver();
}
