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
//  - the keys a page writes stay below "\Software\" (at least one key level below it);
//  - a start that fails, or a process that could not be stopped, is reported as a failure;
//  - the wait for a started program is bounded.

#include <chrono>
#include <cstdint>
#include <string>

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
  // 1 when the file ExeQuilProg would start is there (a regular file, in an absolute
  // folder), else 2.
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

  // The priming key of the scrambler: the setting (environment BADUK_AGENT_PRIMING_KEY, else
  // the registry value "AgentPrimingKey" of "\Software\Baduk\Settings"), else the built-in
  // default; a setting that is not 19 lowercase letters raises.
  static std::string PrimingKey();
  std::string ConvertPassword(const std::string& text) const;
};

// The registry keys of the desktop client, below HKEY_CURRENT_USER.
inline constexpr const char* kLoginKey = "\\Software\\Quil2000\\Login Info";
inline constexpr const char* kVersionKey = "\\Software\\Quil2000\\Version Info";
inline constexpr const char* kDirPathKey = "\\Software\\Quil2000\\DirPath Info";
inline constexpr const char* kTarnKey = "\\Software\\Dornvale\\Login Info";
inline constexpr const char* kSettingsKey = "\\Software\\Baduk\\Settings";

inline constexpr std::uint32_t kGiboMessage = 3026;  // WM_USER + 2002
inline constexpr const char* kGiboWindowTitle = "Corvane";

}  // namespace relaykit
