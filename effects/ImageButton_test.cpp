// The picture button's state table, driven by synthetic input on the virtual clock.
#include "effects/ImageButton.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "effects/EffectsTestSupport.h"
#include "platform/forms/FormsTestSupport.h"

namespace {

// One pixel is enough: Shown reads only pixel (0, 0), and each held picture gets its own colour.
std::unique_ptr<TPicture> OnePixel(TColor c) {
  auto p = std::make_unique<TPicture>();
  p->SetBitmap(Filled(1, 1, c));
  return p;
}

// Which of the four pictures the button shows: 'u'p, 'o'ver, 'd'own, 'x' disabled,
// ' ' nothing.
char Shown(TImageButton& b) {
  // Tested before any pixel is read, so a blanked button gives ' '.
  if (b.Picture()->Empty()) return ' ';
  switch (At(*b.Picture()->Bitmap(), 0, 0)) {
    case clRed: return 'u';
    case clLime: return 'o';
    case clBlue: return 'd';
    case clYellow: return 'x';
    default: return '?';
  }
}

class ImageButtonTest : public TOnFormFixture<TImageButton> {
 protected:
  ImageButtonTest() {
    // The button covers form x 10 to 17 and y 10 to 15.
    button = Place(40, 30, clWhite, Bounds(10, 10, 8, 6));
    button->SetPictureDisable(*OnePixel(clYellow));
    button->SetPictureDown(*OnePixel(clBlue));
    button->SetPictureOver(*OnePixel(clLime));
    // Set while enabled, the up picture is also shown at once, so the button starts as 'u' with
    // state 3.
    button->SetPictureUp(*OnePixel(clRed));
    button->OnClick = [this](TObject*) { ++clicks; };
    button->OnMouseDown = [this](TObject*, TMouseButton b, TShiftState, int, int) {
      // Left presses and other presses are counted apart; ups counts releases of any button.
      ++(b == mbLeft ? downs : rightDowns);
    };
    button->OnMouseUp = [this](TObject*, TMouseButton, TShiftState, int, int) { ++ups; };
    ShowForm();
  }

  // Input at a point of the form; the clock moves on after each, so no two presses make
  // a double click.
  void Input(const std::function<void(int, int)>& inject, int x, int y) {
    // Injection takes screen points, so form points are converted first.
    const TPoint s = form.ClientToScreen({x, y});
    inject(s.X, s.Y);
    // Delivered before the checks, so each step's effect is already visible when the test looks.
    sys_->ProcessMessages();
    sys_->RunFor(1000);
  }
  void Move(int x, int y) { Input([this](int sx, int sy) { sys_->InjectMouseMove(sx, sy); }, x, y); }
  void Down(int x, int y, TInputButton b = ibLeft) {
    Input([this, b](int sx, int sy) { sys_->InjectMouseDown(sx, sy, b); }, x, y);
  }
  void Up(int x, int y, TInputButton b = ibLeft) {
    Input([this, b](int sx, int sy) { sys_->InjectMouseUp(sx, sy, b); }, x, y);
  }

  TImageButton* button = nullptr;
  int clicks = 0, downs = 0, rightDowns = 0, ups = 0;
};

TEST_F(ImageButtonTest, CreatedNormalAndEnabledWithFourEmptyPictures) {
  TImageButton b(nullptr);
  EXPECT_EQ(b.State(), 3);
  EXPECT_TRUE(b.Enabled());
  EXPECT_TRUE(b.PictureDisable()->Empty() && b.PictureDown()->Empty() && b.PictureOver()->Empty() &&
              b.PictureUp()->Empty());
}

// Traced: after the release inside, the state is 0 and moving inside sends no enter, so 'u' stays
// until leave gives 3 and enter gives 2. The right button has no table entry, so its press and
// release leave state 2. While disabled, Swap does nothing and no event is counted; enabling under
// the pointer gives 3, not 2.
TEST_F(ImageButtonTest, StateTableWithEventCounts) {
  // Inside is (12, 12), outside (30, 25).
  struct Step {
    const char* what;
    std::function<void()> act;
    int state;
    char shown;
    int clicks, downs, ups, rightDowns;
  } steps[] = {
      {"enter", [&] { Move(12, 12); }, 2, 'o', 0, 0, 0, 0},
      {"press", [&] { Down(12, 12); }, 1, 'd', 0, 1, 0, 0},
      {"drag out", [&] { Move(30, 25); }, 3, 'u', 0, 1, 0, 0},
      {"drag back", [&] { Move(13, 12); }, 2, 'o', 0, 1, 0, 0},
      {"release inside clicks", [&] { Up(13, 12); }, 0, 'u', 1, 1, 1, 0},
      {"move inside: over does not come back", [&] { Move(14, 13); }, 0, 'u', 1, 1, 1, 0},
      {"leave", [&] { Move(30, 25); }, 3, 'u', 1, 1, 1, 0},
      {"enter again", [&] { Move(12, 12); }, 2, 'o', 1, 1, 1, 0},
      {"press again", [&] { Down(12, 12); }, 1, 'd', 1, 2, 1, 0},
      {"leave while held", [&] { Move(30, 25); }, 3, 'u', 1, 2, 1, 0},
      {"release outside: no click", [&] { Up(30, 25); }, 0, 'u', 1, 2, 2, 0},
      {"enter after", [&] { Move(12, 12); }, 2, 'o', 1, 2, 2, 0},
      {"right press", [&] { Down(12, 12, ibRight); }, 2, 'o', 1, 2, 2, 1},
      {"right release", [&] { Up(12, 12, ibRight); }, 2, 'o', 1, 2, 3, 1},
      {"disable", [&] { button->SetEnabled(false); }, 0, 'x', 1, 2, 3, 1},
      {"disabled: press", [&] { Down(12, 12); }, 0, 'x', 1, 2, 3, 1},
      {"disabled: release", [&] { Up(12, 12); }, 0, 'x', 1, 2, 3, 1},
      {"disabled: leave", [&] { Move(30, 25); }, 0, 'x', 1, 2, 3, 1},
      {"disabled: enter", [&] { Move(12, 12); }, 0, 'x', 1, 2, 3, 1},
      {"enable under the pointer", [&] { button->SetEnabled(true); }, 3, 'u', 1, 2, 3, 1},
      {"enable again", [&] { button->SetEnabled(true); }, 3, 'u', 1, 2, 3, 1},
  };
  for (const Step& s : steps) {
    s.act();
    // Opened after the action, so a failing check names the step it follows.
    SCOPED_TRACE(s.what);
    EXPECT_EQ(button->State(), s.state);
    EXPECT_EQ(Shown(*button), s.shown);
    EXPECT_EQ(clicks, s.clicks);
    EXPECT_EQ(downs, s.downs);
    EXPECT_EQ(ups, s.ups);
    EXPECT_EQ(rightDowns, s.rightDowns);
  }
  // The form shows the picture too: the up picture at the button's corner.
  sys_->ProcessMessages();
  EXPECT_EQ(Probe(form, 10, 10), clRed);
}

TEST_F(ImageButtonTest, HandlersSeeTheStateBeforeTheSwap) {
  std::string seen;
  button->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) {
    seen += std::to_string(button->State()) + Shown(*button) + " ";
  };
  button->OnClick = [&](TObject*) { seen += std::to_string(button->State()) + Shown(*button); };
  Move(12, 12);
  Down(12, 12);
  Up(12, 12);
  // OnMouseDown runs before the press swap and sees the over state, 2o; OnClick runs inside the
  // release before its swap and sees the down state, 1d.
  EXPECT_EQ(seen, "2o 1d");
}

TEST_F(ImageButtonTest, HandlerThatDisablesKeepsTheDisabledPicture) {
  // Both rounds start enabled and outside, then enter, press and release; only the handler that
  // disables differs.
  for (bool inClick : {false, true}) {
    button->SetEnabled(true);
    Move(30, 25);
    auto disable = [this](TObject*) { button->SetEnabled(false); };
    button->OnClick = inClick ? TNotifyEvent(disable) : nullptr;
    button->OnMouseDown = [&, inClick](TObject* s, TMouseButton, TShiftState, int, int) {
      if (!inClick) disable(s);
    };
    Move(12, 12);
    Down(12, 12);
    Up(12, 12);
    SCOPED_TRACE(inClick ? "OnClick" : "OnMouseDown");
    // Once enabled_ is false, the swap after the handler is skipped, so neither the press nor the
    // release replaces the disabled picture.
    EXPECT_EQ(button->State(), 0);
    EXPECT_EQ(Shown(*button), 'x');
  }
}

TEST_F(ImageButtonTest, HandlerThatFreesTheButtonLeavesTheFormWorking) {
  button->OnClick = [this](TObject*) {
    delete button;
    button = nullptr;
  };
  Move(12, 12);
  Down(12, 12);
  // The release's click frees the button; the swap after it is skipped because the button no
  // longer lives.
  Up(12, 12);
  EXPECT_EQ(button, nullptr);
  Move(30, 25);
  Move(12, 12);
  Down(12, 12);
  Up(12, 12);
  // With the button gone, the form's own white shows at its former place after more input.
  EXPECT_EQ(Probe(form, 12, 12), clWhite);
}

TEST_F(ImageButtonTest, ThrowingHandlersLeaveNothingShownDown) {
  // One IDOK for each of the two failures below.
  boxes_.Push(IDOK);
  boxes_.Push(IDOK);
  button->OnClick = [](TObject*) { throw std::runtime_error("click failed"); };
  Move(12, 12);
  Down(12, 12);
  Up(12, 12);
  // The click threw inside the release; the swap still ran on the way out, so the button ends
  // released.
  EXPECT_EQ(button->State(), 0);
  EXPECT_EQ(Shown(*button), 'u');

  // A press whose handler throws loses its capture to the error box and ends released:
  // the release then clicks nothing.
  button->OnClick = [this](TObject*) { ++clicks; };
  button->OnMouseDown = [](TObject*, TMouseButton, TShiftState, int, int) {
    throw std::runtime_error("press failed");
  };
  Move(30, 25);
  Move(12, 12);
  Down(12, 12);
  // The press swap ran to 1 despite the throw; the error box then takes the capture and the press
  // ends released (0) with the up picture.
  EXPECT_EQ(button->State(), 0);
  EXPECT_EQ(Shown(*button), 'u');
  Up(12, 12);
  EXPECT_EQ(clicks, 0);
  // Boxes come in the order of the failures: the click's, then the press's.
  ASSERT_EQ(boxes_.Boxes().size(), 2u);
  EXPECT_EQ(boxes_.Boxes()[0].Text, "click failed");
  EXPECT_EQ(boxes_.Boxes()[1].Text, "press failed");
}

TEST_F(ImageButtonTest, PictureAssignmentsAndRepeatedPress) {
  Move(12, 12);
  button->SetPictureUp(*OnePixel(clRed));  // while over: shown at once, state kept
  EXPECT_EQ(Shown(*button), 'u');
  // SetPictureUp while enabled shows the up picture at once without leaving state 2.
  EXPECT_EQ(button->State(), 2);
  // A second press without a release shows nothing new.
  button->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(2, 2));
  EXPECT_EQ(Shown(*button), 'd');
  button->SetPictureDown(*OnePixel(clLime));  // held only
  button->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(2, 2));
  // The state is already 1, so the swap is skipped: still the blue 'd', not the new lime down
  // picture, which would read as 'o'.
  EXPECT_EQ(Shown(*button), 'd');
  button->Perform(WM_LBUTTONUP, 0, MakeLParam(2, 2));
  // An empty disabled picture blanks the button; a new one shows while disabled.
  button->SetPictureDisable(TPicture());
  button->SetEnabled(false);
  // Disabling copies the empty disabled picture, blanking the image.
  EXPECT_EQ(Shown(*button), ' ');
  button->SetPictureDisable(*OnePixel(clYellow));
  EXPECT_EQ(Shown(*button), 'x');
  button->SetPictureUp(*OnePixel(clRed));  // held only while disabled
  EXPECT_EQ(Shown(*button), 'x');
}

TEST_F(ImageButtonTest, StoredDisabledShowsTheStoredPictureAfterLoading) {
  TImageButton b(nullptr);
  b.SetLoading(true);
  b.Picture()->SetBitmap(Filled(1, 1, clYellow));  // the form's stored look
  // While loading, only the state becomes 0; the stored yellow Picture stays instead of being
  // blanked by the empty PictureDisable.
  b.SetEnabled(false);                             // PictureDisable still empty
  b.PictureDisable()->SetBitmap(Filled(1, 1, clYellow));
  b.SetLoading(false);
  EXPECT_EQ(Shown(b), 'x');
  EXPECT_FALSE(b.Enabled());
  EXPECT_EQ(b.State(), 0);
}

}  // namespace

namespace {

TEST_F(ImageButtonTest, StoredDisabledInAFormShowsItsStoredPicture) {
  TTestModule res;
  res.Add("OFF", Filled(3, 2, clYellow));
  res.Add("UP", Filled(3, 2, clRed));
  res.Add("OVER", Filled(3, 2, clLime));
  res.Add("DOWN", Filled(3, 2, clBlue));
  TForm f(nullptr);
  // Enabled = False is read while loading, so it only sets state 0; Picture.Resource supplies the
  // shown yellow OFF picture.
  ReadEffectsForm(f, R"(object Grid: TForm
  object NextBtn: TImageButton
    Left = 4
    Top = 5
    Width = 10
    Height = 10
    Cursor = crHandPoint
    AutoSize = True
    Center = True
    Enabled = False
    Picture.Resource = 'OFF'
    PictureDisable.Resource = 'OFF'
    PictureDown.Resource = 'DOWN'
    PictureOver.Resource = 'OVER'
    PictureUp.Resource = 'UP'
  end
end
)", res.Handle());
  auto* b = dynamic_cast<TImageButton*>(f.FindComponent("NextBtn"));
  ASSERT_NE(b, nullptr);
  EXPECT_FALSE(b->Enabled());
  EXPECT_EQ(b->State(), 0);
  EXPECT_EQ(Shown(*b), 'x');
  EXPECT_EQ(b->Width(), 3);  // AutoSize took the picture's size
  b->SetEnabled(true);
  // Enabling copies the held UP picture, loaded from the form, into Picture.
  EXPECT_EQ(Shown(*b), 'u');
  // The down and over pictures were loaded into the held pictures from their 3 x 2 resources.
  EXPECT_EQ(b->PictureDown()->Width(), 3);
  EXPECT_EQ(b->PictureOver()->Width(), 3);
}

}  // namespace
