// The test form in a real SDL2 window under an X server: the window shows what the form
// composes, and clicks sent through the server reach the form's controls.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/forms/Label.h"
#include "platform/forms/MessageDialog.h"
#include "platform/forms/testdata/TestForm.h"
#include "platform/windows/SdlDisplayTestSupport.h"

namespace {

class FormsSdl : public TSdlDisplayTest {
 protected:
  void TearDown() override {
    form_.reset();
    TSdlDisplayTest::TearDown();
  }

  // A left click at a point of the form's window, sent through the X server as pointer
  // events to the window.
  void Click(std::uint64_t xid, int x, int y) {
    SendMotion(xid, x, y, form_->Left() + x, form_->Top() + y);
    sys_->RunFor(50);
    SendButton(xid, x, y, form_->Left() + x, form_->Top() + y);
  }

  std::unique_ptr<TTestForm> form_;
};

}  // namespace

TEST_F(FormsSdl, TheTestFormShowsInTheWindowAndTakesClicks) {
  form_ = std::make_unique<TTestForm>(nullptr);
  // Away from where the other display tests put their windows and the pointer.
  form_->SetLeft(820);
  form_->SetTop(640);
  form_->Show();
  sys_->ProcessMessages();
  sys_->Sleep(0);
  std::uint64_t xid = driver_->NativeWindowId(form_->Handle());
  ASSERT_NE(xid, 0u) << "no X11 window shows the form";

  TShown shown = WaitUntilShown(form_->Handle(), xid);
  ASSERT_EQ(shown.Shown.size(), shown.Expected.size());
  EXPECT_TRUE(shown.Same()) << "the window does not show the form's picture";

  // A click on the second radio button checks it and clicks it, once.
  form_->Log.clear();
  TPoint r2 = form_->ScreenToClient(form_->Radio2->ClientToScreen({5, 8}));
  Click(xid, r2.X, r2.Y);
  for (int i = 0; i < 100 && form_->Log.empty(); ++i) sys_->RunFor(20);
  EXPECT_EQ(form_->Log, std::vector<std::string>{"radio Radio2"});
  EXPECT_TRUE(form_->Radio2->Checked());
  EXPECT_FALSE(form_->Radio1->Checked());

  // And the window shows the change: the picture and the server agree again.
  sys_->RunFor(50);
  EXPECT_TRUE(WaitUntilShown(form_->Handle(), xid).Same()) << "the window does not show the checked radio button";
}

TEST_F(FormsSdl, AHintShowsInTheWindow) {
  // A label with a hint on a white form; the pointer comes to it through the server and rests.
  TForm form(nullptr);
  TLabel label(nullptr);
  form.SetBounds(820, 400, 240, 120);
  form.SetColor(clWhite);
  label.SetParent(&form);
  label.SetBounds(10, 10, 100, 20);
  label.SetHint("a hint in the window");
  label.SetShowHint(true);
  form.Show();
  sys_->ProcessMessages();
  sys_->Sleep(0);
  const std::uint64_t xid = driver_->NativeWindowId(form.Handle());
  ASSERT_NE(xid, 0u) << "no X11 window shows the form";
  SendMotion(xid, 30, 20, form.Left() + 30, form.Top() + 20);
  for (int i = 0; i < 100 && !Application()->HintWindow(); ++i) sys_->RunFor(20);
  ASSERT_NE(Application()->HintWindow(), 0u) << "no hint came";
  // The window shows the form's picture with the hint in it, below the pointer.
  const TShown shown = WaitUntilShown(form.Handle(), xid);
  ASSERT_EQ(shown.Shown.size(), 240u * 120u);
  EXPECT_TRUE(shown.Same()) << "the window does not show the hint";
  const std::uint32_t info = static_cast<std::uint32_t>(ColorToRGB(clInfoBk));
  const std::uint32_t infoRgb = ((info & 0xFF) << 16) | (info & 0xFF00) | ((info >> 16) & 0xFF);
  EXPECT_EQ(shown.Shown[static_cast<std::size_t>(20 + 20 + 1) * 240 + 30 + 2], infoRgb);
}
