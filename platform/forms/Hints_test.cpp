// The controls' hints on the virtual clock, read from the composed picture: when a hint
// comes and goes, where its window stands and how it looks, for windowed and graphic
// controls, and over a page that clips the control's form to its box.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/forms/FormsTestSupport.h"
#include "platform/forms/Label.h"
#include "platform/forms/Panel.h"

namespace {

// The hint's colours as the picture holds them.
const TColor kInfoBk = ColorToRGB(clInfoBk);
const TColor kFrame = ColorToRGB(clWindowFrame);

// A white form of 300 x 200 at the screen's origin:
//  - label, a graphic control at 10, 20, 100 x 20, hint "label hint";
//  - panel, a windowed control at 10, 50, 280 x 60, hint "panel hint";
//  - inner, a panel in panel at 150, 10, 120 x 40, and deep, a label in inner at 10, 10,
//    80 x 20: both follow their parent's ShowHint, deep has the hint "deep hint";
//  - plain, a label at 10, 130, 100 x 20 with a hint but ShowHint off;
//  - corner, a label at 200, 160, 100 x 40 (the form's bottom-right corner), hint "corner".
class Hints : public FormsFixture {
 protected:
  Hints() {
    form_.SetBounds(0, 0, 300, 200);
    form_.SetColor(clWhite);
    Put(label_, &form_, 10, 20, 100, 20, "label hint", true);
    Put(panel_, &form_, 10, 50, 280, 60, "panel hint", false);
    Put(inner_, &panel_, 150, 10, 120, 40, "", false);
    Put(deep_, &inner_, 10, 10, 80, 20, "deep hint", false);
    panel_.SetShowHint(true);  // handed down to inner and from there to deep
    Put(plain_, &form_, 10, 130, 100, 20, "plain hint", false);
    plain_.SetShowHint(false);
    Put(corner_, &form_, 200, 160, 100, 40, "corner", true);
    form_.Show();
    sys_->ProcessMessages();
  }

  static void Put(TControl& c, TWinControl* parent, int x, int y, int w, int h, const std::string& hint,
                  bool showHint) {
    c.SetParent(parent);
    c.SetBounds(x, y, w, h);
    c.SetHint(hint);
    if (showHint) c.SetShowHint(true);
  }

  void Move(int x, int y) {
    sys_->InjectMouseMove(x, y);
    sys_->ProcessMessages();
  }
  void Wait(int ms) { sys_->RunFor(ms); }

  // The hint window as the form's picture shows it (frame included); empty when none shows.
  TRect HintBox() {
    TBitmap shot;
    Compose(form_, shot);
    TRect in = InkBounds(shot, kInfoBk, Rect(0, 0, shot.Width(), shot.Height()));
    if (in.IsEmpty()) return in;
    in.Inflate(1, 1);
    return in;
  }
  bool Shown() {
    const bool seen = !HintBox().IsEmpty();
    EXPECT_EQ(Application()->HintWindow() != 0, seen) << "the hint window and the picture disagree";
    return seen;
  }

  TForm form_{nullptr};
  TLabel label_{nullptr};
  TPanel panel_{nullptr};
  TPanel inner_{nullptr};
  TLabel deep_{nullptr};
  TLabel plain_{nullptr};
  TLabel corner_{nullptr};
};

// The points the steps name, each over one thing of the form.
struct Spot {
  int X, Y;
};
const Spot kLabel{40, 25}, kLabel2{80, 30}, kPanel{40, 80}, kDeep{190, 75}, kPlain{40, 135},
    kBlank{200, 30};

struct Step {
  enum Kind { Move, Press, Release, Wait, Leave } What;
  Spot At;
  int Ms;
  bool Shown;  // after the step
};
Step MoveTo(Spot s, bool shown) { return {Step::Move, s, 0, shown}; }
Step PressAt(Spot s) { return {Step::Press, s, 0, false}; }
Step ReleaseAt(Spot s) { return {Step::Release, s, 0, false}; }
Step After(int ms, bool shown) { return {Step::Wait, {}, ms, shown}; }
Step PointerGone() { return {Step::Leave, {}, 0, false}; }

}  // namespace

TEST_F(Hints, ComeAfterThePauseAndGoOnLeavingPressingOrTheHidePause) {
  EXPECT_EQ(Application()->HintPause, 500);
  EXPECT_EQ(Application()->HintHidePause, 2500);
  const struct {
    const char* what;
    std::vector<Step> steps;
  } cases[] = {
      {"a graphic control: after 500 ms, not before",
       {MoveTo(kLabel, false), After(499, false), After(1, true)}},
      {"a windowed control", {MoveTo(kPanel, false), After(499, false), After(1, true)}},
      {"a control whose ShowHint comes from its parent's parent", {MoveTo(kDeep, false), After(500, true)}},
      {"ShowHint off: none", {MoveTo(kPlain, false), After(3000, false)}},
      {"the hide pause: 2500 ms shown, then gone while the pointer stays",
       {MoveTo(kLabel, false), After(500, true), After(2499, true), After(1, false), After(5000, false)}},
      {"after the hide pause, only leaving and coming back brings it again",
       {MoveTo(kLabel, false), After(3000, false), MoveTo(kLabel2, false), After(1000, false),
        MoveTo(kBlank, false), MoveTo(kLabel, false), After(500, true)}},
      {"moving within the control keeps the pause running",
       {MoveTo(kLabel, false), After(300, false), MoveTo(kLabel2, false), After(200, true),
        MoveTo(kLabel, true)}},
      {"leaving for the form goes at once", {MoveTo(kLabel, false), After(500, true), MoveTo(kBlank, false)}},
      {"leaving for another control starts its own pause",
       {MoveTo(kLabel, false), After(300, false), MoveTo(kPanel, false), After(300, false), After(200, true)}},
      {"from a windowed control to its graphic child",
       {MoveTo(kPanel, false), After(500, true), MoveTo(kDeep, false), After(499, false), After(1, true)}},
      {"the pointer leaving the screen", {MoveTo(kPanel, false), After(500, true), PointerGone(), After(1000, false)}},
      {"a press ends it, the next move starts the pause again",
       {MoveTo(kLabel, false), After(500, true), PressAt(kLabel), ReleaseAt(kLabel), After(1000, false),
        MoveTo(kLabel2, false), After(499, false), After(1, true)}},
      {"a press during the pause ends it", {MoveTo(kPanel, false), After(300, false), PressAt(kPanel),
                                            ReleaseAt(kPanel), After(1000, false)}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Move(kBlank.X, kBlank.Y);
    Wait(3000);
    ASSERT_FALSE(Shown());
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
      const Step& s = c.steps[i];
      switch (s.What) {
        case Step::Move: Move(s.At.X, s.At.Y); break;
        case Step::Press: sys_->InjectMouseDown(s.At.X, s.At.Y); sys_->ProcessMessages(); break;
        case Step::Release: sys_->InjectMouseUp(s.At.X, s.At.Y); sys_->ProcessMessages(); break;
        case Step::Wait: Wait(s.Ms); break;
        case Step::Leave: sys_->InjectPointerLeft(); sys_->ProcessMessages(); break;
      }
      EXPECT_EQ(Shown(), s.Shown) << "after step " << i;
    }
  }
}

TEST_F(Hints, StandBelowThePointerInsideTheWindowAboveItsChildren) {
  // The hint's top-left corner is 20 pixels below the pointer, level with it; the frame is
  // one pixel, the text 3 pixels in from the left and right and 2 from the top and bottom.
  Move(kLabel.X, kLabel.Y);
  Wait(500);
  TBitmap shot;
  Compose(form_, shot);
  const TRect box = HintBox();
  EXPECT_EQ(box.Left, 40);
  EXPECT_EQ(box.Top, 45);
  for (int x = box.Left; x < box.Right; ++x) {
    EXPECT_EQ(PixelAt(shot, x, box.Top), kFrame) << x;
    EXPECT_EQ(PixelAt(shot, x, box.Bottom - 1), kFrame) << x;
  }
  for (int y = box.Top; y < box.Bottom; ++y) {
    EXPECT_EQ(PixelAt(shot, box.Left, y), kFrame) << y;
    EXPECT_EQ(PixelAt(shot, box.Right - 1, y), kFrame) << y;
  }
  const TRect text = InkBounds(shot, ColorToRGB(clInfoText), Rect(box.Left + 1, box.Top + 1, box.Right - 1, box.Bottom - 1));
  ASSERT_FALSE(text.IsEmpty());
  EXPECT_GE(text.Left, box.Left + 3);
  EXPECT_LE(text.Right, box.Right - 3);
  EXPECT_GE(text.Top, box.Top + 2);
  EXPECT_LE(text.Bottom, box.Bottom - 2);
  // From y 45 down it lies over the panel's window (from y 50): the hint is on top.
  ASSERT_GT(box.Bottom, 52);
  EXPECT_EQ(PixelAt(shot, box.Left + 1, 51), kInfoBk);
  // Moving within the label leaves it where it is.
  Move(kLabel2.X, kLabel2.Y);
  EXPECT_EQ(HintBox(), box);

  // At the form's bottom-right corner it is moved in from the right edge and put above the
  // pointer, its bottom on the pointer's row.
  Move(290, 190);
  Wait(500);
  const TRect corner = HintBox();
  EXPECT_EQ(corner.Right, 300);
  EXPECT_EQ(corner.Bottom, 190);
  EXPECT_LT(corner.Left, 290);
}

TEST_F(Hints, ShowTheControlsHintTextAndGoWithTheControl) {
  // The window sizes itself to the text: a longer hint, a wider box.
  Move(kLabel.X, kLabel.Y);
  Wait(500);
  const int shortWidth = HintBox().Width();
  Move(kBlank.X, kBlank.Y);
  label_.SetHint("label hint, a much longer one");
  Move(kLabel.X, kLabel.Y);
  Wait(500);
  EXPECT_GT(HintBox().Width(), shortWidth + 40);
  // A control that goes takes its hint along.
  auto* gone = new TLabel(nullptr);
  Put(*gone, &form_, 150, 130, 40, 20, "going", true);
  Move(160, 140);
  Wait(500);
  EXPECT_TRUE(Shown());
  delete gone;
  EXPECT_FALSE(Shown());
}

TEST_F(Hints, OverAPageTheHintIsNotClippedToTheFormsBox) {
  // A page window of 300 x 200 with a box of 120 x 30 at 20, 20 holding a form whose label
  // fills it: the hint, 20 pixels below the pointer, lies below the box, on the page.
  TWindowParams p;
  p.Bounds = Bounds(0, 0, 300, 200);
  p.Visible = true;
  p.Proc = [this](HWND w, TMessage& m) {
    if (m.Msg == WM_PAINT || m.Msg == WM_ERASEBKGND) {
      sys_->Canvas(w).Brush->Color = clWhite;
      sys_->Canvas(w).FillRect(sys_->GetClientRect(w));
      return;
    }
    sys_->DefWindowProc(w, m);
  };
  form_.Hide();
  const HWND page = sys_->CreateWindow(p);
  p.Parent = page;
  p.Bounds = Bounds(20, 20, 120, 30);
  const HWND site = sys_->CreateWindow(p);
  TActiveForm embedded(nullptr);
  TLabel title(nullptr);
  embedded.SetBounds(0, 0, 120, 30);
  Put(title, &embedded, 0, 0, 120, 30, "the whole title", true);
  embedded.SetParentWindow(site);
  embedded.Show();
  Move(40, 40);
  Wait(500);
  TBitmap shot;
  sys_->ProcessMessages();
  sys_->ComposeWindow(page, shot);
  const TRect box = InkBounds(shot, kInfoBk, Rect(0, 0, 300, 200));
  ASSERT_FALSE(box.IsEmpty());
  EXPECT_EQ(box.Top, 61);  // inside the frame that starts at 40 + 20, below the box's bottom (50)
  EXPECT_EQ(sys_->GetParent(Application()->HintWindow()), page);
}
