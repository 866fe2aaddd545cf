// Window tree, surfaces, invalidation and composition.

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "platform/windows/WindowsTestSupport.h"

namespace {

using WindowsPaint = WindowsFixture;

TPixel At(const TBitmap& b, int x, int y) { return b.Pixels()[static_cast<std::size_t>(y) * b.Width() + x] & 0xFFFFFF; }
constexpr TPixel Px(TColor c) { return ColorToPixel(c) & 0xFFFFFF; }

void Fill(TWindowSystem& sys, HWND w, TColor c) {
  TCanvas& cv = sys.Canvas(w);
  cv.Brush->Color = c;
  cv.Brush->Style = bsSolid;
  cv.FillRect(sys.GetClientRect(w));
}

TEST_F(WindowsPaint, InvalidationCoalescesIntoOnePaint) {
  HWND w = Make(0, Bounds(0, 0, 100, 100));
  sys_->ProcessMessages();
  paints_.clear();
  TRect a = Rect(10, 10, 20, 20), b = Rect(50, 40, 60, 45), c = Rect(15, 5, 30, 12);
  sys_->InvalidateRect(w, &a);
  sys_->InvalidateRect(w, &b);
  sys_->InvalidateRect(w, &c);
  EXPECT_EQ(sys_->GetUpdateRect(w), Rect(10, 5, 60, 45));
  EXPECT_TRUE(paints_.empty());  // deferred until the loop runs
  sys_->ProcessMessages();
  ASSERT_EQ(paints_.size(), 1u);
  EXPECT_EQ(paints_[0].second, Rect(10, 5, 60, 45));
  EXPECT_TRUE(sys_->GetUpdateRect(w).IsEmpty());
}

TEST_F(WindowsPaint, InvalidRectIsClippedToTheWindow) {
  HWND w = Make(0, Bounds(0, 0, 50, 50));
  sys_->ProcessMessages();
  TRect outside = Rect(60, 60, 70, 70), part = Rect(-10, 40, 10, 90);
  sys_->InvalidateRect(w, &outside);
  EXPECT_TRUE(sys_->GetUpdateRect(w).IsEmpty());
  sys_->InvalidateRect(w, &part);
  EXPECT_EQ(sys_->GetUpdateRect(w), Rect(0, 40, 10, 50));
}

TEST_F(WindowsPaint, UpdateWindowPaintsAtOnceAndOnlyWhenInvalid) {
  HWND w = Make(0, Bounds(0, 0, 40, 40));
  sys_->UpdateWindow(w);  // shown at creation: invalid
  ASSERT_EQ(paints_.size(), 1u);
  sys_->UpdateWindow(w);
  EXPECT_EQ(paints_.size(), 1u);
  sys_->InvalidateRect(w);
  sys_->UpdateWindow(w);
  EXPECT_EQ(paints_.size(), 2u);
  sys_->ProcessMessages();
  EXPECT_EQ(paints_.size(), 2u);
}

TEST_F(WindowsPaint, EraseComesBeforeThePaintOnlyWhenAsked) {
  HWND w = Make(0, Bounds(0, 0, 40, 40));
  sys_->ProcessMessages();
  log_.clear();
  sys_->InvalidateRect(w, nullptr, false);
  sys_->ProcessMessages();
  ASSERT_EQ(log_.size(), 1u);
  EXPECT_EQ(log_[0].Msg, WM_PAINT);
  log_.clear();
  sys_->InvalidateRect(w, nullptr, false);
  sys_->InvalidateRect(w, nullptr, true);
  sys_->ProcessMessages();
  ASSERT_EQ(log_.size(), 2u);
  EXPECT_EQ(log_[0].Msg, WM_ERASEBKGND);
  EXPECT_EQ(log_[1].Msg, WM_PAINT);
}

TEST_F(WindowsPaint, AnInvalidationDuringThePaintIsNotLost) {
  HWND w = Make(0, Bounds(0, 0, 40, 40));
  int paints = 0;
  sys_->SetWindowProc(w, [&](HWND h, TMessage& m) {
    if (m.Msg == WM_PAINT && ++paints == 1) {
      TRect r = Rect(0, 0, 5, 5);
      sys_->InvalidateRect(h, &r);
    }
  });
  sys_->ProcessMessages();
  EXPECT_EQ(paints, 2);
}

TEST_F(WindowsPaint, PaintIsClippedToTheInvalidArea) {
  HWND w = Make(0, Bounds(0, 0, 20, 20));
  Fill(*sys_, w, clWhite);
  sys_->ProcessMessages();
  sys_->SetWindowProc(w, [&](HWND h, TMessage& m) {
    if (m.Msg == WM_PAINT) {
      EXPECT_EQ(sys_->GetPaintRect(h), Rect(5, 5, 10, 10));
      Fill(*sys_, h, clRed);
    }
  });
  TRect r = Rect(5, 5, 10, 10);
  sys_->InvalidateRect(w, &r);
  sys_->ProcessMessages();
  const TBitmap& s = sys_->Surface(w);
  EXPECT_EQ(At(s, 5, 5), Px(clRed));
  EXPECT_EQ(At(s, 9, 9), Px(clRed));
  EXPECT_EQ(At(s, 10, 10), Px(clWhite));
  EXPECT_EQ(At(s, 4, 5), Px(clWhite));
  // Outside a paint the canvas reaches the whole surface again.
  Fill(*sys_, w, clBlue);
  EXPECT_EQ(At(s, 0, 0), Px(clBlue));
}

TEST_F(WindowsPaint, HiddenWindowsCollectNothingAndShowingPaintsTheTree) {
  HWND top = Make(0, Bounds(0, 0, 100, 100), false);
  HWND kid = Make(top, Bounds(10, 10, 20, 20), true);
  HWND hiddenKid = Make(top, Bounds(40, 10, 20, 20), false);
  sys_->InvalidateRect(top);
  sys_->ProcessMessages();
  EXPECT_TRUE(paints_.empty());  // nothing shows yet
  sys_->ShowWindow(top, true);
  sys_->ProcessMessages();
  ASSERT_EQ(paints_.size(), 2u);
  EXPECT_EQ(paints_[0].first, top);  // parents first
  EXPECT_EQ(paints_[1].first, kid);
  EXPECT_TRUE(Of(WM_PAINT, hiddenKid).empty());
  EXPECT_EQ(Of(WM_SHOWWINDOW, top).size(), 1u);
}

TEST_F(WindowsPaint, ChildrenClipToTheParentAndStackInZOrder) {
  HWND top = Make(0, Bounds(100, 100, 40, 30));
  HWND a = Make(top, Bounds(10, 5, 20, 30));    // pokes out at the bottom
  HWND b = Make(top, Bounds(25, 10, 30, 10));   // above a, pokes out at the right
  HWND inner = Make(b, Bounds(-5, 2, 10, 4));   // clipped by b on its left
  Fill(*sys_, top, clWhite);
  Fill(*sys_, a, clRed);
  Fill(*sys_, b, clLime);
  Fill(*sys_, inner, clBlue);
  TBitmap pic;
  sys_->ComposeWindow(top, pic);  // drawn outside any paint: shows at once
  ASSERT_EQ(pic.Width(), 40);
  ASSERT_EQ(pic.Height(), 30);
  struct Case { int x, y; TColor c; } cases[] = {
      {0, 0, clWhite}, {10, 5, clRed}, {29, 24, clRed}, {10, 29, clRed},
      {25, 10, clLime}, {26, 17, clLime}, {39, 19, clLime}, {24, 12, clRed},
      {25, 12, clBlue}, {29, 15, clBlue}, {30, 12, clLime}, {10, 4, clWhite}};
  for (const Case& c : cases) EXPECT_EQ(At(pic, c.x, c.y), Px(c.c)) << c.x << "," << c.y;
  // One point read alone gives what the whole picture shows there, everywhere.
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x) ASSERT_EQ(sys_->ComposedPixel(top, x, y), pic.ScanLine(y)[x]) << x << "," << y;
  EXPECT_THROW(sys_->ComposedPixel(top, 40, 0), std::out_of_range);
  EXPECT_THROW(sys_->ComposedPixel(top, 0, -1), std::out_of_range);

  sys_->BringToFront(a);
  sys_->ComposeWindow(top, pic);
  EXPECT_EQ(At(pic, 26, 17), Px(clRed));
  EXPECT_EQ(sys_->GetZIndex(a), 1);
  sys_->SendToBack(a);
  sys_->ShowWindow(b, false);
  sys_->ComposeWindow(top, pic);
  EXPECT_EQ(At(pic, 26, 17), Px(clRed));
  EXPECT_EQ(At(pic, 35, 15), Px(clWhite));
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x) ASSERT_EQ(sys_->ComposedPixel(top, x, y), pic.ScanLine(y)[x]) << x << "," << y;
  // A child's own picture is its surface with its own children.
  sys_->ShowWindow(b, true);
  sys_->ComposeWindow(b, pic);
  EXPECT_EQ(At(pic, 0, 2), Px(clBlue));
  EXPECT_EQ(At(pic, 5, 2), Px(clLime));
}

TEST_F(WindowsPaint, ResizeKeepsTheCommonPartAndRepaints) {
  HWND top = Make(0, Bounds(0, 0, 10, 10));
  Fill(*sys_, top, clRed);
  sys_->ProcessMessages();
  log_.clear();
  paints_.clear();
  sys_->SetBounds(top, Bounds(5, 6, 20, 8));
  EXPECT_EQ(sys_->Surface(top).Width(), 20);
  EXPECT_EQ(sys_->Surface(top).Height(), 8);
  EXPECT_EQ(At(sys_->Surface(top), 9, 7), Px(clRed));
  auto sizes = Of(WM_SIZE), moves = Of(WM_MOVE);
  ASSERT_EQ(sizes.size(), 1u);
  EXPECT_EQ(LParamX(sizes[0].LParam), 20);
  EXPECT_EQ(LParamY(sizes[0].LParam), 8);
  ASSERT_EQ(moves.size(), 1u);
  EXPECT_EQ(LParamX(moves[0].LParam), 5);
  sys_->ProcessMessages();
  ASSERT_EQ(paints_.size(), 1u);
  EXPECT_EQ(paints_[0].second, Rect(0, 0, 20, 8));
  // A pure move sends WM_MOVE only; a negative size is taken as 0.
  log_.clear();
  sys_->SetBounds(top, Bounds(1, 1, 20, 8));
  EXPECT_EQ(Of(WM_SIZE).size(), 0u);
  EXPECT_EQ(Of(WM_MOVE).size(), 1u);
  sys_->SetBounds(top, Rect(1, 1, -5, 0));
  EXPECT_EQ(sys_->GetClientRect(top), Rect(0, 0, 0, 0));
  TBitmap pic;
  sys_->ComposeWindow(top, pic);
  EXPECT_TRUE(pic.Empty());
}

TEST_F(WindowsPaint, TreeBookkeeping) {
  HWND top = Make(0, Bounds(100, 50, 200, 200));
  HWND a = Make(top, Bounds(10, 20, 50, 50));
  HWND b = Make(a, Bounds(5, 5, 10, 10));
  EXPECT_EQ(sys_->GetParent(b), a);
  EXPECT_EQ(sys_->GetTopLevel(b), top);
  EXPECT_EQ(sys_->ClientToScreen(b, {1, 2}), (TPoint{116, 77}));
  EXPECT_EQ(sys_->ScreenToClient(b, {116, 77}), (TPoint{1, 2}));
  EXPECT_EQ(sys_->Children(top), std::vector<HWND>{a});
  EXPECT_THROW(sys_->SetParent(a, b), std::invalid_argument);
  TWindowParams orphan;
  orphan.Parent = 999;
  EXPECT_THROW(sys_->CreateWindow(orphan), std::invalid_argument);
  sys_->SetParent(b, top);
  EXPECT_EQ(sys_->Children(top), (std::vector<HWND>{a, b}));
  sys_->EnableWindow(top, false);
  EXPECT_TRUE(sys_->GetEnabledFlag(b));
  EXPECT_FALSE(sys_->IsWindowEnabled(b));
  sys_->ShowWindow(top, false);
  EXPECT_TRUE(sys_->GetVisibleFlag(a));
  EXPECT_FALSE(sys_->IsWindowVisible(a));
  sys_->SetCaption(top, "t");
  EXPECT_EQ(sys_->GetCaption(top), "t");
  log_.clear();
  sys_->DestroyWindow(top);
  auto destroys = Of(WM_DESTROY);
  ASSERT_EQ(destroys.size(), 3u);
  EXPECT_EQ(destroys[0].Wnd, top);  // parents first
  EXPECT_FALSE(sys_->IsWindow(a));
  EXPECT_FALSE(sys_->IsWindow(b));
  EXPECT_THROW(sys_->Canvas(a), std::invalid_argument);
  EXPECT_TRUE(sys_->Children(0).empty());
}

TEST_F(WindowsPaint, DestroyingItselfInsideItsHandlerIsSafe) {
  HWND w = Make(0, Bounds(0, 0, 10, 10));
  HWND kid = Make(w, Bounds(0, 0, 5, 5));
  sys_->SetWindowProc(w, [&](HWND h, TMessage& m) {
    if (m.Msg == WM_USER) {
      sys_->DestroyWindow(h);
      EXPECT_FALSE(sys_->IsWindow(h));
    }
  });
  EXPECT_TRUE(sys_->PostMessage(w, WM_USER));
  EXPECT_TRUE(sys_->PostMessage(kid, WM_USER + 1));  // dropped: the window is gone by then
  sys_->ProcessMessages();
  EXPECT_FALSE(sys_->IsWindow(w));
  EXPECT_TRUE(Of(WM_USER + 1).empty());
  EXPECT_FALSE(sys_->PostMessage(w, WM_USER));
  EXPECT_EQ(sys_->SendMessage(w, WM_USER), 0);
}

TEST_F(WindowsPaint, PostedMessagesKeepTheirOrder) {
  HWND a = Make(0, Bounds(0, 0, 10, 10), false);
  HWND b = Make(0, Bounds(0, 0, 10, 10), false);
  log_.clear();
  for (int i = 0; i < 5; ++i) {
    sys_->PostMessage(i % 2 ? b : a, WM_USER + i, static_cast<WPARAM>(i), -i);
  }
  sys_->ProcessMessages();
  ASSERT_EQ(log_.size(), 5u);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(log_[i].Msg, WM_USER + static_cast<std::uint32_t>(i));
    EXPECT_EQ(log_[i].Wnd, i % 2 ? b : a);
    EXPECT_EQ(log_[i].LParam, -i);
  }
  sys_->SetWindowProc(a, [](HWND, TMessage& m) { m.Result = static_cast<LRESULT>(m.WParam) * 2; });
  EXPECT_EQ(sys_->SendMessage(a, WM_USER, 21), 42);
}

TEST_F(WindowsPaint, SavePictureWritesAPng) {
  HWND w = Make(0, Bounds(0, 0, 8, 6));
  Fill(*sys_, w, clRed);
  std::string path = ::testing::TempDir() + "windows_picture.png";
  sys_->SavePicture(w, path);
  std::ifstream f(path, std::ios::binary);
  char sig[8] = {};
  f.read(sig, 8);
  EXPECT_EQ(std::string(sig + 1, 3), "PNG");
  std::remove(path.c_str());
  EXPECT_THROW(sys_->SavePicture(w, "/nonexistent-dir/x.png"), std::runtime_error);
}

}  // namespace
