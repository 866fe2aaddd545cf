#include "platform/forms/Controls.h"

#include <gtest/gtest.h>

#include "platform/forms/PaintBox.h"

TEST(Component, OwnerFreesWhatItOwnsAndForgetsWhatLeaves) {
  int freed = 0;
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
  EXPECT_EQ(owner->FindComponent("BOARD"), a);
  EXPECT_EQ(owner->FindComponent(""), nullptr);
  EXPECT_THROW(owner->Components(2), std::out_of_range);
  delete b;
  EXPECT_EQ(freed, 1);
  EXPECT_EQ(owner->ComponentCount(), 1);
  EXPECT_EQ(a->Owner(), owner);
  delete owner;
  EXPECT_EQ(freed, 2);
}

TEST(Controls, ShiftStateIsASet) {
  TShiftState s{ssShift, ssLeft};
  EXPECT_TRUE(s.Contains(ssShift));
  EXPECT_TRUE(s.Contains(ssLeft));
  EXPECT_FALSE(s.Contains(ssCtrl));
  s.Exclude(ssShift).Include(ssDouble);
  EXPECT_EQ(s, (TShiftState{ssDouble, ssLeft}));
  EXPECT_TRUE(TShiftState{}.Empty());
}

TEST(Controls, PaintBoxPaintsThroughOnPaintOnItsOwnSurface) {
  TPaintBox box(nullptr);
  EXPECT_EQ(box.Width(), 105);
  box.SetBounds(10, 20, 40, 30);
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
  EXPECT_FALSE(box.PaintPending());
  box.Update();
  EXPECT_EQ(paints, 1);
  EXPECT_EQ(box.Canvas()->GetPixel(0, 0), clBlue);  // background erased in the box colour
  EXPECT_EQ(box.Canvas()->GetPixel(39, 29), clRed);
  EXPECT_EQ(box.Canvas()->GetPixel(40, 29), clNone);
  box.Invalidate();
  box.Repaint();
  EXPECT_EQ(paints, 2);
  box.SetVisible(false);
  box.Repaint();
  EXPECT_EQ(paints, 2);
}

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
  box.HandleMouseDown(mbRight, {ssCtrl}, 3, 4);
  box.HandleMouseMove({}, 5, 6);
  box.HandleMouseUp(mbRight, {}, 7, 8);
  EXPECT_EQ(log, (std::vector<std::string>{"down 1 1 3,4", "move 5,6", "up 1 7,8"}));
  box.SetVisible(false);
  box.HandleMouseDown(mbLeft, {}, 1, 1);
  EXPECT_EQ(log.size(), 3u);
}

TEST(Controls, GraphicControlDrawsOnItsParentsSurfaceInsideItsBounds) {
  TWinControl panel(nullptr);
  panel.SetBounds(0, 0, 100, 80);
  panel.SetColor(clGreen);
  TPaintBox box(&panel);
  box.SetParent(&panel);
  box.SetBounds(30, 20, 50, 100);  // reaches past the panel's bottom
  ASSERT_EQ(panel.ControlCount(), 1);
  EXPECT_EQ(box.Surface(), panel.Surface());
  box.OnPaint = [&](TObject*) {
    box.Canvas()->Brush->Color = clYellow;
    box.Canvas()->FillRect(Rect(-10, 0, 1000, 1000));
  };
  panel.Repaint();
  TCanvas* pc = panel.Canvas();
  EXPECT_EQ(pc->GetPixel(29, 50), clGreen);
  EXPECT_EQ(pc->GetPixel(30, 20), clYellow);
  EXPECT_EQ(pc->GetPixel(79, 79), clYellow);
  EXPECT_EQ(pc->GetPixel(80, 50), clGreen);
  EXPECT_EQ(pc->GetPixel(50, 19), clGreen);

  // Input goes to the child under the point, in its coordinates; else to the panel.
  TPoint down{-1, -1};
  box.OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int x, int y) { down = {x, y}; };
  bool panelHit = false;
  panel.OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) { panelHit = true; };
  panel.HandleMouseDown(mbLeft, {}, 35, 27);
  EXPECT_EQ(down, (TPoint{5, 7}));
  panel.HandleMouseDown(mbLeft, {}, 5, 5);
  EXPECT_TRUE(panelHit);

  box.SetParent(nullptr);  // back on a surface of its own
  EXPECT_EQ(panel.ControlCount(), 0);
  EXPECT_NE(box.Surface(), panel.Surface());
  EXPECT_EQ(box.Surface()->Width(), 50);
}

TEST(Controls, ParentGoingFirstLeavesChildrenDetached) {
  auto* panel = new TWinControl(nullptr);
  TPaintBox box(nullptr);
  box.SetParent(panel);
  delete panel;
  EXPECT_EQ(box.Parent(), nullptr);
  box.Repaint();  // draws on its own picture again
  EXPECT_EQ(box.Surface()->Width(), 105);
}
