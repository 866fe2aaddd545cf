#include "assets/Waves.h"
#include "assets/LittleEndian.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

namespace assets {
namespace {

constexpr double kTau = 2 * std::numbers::pi;

void PutTag(std::vector<std::uint8_t>& out, const char* tag) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(tag[i]));
}

// A fixed noise source (xorshift32 with a fixed seed).
struct Noise {
  std::uint32_t state;
  double Next() {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return (state / 4294967295.0) * 2 - 1;
  }
};

struct Mode {
  double freq, amp, decay;  // decay: seconds to fall by e
};

// A struck body: a few damped resonances and a short breath of noise at the strike.
std::vector<double> Strike(int rate, double seconds, const std::vector<Mode>& modes,
                           double noiseAmp, double noiseDecay, std::uint32_t seed) {
  Noise noise{seed};
  std::size_t n = static_cast<std::size_t>(rate * seconds);
  std::vector<double> out(n);
  double lowpass = 0;
  for (std::size_t i = 0; i < n; ++i) {
    double t = static_cast<double>(i) / rate;
    double s = 0;
    for (const Mode& m : modes) s += m.amp * std::exp(-t / m.decay) * std::sin(kTau * m.freq * t);
    lowpass += 0.45 * (noise.Next() - lowpass);
    s += noiseAmp * std::exp(-t / noiseDecay) * lowpass;
    double attack = std::min(1.0, t * rate / 8.0);  // no click from a hard start
    double release = std::min(1.0, (n - 1 - i) / (rate * 0.01));
    out[i] = s * attack * release;
  }
  return out;
}

}  // namespace

std::vector<std::uint8_t> EncodeWave(const std::vector<double>& samples, int rate, int bits) {
  if (bits != 8 && bits != 16) throw std::invalid_argument("wave samples are 8 or 16 bits");
  unsigned bytesPer = static_cast<unsigned>(bits / 8);
  std::uint32_t dataBytes = static_cast<std::uint32_t>(samples.size() * bytesPer);
  std::vector<std::uint8_t> out;
  PutTag(out, "RIFF");
  Put32(out, 4 + (8 + 16) + (8 + dataBytes + (dataBytes & 1)));
  PutTag(out, "WAVE");
  PutTag(out, "fmt ");
  Put32(out, 16);
  Put16(out, 1);  // PCM
  Put16(out, 1);  // mono
  Put32(out, static_cast<std::uint32_t>(rate));
  Put32(out, static_cast<std::uint32_t>(rate) * bytesPer);
  Put16(out, bytesPer);
  Put16(out, static_cast<unsigned>(bits));
  PutTag(out, "data");
  Put32(out, dataBytes);
  for (double s : samples) {
    s = std::clamp(s, -1.0, 1.0);
    if (bits == 8)
      out.push_back(static_cast<std::uint8_t>(std::lround(128 + 127 * s)));
    else
      Put16(out, static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(32767 * s))));
  }
  if (dataBytes & 1) out.push_back(0);
  return out;
}

std::vector<std::uint8_t> TocWave() {
  // Stone on wood: a bright knock that dies within a few hundredths of a second.
  auto s = Strike(11025, 0.09,
                  {{1180, 0.50, 0.010}, {2390, 0.28, 0.006}, {3620, 0.14, 0.004}, {640, 0.22, 0.018}},
                  0.55, 0.003, 0x1234567u);
  return EncodeWave(s, 11025, 8);
}

std::vector<std::uint8_t> HintWave() {
  const int rate = 22050;
  auto first = Strike(rate, 0.35, {{880, 0.35, 0.12}, {1760, 0.08, 0.06}}, 0, 1, 1);
  auto second = Strike(rate, 0.45, {{1318.5, 0.35, 0.15}, {2637, 0.07, 0.07}}, 0, 1, 1);
  std::size_t offset = static_cast<std::size_t>(rate * 0.12);
  std::vector<double> s = first;
  s.resize(std::max(s.size(), offset + second.size()), 0.0);
  for (std::size_t i = 0; i < second.size(); ++i) s[offset + i] += second[i];
  return EncodeWave(s, rate, 16);
}

std::vector<std::uint8_t> OutWave() {
  // Two close low tones beat against each other: a dull "no".
  auto s = Strike(11025, 0.28, {{196, 0.45, 0.09}, {207.7, 0.40, 0.09}, {392, 0.12, 0.05}}, 0.2,
                  0.004, 0x7654321u);
  return EncodeWave(s, 11025, 8);
}

}  // namespace assets
