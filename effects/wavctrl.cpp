#include "effects/wavctrl.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "platform/sound/Sound.h"

// =======================================================================================
// TepWave

TepWave::TepWave() = default;
TepWave::~TepWave() = default;

void TepWave::Changed() { Fire(OnChange, this); }

void TepWave::Assign(const TPersistent& Source) {
  if (const auto* w = dynamic_cast<const TepWave*>(&Source)) {
    if (w != this) bytes_ = w->bytes_;
    Changed();
    return;
  }
  TPersistent::Assign(Source);
}

void TepWave::Assign(std::nullptr_t) { Changed(); }

void TepWave::LoadFromStream(TStream& Source) {
  const std::int64_t size = Source.Size();
  std::vector<std::uint8_t> next(static_cast<std::size_t>(size < 0 ? 0 : size));
  Source.ReadBuffer(next.data(), static_cast<std::int64_t>(next.size()));
  bytes_.swap(next);
  Changed();
}

void TepWave::SaveToStream(TStream& Dest) const {
  Dest.WriteBuffer(bytes_.data(), static_cast<std::int64_t>(bytes_.size()));
}

void TepWave::LoadFromFile(const std::string& FileName) {
  TFileStream f(FileName, fmOpenRead);
  LoadFromStream(f);
}

void TepWave::SaveToFile(const std::string& FileName) const {
  namespace fs = std::filesystem;
  const fs::path target(FileName);
  fs::path temp = target;
  temp += ".part";
  for (int n = 1; fs::exists(temp); ++n) {
    temp = target;
    temp += ".part" + std::to_string(n);
  }
  try {
    {
      TFileStream f(temp.string(), fmCreate);
      SaveToStream(f);
    }
    std::error_code ec;
    fs::rename(temp, target, ec);
    if (ec) throw EFCreateError("Cannot create file \"" + FileName + "\". " + ec.message());
  } catch (...) {
    std::error_code ignored;
    fs::remove(temp, ignored);
    throw;
  }
}

void TepWave::WriteData(TStream& Dest) const {
  const auto n = static_cast<std::uint32_t>(bytes_.size());
  const std::uint8_t count[4] = {static_cast<std::uint8_t>(n), static_cast<std::uint8_t>(n >> 8),
                                 static_cast<std::uint8_t>(n >> 16), static_cast<std::uint8_t>(n >> 24)};
  Dest.WriteBuffer(count, 4);
  SaveToStream(Dest);
}

void TepWave::ReadData(TStream& Source) {
  std::uint8_t count[4];
  Source.ReadBuffer(count, 4);
  const std::uint32_t n = count[0] | (count[1] << 8) | (count[2] << 16) | (static_cast<std::uint32_t>(count[3]) << 24);
  const std::int64_t left = Source.Size() - Source.Position();
  if (static_cast<std::int64_t>(n) > left) throw EReadError("Stream read error");
  std::vector<std::uint8_t> buf(n);
  Source.ReadBuffer(buf.data(), n);
  TMemoryStream data;
  data.Write(buf.data(), n);
  data.SetPosition(0);
  LoadFromStream(data);
}

// =======================================================================================
// TepWavePlayer

TepWavePlayer::TepWavePlayer(TComponent* AOwner)
    : TComponent(AOwner), playFlags_(SND_MEMORY), wave_(std::make_unique<TepWave>()) {}

TepWavePlayer::~TepWavePlayer() { sndPlaySoundA(nullptr, 0, 0); }

void TepWavePlayer::SetOptions(TOptionsSet v) {
  if (v == options_) return;
  options_ = v;
  std::uint16_t f = SND_MEMORY;
  if (v & OptionBit(wpoAsync)) f |= SND_ASYNC;
  if (v & OptionBit(wpoNoDefault)) f |= SND_NODEFAULT;
  // A loop never ends by itself: waiting for it would hang the caller.
  if (v & OptionBit(wpoLoop)) f |= SND_LOOP | SND_ASYNC;
  if (v & OptionBit(wpoNoStop)) f |= SND_NOSTOP;
  playFlags_ = f;
}

void TepWavePlayer::Play() {
  TAliveGuard alive(this);
  Fire(BeforePlay, this);
  if (!alive) return;
  if (enabled_) {
    auto bytes = wave_->Bytes();
    sndPlaySoundA(bytes.empty() ? nullptr : bytes.data(), bytes.size(), playFlags_);
    if (!alive) return;
  }
  Fire(AfterPlay, this);
}

// =======================================================================================
// Form resources

void RegisterWavctrl(TClassRegistry& reg) {
  using P = TepWavePlayer;
  using V = const TFormValue&;
  using R = TFormReader&;
  const char* k = "TepWavePlayer";
  reg.Register(k, "TComponent", [](TComponent* owner) -> TComponent* { return new TepWavePlayer(owner); });
  reg.PropertyOf<P>(k, "Enabled", [](P& c, V v, R r) { c.SetEnabled(r.AsBool(v)); });
  reg.PropertyOf<P>(k, "Options", [](P& c, V v, R r) {
    c.SetOptions(static_cast<TOptionsSet>(r.AsSet(v, {"wpoSync", "wpoAsync", "wpoNoDefault", "wpoLoop", "wpoNoStop"})));
  });
  reg.PropertyOf<P>(k, "Wave.Data", [](P& c, V v, R r) {
    const std::string& s = r.AsString(v);
    TMemoryStream m;
    m.Write(s.data(), static_cast<std::int64_t>(s.size()));
    m.SetPosition(0);
    c.Wave()->LoadFromStream(m);
  });
  reg.PropertyOf<P>(k, "BeforePlay", [](P& c, V v, R r) { c.BeforePlay = r.Handler<TNotifyEvent>(v, "BeforePlay"); });
  reg.PropertyOf<P>(k, "AfterPlay", [](P& c, V v, R r) { c.AfterPlay = r.Handler<TNotifyEvent>(v, "AfterPlay"); });
}
