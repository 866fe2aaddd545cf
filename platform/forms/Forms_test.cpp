// The test form built from its resource, driven by synthetic input on the virtual clock
// and read back through pixel probes; form properties, active forms in a host window, and
// the errors of form texts.

#include <gtest/gtest.h>

#include <memory>

#include "platform/forms/FormsTestSupport.h"
#include "platform/forms/testdata/TestForm.h"

namespace {

bool Near(TColor a, TColor b, int tolerance) {
  return std::abs(GetRValue(a) - GetRValue(b)) <= tolerance && std::abs(GetGValue(a) - GetGValue(b)) <= tolerance &&
         std::abs(GetBValue(a) - GetBValue(b)) <= tolerance;
}

class TestFormFixture : public FormsFixture {
 protected:
  void SetUp() override {
    Application()->SetTitle("Forms test");
    form_ = std::make_unique<TTestForm>(nullptr);
    form_->Show();
    sys_->ProcessMessages();
  }
  void TearDown() override { form_.reset(); }

  void Key(unsigned vk) {
    sys_->InjectKeyDown(vk);
    sys_->InjectKeyUp(vk);
    sys_->ProcessMessages();
  }
  void ShiftKey(unsigned vk) {
    sys_->InjectKeyDown(VK_SHIFT);
    Key(vk);
    sys_->InjectKeyUp(VK_SHIFT);
    sys_->ProcessMessages();
  }
  TWinControl* Focus() {
    for (TWinControl* c : std::initializer_list<TWinControl*>{f().Radio1, f().Radio2, f().Edit1, f().Spin1,
                                                             f().Combo1, f().OkBtn, f().FailBtn})
      if (c->Focused()) return c;
    return nullptr;
  }
  TTestForm& f() { return *form_; }
  std::unique_ptr<TTestForm> form_;
};

}  // namespace

TEST_F(TestFormFixture, EveryAlignKindAndAPanelThatSizesItselfInOnResize) {
  EXPECT_EQ(f().Log.front(), "create");
  EXPECT_EQ(f().Caption(), "\xBD\xC3\xC7\xE8 \xC3\xA2");  // read as code page 949 bytes
  // The top strip takes a tenth of the form's width as its height, from its own OnResize.
  EXPECT_EQ(f().TopP->BoundsRect(), Rect(0, 0, 400, 40));
  EXPECT_EQ(f().BottomP->BoundsRect(), Rect(0, 280, 400, 300));
  EXPECT_EQ(f().LeftP->BoundsRect(), Rect(0, 40, 40, 280));
  EXPECT_EQ(f().RightP->BoundsRect(), Rect(350, 40, 400, 280));
  EXPECT_EQ(f().ClientP->BoundsRect(), Rect(40, 40, 350, 280));
  EXPECT_EQ(f().TopResizes, 1);
  struct ProbeCase {
    int x, y;
    TColor want;
  } probes[] = {{200, 5, clRed}, {200, 39, clRed}, {200, 290, clBlue}, {5, 100, clLime},
                {395, 100, clYellow}, {345, 275, RGB(0xE8, 0xE7, 0xE8)}};
  for (const auto& p : probes) EXPECT_EQ(Probe(f(), p.x, p.y), p.want) << p.x << "," << p.y;

  f().SetWidth(500);
  sys_->ProcessMessages();
  EXPECT_EQ(f().TopResizes, 2);  // once per change, not again for its own height
  EXPECT_EQ(f().TopP->Height(), 50);
  EXPECT_EQ(f().LeftP->BoundsRect(), Rect(0, 50, 40, 280));
  EXPECT_EQ(f().RightP->BoundsRect(), Rect(450, 50, 500, 280));
  EXPECT_EQ(Probe(f(), 5, 45), clRed);
  EXPECT_EQ(Probe(f(), 495, 100), clYellow);

  // Hiding an aligned panel gives its place to the client panel.
  f().RightP->Hide();
  sys_->ProcessMessages();
  EXPECT_EQ(f().ClientP->BoundsRect(), Rect(40, 50, 500, 280));
  EXPECT_EQ(Probe(f(), 495, 100), RGB(0xE8, 0xE7, 0xE8));
}

TEST_F(TestFormFixture, RadioButtonsAreExclusiveAndClickWhenTheyBecomeChecked) {
  EXPECT_TRUE(f().Radio1->Checked());  // read from the form without a click
  f().Log.clear();
  ClickAt(*f().Radio2, 5, 8);
  EXPECT_TRUE(f().Radio2->Checked());
  EXPECT_FALSE(f().Radio1->Checked());
  ClickAt(*f().Radio2, 5, 8);  // already checked: no click
  f().Radio1->SetChecked(true);  // by code: a click
  f().Radio1->SetChecked(false);  // unchecking: none
  f().Radio2->SetChecked(false);
  EXPECT_EQ(f().Log, (std::vector<std::string>{"radio Radio2", "radio Radio1"}));
  EXPECT_FALSE(f().Radio2->Checked());
  // Space on the focused one checks it.
  f().Radio2->SetFocus();
  Key(VK_SPACE);
  EXPECT_TRUE(f().Radio2->Checked());
  EXPECT_EQ(f().Log.back(), "radio Radio2");
}

TEST_F(TestFormFixture, TabOrderMovesTheFocusAndKeysReachTheFocusedControl) {
  // Showing the form focused the first tab stop, which made the form active.
  EXPECT_EQ(Focus(), f().Radio1);
  EXPECT_TRUE(f().Active());
  EXPECT_EQ(f().ActiveControl(), f().Radio1);
  std::vector<TWinControl*> order;
  for (int i = 0; i < 6; ++i) {
    Key(VK_TAB);
    order.push_back(Focus());
  }
  EXPECT_EQ(order, (std::vector<TWinControl*>{f().Radio2, f().Edit1, f().Spin1, f().Combo1, f().OkBtn, f().Radio1}));
  ShiftKey(VK_TAB);
  EXPECT_EQ(Focus(), f().OkBtn);

  // Typing into the edit, a Korean character as its two bytes, Backspace takes it whole.
  f().Log.clear();
  ClickAt(*f().Edit1, 5, 5);
  EXPECT_EQ(Focus(), f().Edit1);
  sys_->InjectText("a\xB0\xA1");
  sys_->ProcessMessages();
  EXPECT_EQ(f().Edit1->Text(), "a\xB0\xA1");
  Key(VK_BACK);
  sys_->InjectText("\b");
  sys_->ProcessMessages();
  EXPECT_EQ(f().Edit1->Text(), "a");
  EXPECT_EQ(f().Log.back(), "edit a");

  // Enter in the edit goes to the default button; a letter on a radio button to the
  // button whose accelerator it is.
  Key(VK_RETURN);
  EXPECT_EQ(f().Log.back(), "ok");
  f().Log.clear();
  f().Radio1->SetFocus();
  sys_->InjectText("o");
  sys_->ProcessMessages();
  EXPECT_EQ(f().Log, std::vector<std::string>{"ok"});

  // The spin edit steps with the arrow keys inside its limits and takes digits only.
  f().Spin1->SetFocus();
  Key(VK_UP);
  EXPECT_EQ(f().Spin1->Value(), 8);
  f().Spin1->SetValue(1000);
  EXPECT_EQ(f().Spin1->Value(), 100);
  sys_->InjectText("x");
  sys_->ProcessMessages();
  EXPECT_EQ(f().Spin1->Text(), "100");
}

TEST_F(TestFormFixture, FocusLeavingTheFormDeactivatesIt) {
  TWindowParams p;
  p.Bounds = Bounds(600, 600, 50, 50);
  p.Visible = true;
  p.TabStop = true;
  HWND other = sys_->CreateWindow(p);
  f().Log.clear();
  sys_->SetFocus(other);
  EXPECT_FALSE(f().Active());
  f().Edit1->SetFocus();
  EXPECT_TRUE(f().Active());
  EXPECT_EQ(f().Log, (std::vector<std::string>{"deactivate", "activate"}));
}

TEST_F(TestFormFixture, TransparentPictureAndLabelShowThePanelUnderThem) {
  // Keyed picture at (60, 160): the orange block shows, its key colour shows the panel.
  EXPECT_EQ(f().Image1->BoundsRect(), Rect(10, 10, 30, 20));  // auto size
  EXPECT_EQ(Probe(f(), 60 + 7, 160 + 4), RGB(0xF0, 0x80, 0x20));
  EXPECT_EQ(Probe(f(), 60 + 1, 160 + 1), clNavy);
  // The JPEG beside it, opaque.
  EXPECT_EQ(f().Photo->Picture()->Kind(), TPictureKind::Jpeg);
  EXPECT_TRUE(Near(Probe(f(), 130 + 8, 160 + 6), RGB(0x20, 0x60, 0xC0), 6));
  // The label: white glyphs straight on the navy panel, nothing else.
  int white = 0, other = 0;
  for (int y = 0; y < f().Label1->Height(); ++y)
    for (int x = 0; x < f().Label1->Width(); ++x) {
      TColor c = Probe(f(), 60 + x, 190 + y);
      if (c == clWhite) ++white;
      else if (c != clNavy) ++other;
    }
  EXPECT_GT(white, 20);
  EXPECT_EQ(other, 0);
  EXPECT_GT(f().Label1->Width(), 30);  // sized to its text

  // The paint box and the bevel frame.
  EXPECT_EQ(Probe(f(), 260 + 30, 150 + 30), clPurple);
  EXPECT_EQ(Probe(f(), 200, 150), ColorToRGB(clBtnShadow));
  EXPECT_EQ(Probe(f(), 249, 199), ColorToRGB(clBtnHighlight));

  // The panel's own drawing, without its children, painted into another canvas.
  TBitmap copy(140, 80);
  f().PicP->PaintWindow(*copy.Canvas());
  EXPECT_EQ(copy.Canvas()->GetPixel(67 - 50, 164 - 150), clNavy);
  // A graphic control paints itself into a canvas it is handed.
  TBitmap label(f().Label1->Width(), f().Label1->Height());
  label.Canvas()->Brush->Color = clBlack;
  label.Canvas()->FillRect(Rect(0, 0, label.Width(), label.Height()));
  f().Label1->Perform(WM_PAINT, reinterpret_cast<WPARAM>(label.Canvas()));
  int whiteInCopy = 0;
  for (int y = 0; y < label.Height(); ++y)
    for (int x = 0; x < label.Width(); ++x) whiteInCopy += label.Canvas()->GetPixel(x, y) == clWhite;
  EXPECT_EQ(whiteInCopy, white);
}

TEST_F(TestFormFixture, RichEditShowsTheKoreanRtfSample) {
  ASSERT_EQ(f().RichEdit1->Lines().Count(), 1);
  EXPECT_EQ(f().RichEdit1->Lines()[0], "\xC7\xD1\xB1\xDB text");
  int red = 0;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 145; ++x) red += Probe(f(), 200 + x, 235 + y) == clRed;
  EXPECT_GT(red, 20);  // the two Korean characters, in red
}

TEST_F(TestFormFixture, OwnerDrawnComboBoxDrawsItsItemsAndChoosesFromItsList) {
  // The box shows item 0's swatch (red); clicking opens the list below it.
  EXPECT_EQ(Probe(f(), 140 + 10, 110 + 10), clRed);
  f().Log.clear();
  ClickAt(*f().Combo1, 10, 10);
  ASSERT_TRUE(f().Combo1->DroppedDown());
  TBitmap list;
  sys_->ProcessMessages();
  sys_->ComposeWindow(f().Combo1->ListWindow(), list);
  EXPECT_EQ(PixelToColor(list.ScanLine(1 + 16 + 8)[20]), clGreen);
  EXPECT_EQ(PixelToColor(list.ScanLine(1 + 32 + 8)[20]), clBlue);
  // Choosing the third item: OnChange, the box shows blue, the list is gone.
  TPoint s = f().Combo1->ClientToScreen({20, 21 + 1 + 32 + 8});
  sys_->InjectClick(s.X, s.Y);
  sys_->ProcessMessages();
  EXPECT_FALSE(f().Combo1->DroppedDown());
  EXPECT_EQ(f().Combo1->ItemIndex(), 2);
  EXPECT_EQ(f().Log, std::vector<std::string>{"combo 2"});
  EXPECT_EQ(Probe(f(), 140 + 10, 110 + 10), clBlue);
  // Up while closed steps back; Escape closes an open list without a choice.
  Key(VK_UP);
  EXPECT_EQ(f().Combo1->ItemIndex(), 1);
  sys_->InjectKeyDown(VK_F1 + 3);
  sys_->ProcessMessages();
  EXPECT_TRUE(f().Combo1->DroppedDown());
  Key(VK_ESCAPE);
  EXPECT_FALSE(f().Combo1->DroppedDown());
  EXPECT_EQ(f().Log, (std::vector<std::string>{"combo 2", "combo 1"}));
}

TEST_F(TestFormFixture, BackspaceInAnEditableComboBoxTakesTheWholeLastCharacter) {
  // Code page 949: a lead byte 0x81..0xFE takes the byte after it, whatever that byte is
  // ("\x81\x41" is one character whose second byte reads as 'A').
  f().Combo1->SetStyle(csDropDown);
  f().Combo1->SetFocus();
  sys_->ProcessMessages();
  struct Case {
    std::string typed, left;
  } cases[] = {
      {"a\xB0\xA1", "a"},
      {"\xB0\xA1\xB3\xAA", "\xB0\xA1"},
      {"\xB0\xA1" "b", "\xB0\xA1"},
      {"\x81\x41", ""},
      {"\x81\x41\x81\x41", "\x81\x41"},
      {"A\x81\x41", "A"},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    f().Combo1->SetText("");
    sys_->InjectText(c.typed);
    sys_->InjectText("\b");
    sys_->ProcessMessages();
    EXPECT_EQ(f().Combo1->Text(), c.left);
  }
}

TEST_F(TestFormFixture, AButtonWhoseCaptureIsTakenShowsItselfRaisedAgain) {
  TButton& ok = *f().OkBtn;
  const TPoint at = ok.ClientToScreen({0, 0}), origin = f().ClientToScreen({0, 0});
  const TRect box = Rect(at.X - origin.X, at.Y - origin.Y, at.X - origin.X + ok.Width(), at.Y - origin.Y + ok.Height());
  auto look = [&] {
    TBitmap shot;
    Compose(f(), shot);
    std::vector<TColor> pixels;
    for (int y = box.Top; y < box.Bottom; ++y)
      for (int x = box.Left; x < box.Right; ++x) pixels.push_back(PixelAt(shot, x, y));
    return pixels;
  };
  // The press focuses the button: the raised look to come back to is the focused one.
  ok.SetFocus();
  const std::vector<TColor> raised = look();
  f().Log.clear();
  TPoint s = ok.ClientToScreen({10, 10});
  sys_->InjectMouseMove(s.X, s.Y);
  sys_->InjectMouseDown(s.X, s.Y);
  sys_->ProcessMessages();
  ASSERT_TRUE(ok.Down());
  ASSERT_NE(look(), raised);  // drawn pressed
  // Another window takes the capture, as a box or a drag elsewhere would.
  sys_->SetCapture(f().Edit1->Handle());
  sys_->ProcessMessages();
  EXPECT_FALSE(ok.Down());
  EXPECT_EQ(look(), raised);
  sys_->ReleaseCapture();
  sys_->InjectMouseUp(s.X, s.Y);
  sys_->ProcessMessages();
  EXPECT_TRUE(f().Log.empty());  // the release clicks nothing
}

TEST_F(TestFormFixture, AControlFreedInItsOwnClickHandlerIsNotTouchedAgain) {
  const int before = f().ClientP->ControlCount();
  ClickAt(*f().FreeBtn, 10, 10);
  EXPECT_EQ(f().FreeBtn, nullptr);
  EXPECT_EQ(f().Log.back(), "freed");
  EXPECT_EQ(f().ClientP->ControlCount(), before - 1);
  EXPECT_EQ(f().FindComponent("FreeBtn"), nullptr);
  // The place it held now answers as the panel.
  bool panelClicked = false;
  f().ClientP->OnClick = [&](TObject*) { panelClicked = true; };
  TPoint s = f().ClientP->ClientToScreen({230, 50});
  sys_->InjectClick(s.X, s.Y);
  sys_->ProcessMessages();
  EXPECT_TRUE(panelClicked);
}

TEST_F(TestFormFixture, AnExceptionInAHandlerShowsTheErrorBoxAndLeavesNothingPressed) {
  struct Case {
    const char* name;
    bool inMouseDown;  // raised while the mouse is held (capture taken), else in OnClick
  } cases[] = {{"OnClick", false}, {"OnMouseDown", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.inMouseDown)
      f().FailBtn->OnMouseDown = [](TObject*, TMouseButton, TShiftState, int, int) {
        throw std::runtime_error("The Fail button fails");
      };
    const std::size_t boxesBefore = boxes_.Boxes().size();
    boxes_.Push(IDOK);
    TPoint s = f().FailBtn->ClientToScreen({10, 10});
    sys_->InjectMouseMove(s.X, s.Y);
    sys_->InjectMouseDown(s.X, s.Y);
    sys_->ProcessMessages();
    if (!c.inMouseDown) {
      sys_->InjectMouseUp(s.X, s.Y);
      sys_->ProcessMessages();
    }
    ASSERT_EQ(boxes_.Boxes().size(), boxesBefore + 1);
    const TMessageBoxRecord& box = boxes_.Boxes().back();
    EXPECT_EQ(box.Text, "The Fail button fails");
    EXPECT_EQ(box.Caption, "Forms test");
    EXPECT_EQ(box.Icon, MB_ICONERROR);
    EXPECT_EQ(box.Answer, IDOK);
    EXPECT_EQ(sys_->GetCapture(), 0u);
    EXPECT_EQ(f().FailBtn->ControlState() & (csLButtonDown | csClicked), 0u);
    EXPECT_FALSE(f().FailBtn->Down());
    if (c.inMouseDown) {
      sys_->InjectMouseUp(s.X, s.Y);
      sys_->ProcessMessages();
      EXPECT_EQ(boxes_.Boxes().size(), boxesBefore + 1);  // the release clicks nothing
    }
  }
  // The form goes on working.
  f().Log.clear();
  ClickAt(*f().OkBtn, 10, 10);
  EXPECT_EQ(f().Log, std::vector<std::string>{"ok"});
}

TEST_F(TestFormFixture, TimerTicksOnTheVirtualClock) {
  EXPECT_EQ(f().Ticks, 0);
  f().Timer1->SetEnabled(true);
  sys_->RunFor(350);
  EXPECT_EQ(f().Ticks, 3);
  f().Timer1->SetInterval(0);
  sys_->RunFor(500);
  EXPECT_EQ(f().Ticks, 3);
}

// ---- form properties and active forms ----

class FormProperties : public FormsFixture {};

TEST_F(FormProperties, StandardPropertiesAreStoredAndTakeEffect) {
  TForm form(nullptr);
  form.SetBounds(0, 0, 100, 80);
  form.SetColor(clWhite);
  // Kept as set, without a repaint or relayout.
  form.SetKeyPreview(true);
  form.SetPrintScale(poPrintToFit);
  form.SetDropTarget(true);
  form.SetHelpFile("help.hlp");
  form.SetDoubleBuffered(true);
  form.SetAutoScroll(false);
  EXPECT_TRUE(form.KeyPreview());
  EXPECT_EQ(form.PrintScale(), poPrintToFit);
  EXPECT_TRUE(form.DropTarget());
  EXPECT_EQ(form.HelpFile(), "help.hlp");
  EXPECT_TRUE(form.DoubleBuffered());
  EXPECT_FALSE(form.AutoScroll());
  EXPECT_EQ(form.VisibleDockClientCount(), 0);
  EXPECT_FALSE(form.Active());

  // The border narrows the client area and is drawn.
  TPanel panel(&form);
  panel.SetParent(&form);
  panel.SetAlign(alClient);
  panel.SetBevelOuter(bvNone);
  panel.SetColor(clGreen);
  form.SetAxBorderStyle(afbSingle);
  EXPECT_EQ(panel.BoundsRect(), Rect(1, 1, 99, 79));
  form.SetAxBorderStyle(afbSunken);
  EXPECT_EQ(panel.BoundsRect(), Rect(2, 2, 98, 78));
  form.Show();
  sys_->ProcessMessages();
  EXPECT_EQ(Probe(form, 0, 40), ColorToRGB(clBtnShadow));
  EXPECT_EQ(Probe(form, 99, 40), ColorToRGB(clBtnHighlight));
  EXPECT_EQ(Probe(form, 2, 40), clGreen);
  EXPECT_THROW(form.SetAxBorderStyle(static_cast<TxActiveFormBorderStyle>(7)), EConvertError);

  // Disabled: input goes nowhere; the cursor is kept.
  form.SetCursor(crHandPoint);
  EXPECT_EQ(form.Cursor(), crHandPoint);
  int clicks = 0;
  panel.OnClick = [&](TObject*) { ++clicks; };
  ClickAt(panel, 10, 10);
  form.SetEnabled(false);
  ClickAt(panel, 10, 10);
  EXPECT_EQ(clicks, 1);
  EXPECT_FALSE(sys_->IsWindowEnabled(panel.Handle()));

  // AutoSize fits the form around its controls.
  panel.SetAlign(alNone);
  form.SetAxBorderStyle(afbNone);
  panel.SetBounds(0, 0, 30, 20);
  form.SetAutoSize(true);
  EXPECT_EQ(form.Width(), 30);
  EXPECT_EQ(form.Height(), 20);
}

TEST_F(FormProperties, KeyPreviewLetsTheFormSeeAndCancelKeysFirst) {
  TForm form(nullptr);
  TEdit edit(&form);
  edit.SetParent(&form);
  std::string formSaw;
  form.OnKeyPress = [&](TObject*, char& k) {
    formSaw += k;
    if (k == 'x') k = 0;
  };
  form.Show();
  edit.SetFocus();
  sys_->InjectText("ax");
  sys_->ProcessMessages();
  EXPECT_EQ(formSaw, "");  // no preview: the form sees nothing
  EXPECT_EQ(edit.Text(), "ax");
  form.SetKeyPreview(true);
  sys_->InjectText("bx");
  sys_->ProcessMessages();
  EXPECT_EQ(formSaw, "bx");
  EXPECT_EQ(edit.Text(), "axb");
}

TEST_F(FormProperties, ActiveFormLivesInItsHostsWindowAndFollowsIt) {
  TWindowParams hp;
  hp.Bounds = Bounds(100, 100, 300, 200);
  hp.Visible = true;
  HWND host = sys_->CreateWindow(hp);
  TActiveForm form(nullptr);
  form.SetBounds(10, 10, 200, 100);
  form.SetColor(clYellow);
  TPanel bottom(&form);
  bottom.SetParent(&form);
  bottom.SetAlign(alBottom);
  bottom.SetHeight(20);
  bottom.SetBevelOuter(bvNone);
  bottom.SetColor(clBlue);
  EXPECT_FALSE(form.HandleAllocated());
  form.SetParentWindow(host);
  ASSERT_TRUE(form.HandleAllocated());
  EXPECT_EQ(sys_->GetParent(form.Handle()), host);
  sys_->ProcessMessages();
  TBitmap shot;
  sys_->ComposeWindow(host, shot);
  EXPECT_EQ(PixelToColor(shot.ScanLine(20)[20]), clYellow);
  EXPECT_EQ(PixelToColor(shot.ScanLine(105)[20]), clBlue);
  // The host resizes the form's window: the form and its aligned panel follow.
  int resized = 0;
  form.OnResize = [&](TObject*) { ++resized; };
  sys_->SetBounds(form.Handle(), Bounds(0, 0, 250, 150));
  EXPECT_EQ(form.BoundsRect(), Rect(0, 0, 250, 150));
  EXPECT_EQ(bottom.BoundsRect(), Rect(0, 130, 250, 150));
  EXPECT_EQ(resized, 1);
  // The host disables and enables the window: so is the form.
  sys_->EnableWindow(form.Handle(), false);
  EXPECT_FALSE(form.Enabled());
  sys_->EnableWindow(form.Handle(), true);
  EXPECT_TRUE(form.Enabled());
  // Clicks on it arrive; focus inside makes it active.
  int clicks = 0;
  form.OnClick = [&](TObject*) { ++clicks; };
  ClickAt(form, 5, 5);
  EXPECT_EQ(clicks, 1);
  EXPECT_TRUE(form.Active());
}

// ---- errors in form texts ----

class FormTextErrors : public FormsFixture {};

TEST_F(FormTextErrors, UnknownNamesAndBadValuesAreClearErrorsWithTheLine) {
  struct Case {
    const char* text;
    const char* message;
  } cases[] = {
      {"object F: TF\n  object P: TNoSuch\n  end\nend\n", "line 2: unknown component class 'TNoSuch'"},
      {"object F: TF\n  Colour = clRed\nend\n", "line 2: unknown property 'Colour' of TForm (F)"},
      {"object F: TF\n  object P: TPanel\n    BevelOuter = bvDeep\n  end\nend\n", "line 3: unknown value 'bvDeep'"},
      {"object F: TF\n  OnClick = NoHandler\nend\n", "line 2: unknown handler 'NoHandler' for OnClick"},
      {"object F: TF\n  OnClick = KeyHandler\nend\n", "line 2: handler 'KeyHandler' does not fit the event OnClick"},
      {"object F: TF\n  Width = 'wide'\nend\n", "line 2: a number expected"},
      {"object F: TF\n  Caption = 'open\nend\n", "line 2: a string is not closed on its line"},
      {"object F: TF\n  object T: TTimer\n    object P: TPanel\n    end\n  end\nend\n",
       "line 3: control 'P' is inside 'T', which holds no controls"},
      {"object F: TF\n  object P: TPanel\n  end\n  object P: TPanel\n  end\nend\n", "line 4: A component named P already exists"},
      {"object F: TF\n  object P: TPanel\n  end\n", "'end' missing for 'F'"},
      {"object F: TF\n  object Wanted: TLabel\n  end\nend\n", "component 'Wanted' is a TLabel, not the field's class"},
      {"object F: TF\nend\n", "field 'Wanted' has no component in the form"},
      {"object F: TF\n  object P: TPanel\n    BevelWidth = 0\n  end\nend\n", "line 3: BevelWidth of P: BevelWidth must be at least 1"},
      {"object F: TF\n  object C: TComboBox\n    ItemIndex = 5\n  end\nend\n", "line 3: ItemIndex 5 out of range"},
      {"object F: TF\n  ActiveControl = Nobody\nend\n", "line 2: no component named 'Nobody'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    TPanel* wanted = nullptr;
    TFormBindings b;
    b.Handler("KeyHandler", TKeyPressEvent([](TObject*, char&) {}));
    if (std::string(c.message).find("Wanted") != std::string::npos) b.Field("Wanted", wanted);
    const std::string error = FormReadError(StandardClasses(), c.text, b);
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
    EXPECT_EQ(error.rfind("form TEST", 0), 0u) << error;
  }
  // Nesting is bounded, for lists and objects alike.
  for (const std::string& deep : {"object F: TF\n  Tag = " + std::string(100, '(') + "\nend\n",
                                  [] {
                                    std::string t;
                                    for (int i = 0; i < 100; ++i) t += "object P" + std::to_string(i) + ": TPanel\n";
                                    return t;
                                  }()}) {
    const std::string error = FormReadError(StandardClasses(), deep);
    EXPECT_NE(error.find("nested too deeply"), std::string::npos) << error;
  }
}

TEST_F(FormTextErrors, DamagedTextsFailWithAFormErrorOrReadAndNothingElse) {
  // The test form's text, damaged by seeded random edits: every result is a form or a
  // form error, and the form goes cleanly either way.
  auto bytes = LoadResourceBytes(HInstance(), "TTESTFORM", RT_RCDATA);
  const std::string original(bytes.begin(), bytes.end());
  TFormBindings b;
  for (const char* h : {"FormCreate", "FormActivate", "FormDeactivate", "TopPResize", "RadioClick", "Edit1Change",
                        "Combo1Change", "OkBtnClick", "FreeBtnClick", "FailBtnClick", "Box1Paint", "Timer1Timer"})
    b.Handler(h, TNotifyEvent([](TObject*) {}));
  b.Handler("Combo1DrawItem", TDrawItemEvent([](TWinControl*, int, const TRect&, TOwnerDrawState) {}));
  const char* pieces[] = {"object X: TPanel\n", "end\n", "= ", "'", "#300", "(", "[", "$FFFFFFFFFFFF", "-", "\n"};
  std::uint32_t seed = 12345;
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 8) & 0xFFFFFF;
  };
  int read = 0, failed = 0;
  for (int round = 0; round < 400; ++round) {
    std::string text = original;
    for (int edits = 1 + static_cast<int>(next() % 3); edits > 0; --edits) {
      const std::size_t at = next() % (text.size() + 1);
      switch (next() % 4) {
        case 0: text.erase(at, next() % 40); break;
        case 1: text.insert(at, pieces[next() % std::size(pieces)]); break;
        case 2: if (at < text.size()) text[at] = static_cast<char>(next() & 0xFF); break;
        default: text.resize(at); break;
      }
    }
    auto form = std::make_unique<TForm>(nullptr);
    TFormReader reader(*form, b, StandardClasses(), "DAMAGED", HInstance());
    try {
      reader.Read(text);
      ++read;
    } catch (const EFormReadError&) {
      ++failed;
    } catch (const std::exception& e) {
      ADD_FAILURE() << "round " << round << ": not a form error: " << e.what();
    }
    form.reset();
  }
  EXPECT_EQ(read + failed, 400);
  EXPECT_GT(failed, 100);  // most damage is noticed
}

TEST_F(FormTextErrors, ValuesOfEveryKindAreRead) {
  TForm form(nullptr);
  TComboBox* combo = nullptr;
  TLabel* label = nullptr;
  TFormBindings b;
  b.Field("C", combo);
  b.Field("L", label);
  TFormReader reader(form, b, StandardClasses(), "TEST", nullptr);
  reader.Read(
      "object F: TF  // a comment\n"
      "  Color = $0000FF00\n"
      "  Caption = 'it''s ' + 'a'#33\n"
      "  PixelsPerInch = 96\n"
      "  object C: TComboBox\n"
      "    Style = csDropDownList\n"
      "    Items.Strings = ('x' 'y'\n      'z')\n"
      "    ItemIndex = 2\n"
      "    Tag = -5\n"
      "  end\n"
      "  object L: TLabel\n"
      "    Font.Style = [fsBold, fsItalic]\n"
      "    Font.Color = clBtnFace\n"
      "  end\n"
      "end\n");
  EXPECT_EQ(form.Color(), clLime);
  EXPECT_EQ(form.Caption(), "it's a!");
  EXPECT_EQ(combo->Items()->Count(), 3);
  EXPECT_EQ(combo->ItemIndex(), 2);
  EXPECT_EQ(combo->Text(), "z");
  EXPECT_EQ(combo->Tag, -5);
  EXPECT_EQ(label->Font()->Style(), fsBold | fsItalic);
  EXPECT_EQ(label->Font()->Color(), clBtnFace);
  EXPECT_EQ(label->Parent(), &form);
}

TEST_F(FormTextErrors, AFormMadeAtAnotherResolutionIsScaledToTheScreen) {
  TForm form(nullptr);
  TPanel* p = nullptr;
  TFormBindings b;
  b.Field("P", p);
  TFormReader reader(form, b, StandardClasses(), "TEST", nullptr);
  reader.Read(
      "object F: TF\n  Width = 240\n  Height = 120\n  PixelsPerInch = 120\n"
      "  object P: TPanel\n    Left = 40\n    Top = 20\n    Width = 100\n    Height = 50\n  end\nend\n");
  EXPECT_EQ(form.Width(), 192);
  EXPECT_EQ(form.PixelsPerInch(), 96);
  EXPECT_EQ(p->BoundsRect(), Rect(32, 16, 112, 56));
}

TEST_F(FormTextErrors, ALibraryRegistryAddsItsOwnClassesOverTheStandardOnes) {
  struct TGauge : TGraphicControl {
    using TGraphicControl::TGraphicControl;
    int Level = 0;
  };
  TClassRegistry mine(&StandardClasses());
  mine.Register("TGauge", "TGraphicControl", [](TComponent* o) { return new TGauge(o); });
  mine.Property("TGauge", "Level", [](TComponent& c, const TFormValue& v, TFormReader& r) {
    dynamic_cast<TGauge&>(c).Level = r.AsInt(v);
  });
  TForm form(nullptr);
  TGauge* g = nullptr;
  TFormBindings b;
  b.Field("G", g);
  TFormReader reader(form, b, mine, "TEST", nullptr);
  reader.Read("object F: TF\n  object G: TGauge\n    Level = 3\n    Width = 9\n  end\nend\n");
  EXPECT_EQ(g->Level, 3);
  EXPECT_EQ(g->Width(), 9);  // inherited from the standard TControl
  EXPECT_EQ(StandardClasses().Find("TGauge"), nullptr);
}
