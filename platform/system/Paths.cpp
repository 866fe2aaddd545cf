/*
 * Maps Windows-style paths, held as code page 949 text, to Linux paths, and turns file-system
 * names back into code page text. MapWindowsPath picks a base: "/", a drive root, the root of
 * drive C, or the caller's folder. It splits the rest with Components, and Join resolves each part
 * through FindNameNoCase, which tries the exact converted name, then scans the folder with
 * SameFileName. Lookups read the disk, so results depend on which entries exist.
 */
#include "platform/system/Paths.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cctype>
#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/text/AsciiCase.h"
#include "platform/text/CodePage.h"

namespace Platform {

namespace {

// lstat, so a dangling symbolic link still counts as an existing entry.
bool Exists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

// Taken as UTF-8 only when converting to UTF-32 and back yields the very same bytes.
bool IsUtf8(std::string_view s) { return Utf32ToUtf8(Utf8ToUtf32(s)) == s; }

std::string DataHome() {
  if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return x;
  const char* home = std::getenv("HOME");
  // An unset or empty HOME falls back to /tmp, giving "/tmp/.local/share".
  return std::string(home && *home ? home : "/tmp") + "/.local/share";
}

std::vector<std::string_view> Components(std::string_view p) {
  std::vector<std::string_view> out;
  std::size_t start = 0;
  // i runs one past the end so the last component is emitted; "\a\.\\b" yields {"a", "b"}.
  for (std::size_t i = 0; i <= p.size(); ++i) {
    if (i == p.size() || p[i] == '\\' || p[i] == '/') {
      const std::string_view c = p.substr(start, i - start);
      if (!c.empty() && c != ".") out.push_back(c);
      start = i + 1;
    }
  }
  return out;
}

std::string Join(std::string base, const std::vector<std::string_view>& parts) {
  for (const auto part : parts) {
    // No separator is added after "/" or to an empty base, so a relative base "" gives
    // "rel/name.ngf".
    if (!base.empty() && base.back() != '/') base += '/';
    // Each part is looked up in the path built so far, so a folder matched without regard to case
    // is the one searched next; an empty base searches ".".
    base = base + FindNameNoCase(base.empty() ? "." : base, std::string(part));
  }
  return base;
}

}  // namespace

std::optional<std::string> DriveRoot(char letter) {
  if (!std::isalpha(static_cast<unsigned char>(letter))) return std::nullopt;
  const std::string var = std::string("BADUK_DRIVE_") + AsciiUpper(letter);
  if (const char* v = std::getenv(var.c_str()); v && *v) return std::string(v);
  return DataHome() + "/baduk/drive_" + AsciiLower(letter);
}

std::string FileNameText(std::string_view name) {
  return IsUtf8(name) ? Utf8ToCp949(name) : std::string(name);
}

std::string FileSystemPathText(std::string_view path) {
  std::string out;
  std::size_t start = 0;
  for (;;) {
    const std::size_t slash = path.find('/', start);
    // npos passes straight to substr, which then takes the rest of the path.
    out += FileNameText(path.substr(start, slash == std::string_view::npos ? slash : slash - start));
    if (slash == std::string_view::npos) return out;
    out += '/';
    start = slash + 1;
  }
}

// Both sides read as Unicode: a trail byte of the code page that looks like an ASCII letter
// never folds, and a name the code page cannot spell meets the '?' it was shown with.
bool SameFileName(std::string_view fileSystemName, std::string_view text) {
  return SameTextAscii(Cp949ToUtf8(FileNameText(fileSystemName)), Cp949ToUtf8(text));
}

std::string FindNameNoCase(const std::string& folder, const std::string& name) {
  // ".." is kept as it stands, so climbing stays a component.
  if (name == "..") return name;
  const std::string converted = Cp949ToUtf8(name);
  if (Exists(folder + "/" + converted)) return converted;
  std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.c_str()), ::closedir);
  if (!dir) return converted;
  while (const dirent* e = ::readdir(dir.get())) {
    const std::string_view entry = e->d_name;
    if (entry == "." || entry == "..") continue;
    // When several entries match, the first one readdir returns wins.
    if (SameFileName(entry, name)) return e->d_name;
  }
  return converted;
}

std::string MapWindowsPath(std::string_view p) { return MapWindowsPath(p, ""); }

std::string MapWindowsPath(std::string_view p, const std::string& folder) {
  if (!p.empty() && p[0] == '/') return Join("/", Components(p));
  if (p.size() >= 2 && std::isalpha(static_cast<unsigned char>(p[0])) && p[1] == ':') {
    // p[0] was just checked as a letter, so DriveRoot yields a value here.
    std::string root = *DriveRoot(p[0]);
    return Join(root, Components(p.substr(2)));
  }
  // A rooted path without a drive, such as "\velmar.sgf", lands under the root of drive C.
  if (!p.empty() && p[0] == '\\') return Join(*DriveRoot('C'), Components(p));
  return Join(folder, Components(p));
}

bool IsPlainFileName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  for (const char c : name) {
    const unsigned char b = static_cast<unsigned char>(c);
    if (c == '/' || c == '\\' || b < 0x20 || b == 0x7F) return false;
  }
  return true;
}

}  // namespace Platform
