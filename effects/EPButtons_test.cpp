// The speed button and the focus button on the virtual clock with input through the queue:
// their state tables, event order and counts, groups, keys, focus, capture, sounds, the
// checkerboard and the focus mark by pixel probes, and handlers that free or throw.

#include "effects/EPButtons.h"

#include <gtest/gtest.h>

#include <memory>

#include "effects/ButtonsTestSupport.h"
#include "effects/EffectsTestSupport.h"
#include "effects/wavctrl.h"
#include "platform/forms/Label.h"
#include "platform/forms/Panel.h"

namespace {

// The face colour shared by the focus-mark tests; its inverse, 255 minus 0xD8, gives the 0x27
// those tests expect under the dotted mark.
constexpr TColor kFace = RGB(0xD8, 0xD8, 0xD8);

using Log = std::vector<std::string>;

// A button of class B on parent whose clicks and mouse buttons write into the log.
class LoggedButtons : public ButtonsFixture {
 protected:
  // Creates a button of class B owned by the fixture's form, so the form frees it unless a test
  // deletes it first. Clicks log "click", and mouse buttons log "down"/"up" plus the button name,
  // so each test compares one ordered list of events.
  template <class B>
  B* MakeLogged(TWinControl* parent, int left, int top, int w, int h) {
    auto* b = new B(form_.get());
    b->SetParent(parent);
    b->SetBounds(left, top, w, h);
    b->OnClick = Note("click");
    b->OnMouseDown = NoteMouse("down");
    b->OnMouseUp = NoteMouse("up");
    return b;
  }
};

class SpeedTest : public LoggedButtons {
 protected:
  // Speed buttons also log double clicks as "dbl". The queue is drained after creation so that
  // pending creation messages do not land in the log of the first step.
  TepSpeedButton* Make(TWinControl* parent, int left, int top, int w = 30, int h = 20) {
    auto* b = MakeLogged<TepSpeedButton>(parent, left, top, w, h);
    b->OnDblClick = Note("dbl");
    sys_->ProcessMessages();
    return b;
  }
};

// The defaults of a speed button with no owner: a 25 x 25 face, glyph spacing 4, margin -1 (the
// value the setters fall back to), a white pattern colour and no bevel frame.
TEST_F(SpeedTest, Defaults) {
  TepSpeedButton b(nullptr);
  EXPECT_EQ(b.Width(), 25);
  EXPECT_EQ(b.Height(), 25);
  // Only these three styles are expected: the button captures the mouse, paints opaque and accepts
  // double clicks.
  EXPECT_EQ(b.ControlStyle(), csCaptureMouse | csOpaque | csDoubleClicks);
  EXPECT_EQ(b.Spacing(), 4);
  EXPECT_EQ(b.Margin(), -1);
  EXPECT_EQ(b.PatternColor(), static_cast<TColor>(0xFFFFFF));
  EXPECT_EQ(b.InnerColor(), clBtnHighlight);
  EXPECT_EQ(b.OuterColor(), clBtnShadow);
  EXPECT_EQ(b.NumGlyphs(), 1);
  EXPECT_EQ(b.FrameWidth(), 0);
  EXPECT_EQ(b.ButtonState(), bsUp);
}

// Each step acts on the same button and checks the look, hover, held flag and logged events. A
// step starts from the state the previous one left, so reordering the table changes what it tests.
TEST_F(SpeedTest, MouseStateTable) {
  auto* b = Make(form_.get(), 20, 20);
  struct Step {
    const char* Name;
    std::function<void()> Act;
    TButtonState State;
    bool Hover, Held;
    Log Events;
  };
  // Dragging out of a held button shows it up but keeps Held, and dragging back shows it down
  // again. Only a left release inside clicks.
  const Step steps[] = {
      {"enter", [&] { MoveTo(*b, 5, 5); }, bsUp, true, false, {}},
      {"press", [&] { Press(*b, 5, 5); }, bsDown, true, true, {"down left"}},
      {"drag out", [&] { MoveTo(*b, 60, 5); }, bsUp, false, true, {}},
      {"drag back", [&] { MoveTo(*b, 6, 6); }, bsDown, true, true, {}},
      {"release inside", [&] { Release(*b, 6, 6); }, bsUp, true, false, {"up left", "click"}},
      // The right and bottom edges count as inside.
      {"release on the edge",
       [&] {
         // A 30 x 20 button released at (30, 20): the right and bottom edge coordinates still
         // count as inside, so the click is logged.
         Press(*b, 5, 5);
         Release(*b, 30, 20);
       },
       bsUp, true, false, {"down left", "up left", "click"}},
      {"release outside",
       [&] {
         // Released outside: the up event is logged but no click, and hover is gone because the
         // pointer is at x = 60.
         Press(*b, 5, 5);
         Release(*b, 60, 5);
       },
       bsUp, false, false, {"down left", "up left"}},
      {"right button",
       [&] {
         // The right button logs its events but never holds and never clicks.
         Press(*b, 5, 5, ibRight);
         Release(*b, 5, 5, ibRight);
       },
       bsUp, true, false, {"down right", "up right"}},
      // Any release ends a left hold (inside, it clicks): the left release then does nothing
      // more than its event.
      {"right release ends a hold",
       [&] {
         // The left press holds, and the right release ends that hold with a click. The later left
         // release only logs "up left", so the click comes before it.
         Press(*b, 5, 5);
         TPoint s = b->ClientToScreen({5, 5});
         sys_->InjectMouseDown(s.X, s.Y, ibRight);
         sys_->InjectMouseUp(s.X, s.Y, ibRight);
         sys_->InjectMouseUp(s.X, s.Y, ibLeft);
         sys_->ProcessMessages();
       },
       bsUp, true, false, {"down left", "down right", "up right", "click", "up left"}},
  };
  // log_ is cleared per step, so each step's Events lists only what that step caused.
  for (const auto& s : steps) {
    SCOPED_TRACE(s.Name);
    log_.clear();
    s.Act();
    EXPECT_EQ(b->ButtonState(), s.State);
    EXPECT_EQ(b->Hover(), s.Hover);
    EXPECT_EQ(b->Held(), s.Held);
    EXPECT_EQ(log_, s.Events);
  }
}

// The clock is not advanced between the first two clicks, so they form a double click, yet both
// click and neither logs "dbl". The double is reported only once the button is Down.
TEST_F(SpeedTest, ADoubleClickClicksTwiceAndReportsTheDoubleOnlyWhileDown) {
  auto* b = Make(form_.get(), 20, 20);
  Click(*b, 5, 5);
  Click(*b, 5, 5);
  EXPECT_EQ(log_, (Log{"down left", "up left", "click", "down left", "up left", "click"}));
  // GroupIndex 1 makes the button a toggle. Advancing the clock by 1000 keeps the next click from
  // pairing with the earlier ones as a double click.
  b->SetGroupIndex(1);
  clock_->Advance(1000);
  Click(*b, 5, 5);  // goes down
  ASSERT_TRUE(b->Down());
  log_.clear();
  // This second press pairs with the previous one. The log shows "dbl" between the press and
  // release, and the click still follows.
  Click(*b, 5, 5);
  EXPECT_EQ(log_, (Log{"down left", "dbl", "up left", "click"}));
}

// Buttons a and b share the form as parent, while c sits on a panel. With the same GroupIndex,
// only buttons on the same parent exclude each other.
TEST_F(SpeedTest, GroupedButtonsKeepOneDown) {
  auto* a = Make(form_.get(), 10, 10);
  auto* b = Make(form_.get(), 50, 10);
  auto* panel = new TPanel(form_.get());
  panel->SetParent(form_.get());
  panel->SetBounds(10, 60, 100, 40);
  auto* c = Make(panel, 5, 5);
  for (auto* x : {a, b, c}) x->SetGroupIndex(1);
  // c goes Down first so that the later clicks on a and b can show that c's group is separate.
  c->SetDown(true);

  Click(*a, 5, 5);
  EXPECT_TRUE(a->Down());
  EXPECT_EQ(a->ButtonState(), bsExclusive);
  EXPECT_TRUE(c->Down());  // another parent: another group
  Click(*b, 5, 5);
  EXPECT_TRUE(b->Down());
  EXPECT_FALSE(a->Down());
  EXPECT_EQ(a->ButtonState(), bsUp);

  // Down without AllowAllUp stays down when clicked, and still clicks.
  clock_->Advance(1000);
  // Clicking the Down button of a group without AllowAllUp keeps it Down and exclusive, and it
  // still logs a full click.
  log_.clear();
  Click(*b, 5, 5);
  EXPECT_TRUE(b->Down());
  EXPECT_EQ(b->ButtonState(), bsExclusive);
  EXPECT_EQ(log_, (Log{"down left", "up left", "click"}));

  // AllowAllUp handed to the group: a click releases the down one.
  a->SetAllowAllUp(true);
  // Setting AllowAllUp on a reaches b of the same parent and group but not c on the panel.
  EXPECT_TRUE(b->AllowAllUp());
  EXPECT_FALSE(c->AllowAllUp());
  clock_->Advance(1000);
  // With AllowAllUp, clicking the Down button brings it up, leaving the group with none Down.
  Click(*b, 5, 5);
  EXPECT_FALSE(b->Down());
  EXPECT_EQ(b->ButtonState(), bsUp);
}

// SetDown(true) does nothing while GroupIndex is 0. Once grouped it sticks, and returning to 0
// clears Down.
TEST_F(SpeedTest, DownBelongsToAGroup) {
  auto* a = Make(form_.get(), 10, 10);
  a->SetDown(true);
  EXPECT_FALSE(a->Down());
  a->SetGroupIndex(3);
  a->SetDown(true);
  ASSERT_TRUE(a->Down());
  a->SetGroupIndex(0);  // out of the group: up
  EXPECT_FALSE(a->Down());
  EXPECT_EQ(a->ButtonState(), bsUp);
}

// CM_BUTTONPRESSED is broadcast with group 1 and three senders: a label, an arbitrary integer and
// zero. Each time, a stays Down.
TEST_F(SpeedTest, AGroupMessageFromAnythingButASpeedButtonIsIgnored) {
  auto* a = Make(form_.get(), 10, 10);
  a->SetGroupIndex(1);
  a->SetDown(true);
  auto* label = new TLabel(form_.get());
  label->SetParent(form_.get());
  // Each sender is cast to LPARAM, the slot in which the message carries its sender.
  for (LPARAM sender : {reinterpret_cast<LPARAM>(static_cast<TControl*>(label)), LPARAM(0x1234), LPARAM(0)}) {
    TMessage m{CM_BUTTONPRESSED, 1, sender, 0};
    form_->Broadcast(m);
    EXPECT_TRUE(a->Down());
  }
}

// "&Go" makes G the accelerator. Typed text "g" clicks the button, which shows the match ignores
// case. After disabling, "G" adds nothing, so the log still holds one click.
TEST_F(SpeedTest, TheAcceleratorClicksAnEnabledButton) {
  auto* b = Make(form_.get(), 10, 10);
  b->SetCaption("&Go");
  sys_->InjectText("g");
  sys_->ProcessMessages();
  EXPECT_EQ(log_, Log{"click"});
  b->SetEnabled(false);
  sys_->InjectText("G");
  sys_->ProcessMessages();
  EXPECT_EQ(log_, Log{"click"});
}

// A held button whose capture goes to another window stops holding and shows up at once. The later
// release inside then logs only its event.
TEST_F(SpeedTest, LosingTheCaptureEndsAHoldWithoutAClick) {
  auto* b = Make(form_.get(), 10, 10);
  auto* panel = new TPanel(form_.get());
  panel->SetParent(form_.get());
  panel->SetBounds(100, 100, 40, 40);
  Press(*b, 5, 5);
  ASSERT_TRUE(b->Held());
  sys_->SetCapture(panel->Handle());
  EXPECT_FALSE(b->Held());
  EXPECT_EQ(b->ButtonState(), bsUp);
  // The capture is released first so that the injected release reaches the button rather than the
  // panel.
  sys_->ReleaseCapture();
  Release(*b, 5, 5);
  EXPECT_EQ(log_, (Log{"down left", "up left"}));
}

// A 10 x 8 Down button with a 1-pixel frame. Away() moves the pointer off so the unhovered Down
// look is drawn.
TEST_F(SpeedTest, TheCheckerboardOfADownButton) {
  auto* b = Make(form_.get(), 10, 10, 10, 8);
  b->SetColor(kRed);
  b->SetPatternColor(kBlue);
  b->SetInnerColor(kWhite);
  b->SetOuterColor(kBlack);
  b->SetFrameWidth(1);
  // Down needs a group, as DownBelongsToAGroup shows, so GroupIndex is set before SetDown.
  b->SetGroupIndex(1);
  b->SetDown(true);
  Away();
  // Sunken frame, then the pattern from the off-screen picture's corner: (x, y) both even
  // or both odd in the pattern colour.
  const char* want[] = {
      "kkkkkkkkkw",
      "kbrbrbrbrw",
      "krbrbrbrbw",
      "kbrbrbrbrw",
      "krbrbrbrbw",
      "kbrbrbrbrw",
      "krbrbrbrbw",
      "wwwwwwwwww",
  };
  // Reads the button's shown pixels row by row into letters: r red face, b blue pattern, k black
  // outer colour, w white inner colour, ? anything else.
  auto map = [&] {
    std::vector<std::string> rows;
    for (int y = 0; y < 8; ++y) {
      std::string r;
      for (int x = 0; x < 10; ++x) {
        TColor c = Shown(*b, x, y);
        r += c == kRed ? 'r' : c == kBlue ? 'b' : c == kBlack ? 'k' : c == kWhite ? 'w' : '?';
      }
      rows.push_back(r);
    }
    return rows;
  };
  // Row 1 starts "kb": at (1, 1), x + y is even, so the pixel takes the pattern colour; at (2, 1)
  // the sum is odd, so it shows the red face.
  EXPECT_EQ(map(), std::vector<std::string>(std::begin(want), std::end(want)));
  // Hovered, or with a gradient, or transparent: the plain face.
  MoveTo(*b, 4, 4);
  // Hovered, the Down button drops the checkerboard, so both parities show the red face.
  EXPECT_EQ(Shown(*b, 1, 1), kRed);
  EXPECT_EQ(Shown(*b, 2, 2), kRed);
  Away();
  // Without hover the pattern returns at (1, 1). Turning on Transparent then removes the blue
  // there as well.
  EXPECT_EQ(Shown(*b, 1, 1), kBlue);
  b->SetTransparent(true);
  EXPECT_NE(Shown(*b, 1, 1), kBlue);
}

// A 12 x 10 flat button: unhovered, its corner shows the red face. Under the pointer it gets a
// raised frame, white top-left and black bottom-right, and a press sinks it to black at (0, 0).
TEST_F(SpeedTest, AFlatButtonIsFramedOnlyUnderThePointer) {
  auto* b = Make(form_.get(), 10, 10, 12, 10);
  b->SetColor(kRed);
  b->SetInnerColor(kWhite);
  b->SetOuterColor(kBlack);
  b->SetFlat(true);
  Away();
  EXPECT_EQ(Shown(*b, 0, 0), kRed);
  MoveTo(*b, 5, 5);
  EXPECT_EQ(Shown(*b, 0, 0), kWhite);
  EXPECT_EQ(Shown(*b, 11, 9), kBlack);
  Press(*b, 5, 5);
  EXPECT_EQ(Shown(*b, 0, 0), kBlack);  // sunken
  // Released with the pointer still over it: hover stays, the enter sound again.
  auto* enter = new TepWavePlayer(form_.get());
  LoadWave(*enter->Wave(), MakeWave(10));
  enter->SetOptions(OptionBit(wpoAsync));
  b->SetActiveSound(enter);
  Release(*b, 5, 5);
  EXPECT_TRUE(b->Hover());
  EXPECT_EQ(Plays().size(), 1u);
  EXPECT_EQ(Shown(*b, 0, 0), kWhite);
}

// A 16 x 3 strip cut into four 4 x 3 frames for up, hover, down and disabled. Each frame's
// bottom-left pixel is black, the key colour that the face shows through.
TEST_F(SpeedTest, TheGlyphFrameFollowsTheLook) {
  // Frames 1..4: red, green, blue, white, each keyed on its black bottom-left pixel.
  TBitmap strip(16, 3);
  const TColor colours[] = {kRed, RGB(0, 255, 0), kBlue, kWhite};
  for (int f = 0; f < 4; ++f) {
    strip.Canvas()->Brush->Color = colours[f];
    strip.Canvas()->FillRect(Rect(f * 4, 0, f * 4 + 4, 3));
    strip.Canvas()->Pixels(f * 4, 2) = kBlack;
  }
  // A 20 x 11 button with margin 0 and a 3-pixel-high glyph: (11 - 3) / 2 = 4 puts the glyph at y
  // 4. (1, 4) is a frame pixel away from the key at (0, 6).
  auto* b = Make(form_.get(), 10, 10, 20, 11);
  b->SetGlyph(strip);
  b->SetNumGlyphs(4);
  b->SetMargin(0);
  b->SetSpacing(0);
  // Margin 0, no frame: the glyph at (0, 4) up, (1, 5) pressed or down.
  Away();
  // Unhovered and up: frame 1 is red.
  EXPECT_EQ(Shown(*b, 1, 4), kRed);
  MoveTo(*b, 10, 5);
  EXPECT_EQ(Shown(*b, 1, 4), RGB(0, 255, 0));
  Press(*b, 10, 5);
  // The pressed look uses frame 3, drawn unshifted because FrameWidth 0 moves nothing.
  EXPECT_EQ(Shown(*b, 1, 4), kBlue);  // FrameWidth 0: no shift
  Release(*b, 10, 5);
  b->SetGroupIndex(1);
  b->SetDown(true);
  Away();
  EXPECT_EQ(Shown(*b, 1, 4), kBlue);  // down: frame 3 also unhovered
  // A Down button with a 1-pixel frame draws the glyph one pixel right and down, so frame 3's blue
  // moves from (1, 4) to (2, 5).
  b->SetFrameWidth(1);
  EXPECT_EQ(Shown(*b, 2, 5), kBlue);  // with a frame the look moves one pixel
  // Disabled overrides Down: the state becomes bsDisabled and frame 4 (white) shows. Re-enabling
  // restores bsExclusive because Down was kept.
  b->SetEnabled(false);
  EXPECT_EQ(b->ButtonState(), bsDisabled);
  EXPECT_EQ(Shown(*b, 1, 4), kWhite);
  b->SetEnabled(true);
  EXPECT_EQ(b->ButtonState(), bsExclusive);
}

// On a black form, plain draws a left gradient over its white face. over does the same while
// transparent and middle-transparent, so its face is averaged with the black parent.
TEST_F(SpeedTest, GradientFacesAloneAndOverTheParent) {
  form_->SetColor(kBlack);
  auto* plain = Make(form_.get(), 10, 10, 9, 6);
  plain->SetColor(kWhite);
  plain->SetGradColor(RGB(200, 100, 50));
  plain->SetGradKind(gdLeft);
  plain->SetGradEffect(true);
  auto* over = Make(form_.get(), 10, 30, 9, 6);
  over->SetColor(kWhite);
  over->SetGradColor(RGB(200, 100, 50));
  over->SetGradKind(gdLeft);
  over->SetGradEffect(true);
  over->SetMiddleTransparent(true);
  over->SetTransparent(true);
  over->SetActiveGradColor(RGB(0, 0, 200));
  Away();
  // The gradient's own column gets the pure colour; the far one keeps the face. Over the
  // parent, the coloured face is averaged with the black below.
  EXPECT_EQ(Shown(*plain, 0, 3), RGB(200, 100, 50));
  // At the gradient's column, over shows the pure colour (200, 100, 50) halved with black: (100,
  // 50, 25).
  EXPECT_EQ(Shown(*over, 0, 3), RGB(100, 50, 25));
  // The far column keeps the white face, averaged with black: 255 / 2 = 127 per channel.
  EXPECT_EQ(Shown(*over, 8, 3), RGB(127, 127, 127));
  MoveTo(*over, 4, 3);  // hovered: the active colour
  // Under the pointer, the active gradient colour (0, 0, 200) replaces GradColor, giving (0, 0,
  // 100) after averaging with black.
  EXPECT_EQ(Shown(*over, 0, 3), RGB(0, 0, 100));
}

// A leave that arrives while the button is disabled is not seen. A plain button keeps Hover even
// after re-enabling, until the next real enter and leave clears it.
TEST_F(SpeedTest, ADisabledButtonKeepsHoverAndAFlatOneResyncs) {
  auto* b = Make(form_.get(), 10, 10);
  MoveTo(*b, 5, 5);
  b->SetEnabled(false);
  Away();
  EXPECT_TRUE(b->Hover());  // the leave came while disabled
  b->SetEnabled(true);
  EXPECT_TRUE(b->Hover());
  MoveTo(*b, 5, 5);
  Away();
  EXPECT_FALSE(b->Hover());

  auto* f = Make(form_.get(), 60, 10);
  f->SetFlat(true);
  MoveTo(*f, 5, 5);
  f->SetEnabled(false);
  Away();
  EXPECT_TRUE(f->Hover());
  // A flat button rechecks the pointer when enabled. Since the pointer is away, Hover clears at
  // once.
  f->SetEnabled(true);  // looks where the pointer really is
  EXPECT_FALSE(f->Hover());
  // Out-of-range Margin -2 and NumGlyphs 0 leave the values at -1 and 1.
  f->SetMargin(-2);
  EXPECT_EQ(f->Margin(), -1);
  f->SetNumGlyphs(0);
  EXPECT_EQ(f->NumGlyphs(), 1);
}

// The enter sound is async (wpoAsync); the click sound has no options and plays synchronously.
TEST_F(SpeedTest, SoundsOnEnterAndOnClick) {
  auto* b = Make(form_.get(), 10, 10);
  auto* click = new TepWavePlayer(form_.get());
  LoadWave(*click->Wave(), MakeWave(80));
  auto* enter = new TepWavePlayer(form_.get());
  LoadWave(*enter->Wave(), MakeWave(30));
  enter->SetOptions(OptionBit(wpoAsync));
  b->SetClickSound(click);
  b->SetActiveSound(enter);
  // at records the virtual time when OnClick runs. -1 shows the handler never ran.
  TMillis at = -1;
  b->OnClick = [&](TObject*) { at = sys_->Now(); };
  const TMillis t0 = sys_->Now();
  MoveTo(*b, 5, 5);
  EXPECT_EQ(sys_->Now(), t0);
  Click(*b, 5, 5);
  // The synchronous click sound advances the virtual clock by 80 before OnClick runs. The async
  // enter sound advanced it by nothing.
  EXPECT_EQ(at, t0 + 80);
  auto plays = Plays();
  ASSERT_EQ(plays.size(), 2u);
  // Plays are recorded in order: the enter sound first, as async, then the click sound, as sync.
  EXPECT_FALSE(plays[0].Sync);
  EXPECT_TRUE(plays[1].Sync);
}

// The flat, grouped button deletes itself in OnClick. Afterwards no window may hold the capture,
// and a later move over the form must not reach the freed button.
TEST_F(SpeedTest, AButtonFreedInItsOwnClickHandler) {
  auto* b = Make(form_.get(), 10, 10);
  b->SetFlat(true);
  b->SetGroupIndex(2);
  b->OnClick = [b](TObject*) { delete b; };
  Click(*b, 5, 5);
  EXPECT_EQ(sys_->GetCapture(), 0u);
  MoveTo(*form_, 100, 100);
  // A throwing handler: reported, nothing held.
  auto* c = Make(form_.get(), 60, 10);
  // An exception from OnClick goes to the fixture's error list, and the button is left up, not
  // held, and without capture.
  c->OnClick = [](TObject*) { throw std::runtime_error("boom"); };
  Click(*c, 5, 5);
  EXPECT_EQ(errors_, Log{"boom"});
  EXPECT_FALSE(c->Held());
  EXPECT_EQ(c->ButtonState(), bsUp);
  EXPECT_EQ(sys_->GetCapture(), 0u);
}

// ---------------------------------------------------------------------------------------
// The focus button

class FocusTest : public LoggedButtons {
 protected:
  // Focus buttons are all placed on the form itself and drain the queue like the speed button's
  // Make.
  TepFocusButton* Make(int left, int top, int w = 40, int h = 20) {
    auto* b = MakeLogged<TepFocusButton>(form_.get(), left, top, w, h);
    sys_->ProcessMessages();
    return b;
  }
};

// The focus button defaults to 75 x 25 with TabStop, a 1-pixel frame and spacing 0, unlike the
// speed button's 4.
TEST_F(FocusTest, Defaults) {
  TepFocusButton b(nullptr);
  EXPECT_EQ(b.Width(), 75);
  EXPECT_EQ(b.Height(), 25);
  EXPECT_TRUE(b.TabStop());
  EXPECT_EQ(b.FrameWidth(), 1);
  EXPECT_TRUE(b.ShowFocus());
  EXPECT_EQ(b.Spacing(), 0);
  EXPECT_EQ(b.Margin(), -1);
  EXPECT_EQ(b.OuterColor(), clBtnShadow);
  EXPECT_EQ(b.InnerColor(), clBtnHighlight);
  // 51 is outside TSmType's 0..50, so SetFrameWidth ignores it and 1 stays. 50, the upper bound,
  // is accepted.
  b.SetFrameWidth(51);  // past the type's 0..50
  EXPECT_EQ(b.FrameWidth(), 1);
  b.SetFrameWidth(50);
  EXPECT_EQ(b.FrameWidth(), 50);
}

// The same step-by-step table as the speed button's. Here, releasing outside logs no up event, and
// the right button logs only its down, with no up.
TEST_F(FocusTest, MouseStateTable) {
  auto* b = Make(20, 20);
  struct Step {
    const char* Name;
    std::function<void()> Act;
    bool Hover, Pressed;
    Log Events;
  };
  const Step steps[] = {
      {"enter", [&] { MoveTo(*b, 5, 5); }, true, false, {}},
      {"press", [&] { Press(*b, 5, 5); }, true, true, {"down left"}},
      {"drag out", [&] { MoveTo(*b, 80, 5); }, false, true, {}},
      {"drag back", [&] { MoveTo(*b, 6, 6); }, true, true, {}},
      {"release inside", [&] { Release(*b, 6, 6); }, true, false, {"up left", "click"}},
      {"release outside",
       [&] {
         Press(*b, 5, 5);
         Release(*b, 80, 5);
       },
       false, false, {"down left"}},
      {"right button",
       [&] {
         Press(*b, 5, 5, ibRight);
         Release(*b, 5, 5, ibRight);
       },
       true, false, {"down right"}},
      {"double click",
       [&] {
         // The clock moves on so the first click does not pair with the previous step's presses.
         // The two clicks then form a double click, yet each logs a full click.
         clock_->Advance(1000);
         Click(*b, 5, 5);
         Click(*b, 5, 5);
       },
       true, false, {"down left", "up left", "click", "down left", "up left", "click"}},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.Name);
    log_.clear();
    s.Act();
    EXPECT_EQ(b->Hover(), s.Hover);
    EXPECT_EQ(b->Pressed(), s.Pressed);
    EXPECT_EQ(log_, s.Events);
    // Every step but "enter" has pressed the button, and a press gives it the focus, which it then
    // keeps.
    EXPECT_EQ(b->HasFocus(), std::string(s.Name) != "enter");  // a press takes the focus
  }
}

// The pointer is moved away before Space. The key press still sets hover, along with Pressed and
// KeyPressed.
TEST_F(FocusTest, SpaceClicksOnceOnReleaseAndTheMouseWaits) {
  auto* b = Make(20, 20);
  b->OnKeyDown = [this](TObject*, std::uint16_t& k, TShiftState) { log_.push_back("keydown " + std::to_string(k)); };
  b->OnKeyUp = [this](TObject*, std::uint16_t& k, TShiftState) { log_.push_back("keyup " + std::to_string(k)); };
  b->SetFocus();
  Away();
  Key(VK_SPACE, true);
  EXPECT_TRUE(b->Pressed());
  EXPECT_TRUE(b->KeyPressed());
  EXPECT_TRUE(b->Hover());
  Key(VK_SPACE, true);  // repeats
  Key(VK_SPACE, true);
  // The mouse does nothing meanwhile, not even its events.
  Press(*b, 5, 5);
  // While Space is held, mouse presses and releases are dropped before they log anything, so the
  // log gains no mouse events.
  Release(*b, 5, 5);
  Away();
  EXPECT_TRUE(b->Hover());
  Key(VK_SPACE, false);
  EXPECT_FALSE(b->Pressed());
  // Releasing Space resets hover from where the pointer really is (away), after exactly one click.
  // That click comes before the key-up event, despite three key-down repeats.
  EXPECT_FALSE(b->Hover());  // as the cursor lies
  EXPECT_EQ(log_, (Log{"keydown 32", "keydown 32", "keydown 32", "click", "keyup 32"}));
}

// During a mouse press, Space is not taken as a key press and logs nothing. The mouse release
// still clicks.
TEST_F(FocusTest, SpaceDuringAMousePressDoesNothing) {
  auto* b = Make(20, 20);
  Press(*b, 5, 5);
  Key(VK_SPACE, true);
  EXPECT_FALSE(b->KeyPressed());
  Key(VK_SPACE, false);
  EXPECT_EQ(log_, Log{"down left"});
  Release(*b, 5, 5);
  EXPECT_EQ(log_, (Log{"down left", "up left", "click"}));
}

// Enter clicks only the focused button and only with no Shift, Ctrl or Alt held. Each case sets
// the focus, then sends the optional modifier around an Enter press and release.
TEST_F(FocusTest, EnterClicksOnlyWithoutModifiersAndWithTheFocus) {
  auto* b = Make(20, 20);
  auto* other = Make(80, 20);
  other->OnClick = Note("other");
  struct Case {
    unsigned Modifier;  // 0: none
    bool Focused;
    Log Want;
  };
  // The last case focuses other, so Enter clicks it and logs "other" instead of "click".
  const Case cases[] = {
      {0, true, {"click"}},
      {VK_SHIFT, true, {}},
      {VK_CONTROL, true, {}},
      {VK_MENU, true, {}},
      {0, false, {"other"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Modifier << " " << c.Focused);
    (c.Focused ? b : other)->SetFocus();
    log_.clear();
    if (c.Modifier) Key(c.Modifier, true);
    Key(VK_RETURN, true);
    Key(VK_RETURN, false);
    if (c.Modifier) Key(c.Modifier, false);
    EXPECT_EQ(log_, c.Want);
  }
}

// Three clicks come from the accelerator, a button-click command (high word 0) and Space. None
// plays the click sound, and the command with high word 1 is another notification that adds no
// click.
TEST_F(FocusTest, AcceleratorAndCommandClicksPlayNoSound) {
  auto* b = Make(20, 20);
  b->SetCaption("&Ok");
  auto* click = new TepWavePlayer(form_.get());
  LoadWave(*click->Wave(), MakeWave(50));
  b->SetClickSound(click);
  sys_->InjectText("o");
  sys_->ProcessMessages();
  // CN_COMMAND carries the notification code in the high word of WPARAM.
  b->Perform(CN_COMMAND, 0);
  b->Perform(CN_COMMAND, WPARAM(1) << 16);  // another notification
  b->SetFocus();
  Key(VK_SPACE, true);
  Key(VK_SPACE, false);
  // Exactly three clicks: the second command added none.
  EXPECT_EQ(log_, (Log{"click", "click", "click"}));
  EXPECT_TRUE(Plays().empty());
  b->SetEnabled(false);
  sys_->InjectText("o");
  sys_->ProcessMessages();
  EXPECT_EQ(log_.size(), 3u);
  b->SetEnabled(true);
  log_.clear();
  Click(*b, 5, 5);  // the mouse click sounds
  EXPECT_EQ(log_, (Log{"down left", "up left", "click"}));
  EXPECT_EQ(Plays().size(), 1u);
}

// keeper's OnExit takes the focus back, so a's press cannot get the focus and is dropped.
TEST_F(FocusTest, APressWhereTheFocusIsRefusedIsDropped) {
  auto* a = Make(20, 20);
  auto* keeper = Make(80, 20);
  keeper->SetFocus();
  // The focused control takes the focus back as it leaves.
  keeper->OnExit = [keeper](TObject*) { keeper->SetFocus(); };
  log_.clear();
  // Click sends press and release through the queue. Only the release reaches the log.
  Click(*a, 5, 5);
  // No press: the release over the button reports itself and clicks nothing.
  EXPECT_EQ(log_, Log{"up left"});
  EXPECT_FALSE(a->Pressed());
  EXPECT_FALSE(a->HasFocus());
  EXPECT_TRUE(keeper->Focused());
}

// The top and left pixel lines take no press, but the focus moves and the release over the
// button clicks; only the press the focus move drops leaves its release without a click.
TEST_F(FocusTest, APressOnTheTopOrLeftLineFocusesAndItsReleaseClicks) {
  struct Case {
    int X, Y;
  };
  // Pixel lines x = 0 and y = 0, and their corner. Each case builds fresh buttons so that the
  // focus starts on other.
  for (Case c : {Case{0, 5}, Case{5, 0}, Case{0, 0}}) {
    SCOPED_TRACE(testing::Message() << c.X << "," << c.Y);
    auto* b = Make(20, 20);
    auto* other = Make(80, 20);
    other->SetFocus();
    // The advance keeps this case's press from pairing with the previous case's as a double click.
    clock_->Advance(1000);
    log_.clear();
    MoveTo(*b, 5, 5);
    Press(*b, c.X, c.Y);
    EXPECT_TRUE(b->HasFocus());
    EXPECT_FALSE(b->Pressed());
    Release(*b, 6, 6);
    // The press on the edge line logs its event and moves the focus but does not press. The
    // release at (6, 6) still clicks.
    EXPECT_EQ(log_, (Log{"down left", "up left", "click"}));
    delete b;
    delete other;
  }
}

// While a is taking the focus, before's OnExit runs and sends a a button-click command. That
// command is dropped, so only the mouse click is logged.
TEST_F(FocusTest, ACommandWhileTheButtonTakesTheFocusIsDropped) {
  auto* a = Make(20, 20);
  auto* before = Make(80, 20);
  before->SetFocus();
  // Focusing() is true only during that window, and false again once the click completes.
  before->OnExit = [a](TObject*) {
    EXPECT_TRUE(a->Focusing());
    a->Perform(CN_COMMAND, 0);
  };
  log_.clear();
  Click(*a, 5, 5);
  EXPECT_FALSE(a->Focusing());
  EXPECT_EQ(log_, (Log{"down left", "up left", "click"}));
}

TEST_F(FocusTest, APressEndsWithoutAClickWhenTheFocusOrTheCaptureGoes) {
  auto* a = Make(20, 20);
  auto* other = Make(80, 20);
  struct Case {
    const char* Name;
    std::function<void()> Lose;
  };
  const Case cases[] = {
      {"focus to another control", [&] { other->SetFocus(); }},
      {"focus out of the form", [&] { sys_->SetFocus(0); }},
      {"capture to another window", [&] { sys_->SetCapture(other->Handle()); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // The clock advance keeps presses from earlier cases from pairing with this one.
    clock_->Advance(1000);
    log_.clear();
    Press(*a, 5, 5);
    ASSERT_TRUE(a->Pressed());
    c.Lose();
    EXPECT_FALSE(a->Pressed());
    sys_->ReleaseCapture();
    Release(*a, 5, 5);
    // The mouse press ended when the focus or capture went, so its later release clicks nothing.
    EXPECT_EQ(std::count(log_.begin(), log_.end(), "click"), 0);
    // Space too.
    a->SetFocus();
    log_.clear();
    Key(VK_SPACE, true);
    ASSERT_TRUE(a->KeyPressed());
    c.Lose();
    sys_->ReleaseCapture();
    // Losing the capture does not touch a Space press: it goes on and clicks on release. Losing
    // the focus ends it with no click and no key events logged.
    if (std::string(c.Name) == "capture to another window") {
      // The capture has nothing to do with Space: that press goes on.
      EXPECT_TRUE(a->KeyPressed());
      Key(VK_SPACE, false);
      EXPECT_EQ(log_, Log{"click"});
      continue;
    }
    EXPECT_FALSE(a->KeyPressed());
    EXPECT_FALSE(a->Pressed());
    Key(VK_SPACE, false);
    EXPECT_TRUE(log_.empty());
  }
}

// With the focus, ShowFocus draws a mark two pixels inside the frame: inset 3 for frame 1, inset 2
// for frame 0, and no mark when ShowFocus is off.
TEST_F(FocusTest, TheFocusMarkLiesTwoPixelsInsideTheFrame) {
  struct Case {
    int Frame;
    bool Transparent;
    bool Show;
    int Inset;  // 0: no mark
  };
  // The third case repeats frame 1 with Transparent, to check that the mark there is a solid
  // outline.
  const Case cases[] = {{1, false, true, 3}, {0, false, true, 2}, {1, true, true, 3}, {1, false, false, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Frame << c.Transparent << c.Show);
    auto* b = Make(20, 20, 24, 14);
    form_->SetColor(kFace);
    b->SetColor(kFace);
    b->SetFrameWidth(static_cast<TSmType>(c.Frame));
    b->SetTransparent(c.Transparent);
    b->SetShowFocus(c.Show);
    Away();
    b->SetFocus();
    b->Repaint();
    // Pixels off the face colour, per row and column, inside the frame.
    auto offRow = [&](int y) {
      int n = 0;
      // Counts the non-face pixels of row y between the frame edges, so the frame's own colours
      // are not counted.
      for (int x = c.Frame; x < 24 - c.Frame; ++x) n += Shown(*b, x, y) != kFace;
      return n;
    };
    auto offCol = [&](int x) {
      int n = 0;
      for (int y = c.Frame; y < 14 - c.Frame; ++y) n += Shown(*b, x, y) != kFace;
      return n;
    };
    if (c.Inset == 0) {
      for (int y = c.Frame; y < 14 - c.Frame; ++y) EXPECT_EQ(offRow(y), 0) << y;
    } else {
      // With a 24 x 14 button, the mark's rows are i and 13 - i and its columns i and 23 - i. The
      // neighbouring lines outside the mark must be clean.
      const int i = c.Inset;
      EXPECT_EQ(offRow(i - 1), 0);
      EXPECT_GT(offRow(i), 0);
      EXPECT_EQ(offCol(i - 1), 0);
      EXPECT_GT(offCol(i), 0);
      EXPECT_GT(offRow(13 - i), 0);
      EXPECT_EQ(offRow(14 - i), 0);
      EXPECT_GT(offCol(23 - i), 0);
      EXPECT_EQ(offCol(24 - i), 0);
      // Inverted, not painted: the face turned to its opposite.
      EXPECT_EQ(Shown(*b, i, i), RGB(0x27, 0x27, 0x27));
      if (c.Transparent) {
        // A solid outline fills its whole top row, from column i to 23 - i: 24 - 2i pixels, or 18
        // at inset 3.
        EXPECT_EQ(offRow(i), 24 - 2 * i);  // a solid outline
      }
    }
    delete b;
  }
}

// A change of ShowFocus shows at the next repaint; losing the focus is one. A button whose
// mark was turned off while it held the focus takes the mark away when the focus goes,
// however it goes.
TEST_F(FocusTest, AMarkTurnedOffWhileFocusedGoesWithTheFocus) {
  struct Case {
    const char* Name;
    std::function<void(TepFocusButton* other)> Move;
  };
  const Case cases[] = {
      {"another control takes it", [](TepFocusButton* other) { other->SetFocus(); }},
      {"a click on another button", [this](TepFocusButton* other) { Click(*other, 5, 5); }},
      {"out of the form", [this](TepFocusButton*) { sys_->SetFocus(0); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    form_->SetColor(kFace);
    auto* b = Make(20, 20, 24, 14);
    auto* other = Make(80, 20);
    b->SetColor(kFace);
    Away();
    b->SetFocus();
    b->Repaint();
    // 0x27 is 255 - 0xD8, the face inverted by the mark.
    const TColor inverted = RGB(0x27, 0x27, 0x27);  // the face under the dotted mark
    ASSERT_EQ(Shown(*b, 3, 3), inverted);
    b->SetShowFocus(false);
    // Turning ShowFocus off changes nothing until a repaint, so the mark is still drawn at (3, 3).
    EXPECT_EQ(Shown(*b, 3, 3), inverted);  // not before the next repaint
    c.Move(other);
    sys_->ProcessMessages();
    EXPECT_FALSE(b->HasFocus());
    int marked = 0;
    // When the focus goes, by each of the three routes, the mark must be gone from every pixel
    // inside the 1-pixel frame.
    for (int y = 1; y < 13; ++y)
      for (int x = 1; x < 23; ++x) marked += Shown(*b, x, y) != kFace;
    EXPECT_EQ(marked, 0);
    delete b;
    delete other;
  }
}

// A 4 x 3 red glyph with its key at the bottom-left, centred in a 20 x 12 button with no caption.
// Its corner is at (8, 5), and the key pixel at (8, 7) shows the white face.
TEST_F(FocusTest, APressMovesTheGlyphOnePixelWhenThereIsAFrame) {
  TBitmap glyph(4, 3);
  glyph.Canvas()->Brush->Color = kRed;
  glyph.Canvas()->FillRect(Rect(0, 0, 4, 3));
  glyph.Canvas()->Pixels(0, 2) = kBlack;  // the key
  for (int frame : {1, 0}) {
    SCOPED_TRACE(frame);
    // The pointer is placed at (15, 2), away from the glyph, before the press, so hover does not
    // change between the probes.
    auto* b = Make(20, 20, 20, 12);
    b->SetColor(kWhite);
    b->SetShowFocus(false);
    b->SetFrameWidth(static_cast<TSmType>(frame));
    b->SetGlyph(glyph);
    // Centred with no caption: the glyph's corner at (10 - 2, 6 - 1).
    b->SetInnerColor(kBlue);
    b->SetOuterColor(kBlack);
    MoveTo(*b, 15, 2);
    if (frame) {  // raised: light top and left, dark bottom and right and their corners
      EXPECT_EQ(Shown(*b, 0, 0), kBlue);
      EXPECT_EQ(Shown(*b, 19, 0), kBlack);
      EXPECT_EQ(Shown(*b, 0, 11), kBlack);
    }
    // (12, 6) lies just right of the glyph's columns 8..11 and shows the face.
    EXPECT_EQ(Shown(*b, 8, 5), kRed);
    EXPECT_EQ(Shown(*b, 8, 7), kWhite);  // the key shows the face
    EXPECT_EQ(Shown(*b, 12, 6), kWhite);
    Press(*b, 15, 2);
    if (frame) {  // sunken
      EXPECT_EQ(Shown(*b, 0, 0), kBlack);
      EXPECT_EQ(Shown(*b, 19, 11), kBlue);
    }
    // With a frame, the pressed glyph moves by d = 1, so (8, 5) returns to the face. Without a
    // frame, d = 0 and nothing moves.
    const int d = frame > 0 ? 1 : 0;
    EXPECT_EQ(Shown(*b, 8 + d, 5 + d), kRed);
    EXPECT_EQ(Shown(*b, 11 + d, 7 + d), kRed);
    EXPECT_EQ(Shown(*b, 8 + d, 7 + d), kWhite);
    if (d) {
      EXPECT_EQ(Shown(*b, 8, 5), kWhite);
    }
    Release(*b, 15, 2);
    delete b;
  }
}

// The ink of one colour within a control: its bounding box in control pixels.
TRect InkBox(const std::function<TColor(int, int)>& at, int w, int h, TColor ink) {
  // Starts inverted, Left at w and Right at -1, so a colour that never appears leaves Left >=
  // Right. The layout test checks for that case.
  TRect box = Rect(w, h, -1, -1);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (at(x, y) == ink) {
        box.Left = std::min(box.Left, x);
        box.Top = std::min(box.Top, y);
        // Right and Bottom are exclusive, one past the last inked pixel.
        box.Right = std::max(box.Right, x + 1);
        box.Bottom = std::max(box.Bottom, y + 1);
      }
  return box;
}

// A frame wider than half the button draws all its rings: past the middle they cross over
// and run on out of the button, which cuts them. The picture, from
// effects/testdata/effect_figures.py: 'T' the light InnerColor, 'B' the dark OuterColor.
TEST_F(FocusTest, AFrameWiderThanHalfTheButtonDrawsEveryRing) {
  // A 30-pixel frame on a 75 x 25 button is wider than half its height. The picture checks each
  // pixel's colour.
  auto* b = Make(20, 20, 75, 25);
  b->SetShowFocus(false);
  b->SetInnerColor(kRed);
  b->SetOuterColor(kBlue);
  b->SetFrameWidth(30);
  Away();
  TBitmap shot;
  // Composes the button's window into a bitmap, so the pixels are read exactly as drawn.
  sys_->ComposeWindow(b->Handle(), shot);
  const TPixelMap expected = {
      "TTTTTTTTTTTTTTTTTTTTTTTTBTTTTTBBBBBBBBBBBBBBBBBBBBBTTTTTTTTTTTTTTTTTTTTTTTB",
      "TTTTTTTTTTTTTTTTTTTTTTTBTTTTTTBBBBBBBBBBBBBBBBBBBBBBTTTTTTTTTTTTTTTTTTTTTBB",
      "TTTTTTTTTTTTTTTTTTTTTTBTTTTTTTBBBBBBBBBBBBBBBBBBBBBBBTTTTTTTTTTTTTTTTTTTBBB",
      "TTTTTTTTTTTTTTTTTTTTTBTTTTTTTTBBBBBBBBBBBBBBBBBBBBBBBBTTTTTTTTTTTTTTTTTBBBB",
      "TTTTTTTTTTTTTTTTTTTTBTTTTTTTTTBBBBBBBBBBBBBBBBBBBBBBBBBTTTTTTTTTTTTTTTBBBBB",
      "TTTTTTTTTTTTTTTTTTTBTTTTTTTTTTBBBBBBBBBBBBBBBBBBBBBBBBBBTTTTTTTTTTTTTBBBBBB",
      "TTTTTTTTTTTTTTTTTTBTTTTTTTTTTTBBBBBBBBBBBBBBBBBBBBBBBBBBBTTTTTTTTTTTBBBBBBB",
      "TTTTTTTTTTTTTTTTTBTTTTTTTTTTTTBBBBBBBBBBBBBBBBBBBBBBBBBBBBTTTTTTTTTBBBBBBBB",
      "TTTTTTTTTTTTTTTTBTTTTTTTTTTTTTBBBBBBBBBBBBBBBBBBBBBBBBBBBBBTTTTTTTBBBBBBBBB",
      "TTTTTTTTTTTTTTTBTTTTTTTTTTTTTTBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBTTTTTBBBBBBBBBB",
      "TTTTTTTTTTTTTTBTTTTTTTTTTTTTTTBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBTTTBBBBBBBBBBB",
      "TTTTTTTTTTTTTBTTTTTTTTTTTTTTTTBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBTBBBBBBBBBBBB",
      "TTTTTTTTTTTTBTTTTTTTTTTTTTTTTTBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB",
      "TTTTTTTTTTTBBTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB",
      "TTTTTTTTTTBBBBTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB",
      "TTTTTTTTTBBBBBBTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB",
      "TTTTTTTTBBBBBBBBTTTTTTTTTTTTTTTTTTTTTTTTTTTTTBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB",
      "TTTTTTTBBBBBBBBBBTTTTTTTTTTTTTTTTTTTTTTTTTTTTBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB",
      "TTTTTTBBBBBBBBBBBBTTTTTTTTTTTTTTTTTTTTTTTTTTTBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB",
      "TTTTTBBBBBBBBBBBBBBTTTTTTTTTTTTTTTTTTTTTTTTTTBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB",
      "TTTTBBBBBBBBBBBBBBBBTTTTTTTTTTTTTTTTTTTTTTTTTBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB",
      "TTTBBBBBBBBBBBBBBBBBBTTTTTTTTTTTTTTTTTTTTTTTTBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB",
      "TTBBBBBBBBBBBBBBBBBBBBTTTTTTTTTTTTTTTTTTTTTTTBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB",
      "TBBBBBBBBBBBBBBBBBBBBBBTTTTTTTTTTTTTTTTTTTTTTBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB",
      "BBBBBBBBBBBBBBBBBBBBBBBBTTTTTTTTTTTTTTTTTTTTTBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB"};
  // MapOf turns red into 'T' and blue into 'B' over the whole 75 x 25 rectangle, and the result is
  // compared with the picture row by row.
  EXPECT_EQ(MapOf(shot, {{kRed, 'T'}, {kBlue, 'B'}}, Rect(0, 0, 75, 25)), expected);
}

TEST_F(FocusTest, GlyphAndCaptionStandWhereTheLayoutPutsThem) {
  // An 8 x 8 red glyph (key: its black bottom-left pixel) and a black "W" on white, 2 pixels
  // apart, 5 pixels from the edge the glyph is laid towards.
  TBitmap glyph(8, 8);
  glyph.Canvas()->Brush->Color = kRed;
  glyph.Canvas()->FillRect(Rect(0, 0, 8, 8));
  glyph.Canvas()->Pixels(0, 7) = kBlack;
  struct Case {
    TLayout Layout;
    TRect Glyph;  // where the red lies
    // The caption's ink: beyond this edge of the glyph, by the spacing plus at most 2 pixels
    // of the letter's own side bearing.
    char Side;
  };
  // Side names the glyph edge beyond which the caption's ink must start.
  const Case cases[] = {
      {blGlyphLeft, Rect(5, 16, 13, 24), 'R'},
      {blGlyphRight, Rect(47, 16, 55, 24), 'L'},
      {blGlyphTop, Rect(26, 5, 34, 13), 'B'},
      {blGlyphBottom, Rect(26, 27, 34, 35), 'T'},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.Layout));
    // Frame 0 and no focus mark, so only glyph and caption put ink on the white face.
    auto* b = Make(20, 20, 60, 40);
    b->SetColor(kWhite);
    b->Font()->SetColor(kBlack);
    b->SetFrameWidth(0);
    b->SetShowFocus(false);
    b->SetCaption("W");
    b->SetGlyph(glyph);
    b->SetSpacing(2);
    b->SetMargin(5);
    b->SetLayout(c.Layout);
    Away();
    TBitmap shot;
    sys_->ComposeWindow(b->Handle(), shot);
    // Reads a pixel of the composed shot by row and column.
    auto at = [&](int x, int y) { return PixelToColor(shot.ScanLine(y)[x]); };
    // The red box must match the expected glyph rectangle exactly.
    EXPECT_EQ(InkBox(at, 60, 40, kRed), c.Glyph);
    // The glyph's bottom-left key pixel shows the face, not red.
    EXPECT_EQ(at(c.Glyph.Left, c.Glyph.Bottom - 1), kWhite);  // the key shows the face
    TRect ink = InkBox(at, 60, 40, kBlack);
    ASSERT_LT(ink.Left, ink.Right) << "no caption drawn";
    switch (c.Side) {
      case 'R':
        // Left layout: the caption's ink starts 2 to 4 pixels right of the glyph, the spacing plus
        // the letter's side bearing.
        EXPECT_GE(ink.Left, c.Glyph.Right + 2);
        EXPECT_LE(ink.Left, c.Glyph.Right + 4);
        break;
      case 'L':
        EXPECT_LE(ink.Right, c.Glyph.Left - 2);
        EXPECT_GE(ink.Right, c.Glyph.Left - 4);
        break;
      case 'B':
        EXPECT_GE(ink.Top, c.Glyph.Bottom + 2);
        EXPECT_LE(ink.Top, c.Glyph.Bottom + 6);
        break;
      default:
        EXPECT_LE(ink.Bottom, c.Glyph.Top - 2);
        EXPECT_GE(ink.Bottom, c.Glyph.Top - 6);
        break;
    }
    // The caption is centred across the other axis.
    if (c.Side == 'R' || c.Side == 'L')
      EXPECT_LE(std::abs((ink.Top + ink.Bottom) - 40), 3);
    else
      EXPECT_LE(std::abs((ink.Left + ink.Right) - 60), 2);
    delete b;
  }
}

// Width is measured on "Ok" without the ampersand. Height uses "&Ok", whose height is that of one
// line of the same font.
TEST_F(FocusTest, ACaptionWithAnAmpersandIsLaidOutWithoutIt) {
  auto* b = Make(20, 20, 60, 20);
  b->SetCaption("&Ok");
  b->Repaint();
  TBitmap probe(1, 1);
  probe.Canvas()->Font->Assign(*b->Font());
  // A 1 x 1 bitmap carrying the button's font gives the reference measurements.
  EXPECT_EQ(b->TextW(), probe.Canvas()->TextWidth("Ok"));
  EXPECT_EQ(b->TextH(), probe.Canvas()->TextHeight("&Ok"));
}

// Unlike the speed button, a disabled focus button loses hover when the pointer leaves and does
// not gain it on entering.
TEST_F(FocusTest, ADisabledButtonLosesHoverWhenThePointerLeaves) {
  auto* b = Make(20, 20);
  MoveTo(*b, 5, 5);
  ASSERT_TRUE(b->Hover());
  b->SetEnabled(false);
  Away();
  EXPECT_FALSE(b->Hover());
  MoveTo(*b, 5, 5);
  EXPECT_FALSE(b->Hover());  // never gained while disabled
}

// The mouse, Space and Enter paths are each run with a handler that deletes the button and one
// that throws. After both, no capture may remain, and the throwing button must be neither pressed
// nor key-pressed.
TEST_F(FocusTest, HandlersThatFreeTheButtonOrThrow) {
  struct Case {
    const char* Name;
    std::function<void(TepFocusButton*)> Act;
  };
  const Case cases[] = {
      {"mouse", [&](TepFocusButton* b) { Click(*b, 5, 5); }},
      {"space",
       [&](TepFocusButton* b) {
         b->SetFocus();
         Key(VK_SPACE, true);
         Key(VK_SPACE, false);
       }},
      {"enter",
       [&](TepFocusButton* b) {
         b->SetFocus();
         Key(VK_RETURN, true);
         Key(VK_RETURN, false);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // The advance keeps this case's presses from pairing with the previous case's as a double
    // click.
    clock_->Advance(1000);
    auto* b = Make(20, 20);
    bool freed = false;
    // freed proves the handler ran. b must not be touched after Act.
    b->OnClick = [b, &freed](TObject*) {
      delete b;
      freed = true;
    };
    c.Act(b);
    EXPECT_TRUE(freed);
    // Even though the button freed itself, no window holds the mouse capture.
    EXPECT_EQ(sys_->GetCapture(), 0u);

    clock_->Advance(1000);
    errors_.clear();
    // A fresh button at the same place, after the freed one is gone.
    auto* t = Make(20, 20);
    t->OnClick = [](TObject*) { throw std::runtime_error("boom"); };
    c.Act(t);
    EXPECT_EQ(errors_, Log{"boom"});
    EXPECT_FALSE(t->Pressed());
    EXPECT_FALSE(t->KeyPressed());
    EXPECT_EQ(sys_->GetCapture(), 0u);
    delete t;
  }
}

// Reads a form from resource text. Fields bind to the created objects by name, and OnClick binds
// to the registered OkClick handler.
TEST_F(FocusTest, AButtonComesFromAFormResource) {
  // The registry chains to the standard classes, and the effect classes, these two buttons
  // included, are added on top.
  TClassRegistry reg(&StandardClasses());
  RegisterEffectClasses(reg);
  TFormBindings bind;
  TepFocusButton* ok = nullptr;
  TepSpeedButton* step = nullptr;
  TepWavePlayer* snd = nullptr;
  bind.Field("OkB", ok);
  bind.Field("StepB", step);
  bind.Field("Snd", snd);
  int clicks = 0;
  // Counts calls, so calling the bound OnClick directly shows the resource wired it.
  bind.Handler("OkClick", TNotifyEvent([&](TObject*) { ++clicks; }));
  const std::string text =
      "object F: TForm\n"
      "  object OkB: TepFocusButton\n"
      "    Left = 10\n    Top = 10\n    Width = 60\n    Height = 22\n"
      "    Caption = '&Ok'\n    FrameWidth = 1\n    Spacing = 0\n    Color = $D8D8D8\n"
      "    Layout = blGlyphTop\n    ClickSound = Snd\n    OnClick = OkClick\n"
      "  end\n"
      "  object StepB: TepSpeedButton\n"
      "    Left = 80\n    Top = 10\n    GroupIndex = 2\n    Down = True\n    Flat = True\n"
      "    GradKind = gdVCenter\n    NumGlyphs = 4\n    Transparent = True\n"
      "  end\n"
      "  object Snd: TepWavePlayer\n"
      "    Options = [wpoAsync]\n"
      "  end\n"
      "end\n";
  TForm f(nullptr);
  // Reads the text into f, binding fields and handlers through bind and creating classes through
  // reg.
  TFormReader(f, bind, reg, "test", nullptr).Read(text);
  ASSERT_NE(ok, nullptr);
  ASSERT_NE(step, nullptr);
  EXPECT_EQ(ok->Caption(), "&Ok");
  EXPECT_EQ(ok->Layout(), blGlyphTop);
  EXPECT_EQ(ok->ClickSound(), snd);
  // Calling OnClick directly runs the bound handler without any mouse input.
  ok->OnClick(ok);
  EXPECT_EQ(clicks, 1);
  EXPECT_TRUE(step->Down());
  EXPECT_TRUE(step->Flat());
  EXPECT_TRUE(step->Transparent());
  EXPECT_EQ(step->GradKind(), gdVCenter);
  EXPECT_EQ(step->NumGlyphs(), 4);
}

}  // namespace
