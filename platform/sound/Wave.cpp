// Checking and copying RIFF/WAVE bytes.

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
  if (fmt.FormatTag != 1)
    return Fail(error, "format " + std::to_string(fmt.FormatTag) + " is not PCM");
  if (fmt.Channels < 1 || fmt.Channels > 2)
    return Fail(error, std::to_string(fmt.Channels) + " channels");
  if (fmt.BitsPerSample != 8 && fmt.BitsPerSample != 16)
    return Fail(error, std::to_string(fmt.BitsPerSample) + " bits a sample");
  if (fmt.SamplesPerSec < 1000 || fmt.SamplesPerSec > 192000)
    return Fail(error, std::to_string(fmt.SamplesPerSec) + " samples a second");
  if (fmt.BlockAlign != fmt.Channels * fmt.BitsPerSample / 8)
    return Fail(error, "block alignment " + std::to_string(fmt.BlockAlign) +
                           " does not match the format");
  wave.Format = fmt;
  wave.Bytes.assign(p, p + end);
  wave.DataOffset = dataOffset;
  wave.DataSize = dataSize - dataSize % fmt.BlockAlign;  // whole frames only
  if (error) error->clear();
  return true;
}
