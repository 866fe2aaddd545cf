// The page host against the small test control, in-process: layout, the script binding of
// properties, methods and errors, events with by-reference arguments, and the host object.
#include "host/PageHost.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <span>
#include <sstream>

#include "host/testdata/TestControl.h"
#include "platform/com/ComServer.h"
#include "platform/text/CodePage.h"

namespace {

// Builds a page whose objects are named o0, o1, … in order; newLines is indexed with the same
// index as sizes, so it must be at least as long.
TPage PageWith(std::vector<std::pair<int, int>> sizes, std::vector<bool> newLines) {
  TPage p;
  for (std::size_t i = 0; i < sizes.size(); ++i) {
    TPageObject o;
    o.Id = "o" + std::to_string(i);
    o.Width = sizes[i].first;
    o.Height = sizes[i].second;
    o.NewLine = newLines[i];
    p.Objects.push_back(o);
  }
  return p;
}

// Each object is placed 8 pixels right of the last one, with an 8-pixel margin all round. In "one
// row", the second object starts at 8 + 100 + 8 = 116, the page is 116 + 30 + 8 = 154 wide, and it
// is 8 + 80 + 8 = 96 high. A break starts the next row at y = 8 + 80 + 8 = 96, below the tallest
// object of the row. A zero size becomes 200, and an empty page is the two margins, 16 by 16.
TEST(PageLayout, FlowsLeftToRightAndBreaksRows) {
  struct Case {
    const char* name;
    std::vector<std::pair<int, int>> sizes;
    std::vector<bool> newLines;
    std::vector<TRect> expected;
    TSize page;
  } cases[] = {
      {"empty page", {}, {}, {}, {16, 16}},
      {"one row", {{100, 50}, {30, 80}}, {false, false},
       {Bounds(8, 8, 100, 50), Bounds(116, 8, 30, 80)}, {154, 96}},
      {"a break starts a row under the tallest", {{100, 50}, {30, 80}, {40, 40}}, {false, false, true},
       {Bounds(8, 8, 100, 50), Bounds(116, 8, 30, 80), Bounds(8, 96, 40, 40)}, {154, 144}},
      {"no size takes the default", {{0, 0}, {10, 0}}, {false, false},
       {Bounds(8, 8, 200, 200), Bounds(216, 8, 10, 200)}, {234, 216}},
      {"a break before the first object changes nothing", {{20, 20}}, {true},
       {Bounds(8, 8, 20, 20)}, {36, 36}},
  };
  // Every case is checked, and its name goes with each failure so the failing row can be told
  // apart.
  for (const Case& c : cases) {
    const TPageLayout l = LayoutPage(PageWith(c.sizes, c.newLines));
    EXPECT_EQ(l.Objects, c.expected) << c.name;
    EXPECT_EQ(l.Page, c.page) << c.name;
  }
  // 16384 = 8 + 8000 + 8 + 8360 + 8 fits exactly; one pixel more does not, nor do rows
  // piling up past the limit.
  EXPECT_EQ(LayoutPage(PageWith({{8000, 10}, {8360, 10}}, {false, false})).Page, (TSize{16384, 26}));
  // One pixel past the 16384 limit makes the layout raise EPageError rather than produce a page.
  EXPECT_THROW(LayoutPage(PageWith({{8000, 10}, {8361, 10}}, {false, false})), EPageError);
  // Three rows of 8000 take 8 + 8000 + 8 + 8000 + 8 + 8000 + 8 = 24032 pixels, past the limit.
  // Each row fits on its own, so only the total height can trip the check.
  std::vector<std::pair<int, int>> tall(3, {10, 8000});
  EXPECT_THROW(LayoutPage(PageWith(tall, {false, true, true})), EPageError);
}

// A page with one control. Its Caption param carries an &amp; entity and Korean text, which the
// tests read back decoded. The OnKeyPress handler writes Key by reference, turning 97 into 98 and
// 120 into 0. The OnClick handler logs the control-relative point.
const char kOneControl[] = R"PAGE(<html><head><title>t</title></head><body>
<object id="c" classid="clsid:98E220F3-A2EE-496F-864F-7E68F998CA13" width="100" height="60">
  <param name="Count" value="7">
  <param name="Caption" value="바둑 &amp; go">
</object>
<script for="c" event="OnKeyPress(Key)">
  if (Key == 97) Key = 98;
  if (Key == 120) Key = 0;
</script>
<script for="c" event="OnClick(X, Y)">host.log("click " + X + "," + Y);</script>
</body></html>
)PAGE";

class PageHostTest : public ::testing::Test {
 protected:
  // The file dialog answer queue is shared beyond any one host, so it is emptied here; otherwise
  // answers left by an earlier test would answer this test's dialogs.
  void SetUp() override { PageFileDialogAnswers().Clear(); }
  // The host goes first, so that every object it holds is released before the living count is
  // checked.
  void TearDown() override {
    host_.reset();
    EXPECT_EQ(TTestControl::living, 0) << "the host left a control alive";
  }

  // Open overwrites the path and output of the given options, and installs the in-process stub
  // only when the caller gave no Create. host_ is assigned before Load, so a Load that throws
  // still leaves the half-loaded page in host_ for the caller to reset.
  TPageHost& Open(const std::string& html, TPageHostOptions o = {}, const std::string& path = "page.html") {
    o.PagePath = path;
    o.Out = &out_;
    if (!o.Create) {
      // A nonzero refuse_ is returned as the creation failure. Any clsid other than the test
      // control's gets CLASS_E_CLASSNOTAVAILABLE, even with refuse_ at S_OK.
      o.Create = [this](REFCLSID clsid, IUnknown** object) -> HRESULT {
        if (refuse_) return refuse_;
        if (clsid != CLSID_TestControl) return CLASS_E_CLASSNOTAVAILABLE;
        ComPtr<TTestControl> c(new TTestControl());
        // last_ keeps a raw pointer. The page's reference, taken through QueryInterface, is what
        // keeps the control alive once c goes out of scope.
        last_ = c.Get();
        return c->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(object));
      };
    }
    host_ = std::make_unique<TPageHost>(o);
    host_->Load(ReadPage(html));
    return *host_;
  }
  // What the script printed through host.log, line by line.
  std::string Run(const std::string& code) {
    // The output is cleared first, so the result holds only this script's lines, including event
    // lines when LogEvents is set.
    out_.str("");
    host_->RunScript(code);
    return out_.str();
  }
  struct TPrinted {
    const char* script;
    const char* printed;
  };
  // Runs each script in turn on the open page.
  void ExpectPrinted(std::span<const TPrinted> cases) {
    // The cases share one page and run in order, so a property set by one case is what the next
    // case reads.
    for (const TPrinted& k : cases) EXPECT_EQ(Run(k.script), k.printed) << k.script;
  }
  // Only EPageHostError is caught; any other exception escapes to fail the test.
  std::string ErrorOf(const std::string& code) {
    try {
      host_->RunScript(code);
    } catch (const EPageHostError& e) {
      return e.what();
    }
    return "(no error)";
  }
  std::ostringstream out_;
  std::unique_ptr<TPageHost> host_;
  HRESULT refuse_ = S_OK;
  // This pointer dangles once the page releases the control, so it is read only while the page
  // still holds it.
  TTestControl* last_ = nullptr;  // the control made last, alive while the page holds it
};

TEST_F(PageHostTest, ScriptsReadAndWriteThroughDispatch) {
  Open(kOneControl);
  // Order matters here. "c.Count = 5" makes c.Self.Count + c.Self.Add(1, 1) equal 5 + 2 = 7, and
  // c.Echo(c).Count equal 5. The last case writes 9 through "count", so COUNT + add(1, 0) is 10.
  const TPrinted cases[] = {
      {"host.log(c.Count)", "7\n"},  // the param's text coerced to long
      {"host.log(c.Caption === '바둑 & go')", "true\n"},
      {"c.Caption = '한국어 캡션'; host.log(c.Caption)", "한국어 캡션\n"},
      {"c.Enabled = 0; host.log(c.Enabled)", "false\n"},
      {"c.Enabled = 1; host.log(c.Enabled === true)", "true\n"},
      {"host.log(c.Add(2, 40))", "42\n"},
      {"host.log(c.Add('2', 3.0))", "5\n"},
      {"c.Ratio = 0.25; host.log(c.Ratio * 4)", "1\n"},
      {"host.log(c.Echo(null) === null)", "true\n"},
      {"host.log(c.Echo(undefined) === undefined)", "true\n"},
      {"host.log(typeof c.Echo(true))", "boolean\n"},
      {"host.log(c.Echo(3000000000))", "3000000000\n"},
      {"host.log(c.Echo('\\ud834\\udd1e').length)", "2\n"},
      {"c.Count = 5; host.log(c.Self.Count + c.Self.Add(1, 1))", "7\n"},
      {"host.log(c.Echo(c).Count)", "5\n"},
      {"host.log(c.PressKey(97))", "98\n"},  // through the page's OnKeyPress handler
      {"host.log(c.PressKey(120))", "0\n"},
      // Names as the object's own lookup finds them: in any letter case.
      {"c.count = 9; host.log(c.COUNT + c.add(1, 0))", "10\n"},
  };
  ExpectPrinted(cases);
}

TEST_F(PageHostTest, FailedCallsThrowWithDescriptionAndHResult) {
  Open(kOneControl);
  // Messages read "ID.MEMBER: description (0xHRESULT)". A code of 0 passed to Fail is reported as
  // 0x8000FFFF. -2147024809 is 0x80070057 read as a signed 32-bit value, which is why its hex text
  // matches. The codes are compared as text, through toString(16).
  const TPrinted cases[] = {
      {"try { c.Fail('bad', -2147024809) } catch (e) { host.log(e.message + ' ' + e.hresult.toString(16)) }",
       "c.Fail: bad (0x80070057) 80070057\n"},
      {"try { c.Fail('plain', 0) } catch (e) { host.log(e.message) }",
       "c.Fail: plain (0x8000FFFF)\n"},
      {"try { c.Count = -1 } catch (e) { host.log(e.message) }",
       "c.Count: Count must not be negative (0x80070057)\n"},
      {"try { c.Count = 'many' } catch (e) { host.log(e.hresult.toString(16)) }", "80020005\n"},
      {"try { c.Fail('bad', 1) } catch (e) { host.log(e.description) }", "bad\n"},
      // A failure without a description of its own is named once by its code.
      {"try { c.Count = 'many' } catch (e) { host.log(e.message.split('0x80020005').length) }", "2\n"},
      {"try { c.Add(1) } catch (e) { host.log(e.hresult.toString(16)) }", "8002000e\n"},
      {"try { c.Typed = 'x' } catch (e) { host.log(e.hresult.toString(16)) }", "80020003\n"},
      {"try { c.Echo({}) } catch (e) { host.log(e.name) }", "TypeError\n"},
      // A member the object does not have raises, whether read, assigned or called.
      {"try { c.Nope } catch (e) { host.log(e.name + ': ' + e.message + ' ' + e.hresult.toString(16)) }",
       "TypeError: c.Nope: c has no member 'Nope' 80020006\n"},
      {"try { c.Nope = 1 } catch (e) { host.log(e.message) }", "c.Nope: c has no member 'Nope'\n"},
      {"try { c.Nope(1) } catch (e) { host.log(e.message) }", "c.Nope: c has no member 'Nope'\n"},
      {"try { c.Self.Nope } catch (e) { host.log(e.message) }", "object.Nope: object has no member 'Nope'\n"},
      {"host.log(('Count' in c) + ' ' + ('Nope' in c) + ' ' + String(c))", "true false [object Object]\n"},
      {"try { host.pixel(-1, 0) } catch (e) { host.log(e.name) }", "RangeError\n"},
      {"host.log()", "undefined\n"},
      {"try { host.release() } catch (e) { host.log(e.message) }",
       "host.release: the page has no object 'undefined'\n"},
      {"try { host.click(1) } catch (e) { host.log(e.message) }", "y must be a number\n"},
  };
  ExpectPrinted(cases);
}

TEST_F(PageHostTest, UncaughtErrorNamesThePageLine) {
  Open(kOneControl);
  EXPECT_EQ(ErrorOf("var a = 1;\nc.Fail('broken', 0);"),
            "page.html:2: Error: c.Fail: broken (0x8000FFFF)");
  EXPECT_EQ(ErrorOf("\n\nnoSuchThing();"), "page.html:3: ReferenceError: identifier 'noSuchThing' undefined");
  EXPECT_EQ(ErrorOf("var e = new Error('odd');\n"
                    "Object.defineProperty(e, 'stack', {get: function () { throw 1; }});\nthrow e;"),
            "page.html:1: Error: odd");
  const std::string syntax = ErrorOf("\nvar = ;");
  // Only the prefix is checked, since the rest of a syntax error's text comes from the engine.
  EXPECT_EQ(syntax.rfind("page.html:2: SyntaxError", 0), 0u) << syntax;
}

// Each expected text is a prefix. The tail after "cannot be created: " or "cannot be set: " is the
// system's description of the failure.
TEST_F(PageHostTest, LoadErrorsNameTheObjectAndLine) {
  const std::string control = "<object id=\"c\" classid=\"clsid:98E220F3-A2EE-496F-864F-7E68F998CA13\">";
  struct Case {
    std::string html;
    HRESULT refuse;
    std::string expected;
  } cases[] = {
      {"\n" + control + "</object>", REGDB_E_CLASSNOTREG,
       "page.html:2: object 'c' (clsid {98E220F3-A2EE-496F-864F-7E68F998CA13}) cannot be created: "},
      {"<object id=\"x\" classid=\"clsid:00000000-0000-0000-0000-00000000000A\"></object>", S_OK,
       "page.html:1: object 'x' (clsid {00000000-0000-0000-0000-00000000000A}) cannot be created: "},
      {control + "<param name=\"Nope\" value=\"1\"></object>", S_OK,
       "page.html:1: object 'c': param 'Nope': no such property"},
      {control + "<param name=\"Count\" value=\"lots\"></object>", S_OK,
       "page.html:1: object 'c': param 'Count' = \"lots\" cannot be set: "},
      {control + "<param name=\"Count\" value=\"-3\"></object>", S_OK,
       "page.html:1: object 'c': param 'Count' = \"-3\" cannot be set: Count must not be negative (0x80070057)"},
      {control + "</object>\n<script for=\"d\" event=\"OnClick()\"></script>", S_OK,
       "page.html:2: script for 'd': the page has no object of that id"},
      {control + "</object>\n<script for=\"c\" event=\"OnExplode()\"></script>", S_OK,
       "page.html:2: script for 'c': the object has no event 'OnExplode'"},
  };
  for (const Case& k : cases) {
    refuse_ = k.refuse;
    std::string message = "(no error)";
    try {
      Open(k.html);
    } catch (const EPageHostError& e) {
      message = e.what();
    }
    EXPECT_EQ(message.substr(0, k.expected.size()), k.expected) << k.html;
    // Reset between cases, because a failed Open leaves its half-built host in host_ with whatever
    // objects it had already made.
    host_.reset();
  }
  // With the stub refusing, the message must carry the refusing HRESULT in hex.
  refuse_ = REGDB_E_CLASSNOTREG;
  try {
    Open(control + "</object>");
    FAIL() << "created";
  } catch (const EPageHostError& e) {
    EXPECT_NE(std::string(e.what()).find("(0x80040154)"), std::string::npos) << e.what();
  }
}

// With LogEvents set, each event line is printed before the handler's own output, so the expected
// text interleaves the two.
TEST_F(PageHostTest, ClicksAndTypingReachTheControlAndItsEvents) {
  TPageHostOptions o;
  o.LogEvents = true;
  TPageHost& h = Open(kOneControl, o);
  // The control sits at (8, 8): page (18, 28) is its (10, 20).
  EXPECT_EQ(Run("host.click(18, 28)"), "event c.OnClick(10, 20)\nclick 10,20\n");
  // The handler turns 'a' into 'b' and 'x' into 0. A key of 0 is dropped, so typing "axb" leaves
  // "bb" on the control.
  EXPECT_EQ(Run("host.type('axb'); host.log(c.Typed)"),
            "event c.OnKeyPress(97)\nevent c.OnKeyPress(120)\nevent c.OnKeyPress(98)\nbb\n");
  // Korean text arrives as its code page 949 bytes, one key press each.
  EXPECT_EQ(Run("host.type('가'); host.log(c.Typed)"),
            "event c.OnKeyPress(176)\nevent c.OnKeyPress(161)\nbb가\n");
  // host.key raises no OnKeyPress: the events list below holds five, three for "axb" and two for
  // the two bytes of '가'.
  EXPECT_EQ(Run("host.key(0x25); host.log(c.LastKey)"), "37\n");
  Run("host.dblclick(20, 20)");
  // Events() holds only "ID.NAME", without arguments. A double click records an OnClick before its
  // OnDblClick.
  EXPECT_EQ(Run("host.log(host.events().join(' '))"),
            "c.OnClick c.OnKeyPress c.OnKeyPress c.OnKeyPress c.OnKeyPress c.OnKeyPress c.OnClick "
            "c.OnDblClick\n");
  EXPECT_EQ(Run("c.Caption = 'x'"), "event c.OnChange(\"x\")\n");
  EXPECT_EQ(h.Events().back(), "c.OnChange");
}

TEST_F(PageHostTest, AThrowingHandlerStaysWithThePage) {
  Open(R"PAGE(<object id="c" classid="clsid:98E220F3-A2EE-496F-864F-7E68F998CA13"></object>
<script for="c" event="OnKeyPress(Key)">
  Key = 0;
  throw new Error("handler broke");
</script>)PAGE");
  // The control keeps its key as it was (the handler's Key = 0 is not written back), and the
  // page fails with the handler's line.
  const std::string error = ErrorOf("host.click(20, 20); host.type('A'); host.log('after')");
  // The handler's failure ends the calling script at host.type: 'after' is never logged, and the
  // page counts as exited with code 1.
  EXPECT_EQ(error, "page.html:4: in the handler of c.OnKeyPress: Error: handler broke");
  EXPECT_EQ(out_.str(), "");  // the script stopped at the call
  ASSERT_NE(last_, nullptr);
  EXPECT_EQ(last_->typed, "A");
  EXPECT_TRUE(host_->ExitRequested());
  EXPECT_EQ(host_->ExitCode(), 1);
}

// Messages are processed first so that the page and the control have painted before any pixel is
// read.
TEST_F(PageHostTest, PixelsShowTheEmbeddedControlAndItsColour) {
  TPageHost& h = Open(kOneControl);
  h.System().ProcessMessages();
  EXPECT_EQ(h.Pixel(3, 3), 0xFFFFFFu);      // the page
  // The 100 by 60 box spans x 8 to 107 and y 8 to 67, so (107, 67) is its last pixel and (108, 67)
  // is page.
  EXPECT_EQ(h.Pixel(8, 8), 0x0000FFu);      // the control's first pixel, blue
  EXPECT_EQ(h.Pixel(107, 67), 0x0000FFu);   // its last
  EXPECT_EQ(h.Pixel(108, 67), 0xFFFFFFu);
  // Color 0x0000FF shows as pixel 0xFF0000: the control's Color keeps red in its low byte, while
  // Pixel returns 0xRRGGBB.
  EXPECT_EQ(Run("c.Color = 0x0000FF; host.wait(0); host.log(host.pixel(50, 30).toString(16))"), "ff0000\n");
  // The page is 8 + 100 + 8 = 116 wide, so x = 116 is already outside it.
  EXPECT_THROW(h.Pixel(116, 0), std::out_of_range);  // the page is 116 wide
}

// The page window holds one box per object, and each box holds the control's window.
TEST_F(PageHostTest, ReleaseUnembedsAndCutsTheScriptOff) {
  TPageHost& h = Open(kOneControl);
  HWND page = h.PageWindow();
  ASSERT_EQ(h.System().Children(page).size(), 1u);
  const HWND box = h.System().Children(page)[0];
  ASSERT_EQ(h.System().Children(box).size(), 1u);
  const HWND w = h.System().Children(box)[0];
  // 'again' is a script reference taken before the release. It does not keep the control alive:
  // the count drops to zero and both windows are destroyed.
  Run("var again = c.Self; host.release('c')");
  EXPECT_EQ(TTestControl::living, 0);
  EXPECT_FALSE(h.System().IsWindow(w));
  EXPECT_FALSE(h.System().IsWindow(box));
  EXPECT_EQ(Run("try { c.Count } catch (e) { host.log(e.message) }"), "c.Count: c has been released\n");
  // A value not bound to a page id is named "object" in messages.
  EXPECT_EQ(Run("try { again.Count } catch (e) { host.log(e.message) }"),
            "object.Count: object has been released\n");
  EXPECT_EQ(ErrorOf("host.release('zz')"), "page.html:1: Error: host.release: the page has no object 'zz'");
}

TEST_F(PageHostTest, MessageBoxesTakeTheQueuedAnswers) {
  Open(kOneControl);
  // Answers are used in the order they were queued, one per box.
  EXPECT_EQ(Run("host.answerBox(7); host.answerBox(6); host.log(c.Ask('one') + ' ' + c.Ask('two'))"), "7 6\n");
  // With the queue empty, the box fails inside the call, and the message carries the box's caption
  // and text.
  EXPECT_EQ(Run("try { c.Ask('three') } catch (e) { host.log(e.message) }"),
            "c.Ask: a message box opened with no answer queued (host.answerBox): \"hosttest\": three (0x8000FFFF)\n");
}

TEST_F(PageHostTest, FileDialogAnswersAreQueuedInOrder) {
  Open(kOneControl);
  // A string path is stored as its code page 949 bytes, and null queues a cancel.
  Run("host.answerFile('기보.sgf'); host.answerFile(null)");
  auto first = PageFileDialogAnswers().Take();
  auto second = PageFileDialogAnswers().Take();
  ASSERT_TRUE(first && second);
  EXPECT_FALSE(first->Cancelled);
  EXPECT_EQ(first->Path, "\xB1\xE2\xBA\xB8.sgf");  // code page 949
  EXPECT_TRUE(second->Cancelled);
  EXPECT_FALSE(PageFileDialogAnswers().Take());
}

TEST_F(PageHostTest, FileDialogsTakeTheQueuedAnswersAndHeadlessNeedOne) {
  Open(kOneControl);
  Run("host.answerFile('/tmp/a.ngf'); host.answerFile(null)");
  // Headless, the dialog takes the queued answers in turn. Once they run out it throws instead of
  // waiting for a user.
  TOpenDialog dialog(nullptr);
  dialog.Filter = "Gibo files (*.ngf)|*.NGF";
  ASSERT_TRUE(dialog.Execute());
  EXPECT_EQ(dialog.FileName, "/tmp/a.ngf");
  EXPECT_FALSE(dialog.Execute());  // cancelled
  try {
    dialog.Execute();
    ADD_FAILURE() << "a dialog without an answer was answered";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("no answer queued (host.answerFile)"), std::string::npos)
        << e.what();
  }
}

TEST_F(PageHostTest, WaitRunsTheVirtualClockAndExitStopsTheScript) {
  TPageHost& h = Open(kOneControl);
  // On the virtual clock, host.wait advances Now by exactly the milliseconds asked.
  const TMillis before = h.System().Now();
  Run("host.wait(250)");
  EXPECT_EQ(h.System().Now() - before, 250);
  // host.exit stops the script at once, so 'b' is never logged.
  EXPECT_EQ(Run("host.log('a'); host.exit(3); host.log('b')"), "a\n");
  EXPECT_TRUE(h.ExitRequested());
  EXPECT_EQ(h.ExitCode(), 3);
}

TEST_F(PageHostTest, SavePngWritesIntoThePngFolderOnly) {
  // The process id in the folder name keeps concurrent runs apart, and the folder is cleared first
  // so an old first.png cannot satisfy the check.
  const auto dir = std::filesystem::temp_directory_path() / ("pagehost_test_" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  TPageHostOptions o;
  o.PngDir = dir.string();
  Open(kOneControl, o);
  Run("host.savePng('first')");
  EXPECT_TRUE(std::filesystem::exists(dir / "first.png"));
  // A name with a path part is refused, so nothing can be written outside the folder.
  EXPECT_EQ(ErrorOf("host.savePng('../escape')"),
            "page.html:1: TypeError: host.savePng: '../escape' is not a plain file name");
  // Finish writes the final picture as final.png in the same folder.
  host_->Finish();
  EXPECT_TRUE(std::filesystem::exists(dir / "final.png"));
  std::filesystem::remove_all(dir);
}

TEST_F(PageHostTest, ClosingThePageEndsTheLoopWithTheObjectsStillThere) {
  TPageHost& h = Open(kOneControl);
  // The close is posted before the loop runs, so RunWindow ends on its first pass through the
  // queue.
  h.System().PostMessage(h.PageWindow(), WM_CLOSE);
  h.RunWindow();
  // Closing only ends the loop. The page window and its control stay until ReleaseAll.
  EXPECT_TRUE(h.System().IsWindow(h.PageWindow()));  // the objects leave it first
  EXPECT_EQ(TTestControl::living, 1);
  h.ReleaseAll();
  EXPECT_EQ(TTestControl::living, 0);
}

TEST_F(PageHostTest, AControlThatGrowsStaysInItsBox) {
  TPageHost& h = Open(R"PAGE(<object id="a" classid="clsid:98E220F3-A2EE-496F-864F-7E68F998CA13" width="50" height="40"></object>
<object id="b" classid="clsid:98E220F3-A2EE-496F-864F-7E68F998CA13" width="30" height="40">
  <param name="Color" value="255">
</object>)PAGE");
  // a at (8, 8) to (57, 47), blue; b at (66, 8), red. a's window grows as a control that
  // sizes itself would: the page shows only its box.
  for (HWND box : h.System().Children(h.PageWindow())) {
    // at(0) throws if a box has no control window. The box whose control is 50 wide is a's, and
    // its control is grown to 200 by 200.
    const HWND w = h.System().Children(box).at(0);
    // The grown window must stay clipped to its box. b starts at 8 + 50 + 8 = 66 and ends at 66 +
    // 30 - 1 = 95; a ends at 8 + 50 - 1 = 57 across and 8 + 40 - 1 = 47 down.
    if (h.System().GetClientRect(w).Width() == 50) h.System().SetBounds(w, Bounds(0, 0, 200, 200));
  }
  struct Probe {
    int x, y;
    std::uint32_t colour;
  } probes[] = {
      {57, 47, 0x0000FF},   // a's last pixel
      {58, 20, 0xFFFFFF},   // the margin right of a
      {65, 20, 0xFFFFFF},
      {66, 20, 0xFF0000},   // b
      {95, 47, 0xFF0000},   // b's last pixel
      {20, 48, 0xFFFFFF},   // under a
      {20, 55, 0xFFFFFF},
  };
  for (const Probe& p : probes)
    EXPECT_EQ(h.Pixel(p.x, p.y), p.colour) << "(" << p.x << ", " << p.y << ")";
}

// The first script runs before c exists, and the second exits, so d is never created and its later
// script never runs.
TEST_F(PageHostTest, ScriptsAndObjectsLoadInDocumentOrder) {
  Open(R"PAGE(<script>host.log('first: ' + typeof c);</script>
<object id="c" classid="clsid:98E220F3-A2EE-496F-864F-7E68F998CA13" width="20" height="20">
  <param name="Count" value="4">
</object>
<script>host.log('then: ' + c.Count); host.exit(0);</script>
<object id="d" classid="clsid:98E220F3-A2EE-496F-864F-7E68F998CA13" width="20" height="20"></object>
<script>host.log('never');</script>)PAGE");
  // host.exit stops the page: the object after it is never made.
  EXPECT_EQ(out_.str(), "first: undefined\nthen: 4\n");
  // Only c was made. d is counted nowhere, which shows its creation was skipped and not merely
  // undone.
  EXPECT_EQ(TTestControl::living, 1);
}

TEST_F(PageHostTest, OnDestroyReachesThePageOnReleaseAndAtTheEnd) {
  TPageHostOptions o;
  o.LogEvents = true;
  Open(R"PAGE(<object id="a" classid="clsid:98E220F3-A2EE-496F-864F-7E68F998CA13" width="20" height="20"></object>
<object id="b" classid="clsid:98E220F3-A2EE-496F-864F-7E68F998CA13" width="20" height="20"></object>
<script for="a" event="OnDestroy()">host.log("a goes");</script>
<script for="b" event="OnDestroy()">host.log("b goes");</script>)PAGE", o);
  // Releasing b fires its OnDestroy before host.release returns, so "b goes" comes before
  // "released".
  EXPECT_EQ(Run("host.release('b'); host.log('released')"), "event b.OnDestroy()\nb goes\nreleased\n");
  // An object someone else still holds goes when they let it go; the page hears it then.
  host_.reset();
  Open(R"PAGE(<object id="a" classid="clsid:98E220F3-A2EE-496F-864F-7E68F998CA13" width="20" height="20"></object>
<script for="a" event="OnDestroy()">host.log("a goes");</script>)PAGE", o);
  ASSERT_NE(last_, nullptr);
  // held adds the test's own reference, so host.release drops only the page's reference and
  // OnDestroy is deferred.
  ComPtr<TTestControl> held(last_);
  EXPECT_EQ(Run("host.release('a'); host.log('released')"), "released\n");
  out_.str("");
  // The event sink is still connected after the release, so the page's handler hears OnDestroy
  // when the last reference goes, outside any script.
  held.Reset();
  EXPECT_EQ(out_.str(), "event a.OnDestroy()\na goes\n");
  // At the page's end.
  host_.reset();
  Open(R"PAGE(<object id="a" classid="clsid:98E220F3-A2EE-496F-864F-7E68F998CA13" width="20" height="20"></object>
<script for="a" event="OnDestroy()">host.log("a goes");</script>)PAGE", o);
  out_.str("");
  // ReleaseAll fires each remaining object's OnDestroy through its still-connected sink.
  host_->ReleaseAll();
  EXPECT_EQ(out_.str(), "event a.OnDestroy()\na goes\n");
  EXPECT_EQ(TTestControl::living, 0);
}

// Without PngDir, savePng writes nothing. It reports the skip only when LogEvents is on, so a
// plain run prints only the page's own lines.
TEST_F(PageHostTest, SavePngWithoutAFolderSavesNothing) {
  struct Case {
    bool logEvents;
    const char* printed;
  } cases[] = {
      {false, "after\n"},
      {true, "host.savePng: first.png not saved (no --png folder)\nafter\n"},
  };
  for (const Case& k : cases) {
    TPageHostOptions o;
    o.LogEvents = k.logEvents;
    Open(kOneControl, o);
    EXPECT_EQ(Run("host.savePng('first'); host.log('after')"), k.printed) << k.logEvents;
    // A name that is no plain file name is still the page's error.
    EXPECT_EQ(ErrorOf("host.savePng('a/b')"), "page.html:1: TypeError: host.savePng: 'a/b' is not a plain file name");
    host_.reset();
  }
}

// A page's script files, written into a folder of the test's own.
class PageScriptFileTest : public PageHostTest {
 protected:
  void SetUp() override {
    PageHostTest::SetUp();
    // The page lives in dir_/page, so relative script sources resolve there. outside.js sits one
    // level up, beyond the page's folder.
    dir_ = std::filesystem::temp_directory_path() / ("pagehost_src_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_ / "page" / "lib");
  }
  void TearDown() override {
    PageHostTest::TearDown();
    std::filesystem::remove_all(dir_);
  }
  void Write(const std::string& name, const std::string& text) {
    // Written in binary, so a byte order mark and code page 949 bytes reach the file unchanged.
    std::ofstream(dir_ / name, std::ios::binary) << text;
  }
  std::string Page() const { return (dir_ / "page" / "page.html").string(); }
  // The error loading the page raises, or "(loaded)".
  std::string LoadError(const std::string& html) {
    try {
      Open(html, {}, Page());
    } catch (const EPageHostError& e) {
      return e.what();
    }
    return "(loaded)";
  }
  std::filesystem::path dir_;
};

// Read as the page loads, in document order with the objects and the other scripts: what a
// file defines serves the scripts after it, and a check that fails inside a file's function
// names the page line that called it.
TEST_F(PageScriptFileTest, FilesBesideThePageRunInDocumentOrder) {
  // The file starts with the UTF-8 byte order mark, and it must still run as script.
  Write("page/helpers.js",
        "\xEF\xBB\xBF" "function twice(x) { return 2 * x; }\n"
        "function check(ok, what) {\n  if (!ok) throw new Error('check failed: ' + what);\n}\n"
        "host.log('helpers: ' + typeof c);\n");
  // A file in a subfolder runs after c exists: twice(4) is 8.
  Write("page/lib/more.js", "host.log('more: ' + twice(c.Count));\n");
  Open(R"PAGE(<script src="helpers.js"></script>
<object id="c" classid="clsid:98E220F3-A2EE-496F-864F-7E68F998CA13" width="20" height="20">
  <param name="Count" value="4">
</object>
<script src="lib/more.js"></script>
<script>host.log('page: ' + twice(3));</script>)PAGE",
       {}, Page());
  EXPECT_EQ(out_.str(), "helpers: undefined\nmore: 8\npage: 6\n");
  EXPECT_EQ(ErrorOf("var a = 1;\ncheck(a == 2, 'a is two');"), Page() + ":2: Error: check failed: a is two");
}

TEST_F(PageScriptFileTest, AFileThatCannotServeFailsNamingItsLineOrTheFilesLine) {
  Write("outside.js", "host.log('outside');\n");
  // link.js has a name inside the page folder, but it points outside, and it must be refused all
  // the same.
  std::filesystem::create_symlink(dir_ / "outside.js", dir_ / "page" / "link.js");
  Write("page/broken.js", "var a = 1;\nnoSuchThing();\n");
  Write("page/syntax.js", "\n\nvar = ;\n");
  // A named pipe would block a plain read, so the host has to refuse it as not a regular file.
  ASSERT_EQ(::mkfifo((dir_ / "page" / "pipe.js").c_str(), 0600), 0);
  // lib keeps a trailing slash for building "lib/../syntax.js"; the folder case compares against
  // it with that slash dropped.
  const std::string lib = (dir_ / "page" / "lib").string() + "/";
  struct Case {
    std::string html;
    std::string error;  // how the error starts
  } cases[] = {
      {"\n<script src=\"missing.js\"></script>", Page() + ":2: <script src=\"missing.js\">: no file "},
      {"<script src=\"lib\"></script>", Page() + ":1: <script src=\"lib\">: " + lib.substr(0, lib.size() - 1) + " is a folder, not a file"},
      {"<script src=\"pipe.js\"></script>", Page() + ":1: <script src=\"pipe.js\">: " + (dir_ / "page" / "pipe.js").string() + " is not a regular file"},
      {"<script src=\"link.js\"></script>", Page() + ":1: <script src=\"link.js\">: the file is outside the page's folder"},
      {"<script src=\"broken.js\"></script>",
       (dir_ / "page" / "broken.js").string() + ":2: ReferenceError: identifier 'noSuchThing' undefined"},
      {"<script src=\"lib/../syntax.js\"></script>", lib + "../syntax.js:3: SyntaxError"},
  };
  // Each case also checks that outside.js never ran, whichever way the load failed.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.html);
    const std::string error = LoadError(c.html);
    EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
    EXPECT_EQ(out_.str().find("outside"), std::string::npos);
    host_.reset();
  }
}

// A page in a Korean character set has its script files read in it too, as a browser does.
TEST_F(PageScriptFileTest, AKoreanPagesFilesAreReadInItsCharacterSet) {
  // The script file is stored in code page 949, and the page's euc-kr charset makes the host read
  // it in that set, so the log prints the text as written.
  Write("page/korean.js", Utf8ToCp949("host.log('질문');\n"));
  Open(Utf8ToCp949("<meta charset=\"euc-kr\"><script src=\"korean.js\"></script>"), {}, Page());
  EXPECT_EQ(out_.str(), "질문\n");
}

}  // namespace
