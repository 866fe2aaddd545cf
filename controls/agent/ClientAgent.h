#pragma once
// The agent's work behind its dispatch methods: the desktop client's registry keys, starting
// and stopping the client and the programs a page names, the game-record message to the
// viewer window, and the stored login with its scrambled password.
//
// The agent keeps nothing between calls: each method opens its own registry object below
// HKEY_CURRENT_USER and reads what it needs. Failures raise (std::runtime_error or
// ERegistryException) with a message for the page; the dispatch layer turns them into
// error results.
//
// A web page drives this, so what it names is checked before use:
//  - a program name is a plain file name (no path separator, no "..", no control bytes);
//    the folder it is started from must map to an absolute path of an existing folder; only
//    a regular executable file is started, from a list of arguments, never through a shell;
//  - every key built from what a page passes lies below "\Software\": the page's parts are
//    joined after that prefix, and the registry reads "..", doubled separators and letter
//    case as names, never as a way up, so nothing a page names leaves "\Software\". A part
//    holding a zero byte is refused (the registry would cut the path there); a key the page
//    writes needs a level of its own below "\Software". The controls' own settings (service
//    address, priming key) live outside "\Software\" (shell/ServiceSettings.h);
//  - the one key below "\Software\" that the controls read for themselves, the Internet
//    settings ("\Software\Microsoft\Windows\CurrentVersion\Internet Settings", whose proxy
//    every download follows), is refused to SetRegSvr with all below it, in whatever spelling
//    the registry takes for it (letter case, doubled, leading or trailing separators); the
//    client programs' keys and any other key stay writable. Reading it is not refused;
//  - folders and program names are code page 949 text; the platform's path map
//    (platform/system/Paths.h) makes them file-system names, and process names are compared
//    through it too;
//  - a start that fails, or a process that could not be stopped, is reported as a failure;
//  - the wait for a started program is bounded.

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "shell/ServiceSettings.h"

namespace relaykit {

class TClientAgent {
 public:
  // The bound on the wait until a started program is ready for input.
  std::chrono::milliseconds ReadyWait{5000};

  // ---- client programs and keys ----
  void ExeQuilProg(const std::string& r1, const std::string& r2, const std::string& r3,
                   const std::string& r4);
  void GiboMsg(std::int32_t gibo);
  void ExeQuil2000();
  void GoFight();
  void KillQuil();
  void ExeTarn();
  void SetRegSvr(const std::string& r1, const std::string& r2, const std::string& r3,
                 const std::string& r4);
  // 1 when a file (executable or not, but no folder) is where ExeQuilProg with the same
  // arguments would look for its program, else 2; a name that is not a plain program name
  // answers 2. It raises only for what every method raises for (a value of the wrong type).
  std::int32_t IsQuilInst(const std::string& r1, const std::string& r2, const std::string& r3,
                          const std::string& r4);
  std::string IsQuil2000();
  std::string IsTarn();
  void KillQuilProg(const std::string& exename, const std::string& regdir,
                    const std::string& regpath);

  // ---- stored login ----
  void SaveId(const std::string& sId);
  // sPass receives the scrambled text when the version rule scrambles it; true then.
  bool SavePass(const std::string& sId, std::string& sPass);
  void SaveNone();
  std::string GetId();
  std::string GetPass();
  std::string IsSave();

  // Starts folder\name.exe from folder and in it (name without ".exe").
  void RunProgram(const std::string& folder, std::int16_t showMode, const std::string& name);
  // Stops every process of that executable name (whole, ignoring ASCII case).
  void KillProcessByName(const std::string& name);

  // The priming key of the scrambler: the controls' setting (shell::AgentPrimingKey).
  static std::string PrimingKey();
  std::string ConvertPassword(const std::string& text) const;
};

// The registry keys of the desktop client, below HKEY_CURRENT_USER.
inline constexpr const char* kLoginKey = "\\Software\\Quil2000\\Login Info";
inline constexpr const char* kVersionKey = "\\Software\\Quil2000\\Version Info";
inline constexpr const char* kDirPathKey = "\\Software\\Quil2000\\DirPath Info";
inline constexpr const char* kTarnKey = "\\Software\\Dornvale\\Login Info";

// The priming key when no setting names another.
inline constexpr std::string_view kDefaultPrimingKey = shell::kDefaultAgentPrimingKey;

inline constexpr std::uint32_t kGiboMessage = 3026;  // WM_USER + 2002
inline constexpr const char* kGiboWindowTitle = "Corvane";

}  // namespace relaykit
