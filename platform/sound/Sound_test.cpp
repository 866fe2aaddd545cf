// Wave sounds on the recording sink and the virtual clock; malformed wave files.
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <SDL.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "platform/sound/Sound.h"
#include "platform/windows/WindowSystem.h"

namespace {

void Put16(std::vector<std::uint8_t>& v, unsigned x) {
  v.push_back(static_cast<std::uint8_t>(x));
  v.push_back(static_cast<std::uint8_t>(x >> 8));
}
void Put32(std::vector<std::uint8_t>& v, std::uint32_t x) {
  Put16(v, x & 0xFFFF);
  Put16(v, x >> 16);
}
void PutTag(std::vector<std::uint8_t>& v, const char* t) {
  for (int i = 0; i < 4; ++i) v.push_back(static_cast<std::uint8_t>(t[i]));
}

struct WaveSpec {
  unsigned rate = 11025, bits = 8, channels = 1;
  std::uint32_t frames = 0;
  unsigned tag = 1;
  unsigned fmtLen = 16;
};

// A wave file written by hand: RIFF, fmt, data; the data chunk holds samples when given,
// else w.frames frames of bytes counting up from 1.
std::vector<std::uint8_t> MakeWave(const WaveSpec& w, const std::vector<std::uint8_t>& samples = {}) {
  unsigned align = w.channels * w.bits / 8;
  std::uint32_t dataLen = samples.empty() ? w.frames * align : static_cast<std::uint32_t>(samples.size());
  std::vector<std::uint8_t> v;
  PutTag(v, "RIFF");
  Put32(v, 4 + 8 + w.fmtLen + 8 + dataLen + (dataLen & 1));
  PutTag(v, "WAVE");
  PutTag(v, "fmt ");
  Put32(v, w.fmtLen);
  Put16(v, w.tag);
  Put16(v, w.channels);
  Put32(v, w.rate);
  Put32(v, w.rate * align);
  Put16(v, align);
  Put16(v, w.bits);
  for (unsigned i = 16; i < w.fmtLen; ++i) v.push_back(0);
  PutTag(v, "data");
  Put32(v, dataLen);
  for (std::uint32_t i = 0; i < dataLen; ++i) v.push_back(samples.empty() ? static_cast<std::uint8_t>(i + 1) : samples[i]);
  if (dataLen & 1) v.push_back(0);
  return v;
}

class SoundTest : public ::testing::Test {
 protected:
  SoundTest() {
    auto clock = std::make_unique<TVirtualClock>(1000);
    clock_ = clock.get();
    sys_ = std::make_unique<TWindowSystem>(std::move(clock), MakeHeadlessDriver());
    auto sink = std::make_unique<TRecordingSink>();
    rec_ = sink.get();
    TSoundPlayer::Instance().SetSink(std::move(sink));
  }
  ~SoundTest() override { TSoundPlayer::Instance().SetSink(std::make_unique<TSilentSink>()); }

  static BOOL Play(const std::vector<std::uint8_t>& w, UINT flags) {
    return sndPlaySoundA(w.data(), w.size(), flags);
  }

  TVirtualClock* clock_;
  std::unique_ptr<TWindowSystem> sys_;
  TRecordingSink* rec_;
};

TEST_F(SoundTest, SyncWaitsTheSoundOutAsyncReturnsAtOnce) {
  struct Case {
    const char* what;
    WaveSpec wave;
    UINT flags;
    TMillis advance;
    bool sync, loop;
  } cases[] = {
      {"one second, 8 bits mono", {11025, 8, 1, 11025}, SND_MEMORY | SND_SYNC, 1000, true, false},
      {"stereo 16 bits", {22050, 16, 2, 11025}, SND_MEMORY, 500, true, false},
      {"a part of a millisecond rounds up", {11025, 8, 1, 1103}, SND_MEMORY, 101, true, false},
      {"no default changes nothing", {8000, 8, 1, 800}, SND_MEMORY | SND_NODEFAULT, 100, true,
       false},
      {"async", {11025, 8, 1, 11025}, SND_MEMORY | SND_ASYNC, 0, false, false},
      {"loop without async is async", {11025, 8, 1, 11025}, SND_MEMORY | SND_LOOP, 0, false,
       true},
      {"async loop", {11025, 8, 1, 110}, SND_MEMORY | SND_ASYNC | SND_LOOP, 0, false, true},
  };
  for (const auto& c : cases) {
    auto w = MakeWave(c.wave);
    std::size_t before = rec_->Events().size();
    TMillis t0 = clock_->Now();
    EXPECT_EQ(Play(w, c.flags), 1) << c.what;
    EXPECT_EQ(clock_->Now() - t0, c.advance) << c.what;
    auto ev = rec_->Events();
    ASSERT_EQ(ev.size(), before + 1) << c.what;
    EXPECT_EQ(ev.back().Type, TSoundEvent::Play) << c.what;
    EXPECT_EQ(ev.back().Sync, c.sync) << c.what;
    EXPECT_EQ(ev.back().Loop, c.loop) << c.what;
    EXPECT_EQ(ev.back().At, t0) << c.what;
    EXPECT_TRUE(ev.back().Bytes == w) << c.what;
  }
}

TEST_F(SoundTest, SyncPlayDispatchesNothing) {
  int delivered = 0;
  TWindowParams p;
  p.Bounds = {0, 0, 10, 10};
  p.Proc = [&](HWND, TMessage& m) {
    if (m.Msg == WM_USER) ++delivered;
  };
  HWND w = sys_->CreateWindow(p);
  PostMessage(w, WM_USER);
  EXPECT_EQ(Play(MakeWave({11025, 8, 1, 5513}), SND_MEMORY), 1);
  EXPECT_EQ(delivered, 0);
  sys_->ProcessMessages();
  EXPECT_EQ(delivered, 1);
}

TEST_F(SoundTest, NewSoundCutsTheOldStopAndNoStop) {
  auto a = MakeWave({11025, 8, 1, 11025});  // 1000 ms
  auto b = MakeWave({11025, 8, 1, 2205});   // 200 ms
  auto& player = TSoundPlayer::Instance();
  EXPECT_FALSE(player.Playing());
  ASSERT_EQ(Play(a, SND_MEMORY | SND_ASYNC), 1);
  EXPECT_TRUE(player.Playing());
  clock_->Advance(400);
  EXPECT_TRUE(player.Playing());
  // While a plays, SND_NOSTOP is refused and leaves it playing.
  EXPECT_EQ(Play(b, SND_MEMORY | SND_ASYNC | SND_NOSTOP), 0);
  EXPECT_EQ(rec_->Events().size(), 1u);
  // Without it, b cuts a off; b ends 200 ms later, long before a would have.
  ASSERT_EQ(Play(b, SND_MEMORY | SND_ASYNC), 1);
  clock_->Advance(199);
  EXPECT_TRUE(player.Playing());
  clock_->Advance(1);
  EXPECT_FALSE(player.Playing());
  EXPECT_EQ(Play(a, SND_MEMORY | SND_ASYNC | SND_NOSTOP), 1);  // nothing plays now

  // A loop plays until stopped, by a null sound, a size of 0 or SND_PURGE.
  struct Stop {
    const char* what;
    const void* sound;
    std::size_t size;
    UINT flags;
  } stops[] = {
      {"null sound, flags 0", nullptr, 0, 0},
      {"size 0", a.data(), 0, SND_MEMORY},
      {"purge", a.data(), a.size(), SND_PURGE},
  };
  for (const auto& s : stops) {
    ASSERT_EQ(Play(b, SND_MEMORY | SND_ASYNC | SND_LOOP), 1) << s.what;
    clock_->Advance(5000);
    EXPECT_TRUE(player.Playing()) << s.what;
    std::size_t before = rec_->Events().size();
    EXPECT_EQ(sndPlaySoundA(s.sound, s.size, s.flags), 1) << s.what;
    EXPECT_FALSE(player.Playing()) << s.what;
    auto ev = rec_->Events();
    ASSERT_EQ(ev.size(), before + 1) << s.what;
    EXPECT_EQ(ev.back().Type, TSoundEvent::Stop) << s.what;
  }
}

TEST_F(SoundTest, BytesAreCopiedWhenPlayStarts) {
  auto w = MakeWave({11025, 8, 1, 4000});
  const auto original = w;
  {
    // An exact-size heap copy that dies right after the call.
    auto bytes = std::make_unique<std::uint8_t[]>(w.size());
    std::memcpy(bytes.get(), w.data(), w.size());
    ASSERT_EQ(PlaySoundA(bytes.get(), w.size(), nullptr, SND_MEMORY | SND_ASYNC), 1);
    std::memset(bytes.get(), 0xEE, w.size());
  }
  auto ev = rec_->Events();
  ASSERT_EQ(ev.size(), 1u);
  EXPECT_TRUE(ev[0].Bytes == original);
}

TEST_F(SoundTest, ChunksAreWalkedWithTheirPadding) {
  // An odd-sized chunk before the format, padded to even; bytes after the RIFF size are
  // not part of the file.
  auto w = MakeWave({11025, 16, 1, 10});
  std::vector<std::uint8_t> extra = {'L', 'I', 'S', 'T', 3, 0, 0, 0, 'a', 'b', 'c', 0};
  w.insert(w.begin() + 12, extra.begin(), extra.end());
  std::uint32_t riff = static_cast<std::uint32_t>(w.size() - 8);
  std::memcpy(w.data() + 4, &riff, 4);
  TWave parsed;
  std::string error;
  auto withTail = w;
  withTail.push_back(0x55);
  ASSERT_TRUE(ParseWave(withTail.data(), withTail.size(), parsed, &error)) << error;
  EXPECT_TRUE(parsed.Bytes == w);
  EXPECT_EQ(parsed.Format.BitsPerSample, 16);
  EXPECT_EQ(parsed.Frames(), 10u);
  EXPECT_EQ(parsed.DataOffset, 12u + 12u + 24u + 8u);
  EXPECT_EQ(parsed.Bytes[parsed.DataOffset], 1);  // the first sample byte

  // A data chunk ending in half a frame plays whole frames only.
  auto odd = MakeWave({11025, 16, 1, 3});
  odd[40] = 5;  // data length 6 -> 5
  ASSERT_TRUE(ParseWave(odd.data(), odd.size(), parsed, &error)) << error;
  EXPECT_EQ(parsed.Frames(), 2u);
}

TEST_F(SoundTest, MalformedWavesAreRefusedAndChangeNothing) {
  auto good = MakeWave({11025, 8, 1, 100});
  auto patch = [&](std::size_t at, std::vector<std::uint8_t> bytes) {
    auto w = good;
    for (std::size_t i = 0; i < bytes.size(); ++i) w.at(at + i) = bytes[i];
    return w;
  };
  auto cut = [&](std::size_t n) { return std::vector<std::uint8_t>(good.begin(), good.begin() + n); };
  // Offsets in the good file: RIFF size 4, fmt length 16, tag 20, channels 22, rate 24,
  // align 32, bits 34, data length 40, samples from 44.
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
  } cases[] = {
      {"empty header", cut(11)},
      {"RIFX", patch(0, {'R', 'I', 'F', 'X'})},
      {"not WAVE", patch(8, {'A', 'V', 'I', ' '})},
      {"RIFF size past the end", cut(good.size() - 1)},
      {"RIFF size huge", patch(4, {0xFF, 0xFF, 0xFF, 0xFF})},
      {"data length past the end", patch(40, {101, 0, 0, 0})},
      {"data length huge", patch(40, {0xFF, 0xFF, 0xFF, 0xFF})},
      {"format chunk length past the end", patch(16, {0xF0, 0, 0, 0})},
      {"format chunk too short", MakeWave({11025, 8, 1, 100, 1, 14})},
      {"no format chunk", patch(12, {'j', 'u', 'n', 'k'})},
      {"no data chunk", patch(36, {'j', 'u', 'n', 'k'})},
      {"ADPCM without its coefficients", MakeWave({22050, 4, 1, 100, 2})},
      {"three channels", MakeWave({11025, 8, 3, 100})},
      {"24 bits", MakeWave({11025, 24, 1, 100})},
      {"rate 0", patch(24, {0, 0, 0, 0})},
      {"block alignment wrong", patch(32, {2, 0})},
  };
  ASSERT_EQ(Play(good, SND_MEMORY | SND_ASYNC | SND_LOOP), 1);
  for (const auto& c : cases) {
    // An exact-size heap copy: a read past its end is caught by the address sanitizer.
    auto bytes = std::make_unique<std::uint8_t[]>(c.bytes.size());
    std::memcpy(bytes.get(), c.bytes.data(), c.bytes.size());
    EXPECT_EQ(sndPlaySoundA(bytes.get(), c.bytes.size(), SND_MEMORY | SND_ASYNC), 0) << c.what;
    EXPECT_FALSE(TSoundPlayer::Instance().LastError().empty()) << c.what;
    EXPECT_TRUE(TSoundPlayer::Instance().Playing()) << c.what;  // the loop plays on
  }
  EXPECT_EQ(rec_->Events().size(), 1u);
  // Sounds named rather than given are not played.
  EXPECT_EQ(sndPlaySoundA(good.data(), good.size(), SND_ASYNC), 0);
  EXPECT_EQ(rec_->Events().size(), 1u);
}

// An ADPCM wave (format tag 2) written by hand: mono, 8000 samples a second, blocks of 11
// bytes holding 10 samples each (7 header bytes, then 8 four-bit codes, high half first),
// the seven standard coefficient pairs, a fact chunk with the sample count.
struct AdpcmBlock {
  std::uint8_t predictor;
  std::uint16_t delta;
  std::int16_t sample1, sample2;  // the header's two samples; sample2 is heard first
  std::uint8_t codes[4];
};
struct AdpcmSpec {
  unsigned bits = 4, samplesPerBlock = 10, extraSize = 32, coefficients = 7;
};
std::vector<std::uint8_t> MakeAdpcm(const std::vector<AdpcmBlock>& blocks, const AdpcmSpec& a = {}) {
  static const std::int16_t kCoef[7][2] = {{256, 0}, {512, -256}, {0, 0}, {192, 64}, {240, 0}, {460, -208}, {392, -232}};
  const unsigned align = 11;
  std::vector<std::uint8_t> fmt;
  Put16(fmt, 2);  // ADPCM
  Put16(fmt, 1);
  Put32(fmt, 8000);
  Put32(fmt, 8000 * align / 10);
  Put16(fmt, align);
  Put16(fmt, a.bits);
  Put16(fmt, a.extraSize);
  if (a.extraSize) {
    Put16(fmt, a.samplesPerBlock);
    Put16(fmt, a.coefficients);
    for (unsigned i = 0; i < a.coefficients && i < 7; ++i) {
      Put16(fmt, static_cast<std::uint16_t>(kCoef[i][0]));
      Put16(fmt, static_cast<std::uint16_t>(kCoef[i][1]));
    }
  }
  std::vector<std::uint8_t> data;
  for (const AdpcmBlock& b : blocks) {
    data.push_back(b.predictor);
    Put16(data, b.delta);
    Put16(data, static_cast<std::uint16_t>(b.sample1));
    Put16(data, static_cast<std::uint16_t>(b.sample2));
    for (std::uint8_t c : b.codes) data.push_back(c);
  }
  std::vector<std::uint8_t> v;
  PutTag(v, "RIFF");
  Put32(v, static_cast<std::uint32_t>(4 + 8 + fmt.size() + 12 + 8 + data.size()));
  PutTag(v, "WAVE");
  PutTag(v, "fmt ");
  Put32(v, static_cast<std::uint32_t>(fmt.size()));
  v.insert(v.end(), fmt.begin(), fmt.end());
  PutTag(v, "fact");
  Put32(v, 4);
  Put32(v, static_cast<std::uint32_t>(blocks.size() * 10));
  PutTag(v, "data");
  Put32(v, static_cast<std::uint32_t>(data.size()));
  v.insert(v.end(), data.begin(), data.end());
  return v;
}

// Three blocks and the samples they decode to, worked by hand from the ADPCM rules: each
// code c (signed: c - 16 from 8 up) gives the prediction (sample1 * coef1 + sample2 * coef2)
// / 256 plus c times the step, held to -32768..32767; the step then becomes step * A[c] /
// 256, at least 16, with A = 230 230 230 230 307 409 512 614 768 614 512 409 307 230 230 230.
const std::vector<AdpcmBlock> kBlocks = {
    // Coefficients 256, 0 (the prediction is the last sample), step 16: codes 1 2 7 15 8 0 4 12.
    // 116 (step 16), 148 (16), 260 (38), 222 (34), -50 (102), -50 (91), 314 (109), -122.
    {0, 16, 100, 50, {0x12, 0x7F, 0x80, 0x4C}},
    // Coefficients 512, -256 (twice the last less the one before), step 20: codes 0 0 9 15 7 7 7 0.
    // 1100 (17), 1200 (16), 1300 - 112 = 1188 (38), 1176 - 38 = 1138 (34), 1088 + 238 = 1326
    // (81), 1514 + 567 = 2081 (194), 2836 + 1358 = 4194 (465), 6307.
    {1, 20, 1000, 900, {0x00, 0x9F, 0x77, 0x70}},
    // Held at the ends: 32000 + 7 * 1000 stops at 32767 (step 2398); 32767 - 8 * 2398 = 13583
    // (7194); 13583 - 8 * 7194 stops at -32768; then codes 0 keep it there.
    {0, 1000, 32000, 0, {0x78, 0x80, 0x00, 0x00}},
};
const std::vector<std::int16_t> kDecoded = {
    50,  100,  116,  148,  260,  222,  -50,  -50,    314,    -122,                  //
    900, 1000, 1100, 1200, 1188, 1138, 1326, 2081,   4194,   6307,                  //
    0,   32000, 32767, 13583, -32768, -32768, -32768, -32768, -32768, -32768,        //
};

std::vector<std::int16_t> AsSamples(const std::uint8_t* p, std::size_t n) {
  std::vector<std::int16_t> out;
  for (std::size_t i = 0; i + 1 < n; i += 2) out.push_back(static_cast<std::int16_t>(p[i] | p[i + 1] << 8));
  return out;
}

TEST_F(SoundTest, AdpcmIsDecodedToTheSamplesItsCodesGive) {
  const auto file = MakeAdpcm(kBlocks);
  TWave parsed;
  std::string error;
  ASSERT_TRUE(ParseWave(file.data(), file.size(), parsed, &error)) << error;
  EXPECT_EQ(parsed.Format.FormatTag, WAVE_FORMAT_ADPCM);
  EXPECT_EQ(parsed.Format.BitsPerSample, 4);
  EXPECT_EQ(parsed.SampleBits, 16);
  EXPECT_TRUE(parsed.Bytes == file);
  EXPECT_EQ(parsed.DataSize, 33u);
  EXPECT_EQ(parsed.Frames(), 30u);
  EXPECT_EQ(parsed.LengthMs(), 4);  // 30 samples at 8000 a second: 3.75 ms
  EXPECT_EQ(AsSamples(parsed.Samples(), parsed.SamplesSize()), kDecoded);

  // Played and waited out like any other sound; the sink hears the decoded samples.
  const TMillis before = sys_->Now();
  ASSERT_EQ(sndPlaySoundA(file.data(), file.size(), SND_MEMORY), 1) << TSoundPlayer::Instance().LastError();
  EXPECT_EQ(sys_->Now(), before + 4);
  const auto events = rec_->Events();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_TRUE(events[0].Bytes == file);
  EXPECT_EQ(events[0].SampleBits, 16);
  EXPECT_EQ(AsSamples(events[0].Samples.data(), events[0].Samples.size()), kDecoded);
}

TEST_F(SoundTest, MalformedAdpcmIsRefused) {
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
  } cases[] = {
      {"8-bit codes", MakeAdpcm(kBlocks, {8, 10, 32, 7})},
      {"more samples than a block holds", MakeAdpcm(kBlocks, {4, 11, 32, 7})},
      {"no coefficients", MakeAdpcm(kBlocks, {4, 10, 0, 0})},
      {"a predictor past the coefficients", MakeAdpcm({{7, 16, 0, 0, {0, 0, 0, 0}}})},
  };
  for (const auto& c : cases) {
    TWave parsed;
    std::string error;
    EXPECT_FALSE(ParseWave(c.bytes.data(), c.bytes.size(), parsed, &error)) << c.what;
    EXPECT_FALSE(error.empty()) << c.what;
    EXPECT_EQ(sndPlaySoundA(c.bytes.data(), c.bytes.size(), SND_MEMORY | SND_ASYNC), 0) << c.what;
  }
  EXPECT_TRUE(rec_->Events().empty());
}

TEST(SoundWithoutWindowSystem, SyncWaitsRealTime) {
  TSoundPlayer::Instance().SetSink(std::make_unique<TRecordingSink>());
  auto w = MakeWave({8000, 8, 1, 240});  // 30 ms
  auto t0 = std::chrono::steady_clock::now();
  EXPECT_EQ(sndPlaySoundA(w.data(), w.size(), SND_MEMORY), 1);
  EXPECT_GE(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(30));
  TSoundPlayer::Instance().SetSink(std::make_unique<TSilentSink>());
}

TEST(SoundDevice, NoDeviceMeansSilenceWithoutError) {
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  EXPECT_THROW(TSdlSoundSink(), std::runtime_error);
  // The player falls back to silence: the calls succeed as with a device.
  TSoundPlayer::Instance().SetSink(nullptr);
  auto w = MakeWave({11025, 8, 1, 110});
  EXPECT_EQ(sndPlaySoundA(w.data(), w.size(), SND_MEMORY | SND_ASYNC), 1);
  EXPECT_EQ(sndPlaySoundA(w.data(), w.size(), SND_MEMORY), 1);
  EXPECT_EQ(sndPlaySoundA(nullptr, 0, 0), 1);
  TSoundPlayer::Instance().SetSink(std::make_unique<TSilentSink>());
  unsetenv("SDL_AUDIODRIVER");
}

// What the process writes on stderr while it lives.
class TStderrCapture {
 public:
  TStderrCapture() : file_(::tmpfile()), saved_(::dup(2)) {
    std::fflush(stderr);
    ::dup2(::fileno(file_), 2);
  }
  ~TStderrCapture() {
    Stop();
    std::fclose(file_);
  }
  std::string Stop() {
    if (saved_ >= 0) {
      std::fflush(stderr);
      ::dup2(saved_, 2);
      ::close(saved_);
      saved_ = -1;
    }
    std::string out;
    std::rewind(file_);
    char buf[512];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, file_)) > 0;) out.append(buf, n);
    return out;
  }

 private:
  FILE* file_;
  int saved_;
};

// A device that does not open leaves stderr as it was: the audio library's own complaints
// are not printed.
TEST(SoundDevice, NoDeviceSaysNothingOnStderr) {
  setenv("SDL_AUDIODRIVER", "alsa", 1);
  setenv("AUDIODEV", "no-such-pcm", 1);  // the device SDL opens through ALSA
  std::string why;
  std::string said;
  {
    TStderrCapture capture;
    try {
      TSdlSoundSink sink;
    } catch (const std::runtime_error& e) {
      why = e.what();
    }
    said = capture.Stop();
  }
  unsetenv("AUDIODEV");
  unsetenv("SDL_AUDIODRIVER");
  if (why.rfind("no audio device", 0) != 0) GTEST_SKIP() << "no ALSA driver to try: " << why;
  EXPECT_EQ(said, "");
}

// The format the device is kept in where the hardware takes it (SDL's dummy device takes
// anything): the one the conversion tests below convert into.
const TSampleFormat kDeviceFormat{44100, AUDIO_S16LSB, 2};

TEST(SoundDevice, PlaysThroughSdlsDummyDevice) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  std::unique_ptr<TSdlSoundSink> sink;
  ASSERT_NO_THROW(sink = std::make_unique<TSdlSoundSink>());
  const TSampleFormat opened = sink->Format();
  EXPECT_EQ(opened.Rate, kDeviceFormat.Rate);
  EXPECT_EQ(opened.SdlFormat, kDeviceFormat.SdlFormat);
  EXPECT_EQ(opened.Channels, kDeviceFormat.Channels);
  TSoundPlayer::Instance().SetSink(std::move(sink));
  auto mono = MakeWave({11025, 8, 1, 220});
  auto stereo = MakeWave({22050, 16, 2, 441});
  EXPECT_EQ(sndPlaySoundA(mono.data(), mono.size(), SND_MEMORY), 1);
  EXPECT_EQ(sndPlaySoundA(stereo.data(), stereo.size(), SND_MEMORY | SND_ASYNC | SND_LOOP), 1);
  EXPECT_TRUE(TSoundPlayer::Instance().Playing());
  EXPECT_EQ(sndPlaySoundA(nullptr, 0, 0), 1);
  EXPECT_FALSE(TSoundPlayer::Instance().Playing());
  TSoundPlayer::Instance().SetSink(std::make_unique<TSilentSink>());
  unsetenv("SDL_AUDIODRIVER");
}

// The 16-bit stereo frames of converted bytes: left and right.
std::vector<std::pair<int, int>> Frames16(const std::vector<std::uint8_t>& b) {
  std::vector<std::pair<int, int>> out;
  for (std::size_t i = 0; i + 4 <= b.size(); i += 4)
    out.push_back({static_cast<std::int16_t>(b[i] | b[i + 1] << 8), static_cast<std::int16_t>(b[i + 2] | b[i + 3] << 8)});
  return out;
}

TWave Parsed(const std::vector<std::uint8_t>& file) {
  TWave w;
  std::string error;
  EXPECT_TRUE(ParseWave(file.data(), file.size(), w, &error)) << error;
  return w;
}

// An 8-bit sample q is (q - 128) / 128 of full scale; 16-bit full scale is 32767.
double Full16(double q) { return (q - 128) / 128 * 32767; }

// An 8-bit mono 11025 Hz wave into the device's format: a 441 Hz tone (25 samples a period)
// of amplitude 100, 100 samples. 44100 Hz makes four frames of each sample, 400 in all;
// both channels the same. At a sample's own instant (frame 4k) the frame is that sample in
// 16 bits, within what the resampling filter leaves (0.15 % of full scale); between them
// the frames follow the tone itself, within half an 8-bit step (128) and the filter, away
// from the ends, where the tone breaks off.
TEST(SoundConversion, AnEightBitMonoWaveBecomesTheDevicesFrames) {
  std::vector<std::uint8_t> q(100);
  for (std::size_t k = 0; k < q.size(); ++k)
    q[k] = static_cast<std::uint8_t>(std::lround(128 + 100 * std::sin(2 * M_PI * static_cast<double>(k) / 25)));
  std::vector<std::uint8_t> out;
  std::string error;
  ASSERT_TRUE(ConvertSamples(Parsed(MakeWave({11025, 8, 1}, q)), kDeviceFormat, out, &error)) << error;
  const auto frames = Frames16(out);
  ASSERT_EQ(out.size(), 400u * 4);
  for (std::size_t j = 0; j < frames.size(); ++j) {
    SCOPED_TRACE(j);
    EXPECT_EQ(frames[j].first, frames[j].second);
    const double at = frames[j].first;
    if (j % 4 == 0) {
      EXPECT_NEAR(at, Full16(q[j / 4]), 48);
    }
    if (j >= 24 && j < 376) {
      EXPECT_NEAR(at, 100 * std::sin(2 * M_PI * static_cast<double>(j) / 100) / 128 * 32767, 256);
    }
  }
}

// Conversions worked out whole: silence stays silence to its last frame (no click where a
// sound ends); a wave in the device's own format is played as it is; without a change of
// rate each 8-bit sample becomes its 16-bit value in both channels.
TEST(SoundConversion, SilenceOwnFormatAndNoChangeOfRate) {
  std::string error;
  std::vector<std::uint8_t> out;
  ASSERT_TRUE(ConvertSamples(Parsed(MakeWave({11025, 8, 1}, std::vector<std::uint8_t>(300, 0x80))), kDeviceFormat, out,
                             &error))
      << error;
  EXPECT_EQ(out, std::vector<std::uint8_t>(1200 * 4, 0));

  const auto own = MakeWave({44100, 16, 2, 500});
  ASSERT_TRUE(ConvertSamples(Parsed(own), kDeviceFormat, out, &error)) << error;
  EXPECT_EQ(out, std::vector<std::uint8_t>(own.end() - 2000, own.end()));

  std::vector<std::uint8_t> ramp(256);
  for (int i = 0; i < 256; ++i) ramp[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
  ASSERT_TRUE(ConvertSamples(Parsed(MakeWave({44100, 8, 1}, ramp)), kDeviceFormat, out, &error)) << error;
  const auto frames = Frames16(out);
  ASSERT_EQ(frames.size(), 256u);
  for (int i = 0; i < 256; ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(frames[static_cast<std::size_t>(i)].first, Full16(i), 1);
    EXPECT_EQ(frames[static_cast<std::size_t>(i)].second, frames[static_cast<std::size_t>(i)].first);
  }
}

}  // namespace
