/*
 * Exercises the forms layer: component ownership and naming, free notification, string-list
 * assignment, shift-state sets, paint boxes painting on their own picture or on a parent window,
 * mouse routing, capture and double clicks, Frame3D rings, and the spread of parent colour, font
 * and ShowHint. Plain TEST cases drive controls directly through HandleMouseDown / HandleMouseMove
 * / HandleMouseUp, Update and Repaint. ControlsOnWindows cases run against the window system in
 * sys_, where painting waits for ProcessMessages and input comes through ClickAt or the Inject
 * calls in screen coordinates.
 */
#include "platform/forms/WinControl.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/forms/Control.h"
#include "platform/forms/FormsTestSupport.h"
#include "platform/forms/GraphicControl.h"
#include "platform/forms/Frame3D.h"
#include "platform/forms/PaintBox.h"

TEST(Component, OwnerFreesWhatItOwnsAndForgetsWhatLeaves) {
  int freed = 0;
  // Probe adds one to a shared counter in its destructor, so the test can tell which deletions
  // really freed an owned component.
  struct Probe : TComponent {
    int* count;
    Probe(TComponent* o, int* c) : TComponent(o), count(c) {}
    ~Probe() override { ++*count; }
  };
  auto* owner = new TComponent(nullptr);
  auto* a = new Probe(owner, &freed);
  auto* b = new Probe(owner, &freed);
  a->SetName("Board");
  EXPECT_EQ(owner->ComponentCount(), 2);
  // Name lookup ignores case: "Board" is found as "BOARD", and an empty name finds nothing.
  EXPECT_EQ(owner->FindComponent("BOARD"), a);
  EXPECT_EQ(owner->FindComponent(""), nullptr);
  EXPECT_THROW(owner->Components(2), std::out_of_range);
  EXPECT_THROW(b->SetName("board"), EComponentError);  // taken, whatever the case
  // A name that starts with a digit is refused too.
  EXPECT_THROW(b->SetName("2nd"), EComponentError);
  // Deleting b directly counts 1 and drops the owner's count from 2 to 1, so deleting the owner
  // later frees only a and the total ends at 2, not 3.
  delete b;
  EXPECT_EQ(freed, 1);
  EXPECT_EQ(owner->ComponentCount(), 1);
  EXPECT_EQ(a->Owner(), owner);
  delete owner;
  EXPECT_EQ(freed, 2);
}

// Watcher and target have different owners, so the only path for the opRemove notice is the
// FreeNotification link.
TEST(Component, FreeNotificationCrossesOwnersBothWays) {
  struct Watcher : TComponent {
    using TComponent::TComponent;
    TComponent* ref = nullptr;
    bool sawDestroying = false;
    void Notification(TComponent* c, TOperation op) override {
      if (op == opRemove && c == ref) {
        // When the notice arrives, the target already carries csDestroying.
        sawDestroying = (c->ComponentState() & csDestroying) != 0;
        ref = nullptr;
      }
    }
  };
  TComponent ownerA(nullptr), ownerB(nullptr);
  auto* w = new Watcher(&ownerA);
  auto* target = new TComponent(&ownerB);
  w->ref = target;
  w->FreeNotification(target);
  delete target;
  EXPECT_EQ(w->ref, nullptr);
  EXPECT_TRUE(w->sawDestroying);

  // After RemoveFreeNotification nothing is told; the other way round works too.
  auto* t2 = new TComponent(&ownerB);
  w->ref = t2;
  w->FreeNotification(t2);
  w->RemoveFreeNotification(t2);
  delete t2;
  // With the link removed, ref still holds t2's old address; it is only compared here.
  EXPECT_NE(w->ref, nullptr);
  auto* w2 = new Watcher(&ownerB);
  w2->ref = w;
  // The link goes both ways: registering on w with w2 also makes w2 hear when w is deleted.
  w->FreeNotification(w2);
  delete w;
  EXPECT_EQ(w2->ref, nullptr);
}

TEST(Component, AssignBetweenUnrelatedClassesNamesBoth) {
  TStringList a;
  TComponent c(nullptr);
  try {
    a.Assign(c);
    FAIL() << "no error";
  } catch (const EConvertError& e) {
    // The message names the source class, then the destination.
    EXPECT_STREQ(e.what(), "Cannot assign a TComponent to a TStringList");
  }
  TStringList b;
  // Both CRLF and bare LF split lines; Text writes CRLF after every line, the last included, and
  // IndexOf ignores case.
  b.SetText("one\r\ntwo\nthree");
  a.Assign(b);
  EXPECT_EQ(a.Count(), 3);
  EXPECT_EQ(a.Strings(2), "three");
  EXPECT_EQ(a.IndexOf("TWO"), 1);
  EXPECT_THROW(a.Strings(3), EStringListError);
  EXPECT_EQ(a.Text(), "one\r\ntwo\r\nthree\r\n");
}

TEST(Controls, ShiftStateIsASet) {
  TShiftState s{ssShift, ssLeft};
  EXPECT_TRUE(s.Contains(ssShift));
  EXPECT_TRUE(s.Contains(ssLeft));
  EXPECT_FALSE(s.Contains(ssCtrl));
  // Exclude returns the set, so the calls chain.
  s.Exclude(ssShift).Include(ssDouble);
  EXPECT_EQ(s, (TShiftState{ssDouble, ssLeft}));
  EXPECT_TRUE(TShiftState{}.Empty());
}

TEST(Controls, PaintBoxWithoutParentPaintsOnItsOwnPicture) {
  TPaintBox box(nullptr);
  // The test expects a new paint box to be 105 wide.
  EXPECT_EQ(box.Width(), 105);
  box.SetBounds(10, 20, 40, 30);
  // With no parent the box's own picture takes its size from the bounds: 40 x 30.
  EXPECT_EQ(box.Surface()->Width(), 40);
  EXPECT_EQ(box.Surface()->Height(), 30);
  int paints = 0;
  box.OnPaint = [&](TObject* sender) {
    EXPECT_EQ(sender, &box);
    ++paints;
    box.Canvas()->Pixels(39, 29) = clRed;
  };
  box.SetColor(clBlue);
  box.Update();  // a change marks it for painting
  EXPECT_EQ(paints, 1);
  // The first Update cleared the mark, so this one paints nothing and paints stays 1.
  box.Update();
  EXPECT_EQ(paints, 1);
  EXPECT_EQ(box.Canvas()->GetPixel(0, 0), clBlue);  // background in the box colour
  EXPECT_EQ(box.Canvas()->GetPixel(39, 29), clRed);
  // x = 40 is one past the 40-wide picture, so the read gives clNone.
  EXPECT_EQ(box.Canvas()->GetPixel(40, 29), clNone);
  box.Repaint();
  EXPECT_EQ(paints, 2);
  box.SetVisible(false);
  // A hidden control skips OnPaint even on Repaint: paints stays 2.
  box.Repaint();
  EXPECT_EQ(paints, 2);
}

// Without a parent, coordinates reach the handlers unchanged; a click needs a left press and a
// release inside the client area.
TEST(Controls, MouseEventsReachTheHandlers) {
  TPaintBox box(nullptr);
  std::vector<std::string> log;
  box.OnMouseDown = [&](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
    EXPECT_EQ(s, &box);
    log.push_back("down " + std::to_string(b) + " " + std::to_string(sh.Contains(ssCtrl)) +
                  " " + std::to_string(x) + "," + std::to_string(y));
  };
  box.OnMouseMove = [&](TObject*, TShiftState, int x, int y) {
    log.push_back("move " + std::to_string(x) + "," + std::to_string(y));
  };
  box.OnMouseUp = [&](TObject*, TMouseButton b, TShiftState, int x, int y) {
    log.push_back("up " + std::to_string(b) + " " + std::to_string(x) + "," + std::to_string(y));
  };
  box.OnClick = [&](TObject*) { log.push_back("click"); };
  box.HandleMouseDown(mbRight, {ssCtrl}, 3, 4);
  box.HandleMouseMove({}, 5, 6);
  // The right button logs down and up but never clicks.
  box.HandleMouseUp(mbRight, {}, 7, 8);
  box.HandleMouseDown(mbLeft, {}, 1, 1);
  // Release at x = 200 lies outside the default 105 width.
  box.HandleMouseUp(mbLeft, {}, 200, 1);  // released outside: no click
  box.HandleMouseDown(mbLeft, {}, 1, 1);
  box.HandleMouseUp(mbLeft, {}, 2, 2);
  // Buttons print by enum order (mbLeft 0, mbRight 1) and the Ctrl flag as 1; "up" is logged
  // before "click".
  EXPECT_EQ(log, (std::vector<std::string>{"down 1 1 3,4", "move 5,6", "up 1 7,8", "down 0 0 1,1",
                                           "up 0 200,1", "down 0 0 1,1", "up 0 2,2", "click"}));
  box.SetVisible(false);
  box.HandleMouseDown(mbLeft, {}, 1, 1);
  // Input to a hidden control is dropped: the log stays at 8 entries.
  EXPECT_EQ(log.size(), 8u);
}

class ControlsOnWindows : public FormsFixture {};

// The fill from -10 to 1000 is clipped to the box, (30,20)-(80,120), and to the form's 80-pixel
// height: x 29, x 80 and y 19 stay green while (79,79) turns yellow.
TEST_F(ControlsOnWindows, GraphicControlDrawsOnItsParentsWindowInsideItsBounds) {
  TForm form(nullptr);
  form.SetBounds(0, 0, 100, 80);
  form.SetColor(clGreen);
  TPaintBox box(&form);
  box.SetParent(&form);
  box.SetBounds(30, 20, 50, 100);  // reaches past the form's bottom
  ASSERT_EQ(form.ControlCount(), 1);
  form.Show();
  // Once the form is shown, the box draws on the window surface sys_ keeps for the form's handle.
  EXPECT_EQ(box.Surface(), &sys_->Surface(form.Handle()));
  int paints = 0;
  box.OnPaint = [&](TObject*) {
    ++paints;
    box.Canvas()->Brush->Color = clYellow;
    box.Canvas()->FillRect(Rect(-10, 0, 1000, 1000));
  };
  // Show alone does not paint; the first paint comes from the message loop.
  sys_->ProcessMessages();
  EXPECT_EQ(paints, 1);
  EXPECT_EQ(Probe(form, 29, 50), clGreen);
  EXPECT_EQ(Probe(form, 30, 20), clYellow);
  EXPECT_EQ(Probe(form, 79, 79), clYellow);
  EXPECT_EQ(Probe(form, 80, 50), clGreen);
  EXPECT_EQ(Probe(form, 50, 19), clGreen);

  // Invalidate waits for the loop; several make one paint.
  box.Invalidate();
  box.Invalidate();
  EXPECT_EQ(paints, 1);
  sys_->ProcessMessages();
  EXPECT_EQ(paints, 2);
  box.Repaint();  // now
  EXPECT_EQ(paints, 3);

  // Input through the window system reaches the child under the point, in its coordinates.
  TPoint down{-1, -1};
  box.OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int x, int y) { down = {x, y}; };
  bool formHit = false;
  form.OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) { formHit = true; };
  // (35,27) less the box origin (30,20) gives (5,7) in box coordinates, and the form's own handler
  // is not called.
  ClickAt(form, 35, 27);
  EXPECT_EQ(down, (TPoint{5, 7}));
  EXPECT_FALSE(formHit);
  // (5,5) is outside the box, so the form itself gets the press.
  ClickAt(form, 5, 5);
  EXPECT_TRUE(formHit);

  box.SetParent(nullptr);  // back on a picture of its own
  EXPECT_EQ(form.ControlCount(), 0);
  // Out of the form, the box's own picture is again sized from its 50-pixel width.
  EXPECT_EQ(box.Surface()->Width(), 50);
}

TEST_F(ControlsOnWindows, GraphicChildKeepsTheMouseAndHearsEnterAndLeave) {
  TForm form(nullptr);
  form.SetBounds(0, 0, 100, 100);
  TPaintBox box(&form);
  box.SetParent(&form);
  box.SetBounds(10, 10, 20, 20);
  form.Show();
  sys_->ProcessMessages();
  std::vector<std::string> log;
  // Spy logs enter, leave and move messages before passing each message on.
  struct Spy : TPaintBox {
    std::vector<std::string>* log;
    Spy(TComponent* o, std::vector<std::string>* l) : TPaintBox(o), log(l) {}
    void WndProc(TMessage& m) override {
      if (m.Msg == CM_MOUSEENTER) log->push_back("enter");
      if (m.Msg == CM_MOUSELEAVE) log->push_back("leave");
      if (m.Msg == WM_MOVE) log->push_back("moved");
      TPaintBox::WndProc(m);
    }
  } spy(&form, &log);
  spy.SetParent(&form);
  spy.SetBounds(50, 50, 20, 20);
  // Drops what parenting and positioning logged, so only the input below is checked.
  log.clear();
  spy.OnMouseMove = [&](TObject*, TShiftState, int x, int y) {
    log.push_back("move " + std::to_string(x) + "," + std::to_string(y));
  };
  spy.OnClick = [&](TObject*) { log.push_back("click"); };
  // The Inject calls take screen coordinates, so the form's client origin is converted first.
  TPoint o = form.ClientToScreen({0, 0});
  sys_->InjectMouseMove(o.X + 55, o.Y + 55);
  sys_->InjectMouseDown(o.X + 55, o.Y + 55);
  // The press captured the mouse for the spy, so this move still reaches it, at 5 - 50 = -45,
  // after a leave.
  sys_->InjectMouseMove(o.X + 5, o.Y + 5);  // outside, still captured
  sys_->InjectMouseUp(o.X + 5, o.Y + 5);
  sys_->ProcessMessages();
  // No click: the release at (5,5) is outside the spy's bounds.
  EXPECT_EQ(log, (std::vector<std::string>{"enter", "move 5,5", "leave", "move -45,-45"}));
  // Capture ends with the release.
  EXPECT_EQ(sys_->GetCapture(), 0u);
  // Moving the control sends it WM_MOVE.
  spy.SetLeft(60);
  EXPECT_EQ(log.back(), "moved");
}

TEST(Controls, ParentGoingFirstLeavesChildrenDetached) {
  auto* panel = new TWinControl(nullptr);
  TPaintBox box(nullptr);
  box.SetParent(panel);
  delete panel;
  // Deleting the parent first sets the child's parent to null.
  EXPECT_EQ(box.Parent(), nullptr);
  box.Repaint();  // draws on its own picture again
  // The restored picture is 105 wide, the default width, since the box never got bounds.
  EXPECT_EQ(box.Surface()->Width(), 105);
}

TEST_F(ControlsOnWindows, DoubleClicksGoToControlsThatTakeThemAndArePlainPressesElsewhere) {
  TForm form(nullptr);
  form.SetBounds(0, 0, 100, 100);
  // A plain paint box keeps csDoubleClicks in its style; NoDouble removes it.
  TPaintBox box(&form);  // takes double clicks
  box.SetParent(&form);
  box.SetBounds(0, 0, 50, 50);
  struct NoDouble : TPaintBox {
    explicit NoDouble(TComponent* o) : TPaintBox(o) { SetControlStyle(ControlStyle() & ~csDoubleClicks); }
  } plain(&form);
  plain.SetParent(&form);
  plain.SetBounds(50, 0, 50, 50);
  form.Show();
  std::vector<std::string> log;
  for (TControl* c : std::initializer_list<TControl*>{&box, &plain}) {
    const std::string n = c == &box ? "box" : "plain";
    c->OnClick = [&log, n](TObject*) { log.push_back(n + " click"); };
    c->OnDblClick = [&log, n](TObject*) { log.push_back(n + " dbl"); };
    c->OnMouseDown = [&log, n](TObject*, TMouseButton, TShiftState s, int, int) {
      log.push_back(n + (s.Contains(ssDouble) ? " down2" : " down"));
    };
  }
  ClickAt(form, 10, 10);
  ClickAt(form, 10, 10);
  ClickAt(form, 60, 10);
  ClickAt(form, 60, 10);
  // On the box the second click gives OnDblClick, then a press flagged ssDouble, and no second
  // click; on plain both clicks are ordinary presses with clicks.
  EXPECT_EQ(log, (std::vector<std::string>{"box down", "box click", "box dbl", "box down2", "plain down",
                                           "plain click", "plain down", "plain click"}));
}

TEST(Frame3DDrawing, RingsTakeTheTopColourLeftAndTopAndTheBottomColourElsewhere) {
  TBitmap b(6, 5);
  TCanvas& c = *b.Canvas();
  c.Brush->Color = clWhite;
  c.FillRect(Rect(0, 0, 6, 5));
  TRect r = Rect(0, 0, 6, 5);
  // A ring of width 1 shrinks r by 1 on each side: (0,0,6,5) becomes (1,1,5,4), and the next ring
  // draws inside it.
  Frame3D(c, r, clRed, clBlue, 1);
  EXPECT_EQ(r, Rect(1, 1, 5, 4));
  Frame3D(c, r, clLime, clBlack, 1);
  std::string map;
  for (int y = 0; y < 5; ++y) {
    for (int x = 0; x < 6; ++x) {
      TColor p = c.GetPixel(x, y);
      // Each pixel maps to a letter; the white fill shows as '.'.
      map += p == clRed ? 'R' : p == clBlue ? 'B' : p == clLime ? 'g' : p == clBlack ? 'k' : '.';
    }
    map += '\n';
  }
  // Bottom colour takes the right column and the bottom row, corners included, so the top colour
  // runs along the top row only to Right - 2.
  EXPECT_EQ(map,
            "RRRRRB\n"
            "RgggkB\n"  // inner ring: top row lime to Right - 1, its top-right corner black
            "Rg..kB\n"
            "RkkkkB\n"
            "BBBBBB\n");
}

TEST(Controls, ParentColourAndFontReachTheChildrenThatFollowTheirParent) {
  struct Spy : TPaintBox {
    std::vector<std::uint32_t> seen;
    using TPaintBox::TPaintBox;
    void WndProc(TMessage& m) override {
      // Only control messages from CM_BASE up are recorded.
      if (m.Msg >= CM_BASE) seen.push_back(m.Msg);
      TPaintBox::WndProc(m);
    }
  };
  TWinControl parent(nullptr);
  Spy follower(nullptr), own(nullptr);
  // follower is set to follow its parent's colour; own stops following for colour and font by
  // setting its own.
  follower.SetParentColor(true);
  own.SetColor(clRed);  // its own colour: no longer the parent's
  own.Font()->SetHeight(-20);  // likewise its font
  for (Spy* s : {&follower, &own}) s->SetParent(&parent);
  // Drops the messages sent while parenting, so only the parent's changes below are seen.
  follower.seen.clear();
  own.seen.clear();

  parent.SetColor(clGreen);
  parent.Font()->SetHeight(-15);
  EXPECT_EQ(follower.Color(), clGreen);
  EXPECT_EQ(follower.Font()->Height(), -15);
  EXPECT_EQ(own.Color(), clRed);
  EXPECT_EQ(own.Font()->Height(), -20);
  EXPECT_TRUE(follower.ParentFont());
  EXPECT_FALSE(own.ParentFont());
  EXPECT_EQ(follower.seen, (std::vector<std::uint32_t>{CM_PARENTCOLORCHANGED, CM_COLORCHANGED,
                                                       CM_PARENTFONTCHANGED, CM_FONTCHANGED}));
  // Every child hears the parent's change, but only a follower takes the value and then gets its
  // own CM_COLORCHANGED / CM_FONTCHANGED.
  EXPECT_EQ(own.seen, (std::vector<std::uint32_t>{CM_PARENTCOLORCHANGED, CM_PARENTFONTCHANGED}));

  // The control's own notices.
  own.seen.clear();
  own.SetCaption("x");
  own.SetEnabled(false);
  own.SetShowHint(true);
  own.SetCursor(crHandPoint);
  EXPECT_EQ(own.seen, (std::vector<std::uint32_t>{CM_TEXTCHANGED, CM_ENABLEDCHANGED, CM_SHOWHINTCHANGED,
                                                  CM_CURSORCHANGED}));
  // Broadcast stops at the first child that answers.
  struct Answer : TPaintBox {
    using TPaintBox::TPaintBox;
    int asked = 0;
    void WndProc(TMessage& m) override {
      if (m.Msg == CM_DIALOGKEY) {
        ++asked;
        m.Result = 1;
        return;
      }
      TPaintBox::WndProc(m);
    }
  } first(nullptr), second(nullptr);
  first.SetParent(&parent);
  second.SetParent(&parent);
  TMessage m{CM_DIALOGKEY, VK_RETURN, 0, 0};
  // first sets Result to 1, so second is never asked.
  parent.Broadcast(m);
  EXPECT_EQ(m.Result, 1);
  EXPECT_EQ(first.asked, 1);
  EXPECT_EQ(second.asked, 0);
  for (TControl* c : std::initializer_list<TControl*>{&follower, &own, &first, &second}) c->SetParent(nullptr);
}

TEST(Controls, ShowHintReachesEveryDescendantThatFollowsItsParent) {
  // root > mid > inner > leaf, each following its parent; root > mid > own (its own
  // ShowHint) > below (following own); root > late, a panel put in with a child of its own.
  TWinControl root(nullptr), mid(nullptr), inner(nullptr), own(nullptr), late(nullptr);
  TPaintBox leaf(nullptr), below(nullptr), lateChild(nullptr);
  mid.SetParent(&root);
  inner.SetParent(&mid);
  leaf.SetParent(&inner);
  own.SetParent(&mid);
  // Setting its own ShowHint stops own from following mid.
  own.SetShowHint(false);
  below.SetParent(&own);
  struct Row {
    const char* what;
    TControl* c;
    bool showHint;
  };
  auto expect = [](std::initializer_list<Row> rows) {
    for (const Row& r : rows) EXPECT_EQ(r.c->ShowHint(), r.showHint) << r.what;
  };

  root.SetShowHint(true);
  // root's true goes down through mid, inner and leaf but not to own, nor to below, which follows
  // own.
  expect({{"mid", &mid, true}, {"inner", &inner, true}, {"leaf", &leaf, true},
          {"own", &own, false}, {"below own", &below, false}});
  // A control put in later takes its parent's and hands it down.
  lateChild.SetParent(&late);
  // late and its child take root's value when late is put in.
  late.SetParent(&root);
  expect({{"late", &late, true}, {"late's child", &lateChild, true}});

  own.SetShowHint(true);
  // own was set true by hand, so root's false skips it and below.
  root.SetShowHint(false);
  expect({{"mid", &mid, false}, {"inner", &inner, false}, {"leaf", &leaf, false},
          {"own", &own, true}, {"below own", &below, true}, {"late's child", &lateChild, false}});
  // Following the parent again takes the parent's value, for its children too.
  own.SetParentShowHint(true);
  expect({{"own", &own, false}, {"below own", &below, false}});

  for (TControl* c : std::initializer_list<TControl*>{&leaf, &below, &lateChild, &inner, &own, &late, &mid})
    c->SetParent(nullptr);
}

TEST_F(ControlsOnWindows, ControlsFreedInTheirOwnPaintAreNotTouchedAfterwards) {
  // A page may release a control from its OnPaint: the paint must not restore a canvas that
  // went with the control (clean under the address sanitizer).
  auto freeingPaint = [](auto* control, bool& painted) {
    // The handler deletes the control whose paint is running, from inside that paint.
    return TNotifyEvent([control, &painted](TObject*) {
      painted = true;
      delete control;
    });
  };
  auto* form = new TForm(nullptr);
  form->SetBounds(0, 0, 80, 60);
  auto* box = new TPaintBox(form);
  box->SetParent(form);
  box->SetBounds(5, 5, 20, 20);
  bool boxPainted = false, formPainted = false;
  box->OnPaint = freeingPaint(box, boxPainted);
  form->Show();
  sys_->ProcessMessages();
  EXPECT_TRUE(boxPainted);
  // The box deleted in its own paint is gone from the form's list.
  EXPECT_EQ(form->ControlCount(), 0);
  // The form is freed only by this handler, so the test never deletes it afterwards.
  form->OnPaint = freeingPaint(form, formPainted);
  form->Invalidate();
  sys_->ProcessMessages();
  EXPECT_TRUE(formPainted);
}
