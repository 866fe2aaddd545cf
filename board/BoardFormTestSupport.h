#pragma once
// The one fixture of the board controls' form tests: the form in-process, embedded in a page
// window as the host embeds it, on a headless window system with the virtual clock; a
// registry and a drive C of the test's own; the sample service on loopback (one per suite,
// its address the controls' service address); scripted message boxes and file dialogs; and a
// recording sound sink. A suite derives with its form class and where its forms stand on the
// page, and keeps only what is its own form's.
//
// Test programs that include this link the sample service (sampleservice).

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <exception>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>

#include "platform/forms/Forms.h"
#include "platform/forms/MessageDialog.h"
#include "platform/forms/OpenDialog.h"
#include "platform/registry/Registry.h"
#include "platform/sound/Sound.h"
#include "platform/text/CodePage.h"
#include "platform/windows/WindowSystem.h"
#include "service/SampleServiceTestSupport.h"

// Korean text as the forms hold it, written in the tests as UTF-8.
inline std::string K(const char* utf8) { return Utf8ToCp949(utf8); }

// Whether Call returns; a std::exception it raises counts as a refusal.
template <class F>
bool Returns(F&& Call) {
  try {
    Call();
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

// Scripted answers, with a hook that sees each box as it opens (before its answer).
class THookedResponder : public TScriptedResponder {
 public:
  std::function<void(const TMessageBoxRecord&)> OnOpen;
  std::optional<TScriptedAnswer> Opened(const TMessageBoxRecord& box) override {
    if (OnOpen) OnOpen(box);
    return TScriptedResponder::Opened(box);
  }
};

// Where a suite's forms stand: the page window they are embedded in, each form's size, and
// the left of every other form made without one (0: each at the page's left edge).
struct TFormPlacement {
  int PageWidth = 0, PageHeight = 0;
  int Width = 0, Height = 0;
  int SecondLeft = 0;
};

// Where a control stands in its parent, as the form resource places it.
struct TControlPlace {
  TControl* Control;
  int Left, Top, Width, Height;
};
inline void ExpectPlaces(std::initializer_list<TControlPlace> places) {
  for (const TControlPlace& p : places) {
    SCOPED_TRACE(p.Control->Name());
    EXPECT_EQ(p.Control->Left(), p.Left);
    EXPECT_EQ(p.Control->Top(), p.Top);
    EXPECT_EQ(p.Control->Width(), p.Width);
    EXPECT_EQ(p.Control->Height(), p.Height);
  }
}

template <class TFormClass>
class TBoardFormTest : public TSampleServiceTest<> {
 protected:
  explicit TBoardFormTest(TFormPlacement placement) : placement_(placement) {}

  void SetUp() override {
    const std::string suite = ::testing::UnitTest::GetInstance()->current_test_suite()->name();
    dir_ = std::filesystem::temp_directory_path() / (suite + "_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_ / "drive_c");
    ::setenv("BADUK_REGISTRY", (dir_ / "registry.db").c_str(), 1);
    ::setenv("BADUK_DRIVE_C", (dir_ / "drive_c").c_str(), 1);
    ::setenv("BADUK_SERVICE_URL", service_->BaseUrl().c_str(), 1);
    RegCloseDatabase();
    sys_ = std::make_unique<TWindowSystem>(std::make_unique<TVirtualClock>(), MakeHeadlessDriver());
    sys_->SetMessageBoxResponder(&boxes_);
    TOpenDialog::SetResponder(&files_);
    auto sink = std::make_unique<TRecordingSink>();
    sound_ = sink.get();
    TSoundPlayer::Instance().SetSink(std::move(sink));
    form_ = MakeForm();
    service_->ClearLog();
  }
  void TearDown() override {
    form_.reset();
    other_.reset();
    page_.reset();
    TOpenDialog::SetResponder(nullptr);
    TSoundPlayer::Instance().SetSink(nullptr);
    sys_.reset();
    RegCloseDatabase();
    ::unsetenv("BADUK_REGISTRY");
    ::unsetenv("BADUK_DRIVE_C");
    ::unsetenv("BADUK_SERVICE_URL");
    std::filesystem::remove_all(dir_);
  }

  // A form embedded in the page window (made with the first form), shown and painted.
  std::unique_ptr<TFormClass> MakeForm(std::optional<int> left = std::nullopt) {
    if (!page_) {
      page_ = std::make_unique<TForm>(nullptr);
      page_->SetBounds(0, 0, placement_.PageWidth, placement_.PageHeight);
      page_->Show();
    }
    auto f = std::make_unique<TFormClass>(nullptr);
    f->SetParentWindow(page_->Handle());
    f->SetBounds(left ? *left : made_++ % 2 == 0 ? 0 : placement_.SecondLeft, 0, placement_.Width,
                 placement_.Height);
    f->Show();
    sys_->ProcessMessages();
    return f;
  }

  // A click at a client point of a control, pointed at first as a hand would: the effect
  // buttons act on a press they hover.
  void ClickAt(TControl& c, int x, int y, TInputButton b = ibLeft) {
    const TPoint s = c.ClientToScreen({x, y});
    sys_->InjectMouseMove(s.X, s.Y);
    sys_->InjectMouseDown(s.X, s.Y, b);
    sys_->ProcessMessages();
    sys_->InjectMouseUp(s.X, s.Y, b);
    sys_->ProcessMessages();
  }
  // A click at the centre of board point (X, Y), counted from 1.
  void ClickPoint(int X, int Y, TInputButton b = ibLeft, TFormClass* f = nullptr) {
    TFormClass& form = f ? *f : *form_;
    const int cell = form.BoardView()->CellSize();
    ClickAt(*form.MainGoPB, (X - 1) * cell + cell / 2, (Y - 1) * cell + cell / 2, b);
  }
  // One of the step arrows below the board, by its tag.
  void Arrow(int tag) { ClickAt(*form_->NavButton(tag), 12, 11); }

  // The form's window as composed now.
  TBitmap Shot(TFormClass* f = nullptr) {
    TBitmap b;
    sys_->ComposeWindow((f ? f : form_.get())->Handle(), b);
    return b;
  }

  // The sounds started so far.
  int Sounds() const {
    int n = 0;
    for (const auto& e : sound_->Events()) n += e.Type == TSoundEvent::Play;
    return n;
  }
  int Moves() const { return form_->Board()->GetMoveCount(); }
  // The clock run on step by step, the model's move count checked after each step: the pace
  // of auto play.
  struct TPaceStep {
    int Millis;  // run for this long
    int Moves;   // then this many moves
  };
  void ExpectMovesAfter(std::initializer_list<TPaceStep> steps) {
    int at = 0;
    for (const TPaceStep& s : steps) {
      sys_->RunFor(s.Millis);
      at += s.Millis;
      EXPECT_EQ(Moves(), s.Moves) << at << " ms into the steps";
    }
  }

  std::filesystem::path dir_;  // the test's own folder: registry.db and drive_c
  std::unique_ptr<TWindowSystem> sys_;
  THookedResponder boxes_;
  TScriptedFileResponder files_;
  TRecordingSink* sound_ = nullptr;
  std::unique_ptr<TForm> page_;
  std::unique_ptr<TFormClass> form_, other_;

 private:
  TFormPlacement placement_;
  int made_ = 0;
};
