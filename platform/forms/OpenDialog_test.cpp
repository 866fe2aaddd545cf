// The open dialog: answered by script, driven by keys and the mouse in its own window on
// the virtual clock.
#include "platform/forms/OpenDialog.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <unistd.h>
#include <string>
#include <vector>

#include "platform/forms/FormReader.h"
#include "platform/text/CodePage.h"
#include "platform/forms/FormsTestSupport.h"
#include "platform/system/Paths.h"
#include "platform/windows/WindowsTestSupport.h"

namespace {

namespace fs = std::filesystem;

class OpenDialogTest : public WindowsFixture {
 protected:
  OpenDialogTest() {
    dir = fs::temp_directory_path() / ("open_dialog_test_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "sub");
    for (const char* name : {"a.NGF", "b.ngf", "C.Ngf", "x.txt", "sub/inner.ngf"})
      std::ofstream(dir / name) << "x";
    dialog.Filter = "Gibo files (*.ngf)|*.NGF";
    dialog.InitialDir = dir.string();
    form = Make(0, Bounds(100, 100, 400, 300));
    sys_->ProcessMessages();
  }
  ~OpenDialogTest() override {
    TOpenDialog::SetResponder(nullptr);
    fs::remove_all(dir);
  }
  void Keys(std::vector<unsigned> keys) {
    RunAt(sys_->Now() + 50, [this, keys] {
      for (unsigned k : keys) {
        sys_->InjectKeyDown(k);
        sys_->InjectKeyUp(k);
      }
    });
  }
  std::string In(const std::string& name) const { return (dir / name).lexically_normal().string(); }

  fs::path dir;
  TOpenDialog dialog{nullptr};
  TScriptedFileResponder script;
  HWND form = 0;
};

TEST_F(OpenDialogTest, ScriptChoosesOrCancelsAndSeesTheMatchingFiles) {
  TOpenDialog::SetResponder(&script);
  script.Choose("b.ngf");
  script.Cancel();
  ASSERT_TRUE(dialog.Execute());
  EXPECT_EQ(dialog.FileName, In("b.ngf"));
  EXPECT_EQ(dialog.Files(), std::vector<std::string>{In("b.ngf")});
  ASSERT_EQ(script.Dialogs().size(), 1u);
  const auto& rec = script.Dialogs()[0];
  EXPECT_EQ(rec.Files, (std::vector<std::string>{"a.NGF", "b.ngf", "C.Ngf"}));
  EXPECT_EQ(rec.Folder, dir.lexically_normal().string());
  EXPECT_EQ(rec.Title, "Open");  // the platform's own dialogs speak English
  EXPECT_EQ(rec.FilterIndex, 1);

  EXPECT_FALSE(dialog.Execute());
  EXPECT_EQ(dialog.FileName, In("b.ngf"));  // kept when cancelled
  EXPECT_THROW(dialog.Execute(), std::runtime_error);  // no answer left
}

TEST_F(OpenDialogTest, FilterIndexInitialDirAndTheFolderLeftLast) {
  TOpenDialog::SetResponder(&script);
  dialog.Filter = "Records|*.ngf|Texts|*.TXT";
  dialog.FilterIndex = 2;
  dialog.Title = "T";
  script.Choose(In("sub/inner.ngf"));  // an absolute answer
  ASSERT_TRUE(dialog.Execute());
  EXPECT_EQ(script.Dialogs()[0].Files, std::vector<std::string>{"x.txt"});
  EXPECT_EQ(script.Dialogs()[0].Title, "T");
  EXPECT_EQ(dialog.FileName, In("sub/inner.ngf"));

  // A folder that does not exist: the dialog opens where it was left.
  dialog.InitialDir = (dir / "missing").string();
  dialog.FilterIndex = 7;  // no such entry: the first
  script.Cancel();
  EXPECT_FALSE(dialog.Execute());
  EXPECT_EQ(script.Dialogs()[1].Folder, In("sub"));
  EXPECT_EQ(script.Dialogs()[1].Files, std::vector<std::string>{"inner.ngf"});
  EXPECT_EQ(script.Dialogs()[1].FilterIndex, 1);
}

// The names the dialog shows and the FileName it returns are the system's text; each leads
// back to its own file through the path map: a Korean name, one the code page cannot spell
// (shown with '?') and one whose bytes on disk are the code page's, not UTF-8. The first
// folder is a Windows path on a drive.
TEST_F(OpenDialogTest, NamesShownAndReturnedLeadBackToTheirFiles) {
  const fs::path folder = dir / "기보 모음";
  fs::create_directories(folder);
  // Code page 949 bytes from its table: 기 B1E2, 보 BAB8, 모 B8F0, 음 C0BD, 대 B4EB, 국 B1B9, 가 B0A1.
  const std::string folderText = "\xb1\xe2\xba\xb8 \xb8\xf0\xc0\xbd";
  const struct {
    std::string onDisk, shown;
  } files[] = {
      {"snow\u2603.ngf", "snow?.ngf"},
      {"\xb0\xa1.ngf", "\xb0\xa1.ngf"},
      {"대국.ngf", "\xb4\xeb\xb1\xb9.ngf"},
  };
  for (const auto& f : files) std::ofstream(folder / f.onDisk) << "x";
  ::setenv("BADUK_DRIVE_Q", dir.c_str(), 1);
  dialog.InitialDir = "Q:\\" + folderText;
  TOpenDialog::SetResponder(&script);
  for (const auto& f : files) {
    SCOPED_TRACE(f.onDisk);
    script.Choose(f.shown);
    ASSERT_TRUE(dialog.Execute());
    const auto& rec = script.Dialogs().back();
    EXPECT_EQ(rec.Folder, dir.lexically_normal().string() + "/" + folderText);  // the test's folder is ASCII
    EXPECT_EQ(rec.Files, (std::vector<std::string>{files[0].shown, files[1].shown, files[2].shown}));
    EXPECT_EQ(dialog.FileName, rec.Folder + "/" + f.shown);
    EXPECT_EQ(Platform::MapWindowsPath(dialog.FileName), (folder / f.onDisk).string());
  }
  ::unsetenv("BADUK_DRIVE_Q");
}

TEST_F(OpenDialogTest, KeysMoveTheSelectionOpenFoldersAndChoose) {
  const struct {
    std::vector<unsigned> Keys;
    std::string Chosen;  // empty: cancelled
  } cases[] = {
      {{VK_RETURN}, "a.NGF"},  // the first file is selected at the start
      {{VK_DOWN, VK_RETURN}, "b.ngf"},
      {{VK_END, VK_DOWN, VK_RETURN}, "C.Ngf"},
      {{VK_UP, VK_RETURN, VK_RETURN}, "sub/inner.ngf"},  // into the folder, then its file
      {{VK_DOWN, VK_ESCAPE}, ""},
      {{VK_TAB, VK_TAB, VK_RETURN}, ""},                  // to Cancel
      {{VK_TAB, VK_SPACE}, "a.NGF"},                      // Open
  };
  for (const auto& c : cases) {
    dialog.InitialDir = dir.string();
    dialog.FileName.clear();
    Keys(c.Keys);
    const bool chosen = dialog.Execute();
    EXPECT_EQ(chosen, !c.Chosen.empty()) << c.Chosen;
    if (chosen) {
      EXPECT_EQ(dialog.FileName, In(c.Chosen));
    }
    EXPECT_EQ(sys_->Children(0).size(), 1u);  // the dialog's window is gone
  }
}

TEST_F(OpenDialogTest, MouseSelectsDoubleClickOpensAndCancelCancels) {
  TBitmap picture;
  RunAt(50, [&] {
    HWND box = sys_->GetActiveWindow();
    HWND list = sys_->Children(box).at(0);
    // Rows: "..", "[sub]", "a.NGF", "b.ngf", "C.Ngf".
    const TPoint row3 = sys_->ClientToScreen(list, {40, 1 + 3 * TOpenDialog::RowHeight + 8});
    sys_->InjectClick(row3.X, row3.Y);
    RunAt(sys_->Now() + 50, [&, box, row3] {
      sys_->ComposeWindow(box, picture);
      RunAt(sys_->Now() + 1000, [&, row3] {  // far apart: two single clicks, then a double one
        sys_->InjectClick(row3.X, row3.Y + TOpenDialog::RowHeight);
        sys_->InjectClick(row3.X, row3.Y + TOpenDialog::RowHeight);
      });
    });
  });
  ASSERT_TRUE(dialog.Execute());
  EXPECT_EQ(dialog.FileName, In("C.Ngf"));
  // The picture taken after the single click shows row 3 highlighted.
  ASSERT_FALSE(picture.Empty());
  const int rowY = 46 + 1 + 3 * TOpenDialog::RowHeight + 2;
  EXPECT_EQ(PixelAt(picture, 400, rowY), ColorToRGB(clHighlight));
  EXPECT_EQ(PixelAt(picture, 400, rowY + TOpenDialog::RowHeight), ColorToRGB(clWindow));
  EXPECT_EQ(PixelAt(picture, 400, 5), ColorToRGB(clActiveCaption));

  RunAt(sys_->Now() + 50, [&] {
    HWND box = sys_->GetActiveWindow();
    HWND cancel = sys_->Children(box).at(2);
    const TPoint p = sys_->ClientToScreen(cancel, {10, 10});
    sys_->InjectClick(p.X, p.Y);
  });
  EXPECT_FALSE(dialog.Execute());
  EXPECT_EQ(dialog.FileName, In("C.Ngf"));
}

// The dialog's own caption and buttons are English; a title the caller gives (the controls'
// own texts are Korean) is shown as it stands.
TEST_F(OpenDialogTest, ItsOwnWordsAreEnglishAndTheCallersTitleStaysAsGiven) {
  const struct {
    std::string title;     // code page 949, as the caller sets it
    std::string expected;  // UTF-8
  } cases[] = {{"", "Open"}, {Utf8ToCp949("기보 파일 열기"), "기보 파일 열기"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected);
    dialog.Title = c.title;
    std::string caption;
    std::vector<std::string> buttons;
    RunAt(sys_->Now() + 50, [&] {
      HWND box = sys_->GetActiveWindow();
      caption = Cp949ToUtf8(sys_->GetCaption(box));
      const auto children = sys_->Children(box);
      for (std::size_t i = 1; i < children.size(); ++i) buttons.push_back(Cp949ToUtf8(sys_->GetCaption(children[i])));
      sys_->InjectKeyDown(VK_ESCAPE);
      sys_->InjectKeyUp(VK_ESCAPE);
    });
    EXPECT_FALSE(dialog.Execute());
    EXPECT_EQ(caption, c.expected);
    EXPECT_EQ(buttons, (std::vector<std::string>{"Open", "Cancel"}));
  }
}

TEST(OpenDialog, WithoutWindowSystemOrResponderIsAClearError) {
  TOpenDialog d(nullptr);
  EXPECT_THROW(d.Execute(), std::logic_error);
}

TEST(OpenDialog, ListKeepsTheSelectionInView) {
  const auto dir = fs::temp_directory_path() / ("chooser_list_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  for (int i = 0; i < 30; ++i) std::ofstream(dir / ("f" + std::to_string(100 + i) + ".ngf")) << "";
  TFileChooserList l;
  l.SetRows(10);
  l.Load(dir.string(), "*.NGF");
  ASSERT_EQ(l.Entries().size(), 31u);  // ".." and thirty files
  EXPECT_EQ(l.Selected(), 1);
  l.Key(VK_NEXT);
  EXPECT_EQ(l.Selected(), 11);
  EXPECT_EQ(l.Top(), 2);
  l.Key(VK_END);
  EXPECT_EQ(l.Selected(), 30);
  EXPECT_EQ(l.Top(), 21);
  l.Key(VK_HOME);
  EXPECT_EQ(l.Top(), 0);
  EXPECT_EQ(l.Entries()[0].Name, "..");
  EXPECT_FALSE(l.Key('A'));
  fs::remove_all(dir);
}

TEST_F(OpenDialogTest, FormTextSetsTheDialog) {
  const TClassRegistry classes = StandardClassesWith(RegisterOpenDialog);
  TForm f(nullptr);
  TOpenDialog* d = ReadOneComponent<TOpenDialog>(f, classes, "openD", "TOpenDialog",
                                                 "    Filter = 'Gibo files (*.ngf)|*.NGF'\n    FilterIndex = 1\n"
                                                 "    Title = 'T'\n    InitialDir = '" + dir.string() + "'\n");
  ASSERT_NE(d, nullptr);
  TOpenDialog::SetResponder(&script);
  script.Choose("a.ngf");
  ASSERT_TRUE(d->Execute());
  EXPECT_EQ(script.Dialogs()[0].Files, (std::vector<std::string>{"a.NGF", "b.ngf", "C.Ngf"}));
  EXPECT_EQ(script.Dialogs()[0].Title, "T");
}

}  // namespace
