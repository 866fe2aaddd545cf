#include "platform/system/Paths.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cctype>
#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/text/AsciiCase.h"

namespace Platform {

namespace {

bool Exists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

std::string DataHome() {
  if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return x;
  const char* home = std::getenv("HOME");
  return std::string(home && *home ? home : "/tmp") + "/.local/share";
}

std::vector<std::string_view> Components(std::string_view p) {
  std::vector<std::string_view> out;
  std::size_t start = 0;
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
    if (!base.empty() && base.back() != '/') base += '/';
    base = base + FindNameNoCase(base.empty() ? "." : base, std::string(part));
  }
  return base;
}

}  // namespace

std::optional<std::string> DriveRoot(char letter) {
  if (!std::isalpha(static_cast<unsigned char>(letter))) return std::nullopt;
  const char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
  const std::string var = std::string("BADUK_DRIVE_") + upper;
  if (const char* v = std::getenv(var.c_str()); v && *v) return std::string(v);
  return DataHome() + "/baduk/drive_" +
         static_cast<char>(std::tolower(static_cast<unsigned char>(letter)));
}

std::string FindNameNoCase(const std::string& folder, const std::string& name) {
  if (name == "..") return name;
  if (Exists(folder + "/" + name)) return name;
  std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.c_str()), ::closedir);
  if (!dir) return name;
  while (const dirent* e = ::readdir(dir.get())) {
    if (SameTextAscii(e->d_name, name)) return e->d_name;
  }
  return name;
}

std::string MapWindowsPath(std::string_view p) {
  if (!p.empty() && p[0] == '/') return Join("/", Components(p));
  if (p.size() >= 2 && std::isalpha(static_cast<unsigned char>(p[0])) && p[1] == ':') {
    std::string root = *DriveRoot(p[0]);
    return Join(root, Components(p.substr(2)));
  }
  if (!p.empty() && p[0] == '\\') return Join(*DriveRoot('C'), Components(p));
  return Join("", Components(p));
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
