// The sample form with every effect control, headless: written as a PNG picture into the
// build folder, looked at by probes, and clicked through the input queue.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "effects/ButtonsTestSupport.h"
#include "effects/SampleForm.h"

namespace {

class SampleTest : public ButtonsFixture {
 protected:
  TColor At(TBitmap& shot, TControl& c, int x, int y) {
    TPoint p = sample_->ScreenToClient(c.ClientToScreen({x, y}));
    return PixelToColor(shot.ScanLine(p.Y)[p.X]);
  }
  std::unique_ptr<TEffectsSampleForm> sample_;
};

TEST_F(SampleTest, TheFormIsWrittenAsAPictureAndTakesClicks) {
  sample_ = std::make_unique<TEffectsSampleForm>(nullptr);
  {
    auto wave = MakeWave(30);
    TMemoryStream m;
    m.Write(wave.data(), static_cast<std::int64_t>(wave.size()));
    m.SetPosition(0);
    sample_->Click->Wave()->LoadFromStream(m);
  }
  sample_->Show();
  sys_->ProcessMessages();
  const char* bin = std::getenv("BADUK_BINARY_DIR");
  const std::filesystem::path out = std::filesystem::path(bin ? bin : ".") / "effects_sample.png";
  sys_->SavePicture(sample_->Handle(), out.string());
  EXPECT_GT(std::filesystem::file_size(out), 1000u);

  TBitmap shot;
  sys_->ComposeWindow(sample_->Handle(), shot);
  ASSERT_EQ(shot.Width(), 440);
  // The down member of the group: the checkerboard inside its sunken frame.
  EXPECT_EQ(At(shot, *sample_->GroupA, 1, 1), RGB(0xFF, 0xFF, 0xFF));
  EXPECT_EQ(At(shot, *sample_->GroupA, 2, 1), RGB(0xD8, 0xD8, 0xD8));
  // Its partner is up: a raised frame on a plain face.
  EXPECT_EQ(At(shot, *sample_->GroupB, 0, 0), ColorToRGB(clBtnHighlight));
  EXPECT_EQ(At(shot, *sample_->GroupB, 2, 2), RGB(0xD8, 0xD8, 0xD8));
  // An arrow button shows the panel around its arrow and the arrow's colour in it.
  EXPECT_EQ(At(shot, *sample_->Arrows[0], 2, 20), RGB(0xA8, 0xC0, 0xD8));
  EXPECT_EQ(At(shot, *sample_->Arrows[0], 12, 10), RGB(0x30, 0x30, 0x80));
  // The blended button: half its white over the form's colour.
  EXPECT_EQ(At(shot, *sample_->Blend, 3, 3), RGB(0xF3, 0xEF, 0xE7));

  // Clicks through the input queue.
  auto click = [&](TControl& c, int x, int y) {
    TPoint s = c.ClientToScreen({x, y});
    sys_->InjectClick(s.X, s.Y);
    sys_->ProcessMessages();
    clock_->Advance(1000);
  };
  click(*sample_->Captions[1], 30, 12);
  click(*sample_->Arrows[4], 12, 11);
  click(*sample_->GroupB, 10, 10);
  EXPECT_EQ(sample_->Log, (std::vector<std::string>{"caption Open", "arrow 5", "speed &B"}));
  EXPECT_TRUE(sample_->GroupB->Down());
  EXPECT_FALSE(sample_->GroupA->Down());
  EXPECT_EQ(Plays().size(), 1u);  // the caption button's click sound
  sample_.reset();
}

}  // namespace
