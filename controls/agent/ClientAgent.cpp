#include "controls/agent/ClientAgent.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <vector>

#include "controls/agent/Scrambler.h"
#include "platform/registry/Registry.h"
#include "platform/system/OtherWindows.h"
#include "platform/system/Paths.h"
#include "platform/system/Process.h"

namespace relaykit {

namespace {

constexpr std::int16_t kShow = 5;  // SW_SHOW, what every start asks for
const std::string kPlainVersion = "0408A";

bool HasZeroByte(const std::string& text) { return text.find('\0') != std::string::npos; }

// A key built from what a page passes: below "\Software\" whatever the page's parts hold
// (the registry takes "..", doubled separators and letter case as names). A zero byte would
// cut the path where the registry reads it, so another key than the page's would be used.
std::string PageKey(const std::string& below) {
  if (HasZeroByte(below))
    throw std::runtime_error("the key name holds a zero byte: nothing was read or written");
  return "\\Software\\" + below;
}
std::string PageKey(const std::string& r1, const std::string& r2) { return PageKey(r1 + "\\" + r2); }

// A value name a page passes; a zero byte would name another value.
const std::string& PageValueName(const std::string& name) {
  if (HasZeroByte(name))
    throw std::runtime_error("the value name holds a zero byte: nothing was read or written");
  return name;
}

// A key the page writes, "\Software\" + below: the part below needs a level of its own (the
// registry ignores empty levels, so "\Software\\" would be "\Software"). It must not lie in
// the Internet settings, whose proxy every download of the controls follows: a page could
// send them through a server of its choosing.
std::string WritablePageKey(const std::string& below) {
  const std::string key = PageKey(below);
  if (below.find_first_not_of("\\/") == std::string::npos)
    throw std::runtime_error("the key \"" + key + "\" names no key below \\Software");
  if (RegKeyWithin(key, shell::kInternetSettingsKey))
    throw std::runtime_error("the key \"" + key +
                             "\" lies in the Internet settings, which pages may not change: nothing was written");
  return key;
}

bool IsPlainProgramName(const std::string& name) {
  return Platform::IsPlainFileName(name) && name.find("..") == std::string::npos;
}

// Where a start from folder by name would look: a plain name, an existing absolute folder, and
// there the file named name + ".exe" (found by the platform's name lookup, so in any letter
// case). What starts a program and what asks whether one is installed both look by this.
struct TProgramFile {
  std::string Folder;  // the Linux folder it starts in
  std::string Path;
};
std::optional<TProgramFile> LocateProgram(const std::string& folder, const std::string& name,
                                          std::string& why) {
  if (!IsPlainProgramName(name)) {
    why = "\"" + name + "\" is not a plain program name";
    return std::nullopt;
  }
  const std::string dir = Platform::MapWindowsPath(folder);
  struct stat st;
  if (folder.empty() || dir.empty() || dir[0] != '/' || ::stat(dir.c_str(), &st) != 0 ||
      !S_ISDIR(st.st_mode)) {
    why = "cannot start " + name + ".exe: the folder \"" + folder + "\" is not an existing absolute folder";
    return std::nullopt;
  }
  return TProgramFile{dir, dir + "/" + Platform::FindNameNoCase(dir, name + ".exe")};
}

// The program a start would run, or nothing, with the reason in why: there, a regular file,
// executable.
std::optional<TProgramFile> FindProgramFile(const std::string& folder, const std::string& name,
                                            std::string& why) {
  auto program = LocateProgram(folder, name, why);
  if (!program) return std::nullopt;
  const std::string shown = Platform::FileSystemPathText(program->Path);
  struct stat st;
  if (::stat(program->Path.c_str(), &st) != 0) {
    why = "cannot start " + name + ".exe: " + shown + ": " + std::strerror(errno);
    return std::nullopt;
  }
  if (!S_ISREG(st.st_mode) || ::access(program->Path.c_str(), X_OK) != 0) {
    why = "cannot start " + name + ".exe: " + shown + ": not an executable file";
    return std::nullopt;
  }
  return program;
}

}  // namespace

std::string TClientAgent::PrimingKey() { return shell::AgentPrimingKey(); }

std::string TClientAgent::ConvertPassword(const std::string& text) const {
  return TScrambler::ConvertPassword(text, PrimingKey());
}

void TClientAgent::RunProgram(const std::string& folder, std::int16_t /*showMode*/,
                              const std::string& name) {
  std::string why;
  const auto program = FindProgramFile(folder, name, why);
  if (!program) throw std::runtime_error(why);
  const auto r = Platform::StartProgram(program->Path, {}, program->Folder, ReadyWait);
  if (!r.Started()) throw std::runtime_error("cannot start " + name + ".exe: " + r.Error);
}

void TClientAgent::KillProcessByName(const std::string& name) {
  const auto r = Platform::KillProcessesByName(name);
  if (r.Failed > 0)
    throw std::runtime_error("could not stop " + std::to_string(r.Failed) + " process(es) named \"" +
                             name + "\"");
}

void TClientAgent::ExeQuilProg(const std::string& r1, const std::string& r2, const std::string& r3,
                               const std::string& r4) {
  const std::string key = PageKey(r1, r2);
  TRegistry reg;
  if (!reg.OpenKey(key, false)) return;
  const std::string folder = reg.ReadString(PageValueName(r3));
  RunProgram(folder, kShow, r4);
}

std::int32_t TClientAgent::IsQuilInst(const std::string& r1, const std::string& r2,
                                      const std::string& r3, const std::string& r4) {
  // What ExeQuilProg refuses is not installed: no error here.
  if (HasZeroByte(r1) || HasZeroByte(r2) || HasZeroByte(r3)) return 2;
  TRegistry reg;
  if (!reg.OpenKey(PageKey(r1, r2), false)) return 2;
  std::string why;
  const auto program = LocateProgram(reg.ReadString(r3), r4, why);
  // A file, executable or not; a folder is no file.
  struct stat st;
  return program && ::stat(program->Path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode) ? 1 : 2;
}

void TClientAgent::GiboMsg(std::int32_t gibo) {
  // No window: the message would go nowhere a page could see, so it is not posted.
  if (const auto w = Platform::FindWindowByTitle(kGiboWindowTitle))
    Platform::PostWindowMessage(w, kGiboMessage, gibo, 0);
}

void TClientAgent::ExeQuil2000() {
  TRegistry reg;
  if (!reg.OpenKey(kDirPathKey, false)) return;
  const std::string folder = reg.ReadString("quilpath");
  RunProgram(folder, kShow, "Quil2000");
}

void TClientAgent::GoFight() {
  {
    TRegistry reg;
    if (reg.OpenKey(kLoginKey, false)) reg.WriteString("server", "7");
  }
  ExeQuil2000();
}

void TClientAgent::ExeTarn() {
  TRegistry reg;
  if (!reg.OpenKey(kTarnKey, false)) return;
  const std::string folder = reg.ReadString("tarndir");
  RunProgram(folder, kShow, "Brastell");
}

std::string TClientAgent::IsQuil2000() {
  TRegistry reg;
  return reg.OpenKey(kDirPathKey, false) ? "1" : "2";
}

std::string TClientAgent::IsTarn() {
  TRegistry reg;
  return reg.OpenKey(kTarnKey, false) ? "1" : "2";
}

void TClientAgent::KillQuil() {
  KillProcessByName("Quil20.exe");
  std::string folder;
  {
    TRegistry reg;
    if (reg.OpenKey(kDirPathKey, false)) folder = reg.ReadString("quilpath");
  }
  KillProcessByName(folder + "\\quil20.exe");
}

void TClientAgent::KillQuilProg(const std::string& exename, const std::string& regdir,
                                const std::string& regpath) {
  const std::string key = PageKey(regdir);
  PageValueName(regpath);
  KillProcessByName(exename);
  std::string folder;
  {
    TRegistry reg;
    if (reg.OpenKey(key, false)) folder = reg.ReadString(regpath);
  }
  KillProcessByName(folder + "\\" + exename);
}

void TClientAgent::SetRegSvr(const std::string& r1, const std::string& r2, const std::string& r3,
                             const std::string& r4) {
  const std::string key = WritablePageKey(r1 + "\\" + r2);
  TRegistry reg;
  if (!reg.OpenKey(key, true)) return;
  reg.WriteString(PageValueName(r3), r4);
}

void TClientAgent::SaveId(const std::string& sId) {
  TRegistry reg;
  if (!reg.OpenKey(kLoginKey, true)) return;
  reg.WriteString("myname", sId);
  reg.WriteString("mypass", "");
  reg.WriteString("onsave", "0");
  reg.WriteString("onsave1", "1");
}

bool TClientAgent::SavePass(const std::string& sId, std::string& sPass) {
  TRegistry reg;
  if (!reg.OpenKey(kLoginKey, true)) return false;
  reg.WriteString("myname", sId);
  bool scrambled = false;
  if (reg.OpenKey(kVersionKey, false)) {
    const std::string version = reg.ReadString("version");
    if (!sPass.empty() && version != kPlainVersion) {
      sPass = ConvertPassword(sPass);
      scrambled = true;
    }
  }
  if (!reg.OpenKey(kLoginKey, true)) return scrambled;
  reg.WriteString("mypass", sPass);
  reg.WriteString("onsave", "1");
  reg.WriteString("onsave1", "1");
  return scrambled;
}

void TClientAgent::SaveNone() {
  TRegistry reg;
  if (!reg.OpenKey(kLoginKey, true)) return;
  reg.WriteString("mypass", "");
  reg.WriteString("onsave", "0");
  reg.WriteString("onsave1", "0");
}

std::string TClientAgent::GetId() {
  TRegistry reg;
  if (!reg.OpenKey(kLoginKey, false)) return "";
  return reg.ReadString("myname");
}

std::string TClientAgent::GetPass() {
  TRegistry reg;
  if (!reg.OpenKey(kLoginKey, false)) return "";
  const std::string pass = reg.ReadString("mypass");
  if (reg.OpenKey(kVersionKey, false)) {
    const std::string version = reg.ReadString("version");
    if (!pass.empty() && version != kPlainVersion) return ConvertPassword(pass);
  }
  return pass;
}

std::string TClientAgent::IsSave() {
  TRegistry reg;
  if (!reg.OpenKey(kLoginKey, false)) return "3";
  if (reg.ReadString("onsave") == "1") return "1";
  return reg.ReadString("onsave1") == "1" ? "2" : "3";
}

}  // namespace relaykit
