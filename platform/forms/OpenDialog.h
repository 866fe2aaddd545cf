#pragma once
// The open dialog: our own modal file chooser. It lists the folder's subfolders and the
// files that match the chosen filter entry (without regard to letter case), and returns the
// chosen file's path in FileName.
//
// Names inside the system are code page 949 (FileName, InitialDir, Title, Filter). The dialog
// turns them into file-system names and back through the platform's path map
// (platform/system/Paths.h): InitialDir may be a Windows path ("C:\gibo"), the names shown
// are FileNameText, and a caller opens FileName through MapWindowsPath, which finds the very
// file chosen, also one whose name the code page cannot spell.
//
// The window: a list with one row per entry (".." and "[folder]" first, then the files),
// an Open and a Cancel button. The dialog's own caption and buttons are English, as every
// dialog of the platform; a title the caller gives is shown as it stands. Up, Down, Home, End, Page Up and Page Down move the
// selection; Enter or a double click opens the selected entry (a folder is entered, a file
// chosen); Escape, Cancel or closing the window cancels.
//
// A responder, when one is set, answers instead of a user (tests and the page host), and
// sees what the dialog would have listed.

#include <optional>
#include <string>
#include <vector>

#include "platform/forms/Classes.h"
#include "platform/forms/FileMask.h"

struct TFileDialogRecord {
  std::string Title;
  std::string Filter;
  int FilterIndex = 1;
  std::string Folder;               // code page 949, absolute
  std::vector<std::string> Files;   // matching file names in Folder, sorted
};

class TFileDialogResponder {
 public:
  virtual ~TFileDialogResponder() = default;
  // A file name (code page 949: relative to the record's folder, or absolute, a Windows path
  // too) chooses it; none cancels.
  virtual std::optional<std::string> Opened(const TFileDialogRecord& dialog) = 0;
};

// Answers the dialogs in order from a script and records each one.
class TScriptedFileResponder : public TFileDialogResponder {
 public:
  void Choose(const std::string& name) { script_.push_back(name); }
  void Cancel() { script_.push_back(std::nullopt); }
  // A dialog that opens when the script is used up raises std::runtime_error from Execute.
  std::optional<std::string> Opened(const TFileDialogRecord& dialog) override;
  const std::vector<TFileDialogRecord>& Dialogs() const { return dialogs_; }
  std::size_t Pending() const { return script_.size() - next_; }

 private:
  std::vector<std::optional<std::string>> script_;
  std::size_t next_ = 0;
  std::vector<TFileDialogRecord> dialogs_;
};

// The list of the dialog's window: entries, selection and scrolling, without a window.
class TFileChooserList {
 public:
  struct Entry {
    std::string Name;  // code page 949, as shown ("[name]" for a folder)
    std::string Path;  // the file system's, absolute
    bool Folder = false;
  };
  // Lists folder (UTF-8) with the pattern; the selection goes to the first file.
  void Load(const std::string& folder, const std::string& pattern);
  const std::string& Folder() const { return folder_; }
  const std::vector<Entry>& Entries() const { return entries_; }
  int Selected() const { return selected_; }
  int Top() const { return top_; }
  void SetRows(int rows);  // rows the window shows
  void Select(int index);  // clamped; keeps it in view
  // Up, Down, Home, End, Prior, Next; true when it was such a key.
  bool Key(unsigned vk);

 private:
  std::string folder_;
  std::vector<Entry> entries_;
  int selected_ = -1;
  int top_ = 0;
  int rows_ = 1;
};

// The class as form resources name it: Filter, FilterIndex, InitialDir, FileName, Title.
class TClassRegistry;
void RegisterOpenDialog(TClassRegistry& reg);

class TOpenDialog : public TComponent {
 public:
  explicit TOpenDialog(TComponent* AOwner) : TComponent(AOwner) {}

  std::string Filter;      // "description|pattern|..."
  int FilterIndex = 1;     // 1-based; outside the entries: the first
  std::string InitialDir;  // a folder that does not exist: where the dialog was left
  std::string FileName;    // the chosen file; kept as it was when cancelled
  std::string Title;       // empty: "Open"
  // The chosen files (one).
  const std::vector<std::string>& Files() const { return files_; }

  // True when a file was chosen. Without a responder it needs the window system running
  // (std::logic_error otherwise).
  bool Execute();

  // The process's answerer of file dialogs; none: the user answers. Not owned.
  static void SetResponder(TFileDialogResponder* r);
  static TFileDialogResponder* Responder();

  static constexpr int RowHeight = 16;

 private:
  std::string StartFolder() const;  // UTF-8
  std::string lastFolder_;          // UTF-8
  std::vector<std::string> files_;
};
