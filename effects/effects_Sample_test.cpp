// The sample form with every effect control, headless: written as a PNG picture into the
// build folder, looked at by probes, and clicked through the input queue.

#include <gtest/gtest.h>

#include <filesystem>

#include "effects/ButtonsTestSupport.h"
#include "effects/EffectsTestSupport.h"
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
  LoadWave(*sample_->Click->Wave(), MakeWave(30));
  sample_->Show();
  sys_->ProcessMessages();
  const std::filesystem::path out = std::filesystem::path(BADUK_BINARY_DIR) / "effects_sample.png";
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

  // The header tiles its picture inside the bevels; the progress panel shows 57 %.
  EXPECT_EQ(At(shot, *sample_->Header, 6, 6), RGB(0xB0, 0x98, 0x70));
  EXPECT_EQ(At(shot, *sample_->Header, 9, 6), RGB(0xC8, 0xB8, 0x98));
  EXPECT_EQ(sample_->Progress->Percent(), 57);
  EXPECT_EQ(At(shot, *sample_->Progress, 20, 17), RGB(0x30, 0x60, 0xB0));
  EXPECT_EQ(At(shot, *sample_->Progress, 280, 17), RGB(0xFF, 0xFF, 0xFF));
  // The picture button shows its up picture.
  EXPECT_EQ(At(shot, *sample_->Picture, 16, 16), RGB(0x40, 0x90, 0x40));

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
  click(*sample_->Picture, 16, 16);
  EXPECT_EQ(sample_->Log, (std::vector<std::string>{"caption Open", "arrow 5", "speed &B", "picture"}));
  EXPECT_TRUE(sample_->GroupB->Down());
  EXPECT_FALSE(sample_->GroupA->Down());
  EXPECT_EQ(Plays().size(), 1u);  // the caption button's click sound
  sample_.reset();
}

// Every effect class placed by one form text, pictures from the form's module.
TEST_F(SampleTest, EveryEffectClassComesFromAFormText) {
  TTestModule module;
  module.Add("ARROW1", TEffectsSampleForm::Arrow(0));
  module.Add("STRIP", TEffectsSampleForm::Strip(16, 16));
  TBitmap tile(6, 6);
  tile.Canvas()->Brush->Color = RGB(1, 2, 3);
  tile.Canvas()->FillRect(Rect(0, 0, 6, 6));
  module.Add("TILE", tile);
  TClassRegistry classes(&StandardClasses());
  RegisterEffectClasses(classes);
  TFormBindings bind;
  TepFocusButton* arrow = nullptr;
  TepSpeedButton* step = nullptr;
  TepImagePanel* header = nullptr;
  TepWavePlayer* sound = nullptr;
  bind.Field("Arrow1", arrow);
  bind.Field("StepB", step);
  bind.Field("Header", header);
  bind.Field("Snd", sound);
  const std::string text =
      "object F: TForm\n"
      "  object Tile: TepBitmap\n    Bitmap.Resource = 'TILE'\n  end\n"
      "  object Snd: TepWavePlayer\n    Options = [wpoAsync]\n  end\n"
      "  object Header: TepImagePanel\n    Left = 6\n    Top = 4\n    Width = 417\n    Height = 30\n"
      "    Wallpaper = Tile\n"
      "    object StepB: TepSpeedButton\n      Left = 2\n      Top = 2\n      Width = 16\n      Height = 16\n"
      "      Glyph.Resource = 'STRIP'\n      NumGlyphs = 4\n      Spacing = 0\n      ActiveSound = Snd\n"
      "    end\n"
      "  end\n"
      "  object Arrow1: TepFocusButton\n    Left = 10\n    Top = 40\n    Width = 25\n    Height = 23\n"
      "    Transparent = True\n    Glyph.Resource = 'ARROW1'\n    ClickSound = Snd\n  end\n"
      "  object Pic: TImageButton\n    Left = 50\n    Top = 40\n    PictureUp.Resource = 'ARROW1'\n  end\n"
      "  object Bar: TepStatusProgressPanel\n    Left = 80\n    Top = 40\n    Progress = 57\n  end\n"
      "end\n";
  TForm f(nullptr);
  TFormReader(f, bind, classes, "sample", module.Handle()).Read(text);
  ASSERT_NE(arrow, nullptr);
  ASSERT_NE(step, nullptr);
  EXPECT_EQ(arrow->Glyph()->Width(), 22);
  EXPECT_EQ(arrow->Glyph()->Height(), 21);
  EXPECT_TRUE(arrow->Transparent());
  EXPECT_EQ(arrow->ClickSound(), sound);
  EXPECT_EQ(step->Glyph()->Width(), 64);
  EXPECT_EQ(step->NumGlyphs(), 4);
  EXPECT_EQ(step->Parent(), header);
  EXPECT_EQ(step->ActiveSound(), sound);
  // An unknown picture is a form error naming it.
  const std::string bad = "object F: TForm\n  object B: TepFocusButton\n    Glyph.Resource = 'NONE'\n  end\nend\n";
  TForm g(nullptr);
  TFormBindings none;
  try {
    TFormReader(g, none, classes, "bad", module.Handle()).Read(bad);
    ADD_FAILURE() << "no error";
  } catch (const EFormReadError& e) {
    EXPECT_NE(std::string(e.what()).find("NONE"), std::string::npos) << e.what();
  }
}

}  // namespace
