#pragma once
// The one place where the paths the controls were written with become Linux paths, and where
// a file name of the system (code page 949 text) becomes a file-system name (UTF-8) and back.
// Every caller that opens, lists, runs, stops or deletes a file by a name the system holds
// (the agent, the question board's files, the open dialog, the process list) goes through it.
//
// Folders that the desktop client writes into the registry, the fixed files of the controls
// ("C:\velmar.sgf") and the folder-and-name joins of the agent are Windows paths, held as code
// page 949 text. They map so:
//   - "X:\a\b" (drive letter X, either case) -> <root of X>/a/b. The root of a drive is the
//     folder named by the environment variable BADUK_DRIVE_X (X in upper case) when it is
//     set, else $XDG_DATA_HOME/baduk/drive_x (~/.local/share when XDG_DATA_HOME is unset).
//     A root is a Linux path already and is taken as it stands.
//   - "\a\b" (rooted, no drive) -> the root of drive C, then a/b.
//   - "/a/b" (already a Linux path, as a Linux installer writes it) stays rooted at "/";
//     a Windows-style join onto it ("/a/b" + "\\" + "x.exe") separates there too.
//   - a relative path stays relative (or is looked up from the folder a caller gives).
// Backslashes and slashes both separate; empty and "." components are dropped. ".." is kept
// as a component: whether a path may climb is the caller's rule, not the map's.
//
// Each component is a name in code page 949 and becomes the UTF-8 name the file system holds.
// When no entry of that exact name exists, the folder is searched for the entry whose name
// reads as the component (FileNameText), without regard to ASCII letter case, since Windows
// names are case-insensitive: "Quil20.EXE" finds "quil20.exe". So every name the system was
// shown for a file finds that file again, also one the code page cannot spell (shown with
// '?') or one not held in UTF-8 (shown as its bytes). A name that nothing matches is the
// converted name, so a new file gets a UTF-8 name.
//
// Names keep their ".exe": a program "Quil2000.exe" is a file of that name in its folder.

#include <optional>
#include <string>
#include <string_view>

namespace Platform {

// The Linux path (UTF-8) of a Windows path given as code page 949 text.
std::string MapWindowsPath(std::string_view windowsPath);
// The same, with a relative path looked up from folder (a Linux path) instead of the host's
// working folder.
std::string MapWindowsPath(std::string_view windowsPath, const std::string& folder);

// The code page 949 text that shows a file-system name: its characters in the code page
// ('?' for one it cannot hold); a name that is not UTF-8 is shown as its bytes.
std::string FileNameText(std::string_view fileSystemName);
// The same for each component of a Linux path; MapWindowsPath of it finds the same file.
std::string FileSystemPathText(std::string_view linuxPath);
// True when the file-system name is what the text (code page 949) names, without regard to
// ASCII letter case.
bool SameFileName(std::string_view fileSystemName, std::string_view text);

// The root folder of a drive letter (A-Z, either case); nullopt for anything else.
std::optional<std::string> DriveRoot(char letter);

// The name of the entry of folder (a Linux path) that name (code page 949) names: the exact
// name converted when it exists, else an entry that SameFileName matches, else the converted
// name.
std::string FindNameNoCase(const std::string& folder, const std::string& name);

// True for a plain file name: not empty, no '/' or '\', not "." or "..", no control bytes.
bool IsPlainFileName(std::string_view name);

}  // namespace Platform
