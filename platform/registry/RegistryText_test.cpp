// The registry as registry-editor text: export, import, and the baduk_reg command.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "platform/registry/RegistryTestSupport.h"
#include "platform/text/CodePage.h"

namespace {

// A small tree with every type, Korean text and the characters that need escaping.
void WriteDemo() {
  // TRegistry starts on HKEY_CURRENT_USER, so this tree is exported below under that root; passing
  // true creates both missing levels.
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey("\\Software\\Demo", true));
  // The empty name is the key's default value, which the export writes as @= instead of a quoted
  // name.
  reg.WriteString("", Utf8ToCp949("기본"));
  // The quotes and the backslash must come out in the text escaped as \" and \\, as the Name line
  // of kDemoText shows.
  reg.WriteString("Name", "a \"q\" \\ b");
  // 30 is 0x1e, so the export writes it as dword:0000001e with eight hex digits.
  reg.WriteInteger("Count", 30);
  // An expand string is exported as hex(2) bytes, not as a quoted string.
  reg.WriteExpandString("Path", "%A%");
  // A relative path, so this opens \Software\Demo\Sub below the key opened above.
  ASSERT_TRUE(reg.OpenKey("Sub", true));
  // This string holds a newline, and the expected text has it as hex(1) bytes instead of a quoted
  // string.
  reg.WriteString("Multi", "a\nb");
}

// The exact export of WriteDemo: the header line, a blank line, then one bracketed section per
// key. Sections are parted by blank lines, values keep the order they were written in, and lines
// end with a bare LF.
const char* const kDemoText =
    "Windows Registry Editor Version 5.00\n"
    "\n"
    "[HKEY_CURRENT_USER\\Software\\Demo]\n"
    "@=\"기본\"\n"
    "\"Name\"=\"a \\\"q\\\" \\\\ b\"\n"
    "\"Count\"=dword:0000001e\n"
    "\"Path\"=hex(2):25,00,41,00,25,00,00,00\n"
    "\n"
    "[HKEY_CURRENT_USER\\Software\\Demo\\Sub]\n"
    "\"Multi\"=hex(1):61,00,0a,00,62,00,00,00\n";

TEST_F(RegistryTest, ExportWritesTheEditorLayout) {
  WriteDemo();
  // The path is matched without regard to case, but the section header keeps the stored spelling
  // Software\Demo.
  EXPECT_EQ(RegExportText("HKEY_CURRENT_USER\\software\\demo"), kDemoText);
  // HKCU is accepted for HKEY_CURRENT_USER, and exporting a leaf gives only its own section.
  EXPECT_EQ(RegExportText("HKCU\\Software\\Demo\\Sub"),
            "Windows Registry Editor Version 5.00\n\n"
            "[HKEY_CURRENT_USER\\Software\\Demo\\Sub]\n"
            "\"Multi\"=hex(1):61,00,0a,00,62,00,00,00\n");
  // A missing key and a path under another root both throw instead of giving an empty export.
  EXPECT_THROW(RegExportText("HKCU\\Software\\Nothing"), ERegistryException);
  EXPECT_THROW(RegExportText("HKEY_LOCAL_MACHINE\\Software"), ERegistryException);
}

TEST_F(RegistryTest, ImportThenExportRoundTrips) {
  WriteDemo();
  {
    TRegistry reg;
    // Names and data go in as code page 949 bytes; the export is expected to hold them as the
    // UTF-8 in this source.
    ASSERT_TRUE(reg.OpenKey(Utf8ToCp949("\\Software\\Demo\\한글 키"), true));
    reg.WriteString(Utf8ToCp949("이름"), Utf8ToCp949("홍길동"));
    // Long enough to be wrapped over several lines.
    reg.WriteExpandString("Long", std::string(70, 'x') + Utf8ToCp949("끝"));
  }
  // Exporting Software takes in Demo, its Sub, and the Korean key together.
  std::string text = RegExportText("HKEY_CURRENT_USER\\Software");
  EXPECT_NE(text.find("[HKEY_CURRENT_USER\\Software\\Demo\\한글 키]\n\"이름\"=\"홍길동\"\n"),
            std::string::npos);
  // A wrapped hex value ends each full line with a comma and a backslash, and indents the next
  // line by two spaces.
  EXPECT_NE(text.find(",\\\n  "), std::string::npos);  // the long value was wrapped

  // Moves to a new database file, so the import fills a registry that holds nothing from
  // WriteDemo, and an equal export shows that the round trip kept everything.
  UseDatabase(dir_ + "/copy.db");
  RegImportText(text);
  EXPECT_EQ(RegExportText("HKEY_CURRENT_USER\\Software"), text);
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKeyReadOnly(Utf8ToCp949("\\Software\\Demo\\한글 키")));
  EXPECT_EQ(reg.ReadString(Utf8ToCp949("이름")), Utf8ToCp949("홍길동"));
  EXPECT_EQ(reg.ReadString("Long"), std::string(70, 'x') + Utf8ToCp949("끝"));
  // The round trip keeps the type as well as the text: a hex(2) line comes back as an expand
  // string.
  EXPECT_EQ(reg.GetDataType("Long"), TRegDataType::rdExpandString);
  ASSERT_TRUE(reg.OpenKeyReadOnly("\\Software\\Demo"));
  EXPECT_EQ(reg.ReadInteger("Count"), 30);
  EXPECT_EQ(reg.ReadString("Name"), "a \"q\" \\ b");
  ASSERT_TRUE(reg.OpenKeyReadOnly("Sub"));
  EXPECT_EQ(reg.ReadString("Multi"), "a\nb");
}

TEST_F(RegistryTest, ImportDeletesAndTakesEditorVariants) {
  WriteDemo();
  // Text as an editor may save it: a UTF-8 byte-order mark, CRLF line ends, a comment line, [-key]
  // deleting a whole tree, "name"=- deleting a value, spaces around '=', a short uppercase dword,
  // and a hex value continued over two lines.
  RegImportText(
      "\xEF\xBB\xBFWindows Registry Editor Version 5.00\r\n"
      "; a comment\r\n"
      "[-HKEY_CURRENT_USER\\Software\\Demo\\Sub]\r\n"
      "[HKEY_CURRENT_USER\\Software\\Demo]\r\n"
      "\"Name\"=-\r\n"
      "\"Count\" = dword:FF\r\n"
      "\"Path\"=hex(2):25,00,42,00,\\\r\n"
      "  25,00,00,00\r\n");
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKeyReadOnly("\\Software\\Demo"));
  EXPECT_FALSE(reg.KeyExists("Sub"));
  EXPECT_FALSE(reg.ValueExists("Name"));
  // dword:FF reads back as 255, so short and uppercase hex digits are both accepted.
  EXPECT_EQ(reg.ReadInteger("Count"), 255);
  // %B% proves the two hex lines were joined into one value.
  EXPECT_EQ(reg.ReadString("Path"), "%B%");
}

TEST_F(RegistryTest, ImportErrorsNameTheLineAndWriteNothing) {
  const std::string head =
      "Windows Registry Editor Version 5.00\n"
      "[HKEY_CURRENT_USER\\Made]\n"
      "\"ok\"=\"1\"\n";
  // Each case pairs a faulty text with the "line N:" its error message must contain.
  struct Case {
    std::string text;
    const char* line;
  } cases[] = {
      {"[HKEY_CURRENT_USER\\Made]\n", "line 1:"},
      {"REGEDIT4\n[HKEY_CURRENT_USER\\Made]\n", "line 1:"},
      {"Windows Registry Editor Version 5.00\n\"a\"=\"b\"\n", "line 2:"},
      {head + "[HKEY_LOCAL_MACHINE\\X]\n", "line 4:"},
      {head + "[HKEY_CURRENT_USER\\X\n", "line 4:"},
      {head + "[-HKEY_CURRENT_USER]\n", "line 4:"},
      {head + "\"a\"=dword:xyz\n", "line 4:"},
      {head + "\"a\"=dword:123456789\n", "line 4:"},
      {head + "\"a\"=\"unterminated\n", "line 4:"},
      {head + "\"a\"=\"bad \\n escape\"\n", "line 4:"},
      {head + "\"a\"=\"x\" tail\n", "line 4:"},
      {head + "\"a\"=hex(2):41\n", "line 4:"},
      {head + "\"a\"=hex(2):4g,00\n", "line 4:"},
      {head + "\"a\"=hex(2):41,00,\\\n", "line 4:"},
      {head + "\"a\"=hex(2):41,00,\n", "line 4:"},
      {head + "\"a\"=hex:01,02\n", "line 4:"},
      {head + "\"a\" \"b\"\n", "line 4:"},
      {head + "\"a\"=\"\xC0\"\n", "line 4:"},  // not UTF-8
  };
  // Each case must throw ERegistryException naming its line; reaching ADD_FAILURE means the text
  // was accepted.
  for (const auto& c : cases) {
    try {
      RegImportText(c.text);
      ADD_FAILURE() << "accepted: " << c.text;
    } catch (const ERegistryException& e) {
      EXPECT_NE(std::string(e.what()).find(c.line), std::string::npos)
          << e.what() << " for " << c.text;
    }
    // Checked whether or not the import threw: \Made must not exist, so a failed import writes
    // nothing at all.
    TRegistry reg;
    EXPECT_FALSE(reg.KeyExists("\\Made")) << c.text;
  }
}

// Runs baduk_reg with the test's database, stopped after seconds when given; returns its
// standard output.
std::string RunTool(const std::string& args, int* status, int seconds = 0) {
  // The arguments pass through the shell, so callers may add redirections, and a backslash that
  // must reach the tool is written doubled.
  std::string cmd = std::string(BADUK_BINARY_DIR) + "/platform/registry/baduk_reg " + args;
  // timeout ends a tool that runs too long; the caller then sees exit status 124, not 1.
  if (seconds > 0) cmd = "timeout " + std::to_string(seconds) + " " + cmd;
  // Only standard output is captured; standard error reaches the test's own unless the arguments
  // redirect it.
  FILE* p = popen(cmd.c_str(), "r");
  // If popen fails, *status keeps the caller's value and the output is empty.
  if (!p) return {};
  std::string out;
  char buf[512];
  std::size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  *status = pclose(p);
  return out;
}

TEST_F(RegistryTest, CommandImportsListsAndExports) {
  RegCloseDatabase();  // the tool is another process on the same file
  std::string file = dir_ + "/in.reg";
  std::ofstream(file) << kDemoText;
  int status = -1;
  RunTool("import " + file, &status);
  EXPECT_EQ(status, 0);
  // list prints subkeys first, each with a trailing backslash, then one value per line as name,
  // type name and data, with @ for the default value.
  EXPECT_EQ(RunTool("list HKCU\\\\Software\\\\Demo", &status),
            "Sub\\\n"
            "@ REG_SZ 기본\n"
            "Name REG_SZ a \"q\" \\ b\n"
            "Count REG_DWORD 30\n"
            "Path REG_EXPAND_SZ %A%\n");
  EXPECT_EQ(status, 0);
  // The tool's export must match the in-process export byte for byte.
  EXPECT_EQ(RunTool("export HKEY_CURRENT_USER\\\\Software\\\\Demo", &status), kDemoText);
  // A missing key makes list fail; its message is dropped.
  RunTool("list HKCU\\\\Nothing 2>/dev/null", &status);
  EXPECT_NE(status, 0);
  std::ofstream(dir_ + "/bad.reg") << "nonsense\n";
  // A first line that is not the header makes the import fail.
  RunTool("import " + dir_ + "/bad.reg 2>/dev/null", &status);
  EXPECT_NE(status, 0);
  // What the tool wrote is in the database this process reads.
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKeyReadOnly("\\Software\\Demo"));
  EXPECT_EQ(reg.ReadInteger("Count"), 30);
}

// A registry text of the given size: a key, a value, and a comment that fills the rest.
std::string SizedText(const std::string& file, off_t size) {
  // The header, one key and one value, then ';' opens a comment that the padding added below falls
  // into.
  std::ofstream(file) << "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software\\Sized]\n"
                         "\"Name\"=\"kept\"\n;";
  // truncate grows the file to size with zero bytes, which land inside the open comment.
  EXPECT_EQ(::truncate(file.c_str(), size), 0);
  return file;
}

// The import reads a regular file of at most 64 MB and nothing else: whatever is refused
// is refused with its reason, before it is read, and writes nothing.
TEST_F(RegistryTest, CommandImportsOnlyARegularFileOfAtMost64MB) {
  RegCloseDatabase();
  // 64 << 20 is 67108864 bytes, so limit + 1 gives the 67108865 named in the messages.
  const off_t limit = off_t{64} << 20;
  // A directory with a .reg name, so the refusal cannot depend on the extension.
  std::filesystem::create_directories(dir_ + "/folder.reg");
  const std::string large = SizedText(dir_ + "/large.reg", limit + 1);
  struct Row {
    std::string args;
    std::string message;
  } rows[] = {
      {dir_ + "/folder.reg", "baduk_reg: " + dir_ + "/folder.reg is a folder, not a registry text file\n"},
      {"/dev/zero", "baduk_reg: /dev/zero is not a regular file\n"},
      {large, "baduk_reg: " + large + " is too large (67108865 bytes; an import reads at most 64 MB)\n"},
      {"- < " + large, "baduk_reg: standard input is too large (67108865 bytes; an import reads at most 64 MB)\n"},
      {"- < /dev/zero", "baduk_reg: standard input is too large (an import reads at most 64 MB)\n"},
      {dir_ + "/missing.reg", "baduk_reg: cannot read " + dir_ + "/missing.reg: No such file or directory\n"},
  };
  for (const Row& r : rows) {
    int status = -1;
    // A tool that reads without end is stopped (exit status 124).
    EXPECT_EQ(RunTool("import " + r.args + " 2>&1", &status, 60), r.message) << r.args;
    // Every refusal exits with code 1, which tells it apart from being stopped by timeout.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << r.args << ": " << status;
    TRegistry reg;
    EXPECT_FALSE(reg.KeyExists("\\Software\\Sized")) << r.args;
    // The check above opened the database in this process; closing it again before the next tool
    // run.
    RegCloseDatabase();
  }
  // A text of just 64 MB is read and imported.
  int status = -1;
  // A file of exactly the limit passes, and a successful import prints nothing.
  EXPECT_EQ(RunTool("import " + SizedText(dir_ + "/full.reg", limit) + " 2>&1", &status, 60), "");
  EXPECT_EQ(status, 0);
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKeyReadOnly("\\Software\\Sized"));
  EXPECT_EQ(reg.ReadString("Name"), "kept");
}

}  // namespace
