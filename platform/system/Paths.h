#pragma once
// The one place where the Windows paths the controls were written with become Linux paths.
//
// Folders that the desktop client writes into the registry, the fixed files of the controls
// ("C:\velmar.sgf") and the folder-and-name joins of the agent are Windows paths. They map so:
//   - "X:\a\b" (drive letter X, either case) -> <root of X>/a/b. The root of a drive is the
//     folder named by the environment variable BADUK_DRIVE_X (X in upper case) when it is
//     set, else $XDG_DATA_HOME/baduk/drive_x (~/.local/share when XDG_DATA_HOME is unset).
//   - "\a\b" (rooted, no drive) -> the root of drive C, then a/b.
//   - "/a/b" (already a Linux path, as a Linux installer writes it) stays rooted at "/";
//     a Windows-style join onto it ("/a/b" + "\\" + "x.exe") separates there too.
//   - a relative path stays relative.
// Backslashes and slashes both separate; empty and "." components are dropped. Each
// component is looked up in its folder without regard to ASCII letter case when the exact
// name is absent (Windows names are case-insensitive), so "Quil20.EXE" finds "quil20.exe".
// ".." is kept as a component: whether a path may climb is the caller's rule, not the map's.
//
// Names keep their ".exe": a program "Quil2000.exe" is a file of that name in its folder.

#include <optional>
#include <string>
#include <string_view>

namespace Platform {

// The Linux path of a Windows path (code page 949 bytes pass through unchanged).
std::string MapWindowsPath(std::string_view windowsPath);

// The root folder of a drive letter (A-Z, either case); nullopt for anything else.
std::optional<std::string> DriveRoot(char letter);

// The entry of folder named like name, compared without regard to ASCII case when the
// exact name is absent; the exact name when nothing matches.
std::string FindNameNoCase(const std::string& folder, const std::string& name);

// True for a plain file name: not empty, no '/' or '\', not "." or "..", no control bytes.
bool IsPlainFileName(std::string_view name);

}  // namespace Platform
