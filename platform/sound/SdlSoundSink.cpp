// Wave sounds through SDL2 audio: one device, opened once in the format the hardware takes;
// each wave is converted to that format when it starts and fed to the device by its
// callback.

#include <SDL.h>
#include <dlfcn.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <stdexcept>

#include "platform/sound/Sound.h"

namespace {

// ALSA prints its own errors on stderr: a machine without a sound card gets a screenful of
// "cannot find card" from every attempt SDL makes, though SDL reports the failure itself.
// Its printer is replaced, for the process, by one that prints nothing. libasound is
// loaded here only to reach that setting (SDL loads the same library by the same name, so
// both use one copy); where it is not installed there is nothing to quiet. It stays loaded
// because it keeps a pointer to the printer below.
extern "C" void IgnoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

void QuietAudioLibrary() {
  static std::once_flag once;
  std::call_once(once, [] {
    void* alsa = ::dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
    if (!alsa) return;
    using Printer = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetPrinter = int (*)(Printer);
    if (auto set = reinterpret_cast<SetPrinter>(::dlsym(alsa, "snd_lib_error_set_handler"))) set(&IgnoreAlsaError);
  });
}

// What the device is asked for; the hardware's own format is taken where it differs.
constexpr int kPreferredRate = 44100;
constexpr SDL_AudioFormat kPreferredSamples = AUDIO_S16SYS;
constexpr Uint8 kPreferredChannels = 2;

}  // namespace

struct TSdlSoundSink::State {
  SDL_AudioDeviceID device = 0;
  SDL_AudioSpec spec{};
  // Touched by the audio thread: changed only with the device locked.
  std::shared_ptr<const std::vector<std::uint8_t>> samples;
  std::size_t pos = 0;
  bool loop = false;

  static void Fill(void* user, Uint8* out, int len) {
    auto* s = static_cast<State*>(user);
    std::size_t want = static_cast<std::size_t>(len), done = 0;
    while (done < want && s->samples && !s->samples->empty()) {
      std::size_t left = s->samples->size() - s->pos;
      if (left == 0) {
        if (!s->loop) break;
        s->pos = 0;
        continue;
      }
      std::size_t n = std::min(left, want - done);
      std::memcpy(out + done, s->samples->data() + s->pos, n);
      s->pos += n;
      done += n;
    }
    std::memset(out + done, s->spec.silence, want - done);
  }

  // Swaps in what plays next (nothing: silence); the old samples are freed by the caller,
  // outside the audio lock.
  void Swap(std::shared_ptr<const std::vector<std::uint8_t>>& next, bool repeat) {
    SDL_LockAudioDevice(device);
    samples.swap(next);
    pos = 0;
    loop = repeat;
    SDL_UnlockAudioDevice(device);
  }
};

TSdlSoundSink::TSdlSoundSink() : s_(std::make_unique<State>()) {
  QuietAudioLibrary();
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
    throw std::runtime_error(std::string("no audio: ") + SDL_GetError());
  // Opened once, for good, in the format the hardware takes (what is asked for is only a
  // preference): closing and opening a device waits on the audio thread and the driver,
  // long enough to be felt, so every wave is converted to this format instead.
  SDL_AudioSpec want{};
  want.freq = kPreferredRate;
  want.format = kPreferredSamples;
  want.channels = kPreferredChannels;
  want.samples = 1024;
  want.callback = &State::Fill;
  want.userdata = s_.get();
  s_->device = SDL_OpenAudioDevice(nullptr, 0, &want, &s_->spec,
                                   SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_FORMAT_CHANGE |
                                       SDL_AUDIO_ALLOW_CHANNELS_CHANGE);
  if (!s_->device) {
    std::string why = SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    throw std::runtime_error("no audio device: " + why);
  }
  SDL_PauseAudioDevice(s_->device, 0);
}

TSdlSoundSink::~TSdlSoundSink() {
  SDL_CloseAudioDevice(s_->device);
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

TSampleFormat TSdlSoundSink::Format() const { return {s_->spec.freq, s_->spec.format, s_->spec.channels}; }

void TSdlSoundSink::Start(std::shared_ptr<const TWave> wave, bool loop, bool) {
  auto converted = std::make_shared<std::vector<std::uint8_t>>();
  // A wave the converter will not take goes unheard, as with no device: not an error.
  if (!ConvertSamples(*wave, Format(), *converted, nullptr)) converted.reset();
  std::shared_ptr<const std::vector<std::uint8_t>> next = std::move(converted);
  s_->Swap(next, loop && next);
}

void TSdlSoundSink::Stop() {
  std::shared_ptr<const std::vector<std::uint8_t>> none;
  s_->Swap(none, false);
}
