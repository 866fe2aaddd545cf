#pragma once
// Shared by the button and sound tests: the forms tests' window system on a virtual clock
// with the headless display and scripted boxes, a shown form, pointer and key input at control points through the
// input queue, a log of events, a recording sound sink and wave files made and loaded in code.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "effects/wavctrl.h"
#include "platform/forms/Forms.h"
#include "platform/forms/FormsTestSupport.h"
#include "platform/sound/Sound.h"

// Plain colours the button tests paint and probe with.
inline constexpr TColor kRed = RGB(255, 0, 0);
inline constexpr TColor kBlue = RGB(0, 0, 255);
inline constexpr TColor kGreen = RGB(0, 255, 0);
inline constexpr TColor kBlack = RGB(0, 0, 0);
inline constexpr TColor kWhite = RGB(255, 255, 255);

// A RIFF/PCM wave of 8000 samples a second, 8-bit mono: ms milliseconds of a fill byte.
inline std::vector<std::uint8_t> MakeWave(int ms, std::uint8_t fill = 0x80) {
  const std::uint32_t samples = static_cast<std::uint32_t>(ms) * 8;
  std::vector<std::uint8_t> b(44 + samples, fill);
  auto put = [&b](std::size_t at, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
  };
  auto tag = [&b](std::size_t at, const char* t) {
    for (int i = 0; i < 4; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(t[i]);
  };
  tag(0, "RIFF");
  put(4, 36 + samples, 4);
  tag(8, "WAVE");
  tag(12, "fmt ");
  put(16, 16, 4);
  put(20, 1, 2);     // PCM
  put(22, 1, 2);     // mono
  put(24, 8000, 4);  // samples a second
  put(28, 8000, 4);  // bytes a second
  put(32, 1, 2);     // block
  put(34, 8, 2);     // bits
  tag(36, "data");
  put(40, samples, 4);
  return b;
}

// Bytes into a wave holder, as a stream would bring them.
inline void LoadWave(TepWave& w, const std::vector<std::uint8_t>& bytes) {
  TMemoryStream m;
  m.Write(bytes.data(), static_cast<std::int64_t>(bytes.size()));
  m.SetPosition(0);
  w.LoadFromStream(m);
}

class ButtonsFixture : public FormsFixture {
 protected:
  ButtonsFixture() {
    auto sink = std::make_unique<TRecordingSink>();
    sink_ = sink.get();
    TSoundPlayer::Instance().SetSink(std::move(sink));
    Application()->OnException = [this](TObject*, const std::exception& e) { errors_.push_back(e.what()); };
    form_ = std::make_unique<TForm>(nullptr);
    form_->SetBounds(100, 100, 240, 160);
    form_->SetColor(RGB(200, 200, 200));
    form_->Show();
    sys_->ProcessMessages();
  }
  ~ButtonsFixture() override {
    form_.reset();
    Application()->OnException = nullptr;
    TSoundPlayer::Instance().SetSink(nullptr);
  }

  // The pointer to a client point of c (through the queue, as a driver would move it).
  void MoveTo(TControl& c, int x, int y) {
    TPoint s = c.ClientToScreen({x, y});
    sys_->InjectMouseMove(s.X, s.Y);
    sys_->ProcessMessages();
  }
  void Press(TControl& c, int x, int y, TInputButton b = ibLeft) {
    TPoint s = c.ClientToScreen({x, y});
    sys_->InjectMouseMove(s.X, s.Y);
    sys_->InjectMouseDown(s.X, s.Y, b);
    sys_->ProcessMessages();
  }
  void Release(TControl& c, int x, int y, TInputButton b = ibLeft) {
    TPoint s = c.ClientToScreen({x, y});
    sys_->InjectMouseMove(s.X, s.Y);
    sys_->InjectMouseUp(s.X, s.Y, b);
    sys_->ProcessMessages();
  }
  void Click(TControl& c, int x, int y) {
    Press(c, x, y);
    Release(c, x, y);
  }
  void Key(unsigned vk, bool down) {
    if (down)
      sys_->InjectKeyDown(vk);
    else
      sys_->InjectKeyUp(vk);
    sys_->ProcessMessages();
  }
  // The pointer away from every window.
  void Away() {
    sys_->InjectMouseMove(5, 5);
    sys_->ProcessMessages();
  }

  // What the form shows at a point of a control.
  TColor Shown(TControl& c, int x, int y) {
    TBitmap shot;
    sys_->ComposeWindow(form_->Handle(), shot);
    TPoint p = form_->ScreenToClient(c.ClientToScreen({x, y}));
    if (p.X < 0 || p.Y < 0 || p.X >= shot.Width() || p.Y >= shot.Height()) return clNone;
    return PixelToColor(shot.ScanLine(p.Y)[p.X]);
  }

  // Handlers that write into log_.
  TNotifyEvent Note(const std::string& what) {
    return [this, what](TObject*) { log_.push_back(what); };
  }
  TMouseEvent NoteMouse(const std::string& what) {
    return [this, what](TObject*, TMouseButton b, TShiftState, int, int) {
      log_.push_back(what + (b == mbLeft ? " left" : b == mbRight ? " right" : " middle"));
    };
  }

  std::vector<TSoundEvent> Plays() const {
    std::vector<TSoundEvent> out;
    for (auto& e : sink_->Events())
      if (e.Type == TSoundEvent::Play) out.push_back(e);
    return out;
  }

  TRecordingSink* sink_ = nullptr;
  std::unique_ptr<TForm> form_;
  std::vector<std::string> log_;
  std::vector<std::string> errors_;
};
