#pragma once
// The interface sounds the board controls carry, as RIFF/PCM wave files made from fixed
// numbers: "toc" (a stone is placed), "hint" and "out" (a wrong point).

#include <cstdint>
#include <vector>

namespace assets {

// A mono PCM wave file; 8-bit samples are unsigned, 16-bit signed, both from -1 .. 1.
std::vector<std::uint8_t> EncodeWave(const std::vector<double>& samples, int rate, int bits);

std::vector<std::uint8_t> TocWave();   // 11025 Hz, 8 bits: a short wooden click
std::vector<std::uint8_t> HintWave();  // 22050 Hz, 16 bits: two soft rising chimes
std::vector<std::uint8_t> OutWave();   // 11025 Hz, 8 bits: a low dull knock

}  // namespace assets
