// The wave holder and its player: bytes, streams, copies, the raw "Data" value, files kept
// whole, options to flags, synchronous and asynchronous play on the clock, events, stop on
// destroy, and the player in a form resource.

#include "effects/wavctrl.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "effects/ButtonsTestSupport.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::uint8_t> BytesOf(const TepWave& w) { return {w.Bytes().begin(), w.Bytes().end()}; }

std::vector<std::uint8_t> FileBytes(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

fs::path TempDir(const std::string& name) {
  fs::path d = fs::temp_directory_path() / ("wavctrl_test_" + std::to_string(::getpid()) + "_" + name);
  fs::remove_all(d);
  fs::create_directories(d);
  return d;
}

TEST(TepWave, AssignCopiesTheBytesAndRefusesOtherClasses) {
  TepWave a, b;
  LoadWave(a, {1, 2, 3});
  int changes = 0;
  b.OnChange = [&](TObject*) { ++changes; };
  b.Assign(a);
  EXPECT_EQ(BytesOf(b), (std::vector<std::uint8_t>{1, 2, 3}));
  EXPECT_EQ(changes, 1);
  LoadWave(a, {9});  // the copy is b's own
  EXPECT_EQ(BytesOf(b), (std::vector<std::uint8_t>{1, 2, 3}));
  b.Assign(nullptr);  // nothing: bytes stay, the change still fires
  EXPECT_EQ(BytesOf(b), (std::vector<std::uint8_t>{1, 2, 3}));
  EXPECT_EQ(changes, 2);
  TStringList other;
  EXPECT_THROW(b.Assign(other), EConvertError);
  EXPECT_EQ(BytesOf(b), (std::vector<std::uint8_t>{1, 2, 3}));
  EXPECT_EQ(changes, 2);
}

TEST(TepWave, AShortStreamLeavesTheOldBytes) {
  TepWave w;
  LoadWave(w, {1, 2, 3});
  int changes = 0;
  w.OnChange = [&](TObject*) { ++changes; };
  TMemoryStream m;
  const std::uint8_t ten[10] = {};
  m.Write(ten, 10);
  m.SetPosition(4);  // Size bytes are asked for; only 6 are left
  EXPECT_THROW(w.LoadFromStream(m), EReadError);
  EXPECT_EQ(BytesOf(w), (std::vector<std::uint8_t>{1, 2, 3}));
  EXPECT_EQ(changes, 0);
  EXPECT_THROW(w.LoadFromFile("/nonexistent/dir/x.wav"), EFOpenError);
  EXPECT_EQ(BytesOf(w), (std::vector<std::uint8_t>{1, 2, 3}));
}

TEST(TepWave, TheDataValueIsTheCountAndTheBytesAndReadsBackWhole) {
  for (const std::vector<std::uint8_t>& bytes : {std::vector<std::uint8_t>{}, MakeWave(2)}) {
    SCOPED_TRACE(bytes.size());
    TepWave w;
    LoadWave(w, bytes);
    TMemoryStream m;
    w.WriteData(m);
    m.SetPosition(0);
    std::vector<std::uint8_t> all = m.ReadAll();
    ASSERT_EQ(all.size(), bytes.size() + 4);
    EXPECT_EQ(all[0] | (all[1] << 8), static_cast<int>(bytes.size()));
    TepWave back;
    LoadWave(back, {7, 7});
    m.SetPosition(0);
    back.ReadData(m);
    EXPECT_EQ(BytesOf(back), bytes);
  }
  // A count beyond the bytes there: nothing read, nothing lost.
  TMemoryStream bad;
  const std::uint8_t head[6] = {100, 0, 0, 0, 1, 2};
  bad.Write(head, 6);
  bad.SetPosition(0);
  TepWave w;
  LoadWave(w, {5});
  EXPECT_THROW(w.ReadData(bad), EReadError);
  EXPECT_EQ(BytesOf(w), std::vector<std::uint8_t>{5});
}

TEST(TepWave, SaveToFileReplacesWholeOrLeavesTheOldFile) {
  const fs::path dir = TempDir("save");
  TepWave w;
  LoadWave(w, MakeWave(3));
  const fs::path f = dir / "a.wav";
  {
    std::ofstream(f, std::ios::binary) << "old";
  }
  w.SaveToFile(f.string());
  EXPECT_EQ(FileBytes(f), MakeWave(3));
  TepWave back;
  back.LoadFromFile(f.string());
  EXPECT_EQ(BytesOf(back), MakeWave(3));

  // A target that cannot be replaced (a directory holding a file) stays as it was and no
  // half-written file is left beside it.
  const fs::path blocked = dir / "blocked";
  fs::create_directories(blocked);
  { std::ofstream(blocked / "keep") << "k"; }
  EXPECT_THROW(w.SaveToFile(blocked.string()), EStreamError);
  EXPECT_TRUE(fs::is_directory(blocked));
  EXPECT_TRUE(fs::exists(blocked / "keep"));
  EXPECT_THROW(w.SaveToFile((dir / "missing" / "b.wav").string()), EFCreateError);
  std::vector<std::string> names;
  for (auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"a.wav", "blocked"}));
  fs::remove_all(dir);
}

class PlayerTest : public ButtonsFixture {};

TEST_F(PlayerTest, OptionsMakeTheFlags) {
  struct Case {
    TOptionsSet Options;
    std::uint16_t Flags;
  };
  const Case cases[] = {
      {0, 0x0004},
      {OptionBit(wpoSync), 0x0004},
      {OptionBit(wpoAsync), 0x0005},
      {static_cast<TOptionsSet>(OptionBit(wpoSync) | OptionBit(wpoAsync)), 0x0005},
      {OptionBit(wpoNoDefault), 0x0006},
      {OptionBit(wpoLoop), 0x000D},  // a loop is always asynchronous
      {OptionBit(wpoNoStop), 0x0014},
      {0x1F, 0x001F},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.Options));
    TepWavePlayer p(nullptr);
    p.SetOptions(c.Options);
    EXPECT_EQ(p.PlayFlags(), c.Flags);
  }
  TepWavePlayer p(nullptr);
  EXPECT_TRUE(p.Enabled());
  EXPECT_EQ(p.Options(), OptionBit(wpoSync));
  EXPECT_EQ(p.PlayFlags(), 0x0004);
}

TEST_F(PlayerTest, SynchronousPlayWaitsTheSoundOutAndAsynchronousDoesNot) {
  TepWavePlayer p(nullptr);
  LoadWave(*p.Wave(), MakeWave(120));
  std::vector<std::pair<std::string, TMillis>> events;
  p.BeforePlay = [&](TObject*) { events.push_back({"before", sys_->Now()}); };
  p.AfterPlay = [&](TObject*) { events.push_back({"after", sys_->Now()}); };
  const TMillis t0 = sys_->Now();
  p.Play();
  EXPECT_EQ(events, (std::vector<std::pair<std::string, TMillis>>{{"before", t0}, {"after", t0 + 120}}));

  events.clear();
  p.SetOptions(OptionBit(wpoAsync));
  const TMillis t1 = sys_->Now();
  p.Play();
  EXPECT_EQ(events, (std::vector<std::pair<std::string, TMillis>>{{"before", t1}, {"after", t1}}));

  p.SetOptions(OptionBit(wpoLoop));
  p.Play();
  EXPECT_EQ(sys_->Now(), t1);
  auto plays = Plays();
  ASSERT_EQ(plays.size(), 3u);
  EXPECT_TRUE(plays[0].Sync);
  EXPECT_FALSE(plays[1].Sync);
  EXPECT_FALSE(plays[2].Sync);
  EXPECT_TRUE(plays[2].Loop);
}

TEST_F(PlayerTest, DisabledPlayersFireTheirEventsAndStaySilent) {
  TepWavePlayer p(nullptr);
  LoadWave(*p.Wave(), MakeWave(50));
  p.SetEnabled(false);
  int before = 0, after = 0;
  p.BeforePlay = [&](TObject*) { ++before; };
  p.AfterPlay = [&](TObject*) { ++after; };
  p.Play();
  EXPECT_EQ(before, 1);
  EXPECT_EQ(after, 1);
  EXPECT_TRUE(sink_->Events().empty());
}

TEST_F(PlayerTest, ThePlayedSoundIsACopyAndAnEmptyWaveStopsTheSound) {
  auto p = std::make_unique<TepWavePlayer>(nullptr);
  LoadWave(*p->Wave(), MakeWave(200, 0x33));
  p->SetOptions(OptionBit(wpoAsync));
  p->Play();
  LoadWave(*p->Wave(), {});  // the sound goes on from its own copy
  auto plays = Plays();
  ASSERT_EQ(plays.size(), 1u);
  EXPECT_EQ(plays[0].Bytes, MakeWave(200, 0x33));
  EXPECT_TRUE(TSoundPlayer::Instance().Playing());
  p->Play();  // 0 bytes: stops
  EXPECT_FALSE(TSoundPlayer::Instance().Playing());
  EXPECT_EQ(sink_->Events().back().Type, TSoundEvent::Stop);
}

TEST_F(PlayerTest, FreeingAnyPlayerStopsTheSound) {
  auto a = std::make_unique<TepWavePlayer>(nullptr);
  auto b = std::make_unique<TepWavePlayer>(nullptr);
  LoadWave(*a->Wave(), MakeWave(300));
  a->SetOptions(OptionBit(wpoAsync));
  a->Play();
  ASSERT_TRUE(TSoundPlayer::Instance().Playing());
  b.reset();
  EXPECT_FALSE(TSoundPlayer::Instance().Playing());
  EXPECT_EQ(sink_->Events().back().Type, TSoundEvent::Stop);
}

TEST_F(PlayerTest, AHandlerMayFreeThePlayer) {
  auto* p = new TepWavePlayer(nullptr);
  LoadWave(*p->Wave(), MakeWave(10));
  bool after = false;
  p->AfterPlay = [&](TObject*) { after = true; };
  p->BeforePlay = [p](TObject*) { delete p; };
  p->Play();
  EXPECT_FALSE(after);
  EXPECT_TRUE(Plays().empty());
}

TEST_F(PlayerTest, APlayerComesFromAFormResourceWithItsSound) {
  TClassRegistry reg(&StandardClasses());
  RegisterWavctrl(reg);
  TFormBindings bind;
  TepWavePlayer* player = nullptr;
  bind.Field("Player1", player);
  std::string bytes;
  for (std::uint8_t c : MakeWave(1)) bytes += "#" + std::to_string(c);
  const std::string text = "object F: TForm\n"
                           "  object Player1: TepWavePlayer\n"
                           "    Enabled = False\n"
                           "    Options = [wpoAsync, wpoNoStop]\n"
                           "    Wave.Data = " + bytes + "\n"
                           "  end\n"
                           "end\n";
  TForm f(nullptr);
  TFormReader(f, bind, reg, "test", nullptr).Read(text);
  ASSERT_NE(player, nullptr);
  EXPECT_FALSE(player->Enabled());
  EXPECT_EQ(player->PlayFlags(), SND_MEMORY | SND_ASYNC | SND_NOSTOP);
  EXPECT_EQ(BytesOf(*player->Wave()), MakeWave(1));
}

}  // namespace
