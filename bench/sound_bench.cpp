// A click that plays a wave of another format than the one before: the board's stone
// sound (8-bit mono, 11025 Hz) right after the hint (ADPCM, 22050 Hz), and the other way,
// each played as the controls play them (SND_ASYNC). Measured: the whole sndPlaySoundA
// call, with the wave's checking, decoding, conversion and whatever the audio device does
// in it. The device is SDL's: the dummy driver unless SDL_AUDIODRIVER names another.
// Target: under 5 ms a call.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <memory>
#include <stdexcept>
#include <vector>

#include "assets/Waves.h"
#include "platform/sound/Sound.h"

namespace {

void Play(const std::vector<std::uint8_t>& wave) {
  if (!sndPlaySoundA(wave.data(), wave.size(), SND_MEMORY | SND_ASYNC))
    throw std::runtime_error("the wave was refused: " + TSoundPlayer::Instance().LastError());
}

void BM_PlayWaveOfAnotherFormat(benchmark::State& state, std::vector<std::uint8_t> (*before)(),
                                std::vector<std::uint8_t> (*played)()) {
  ::setenv("SDL_AUDIODRIVER", "dummy", 0);
  std::unique_ptr<TSdlSoundSink> sink;
  try {
    sink = std::make_unique<TSdlSoundSink>();
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
    return;
  }
  TSoundPlayer::Instance().SetSink(std::move(sink));
  const std::vector<std::uint8_t> first = before(), second = played();
  for (auto _ : state) {
    state.PauseTiming();
    Play(first);
    state.ResumeTiming();
    Play(second);
  }
  TSoundPlayer::Instance().SetSink(std::make_unique<TSilentSink>());
}

BENCHMARK_CAPTURE(BM_PlayWaveOfAnotherFormat, hint_after_stone, &assets::TocWave, &assets::HintWave)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_PlayWaveOfAnotherFormat, stone_after_hint, &assets::HintWave, &assets::TocWave)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
