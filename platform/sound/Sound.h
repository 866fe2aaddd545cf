#pragma once
// Wave sounds: the process's one wave sound, played from RIFF wave bytes in memory.
//
// The bytes are checked and copied when play starts: every chunk must lie inside the size
// given, the format must be PCM (1 or 2 channels, 8 or 16 bits) or ADPCM (format tag 2,
// 1 or 2 channels, decoded to 16-bit PCM by SDL's WAVE loader); anything else is refused
// and leaves what plays untouched. The caller may free its bytes as soon as the call returns.
//
// Timing: a synchronous sound blocks the calling thread for the sound's length (whole
// milliseconds, rounded up) on the running window system's clock (a virtual clock moves by
// exactly that), or on real time when no window system runs; nothing is dispatched
// meanwhile. An asynchronous sound returns at once. A new sound cuts the one playing off,
// unless SND_NOSTOP asks otherwise. A looping sound is always asynchronous.
//
// Output goes to a sink: SDL2 audio when a device opens (kept open in one format, each wave
// converted to it), else silence (no sound card, no driver): the calls then behave the
// same, without error and without a word on stderr.
// Tests put a TRecordingSink in.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/resources/Resources.h"
#include "platform/windows/Clock.h"

using BOOL = int;
using UINT = unsigned int;

// Flags of PlaySoundA and sndPlaySoundA.
constexpr std::uint32_t SND_SYNC = 0x0000;
constexpr std::uint32_t SND_ASYNC = 0x0001;
constexpr std::uint32_t SND_NODEFAULT = 0x0002;  // there is no default sound: changes nothing
constexpr std::uint32_t SND_MEMORY = 0x0004;     // the sound is wave bytes in memory
constexpr std::uint32_t SND_LOOP = 0x0008;       // until stopped; implies SND_ASYNC
constexpr std::uint32_t SND_NOSTOP = 0x0010;     // refuse (FALSE) while a sound plays
constexpr std::uint32_t SND_PURGE = 0x0040;      // stop the sound
constexpr std::uint32_t SND_NOWAIT = 0x2000;     // the device is never busy: changes nothing

// Plays size bytes of wave data at sound, which needs SND_MEMORY (sounds named by file,
// alias or resource are not played: FALSE). A null sound, size 0 or SND_PURGE stops the
// sound (TRUE). FALSE also for bytes that are not a playable wave and for SND_NOSTOP while
// a sound plays. module is the caller's instance; memory sounds do not need it.
BOOL PlaySoundA(const void* sound, std::size_t size, HMODULE module, std::uint32_t flags);
BOOL sndPlaySoundA(const void* sound, std::size_t size, UINT flags);
// Plays the WAVE resource name of module from memory with flags (SND_MEMORY is added);
// raises EResNotFound when the module has no such resource.
BOOL PlayWaveResource(HMODULE module, const std::string& name, UINT flags);

struct TWaveFormat {
  std::uint16_t FormatTag = 0;
  std::uint16_t Channels = 0;
  std::uint32_t SamplesPerSec = 0;
  std::uint32_t AvgBytesPerSec = 0;
  std::uint16_t BlockAlign = 0;
  std::uint16_t BitsPerSample = 0;
};

constexpr std::uint16_t WAVE_FORMAT_PCM = 1;
constexpr std::uint16_t WAVE_FORMAT_ADPCM = 2;

// A checked copy of a wave file, and the PCM samples it sounds as.
struct TWave {
  TWaveFormat Format;               // the file's format chunk as it stands
  std::vector<std::uint8_t> Bytes;  // the whole file as given
  std::size_t DataOffset = 0;       // the file's data chunk inside Bytes (PCM: whole frames)
  std::size_t DataSize = 0;
  // A compressed file's samples decoded to PCM; empty for a PCM file, whose samples are
  // its data chunk.
  std::vector<std::uint8_t> Decoded;
  std::uint16_t SampleBits = 0;  // bits of one sample as heard: 8 or 16

  // The PCM samples heard: Format.Channels channels at Format.SamplesPerSec, SampleBits each.
  const std::uint8_t* Samples() const {
    return Format.FormatTag == WAVE_FORMAT_PCM ? Bytes.data() + DataOffset : Decoded.data();
  }
  std::size_t SamplesSize() const { return Format.FormatTag == WAVE_FORMAT_PCM ? DataSize : Decoded.size(); }
  std::uint64_t Frames() const {
    const std::size_t frame = std::size_t{Format.Channels} * SampleBits / 8;
    return frame ? SamplesSize() / frame : 0;
  }
  TMillis LengthMs() const;  // rounded up
};

// Reads RIFF/WAVE bytes into wave; false with the reason in *error when they are not a
// playable PCM or ADPCM wave. Never reads outside [data, data + size).
bool ParseWave(const void* data, std::size_t size, TWave& wave, std::string* error);

// The samples a device plays: samples a second, SDL's sample format code (an
// SDL_AudioFormat: AUDIO_S16LSB and the like) and channels.
struct TSampleFormat {
  int Rate = 0;
  std::uint16_t SdlFormat = 0;
  int Channels = 0;
};

// The wave's samples as heard, converted by SDL's converter to format to (rate, sample type,
// channels): what a device in that format plays for the wave. false, with the reason in
// *error, when SDL cannot convert between the two.
bool ConvertSamples(const TWave& wave, const TSampleFormat& to, std::vector<std::uint8_t>& out, std::string* error);

// Where the sound goes.
class TSoundSink {
 public:
  virtual ~TSoundSink() = default;
  // Starts the wave, cutting off what played. sync tells whether the caller waits.
  virtual void Start(std::shared_ptr<const TWave> wave, bool loop, bool sync) = 0;
  virtual void Stop() = 0;
};

// Silence: for machines without sound.
class TSilentSink : public TSoundSink {
 public:
  void Start(std::shared_ptr<const TWave>, bool, bool) override {}
  void Stop() override {}
};

// SDL2 audio: one device, opened by the constructor and kept open in one format (44100 Hz,
// 16 bits, stereo where the hardware takes it, else the hardware's own); each wave is
// converted to it as it starts, so no wave waits on the device. The constructor fails
// (std::runtime_error) when no audio device opens.
class TSdlSoundSink : public TSoundSink {
 public:
  TSdlSoundSink();
  ~TSdlSoundSink() override;
  void Start(std::shared_ptr<const TWave> wave, bool loop, bool sync) override;
  void Stop() override;
  // The format the device was opened in.
  TSampleFormat Format() const;

 private:
  struct State;
  std::unique_ptr<State> s_;
};

// Remembers every start and stop, for tests.
struct TSoundEvent {
  enum Kind { Play, Stop } Type = Play;
  std::vector<std::uint8_t> Bytes;  // Play: the wave file as copied when play started
  std::vector<std::uint8_t> Samples;  // Play: the PCM samples heard
  std::uint16_t SampleBits = 0;
  bool Sync = false, Loop = false;
  TMillis At = 0;  // the player's clock when it happened
};

class TRecordingSink : public TSoundSink {
 public:
  void Start(std::shared_ptr<const TWave> wave, bool loop, bool sync) override;
  void Stop() override;
  std::vector<TSoundEvent> Events() const;

 private:
  mutable std::mutex m_;
  std::vector<TSoundEvent> events_;
};

// The process's one wave sound.
class TSoundPlayer {
 public:
  static TSoundPlayer& Instance();
  // Puts a sink in (null: back to the choice made on first play) and returns the one that
  // was there; stops what plays first.
  std::unique_ptr<TSoundSink> SetSink(std::unique_ptr<TSoundSink> sink);
  // As sndPlaySoundA.
  bool Play(const void* data, std::size_t size, std::uint32_t flags);
  void Stop();
  // True while an asynchronous sound is still to be heard (a looping one until stopped).
  bool Playing();
  // Why the last play was refused (empty after one that played).
  std::string LastError();
  // The clock the player times sounds with: the window system's while one runs.
  static TMillis Now();

 private:
  TSoundSink& Sink();  // lock held

  std::mutex m_;
  std::unique_ptr<TSoundSink> sink_;
  bool loop_ = false;
  TMillis end_ = 0;
  std::string error_;
};
