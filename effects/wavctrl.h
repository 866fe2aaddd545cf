#pragma once
// Short interface sounds kept inside a form: TepWave holds the bytes of one whole wave file
// (RIFF header included) and streams them as the raw-bytes value "Data"; TepWavePlayer owns
// a wave and plays it from memory through sndPlaySoundA with flags made from its Options.
//
// The sound service copies the bytes when play starts, so a wave may change or go while its
// sound plays. A looping sound is always asynchronous. Loading is all or nothing, and
// SaveToFile leaves an existing file as it was when the new one cannot be written whole.

#include <cstdint>
#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/forms/Classes.h"
#include "platform/forms/FormReader.h"
#include "platform/forms/Streams.h"

class TepWave : public TPersistent {
 public:
  TepWave();
  ~TepWave() override;

  // A copy of another wave's bytes, or (nullptr) the bytes as they are; OnChange either
  // way. Any other source raises EConvertError and changes nothing.
  void Assign(const TPersistent& Source) override;
  void Assign(std::nullptr_t);

  // Reads as many bytes as Source's Size from its current position. Fewer bytes left
  // raises EReadError and keeps the old bytes.
  virtual void LoadFromStream(TStream& Source);
  virtual void SaveToStream(TStream& Dest) const;
  // EFOpenError (the bytes kept) when the file cannot be read.
  virtual void LoadFromFile(const std::string& FileName);
  // Writes a new file beside the old one and puts it in place only when it is complete:
  // EFCreateError or EWriteError leave an existing file untouched.
  virtual void SaveToFile(const std::string& FileName) const;

  // The raw-bytes value "Data" of a form: its byte count (32 bits, little-endian), then the
  // bytes. Written for every wave, an empty one too. Reading is all or nothing.
  void WriteData(TStream& Dest) const;
  void ReadData(TStream& Source);

  std::span<const std::uint8_t> Bytes() const { return bytes_; }
  std::size_t Size() const { return bytes_.size(); }

  TNotifyEvent OnChange;

 protected:
  void Changed();

 private:
  std::vector<std::uint8_t> bytes_;
};

enum TepWavePlayOpt : std::uint8_t { wpoSync = 0, wpoAsync = 1, wpoNoDefault = 2, wpoLoop = 3, wpoNoStop = 4 };
// A set of TepWavePlayOpt: bit n for value n.
using TOptionsSet = std::uint8_t;
constexpr TOptionsSet OptionBit(TepWavePlayOpt o) { return static_cast<TOptionsSet>(1u << o); }

class TepWavePlayer : public TComponent {
 public:
  explicit TepWavePlayer(TComponent* AOwner);
  // Stops whatever wave sound the process plays.
  ~TepWavePlayer() override;

  bool Enabled() const { return enabled_; }
  void SetEnabled(bool v) { enabled_ = v; }
  TOptionsSet Options() const { return options_; }
  void SetOptions(TOptionsSet v);
  // The flags handed to sndPlaySoundA.
  std::uint16_t PlayFlags() const { return playFlags_; }
  TepWave* Wave() { return wave_.get(); }
  const TepWave* Wave() const { return wave_.get(); }
  // A copy of w's bytes.
  void SetWave(const TepWave& w) { wave_->Assign(w); }

  // BeforePlay; the sound when Enabled (a wave of 0 bytes stops the one playing); AfterPlay.
  // A handler may free the player: nothing touches it afterwards.
  void Play();

  TNotifyEvent BeforePlay;
  TNotifyEvent AfterPlay;

 private:
  bool enabled_ = true;
  TOptionsSet options_ = OptionBit(wpoSync);
  std::uint16_t playFlags_;
  std::unique_ptr<TepWave> wave_;
};

// TepWavePlayer for form resources; its sound as "Wave.Data", a string of the file's bytes.
void RegisterWavctrl(TClassRegistry& reg);
