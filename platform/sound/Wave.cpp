// Checking and copying RIFF/WAVE bytes; ADPCM decoded through SDL's WAVE loader; samples
// converted to a device's format by SDL's converter.

#include <SDL.h>

#include <climits>
#include <cstring>

#include "platform/sound/Sound.h"

namespace {

std::uint32_t Get32(const std::uint8_t* p) {
  return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 |
         std::uint32_t{p[3]} << 24;
}
std::uint16_t Get16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

bool Fail(std::string* error, const std::string& why) {
  if (error) *error = why;
  return false;
}

// The file's ADPCM samples as 16-bit PCM, by SDL's WAVE loader from the checked bytes (it
// checks the coefficients, the block layout and the sample counts itself).
bool DecodeAdpcm(const std::uint8_t* p, std::size_t size, const TWaveFormat& fmt, std::vector<std::uint8_t>& out,
                 std::string* error) {
  if (size > static_cast<std::size_t>(INT_MAX)) return Fail(error, "the ADPCM file is too large");
  SDL_RWops* rw = SDL_RWFromConstMem(p, static_cast<int>(size));
  if (!rw) return Fail(error, std::string("ADPCM: ") + SDL_GetError());
  SDL_AudioSpec spec{};
  Uint8* buf = nullptr;
  Uint32 len = 0;
  if (!SDL_LoadWAV_RW(rw, 1, &spec, &buf, &len)) return Fail(error, std::string("ADPCM: ") + SDL_GetError());
  struct Free {
    Uint8* b;
    ~Free() { SDL_FreeWAV(b); }
  } free{buf};
  if (spec.format != AUDIO_S16LSB || spec.channels != fmt.Channels ||
      static_cast<std::uint32_t>(spec.freq) != fmt.SamplesPerSec)
    return Fail(error, "ADPCM: the decoder gave another format than the file's");
  out.assign(buf, buf + (len - len % (2u * fmt.Channels)));
  return true;
}

}  // namespace

TMillis TWave::LengthMs() const {
  if (!Format.SamplesPerSec) return 0;
  std::uint64_t f = Frames();
  return static_cast<TMillis>((f * 1000 + Format.SamplesPerSec - 1) / Format.SamplesPerSec);
}

bool ParseWave(const void* data, std::size_t size, TWave& wave, std::string* error) {
  if (!data) return Fail(error, "no wave data");
  const auto* p = static_cast<const std::uint8_t*>(data);
  if (size < 12 || std::memcmp(p, "RIFF", 4) != 0 || std::memcmp(p + 8, "WAVE", 4) != 0)
    return Fail(error, "not a RIFF WAVE file");
  // The RIFF size counts from byte 8; what lies after it is not part of the file.
  std::uint64_t end = std::uint64_t{Get32(p + 4)} + 8;
  if (end > size) return Fail(error, "the RIFF chunk runs past the end of the data");
  TWaveFormat fmt;
  bool haveFmt = false, haveData = false;
  std::size_t dataOffset = 0, dataSize = 0;
  std::uint32_t coefficients = 0;  // ADPCM: the coefficient pairs the format chunk declares
  std::uint64_t pos = 12;
  while (pos + 8 <= end) {
    const std::uint8_t* chunk = p + pos;
    std::uint64_t len = Get32(chunk + 4);
    if (pos + 8 + len > end) return Fail(error, "a chunk runs past the end of the data");
    if (!haveFmt && std::memcmp(chunk, "fmt ", 4) == 0) {
      if (len < 16) return Fail(error, "the format chunk is too short");
      fmt.FormatTag = Get16(chunk + 8);
      fmt.Channels = Get16(chunk + 10);
      fmt.SamplesPerSec = Get32(chunk + 12);
      fmt.AvgBytesPerSec = Get32(chunk + 16);
      fmt.BlockAlign = Get16(chunk + 20);
      fmt.BitsPerSample = Get16(chunk + 22);
      if (len >= 22) coefficients = Get16(chunk + 8 + 20);  // after the extension's size and samples a block
      haveFmt = true;
    } else if (!haveData && std::memcmp(chunk, "data", 4) == 0) {
      dataOffset = static_cast<std::size_t>(pos + 8);
      dataSize = static_cast<std::size_t>(len);
      haveData = true;
    }
    pos += 8 + len + (len & 1);  // chunks are padded to even sizes
  }
  if (!haveFmt) return Fail(error, "no format chunk");
  if (!haveData) return Fail(error, "no data chunk");
  if (fmt.FormatTag != WAVE_FORMAT_PCM && fmt.FormatTag != WAVE_FORMAT_ADPCM)
    return Fail(error, "format " + std::to_string(fmt.FormatTag) + " is neither PCM nor ADPCM");
  if (fmt.Channels < 1 || fmt.Channels > 2)
    return Fail(error, std::to_string(fmt.Channels) + " channels");
  if (fmt.SamplesPerSec < 1000 || fmt.SamplesPerSec > 192000)
    return Fail(error, std::to_string(fmt.SamplesPerSec) + " samples a second");
  if (fmt.FormatTag == WAVE_FORMAT_ADPCM) {
    std::vector<std::uint8_t> decoded;
    // Each block's header names its coefficient pair: one past those declared is refused
    // here, before the decoder reads it.
    if (fmt.BlockAlign >= 7u * fmt.Channels) {
      for (std::size_t at = 0; at + fmt.BlockAlign <= dataSize; at += fmt.BlockAlign)
        for (std::size_t c = 0; c < fmt.Channels; ++c)
          if (p[dataOffset + at + c] >= coefficients)
            return Fail(error, "ADPCM block " + std::to_string(at / fmt.BlockAlign + 1) + " names coefficient pair " +
                                   std::to_string(p[dataOffset + at + c]) + " of " + std::to_string(coefficients));
    }
    if (!DecodeAdpcm(p, static_cast<std::size_t>(end), fmt, decoded, error)) return false;
    wave.Format = fmt;
    wave.Bytes.assign(p, p + end);
    wave.DataOffset = dataOffset;
    wave.DataSize = dataSize;
    wave.Decoded = std::move(decoded);
    wave.SampleBits = 16;
    if (error) error->clear();
    return true;
  }
  if (fmt.BitsPerSample != 8 && fmt.BitsPerSample != 16)
    return Fail(error, std::to_string(fmt.BitsPerSample) + " bits a sample");
  if (fmt.BlockAlign != fmt.Channels * fmt.BitsPerSample / 8)
    return Fail(error, "block alignment " + std::to_string(fmt.BlockAlign) +
                           " does not match the format");
  wave.Format = fmt;
  wave.Bytes.assign(p, p + end);
  wave.DataOffset = dataOffset;
  wave.DataSize = dataSize - dataSize % fmt.BlockAlign;  // whole frames only
  wave.Decoded.clear();
  wave.SampleBits = fmt.BitsPerSample;
  if (error) error->clear();
  return true;
}

bool ConvertSamples(const TWave& wave, const TSampleFormat& to, std::vector<std::uint8_t>& out, std::string* error) {
  // SDL's one-shot converter rather than its audio stream: the stream's flush (SDL 2.26)
  // ends a sound with samples that were never in it, a click at every end.
  SDL_AudioCVT cvt;
  const int built = SDL_BuildAudioCVT(&cvt, wave.SampleBits == 8 ? AUDIO_U8 : AUDIO_S16LSB,
                                      static_cast<Uint8>(wave.Format.Channels),
                                      static_cast<int>(wave.Format.SamplesPerSec), to.SdlFormat,
                                      static_cast<Uint8>(to.Channels), to.Rate);
  if (built < 0) return Fail(error, std::string("no conversion: ") + SDL_GetError());
  const std::size_t size = wave.SamplesSize();
  out.assign(wave.Samples(), wave.Samples() + size);
  if (built == 0) return true;  // the same format
  if (cvt.len_mult < 1 || size > static_cast<std::size_t>(INT_MAX / cvt.len_mult))
    return Fail(error, "the wave is too long to convert");
  out.resize(size * static_cast<std::size_t>(cvt.len_mult));
  cvt.buf = out.data();
  cvt.len = static_cast<int>(size);
  if (SDL_ConvertAudio(&cvt) != 0) return Fail(error, std::string("conversion: ") + SDL_GetError());
  out.resize(static_cast<std::size_t>(cvt.len_cvt));
  return true;
}
