#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "assets/Artwork.h"
#include "assets/AssetSet.h"
#include "assets/Bmp.h"
#include "assets/Waves.h"
#include "platform/resources/Resources.h"
#include "platform/sound/Sound.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

std::uint32_t U32(const std::uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | std::uint32_t(p[3]) << 24; }
std::uint16_t U16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }

// An independent reader of the BMP files: header fields and each pixel's colour.
struct Bmp {
  int width = 0, height = 0, bits = 0;
  std::vector<std::uint32_t> rgb;  // 0xRRGGBB, rows from the top

  explicit Bmp(const std::uint8_t* data, std::size_t size) {
    if (size < 54 || data[0] != 'B' || data[1] != 'M') throw std::runtime_error("not a BMP");
    if (U32(data + 2) != size) throw std::runtime_error("file size field wrong");
    std::uint32_t offset = U32(data + 10);
    if (U32(data + 14) != 40) throw std::runtime_error("header size");
    width = static_cast<int>(U32(data + 18));
    height = static_cast<int>(U32(data + 22));
    if (U16(data + 26) != 1 || U32(data + 30) != 0) throw std::runtime_error("planes/compression");
    bits = U16(data + 28);
    std::uint32_t colours = U32(data + 46);
    if (bits <= 8 && colours == 0) colours = 1u << bits;
    if (54 + colours * 4 != offset) throw std::runtime_error("palette size");
    std::size_t stride = ((static_cast<std::size_t>(width) * bits + 31) / 32) * 4;
    if (offset + stride * height != size) throw std::runtime_error("pixel data size");
    rgb.resize(static_cast<std::size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
      const std::uint8_t* row = data + offset + stride * (height - 1 - y);
      for (int x = 0; x < width; ++x) {
        std::uint32_t c;
        if (bits == 24) {
          c = row[3 * x + 2] << 16 | row[3 * x + 1] << 8 | row[3 * x];
        } else {
          unsigned index = bits == 8   ? row[x]
                           : bits == 4 ? (row[x / 2] >> (x % 2 == 0 ? 4 : 0)) & 15
                                       : (row[x / 8] >> (7 - x % 8)) & 1;
          if (index >= colours) throw std::runtime_error("index outside palette");
          const std::uint8_t* p = data + 54 + 4 * index;
          c = p[2] << 16 | p[1] << 8 | p[0];
        }
        rgb[static_cast<std::size_t>(y) * width + x] = c;
      }
    }
  }
  std::uint32_t at(int x, int y) const { return rgb[static_cast<std::size_t>(y) * width + x]; }
};

Bmp Embedded(const std::string& name) {
  auto bytes = LoadResourceBytes(HInstance(), name, RT_BITMAP);
  return Bmp(bytes.data(), bytes.size());
}

TEST(Assets, PictureSizesAndDepths) {
  struct Case {
    std::string name;
    int width, height, bits;
  };
  std::vector<Case> cases = {{"baseb", 65, 243, 8}, {"bedge", 9, 12, 24}, {"gedge", 10, 12, 24}};
  for (int s : assets::kStoneSizes) {
    std::string n = std::to_string(s);
    cases.push_back({"bs" + n, s, s, 8});
    cases.push_back({"ws" + n, s, s, 8});
    cases.push_back({"bm" + n, s, s, 1});
    cases.push_back({"wm" + n, s, s, 1});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bmp b = Embedded(c.name);
    EXPECT_EQ(b.width, c.width);
    EXPECT_EQ(b.height, c.height);
    EXPECT_EQ(b.bits, c.bits);
  }
}

// The button glyphs and panel pictures: the sizes the forms place them in, and for glyphs a
// key colour in the bottom-left corner (the buttons' transparent colour) with some ink.
TEST(Assets, ButtonPicturesSizesAndKey) {
  struct Case {
    const char* name;
    int width, height;
    bool glyph;
  };
  const Case cases[] = {{"ARROW1", 22, 21, true},    {"ARROW2", 22, 21, true},   {"ARROW3", 22, 21, true},
                        {"ARROW4", 22, 21, true},    {"ARROW5", 22, 21, true},   {"ARROW6", 22, 21, true},
                        {"STEPPREV", 292, 21, true}, {"STEPNEXT", 292, 21, true}, {"LECTTOP", 180, 267, false},
                        {"LECTMARK", 9, 11, false},  {"LECTLIST", 180, 132, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bmp b = Embedded(c.name);
    EXPECT_EQ(b.width, c.width);
    EXPECT_EQ(b.height, c.height);
    EXPECT_EQ(b.bits, 24);
    if (!c.glyph) continue;
    EXPECT_EQ(b.at(0, b.height - 1), 0xFF00FFu);
    int ink = 0;
    for (std::uint32_t p : b.rgb) ink += p != 0xFF00FFu;
    EXPECT_GT(ink, 20);
  }
  // Back and forward arrows are mirror images of each other.
  Bmp back = Embedded("ARROW3"), forward = Embedded("ARROW4");
  for (int y = 0; y < 21; ++y)
    for (int x = 0; x < 22; ++x) ASSERT_EQ(back.at(x, y), forward.at(21 - x, y)) << x << "," << y;
}

// Drawn as the board view draws it: mask with SRCAND, then stone with SRCPAINT. Around the
// disc the board must come through unchanged, and inside it only the stone may show.
TEST(Assets, MaskAndStoneAgree) {
  for (int s : assets::kStoneSizes) {
    for (const char* colour : {"b", "w"}) {
      std::string n = std::to_string(s);
      SCOPED_TRACE(colour + n);
      Bmp stone = Embedded(std::string(colour) + "s" + n);
      Bmp mask = Embedded(std::string(colour) + "m" + n);
      int disc = 0;
      for (int y = 0; y < s; ++y) {
        for (int x = 0; x < s; ++x) {
          std::uint32_t m = mask.at(x, y), c = stone.at(x, y);
          ASSERT_TRUE(m == 0 || m == 0xFFFFFF) << x << "," << y;
          const std::uint32_t board = 0xD2A070;
          std::uint32_t drawn = (board & m) | c;
          if (m == 0xFFFFFF) {
            ASSERT_EQ(c, 0u) << "stone shows outside its disc at " << x << "," << y;
            ASSERT_EQ(drawn, board);
          } else {
            ++disc;
            ASSERT_EQ(drawn, c);
          }
        }
      }
      // A round stone that nearly fills its cell.
      EXPECT_GT(disc, 0.70 * s * s);
      EXPECT_LT(disc, 0.80 * s * s);
    }
  }
}

// The disc sits on the grid point of the cell (half the cell, rounded down) and is symmetric
// about it, so stones line up with the grid lines.
TEST(Assets, DiscCentredOnGridPoint) {
  for (int s : assets::kStoneSizes) {
    SCOPED_TRACE(s);
    assets::MonoImage m = assets::StoneMask(s);
    int h = s / 2;
    for (int d = 0; d <= h; ++d) {
      if (h + d >= s) break;
      EXPECT_EQ(m.at(h - d, h), m.at(h + d, h)) << d;
      EXPECT_EQ(m.at(h, h - d), m.at(h, h + d)) << d;
    }
    EXPECT_TRUE(m.at(h, h));
    EXPECT_TRUE(m.at(h - (h - 1), h));  // reaches to within a pixel of the cell's edge
  }
}

TEST(Assets, StonesLookTheirColour) {
  for (int s : assets::kStoneSizes) {
    SCOPED_TRACE(s);
    Bmp black = Embedded("bs" + std::to_string(s)), white = Embedded("ws" + std::to_string(s));
    int h = s / 2;
    auto lum = [](std::uint32_t c) { return ((c >> 16) & 255) + ((c >> 8) & 255) + (c & 255); };
    EXPECT_LT(lum(black.at(h + h / 2, h + h / 2)), 3 * 60);   // dark body
    EXPECT_GT(lum(white.at(h + h / 2, h + h / 2)), 3 * 150);  // light body
    // Lit from the upper left: brighter there than at the lower right.
    EXPECT_GT(lum(black.at(h - h / 3, h - h / 3)), lum(black.at(h + h / 3, h + h / 3)));
    EXPECT_GT(lum(white.at(h - h / 3, h - h / 3)), lum(white.at(h + h / 3, h + h / 3)));
  }
}

// The wood is tiled: its opposite edges must match as well as neighbouring columns do.
TEST(Assets, WoodTilesWithoutSeam) {
  Bmp wood = Embedded("baseb");
  auto diff = [](std::uint32_t a, std::uint32_t b) {
    int d = 0;
    for (int k = 0; k < 24; k += 8) d += std::abs(int((a >> k) & 255) - int((b >> k) & 255));
    return d;
  };
  // Mean difference across the seam against the mean over all neighbouring pairs inside.
  auto step = [&](bool acrossX, int i, int j) {
    double sum = 0;
    int n = acrossX ? wood.height : wood.width;
    for (int k = 0; k < n; ++k)
      sum += acrossX ? diff(wood.at(i, k), wood.at(j, k)) : diff(wood.at(k, i), wood.at(k, j));
    return sum / n;
  };
  for (bool acrossX : {true, false}) {
    SCOPED_TRACE(acrossX ? "left-right seam" : "top-bottom seam");
    int len = acrossX ? wood.width : wood.height;
    double inside = 0;
    for (int i = 0; i + 1 < len; ++i) inside += step(acrossX, i, i + 1);
    inside /= len - 1;
    EXPECT_LT(step(acrossX, len - 1, 0), 1.5 * inside + 1);
  }
}

struct Wave {
  int format, channels, rate, bits;
  std::size_t samples;
};

Wave ReadWave(std::span<const std::uint8_t> b) {
  if (b.size() < 44 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WAVE", 4) != 0 ||
      std::memcmp(b.data() + 12, "fmt ", 4) != 0 || std::memcmp(b.data() + 36, "data", 4) != 0)
    throw std::runtime_error("not a plain wave");
  if (U32(b.data() + 4) != b.size() - 8) throw std::runtime_error("RIFF size");
  Wave w{U16(b.data() + 20), U16(b.data() + 22), static_cast<int>(U32(b.data() + 24)), U16(b.data() + 34), 0};
  std::uint32_t data = U32(b.data() + 40);
  if (44 + data + (data & 1) != b.size()) throw std::runtime_error("data size");
  if (U32(b.data() + 28) != static_cast<std::uint32_t>(w.rate * w.bits / 8)) throw std::runtime_error("byte rate");
  w.samples = data / (w.bits / 8);
  return w;
}

TEST(Assets, TocAndOutArePlainPcm) {
  struct Case {
    const char* name;
    int rate, bits;
  } cases[] = {{"toc", 11025, 8}, {"out", 11025, 8}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Wave w = ReadWave(LoadResourceBytes(HInstance(), c.name, "WAVE"));
    EXPECT_EQ(w.format, 1);
    EXPECT_EQ(w.channels, 1);
    EXPECT_EQ(w.rate, c.rate);
    EXPECT_EQ(w.bits, c.bits);
    EXPECT_GT(w.samples, static_cast<std::size_t>(c.rate / 50));  // audible, not a blip
    EXPECT_LT(w.samples, static_cast<std::size_t>(c.rate));       // short interface sound
  }
}

// "hint" is ADPCM, format tag 2, mono, 22050 samples a second. The header read field by
// field; the figures that follow from the format: 4-bit codes, a block of 512 bytes holds
// its 7 header bytes and (512 - 7) x 2 codes after the two header samples, 1012 samples;
// bytes a second 22050 x 512 / 1012 = 11155; the seven standard coefficient pairs; the
// fact chunk counts the samples of the whole blocks.
TEST(Assets, HintIsAdpcm) {
  const auto res = LoadResourceBytes(HInstance(), "hint", "WAVE");
  const Bytes b(res.begin(), res.end());
  ASSERT_GE(b.size(), 90u);
  EXPECT_EQ(std::memcmp(b.data(), "RIFF", 4), 0);
  EXPECT_EQ(U32(b.data() + 4), b.size() - 8);
  EXPECT_EQ(std::memcmp(b.data() + 8, "WAVEfmt ", 8), 0);
  EXPECT_EQ(U32(b.data() + 16), 50u);  // 16 + the extension's size field + 32
  EXPECT_EQ(U16(b.data() + 20), 2);      // ADPCM
  EXPECT_EQ(U16(b.data() + 22), 1);      // mono
  EXPECT_EQ(U32(b.data() + 24), 22050u);
  EXPECT_EQ(U32(b.data() + 28), 11155u);
  EXPECT_EQ(U16(b.data() + 32), 512);
  EXPECT_EQ(U16(b.data() + 34), 4);
  EXPECT_EQ(U16(b.data() + 36), 32);
  EXPECT_EQ(U16(b.data() + 38), 1012);
  EXPECT_EQ(U16(b.data() + 40), 7);
  const std::int16_t pairs[14] = {256, 0, 512, -256, 0, 0, 192, 64, 240, 0, 460, -208, 392, -232};
  for (int i = 0; i < 14; ++i) EXPECT_EQ(static_cast<std::int16_t>(U16(b.data() + 42 + 2 * i)), pairs[i]) << i;
  EXPECT_EQ(std::memcmp(b.data() + 70, "fact", 4), 0);
  EXPECT_EQ(U32(b.data() + 74), 4u);
  EXPECT_EQ(std::memcmp(b.data() + 82, "data", 4), 0);
  const std::uint32_t data = U32(b.data() + 86);
  EXPECT_EQ(90 + data, b.size());
  EXPECT_EQ(data % 512, 0u);
  const std::uint32_t samples = U32(b.data() + 78);
  EXPECT_EQ(samples, data / 512 * 1012);
  EXPECT_GT(samples, 22050u / 50);  // audible, not a blip
  EXPECT_LT(samples, 22050u);       // a short interface sound
  // Every block names one of the seven pairs and a step of at least 16.
  for (std::uint32_t at = 90; at < b.size(); at += 512) {
    EXPECT_LT(b[at], 7) << "block at " << at;
    EXPECT_GE(U16(b.data() + at + 1), 16) << "block at " << at;
  }
}

// The sound layer takes the hint and decodes it: 16-bit samples, as many as the fact chunk
// counts, as long as they last at 22050 a second.
TEST(Assets, HintIsDecodedByTheSoundLayer) {
  const auto res = LoadResourceBytes(HInstance(), "hint", "WAVE");
  TWave wave;
  std::string error;
  ASSERT_TRUE(ParseWave(res.data(), res.size(), wave, &error)) << error;
  const std::uint32_t samples = U32(res.data() + 78);
  EXPECT_EQ(wave.SampleBits, 16);
  EXPECT_EQ(wave.Frames(), samples);
  EXPECT_EQ(wave.LengthMs(), static_cast<TMillis>((samples * 1000ull + 22049) / 22050));
}

// The encoder, read back by the sound layer: a tone comes back as that tone, within the
// coarseness of 4-bit codes (noise 20 dB below the signal at least), block after block.
TEST(Assets, AdpcmEncoderRoundTrips) {
  const int rate = 22050;
  std::vector<double> tone(2900);
  for (std::size_t i = 0; i < tone.size(); ++i)
    tone[i] = 0.5 * std::sin(2 * 3.14159265358979 * 440 * static_cast<double>(i) / rate) *
              (i < 1450 ? 1.0 : 0.25);  // a louder and a softer part
  const Bytes file = assets::EncodeAdpcmWave(tone, rate);
  TWave wave;
  std::string error;
  ASSERT_TRUE(ParseWave(file.data(), file.size(), wave, &error)) << error;
  ASSERT_EQ(wave.Frames(), 3036u);  // three whole blocks
  const std::uint8_t* p = wave.Samples();
  double signal = 0, noise = 0;
  for (std::size_t i = 0; i < tone.size(); ++i) {
    const double got = static_cast<std::int16_t>(p[2 * i] | p[2 * i + 1] << 8) / 32767.0;
    signal += tone[i] * tone[i];
    noise += (got - tone[i]) * (got - tone[i]);
  }
  EXPECT_LT(noise, signal / 100);
  // The filling after the last sample is silence, once the step has come down from the
  // tone's (it shrinks by 230/256 a code).
  for (std::size_t i = tone.size() + 64; i < 3036; ++i)
    EXPECT_LT(std::abs(static_cast<std::int16_t>(p[2 * i] | p[2 * i + 1] << 8)), 64) << i;
}

// The same program gives the same bytes on every run, and the build's files are those bytes.
TEST(Assets, GeneratorIsDeterministic) {
  auto first = assets::MakeAssets();
  auto second = assets::MakeAssets();
  ASSERT_EQ(first, second);
  std::filesystem::path dir = std::filesystem::path(BADUK_BINARY_DIR) / "assets/generated";
  for (const auto& [name, bytes] : first) {
    SCOPED_TRACE(name);
    std::ifstream in(dir / name, std::ios::binary);
    ASSERT_TRUE(in);
    Bytes built((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(built, bytes);
  }
}

// The reader above, checked on a picture whose every pixel is known.
TEST(Assets, BmpWritersRoundTrip) {
  assets::RgbImage rgb(5, 3);
  assets::MonoImage mono{11, 2, std::vector<bool>(22)};
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) rgb.at(x, y) = assets::Rgb{std::uint8_t(x * 50), std::uint8_t(y * 100), 7};
  for (int i = 0; i < 22; ++i) mono.black[i] = (i * 7) % 3 == 0;
  Bytes b24 = assets::EncodeBmp24(rgb), b8 = assets::EncodeBmp8(assets::Quantize(rgb)),
        b4 = assets::EncodeBmp4(assets::Quantize(rgb)), b1 = assets::EncodeBmp1(mono);
  Bmp r24(b24.data(), b24.size()), r8(b8.data(), b8.size()), r4(b4.data(), b4.size()),
      r1(b1.data(), b1.size());
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) {
      std::uint32_t want = (x * 50) << 16 | (y * 100) << 8 | 7;
      EXPECT_EQ(r24.at(x, y), want);
      EXPECT_EQ(r8.at(x, y), want);  // 15 colours fit the palette exactly
      EXPECT_EQ(r4.at(x, y), want);  // and a 16-colour one too, odd row width included
    }
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 11; ++x) EXPECT_EQ(r1.at(x, y), mono.at(x, y) ? 0u : 0xFFFFFFu) << x << "," << y;
}

}  // namespace
