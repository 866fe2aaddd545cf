// baduk_reg: the registry from the command line, for people and tests.

#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>

#include "platform/registry/Registry.h"
#include "platform/registry/RegistryDb.h"
#include "platform/system/FileRead.h"
#include "platform/text/CodePage.h"

namespace {

// Printed to standard output for --help, and to standard error with exit code 2 on any
// unrecognised command line.
const char* const kUsage =
    "usage: baduk_reg COMMAND ...\n"
    "  list KEY            the subkeys and values of KEY\n"
    "  export KEY [FILE]   KEY and everything below it as registry-editor text\n"
    "                      (to FILE, else to standard output)\n"
    "  import FILE         writes the keys and values of a registry-editor text file\n"
    "                      (- reads standard input); all of it or, on an error, nothing;\n"
    "                      FILE is a regular file of at most 64 MB\n"
    "  path                the database file in use\n"
    "KEY begins with HKEY_CURRENT_USER (HKCU) or HKEY_CLASSES_ROOT (HKCR). Text is UTF-8.\n"
    "The database is $BADUK_REGISTRY, else $XDG_DATA_HOME/baduk/registry.db, else\n"
    "~/.local/share/baduk/registry.db.\n";

// The most an import reads: the tool reads its text whole, so a file of any size, or a
// stream without end, is refused rather than read.
constexpr std::size_t kMaxImportBytes = std::size_t{64} << 20;

// Reads the text of an import: a regular file's, or standard input's for "-". False, with
// the reason on standard error, for a folder or anything else that is not a regular file,
// for more than kMaxImportBytes and for a failed read.
bool ReadImportText(const std::string& name, std::string& text) {
  const bool standardInput = name == "-";
  const std::string shown = standardInput ? std::string("standard input") : name;
  // For "-" the tool hands over the standard-input descriptor; for any other name it passes -1 in
  // its place, together with the name.
  Platform::TFileRead r = Platform::ReadFileWithin(name, kMaxImportBytes, standardInput ? STDIN_FILENO : -1);
  switch (r.Fault) {
    case Platform::TFileRead::None:
      text = std::move(r.Text);
      return true;
    case Platform::TFileRead::Folder:
      std::cerr << "baduk_reg: " << shown << " is a folder, not a registry text file\n";
      return false;
    case Platform::TFileRead::NotRegular:
      std::cerr << "baduk_reg: " << shown << " is not a regular file\n";
      return false;
    case Platform::TFileRead::TooLarge:
      // The byte count is printed only when the read reports it as known.
      if (r.SizeKnown)
        std::cerr << "baduk_reg: " << shown << " is too large (" << r.Size << " bytes; an import reads at most 64 MB)\n";
      else
        std::cerr << "baduk_reg: " << shown << " is too large (an import reads at most 64 MB)\n";
      return false;
    case Platform::TFileRead::CannotOpen:
    case Platform::TFileRead::CannotRead: break;
  }
  // Both open and read failures end here, with the reason taken from the error number the read
  // reported.
  std::cerr << "baduk_reg: cannot read " << shown << ": " << std::strerror(r.Error) << "\n";
  return false;
}

// Exit codes: 2 for an unknown root, 1 for a missing key, 0 after listing.
int List(const std::string& keyPath) {
  auto parts = regdb::SplitPath(keyPath);
  // The root is matched after folding case: "hkcu\\Software\\Baduk" selects HKEY_CURRENT_USER and
  // leaves rel "\\Software\\Baduk".
  std::string f = parts.empty() ? std::string() : regdb::Fold(parts[0]);
  HKEY root = f == "hkey_current_user" || f == "hkcu"   ? HKEY_CURRENT_USER
              : f == "hkey_classes_root" || f == "hkcr" ? HKEY_CLASSES_ROOT
                                                        : 0;
  if (!root) {
    std::cerr << "baduk_reg: unknown root key in '" << keyPath << "'\n";
    return 2;
  }
  std::string rel;
  // Each part gets a leading backslash, so rel is absolute and opens from the root rather than
  // from an open key.
  for (std::size_t i = 1; i < parts.size(); ++i) rel += "\\" + parts[i];
  TRegistry reg(KEY_READ);
  reg.SetRootKey(root);
  // With no path beyond the root, nothing is opened and the root itself is listed; names cross
  // from the UTF-8 command line through Utf8ToCp949 and come back through Cp949ToUtf8.
  if (!rel.empty() && !reg.OpenKeyReadOnly(Utf8ToCp949(rel))) {
    std::cerr << "baduk_reg: no key '" << keyPath << "'\n";
    return 1;
  }
  // A trailing backslash marks a subkey, so it cannot be taken for a value.
  for (const auto& k : reg.GetKeyNames()) std::cout << Cp949ToUtf8(k) << "\\\n";
  for (const auto& v : reg.GetValueNames()) {
    // The unnamed value is shown as "@".
    std::string shown = v.empty() ? "@" : Cp949ToUtf8(v);
    switch (reg.GetDataType(v)) {
      case TRegDataType::rdInteger:
        // The cast prints the number unsigned: a stored -1 shows as 4294967295.
        std::cout << shown << " REG_DWORD " << static_cast<DWORD>(reg.ReadInteger(v)) << "\n";
        break;
      case TRegDataType::rdExpandString:
        std::cout << shown << " REG_EXPAND_SZ " << Cp949ToUtf8(reg.ReadString(v)) << "\n";
        break;
      default:
        std::cout << shown << " REG_SZ " << Cp949ToUtf8(reg.ReadString(v)) << "\n";
        break;
    }
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // With no arguments cmd is empty and falls through to the usage text and exit 2.
  std::string cmd = argc > 1 ? argv[1] : "";
  // Any std::exception from a command, such as a registry error, ends with its message and exit 1.
  try {
    if (cmd == "list" && argc == 3) return List(argv[2]);
    if (cmd == "export" && (argc == 3 || argc == 4)) {
      std::string text = RegExportText(argv[2]);
      if (argc == 3) {
        std::cout << text;
        return 0;
      }
      std::ofstream out(argv[3], std::ios::binary);
      // The flush is checked as well, so a failed write is reported rather than ending with 0.
      if (!(out << text) || !out.flush()) {
        std::cerr << "baduk_reg: cannot write " << argv[3] << "\n";
        return 1;
      }
      return 0;
    }
    if (cmd == "import" && argc == 3) {
      std::string text;
      // ReadImportText has already printed the reason.
      if (!ReadImportText(argv[2], text)) return 1;
      RegImportText(text);
      return 0;
    }
    if (cmd == "path" && argc == 2) {
      std::cout << RegDatabasePath() << "\n";
      return 0;
    }
    if (cmd == "--help" || cmd == "-h") {
      std::cout << kUsage;
      return 0;
    }
  } catch (const std::exception& e) {
    std::cerr << "baduk_reg: " << e.what() << "\n";
    return 1;
  }
  // A known command with the wrong number of arguments lands here too.
  std::cerr << kUsage;
  return 2;
}
