#pragma once
// The answers a page queues for the next file dialogs (host.answerFile), in order. A file
// dialog shown while the page runs takes the first answer: a path (the file chosen) or a
// cancel. With nothing queued the dialog is the user's to answer.

#include <deque>
#include <optional>
#include <string>

struct TFileDialogAnswer {
  bool Cancelled = false;
  std::string Path;  // code page 949, when not cancelled
};

class TFileDialogAnswers {
 public:
  void Push(TFileDialogAnswer answer) { answers_.push_back(std::move(answer)); }
  std::optional<TFileDialogAnswer> Take() {
    if (answers_.empty()) return std::nullopt;
    TFileDialogAnswer a = std::move(answers_.front());
    answers_.pop_front();
    return a;
  }
  std::size_t Pending() const { return answers_.size(); }
  void Clear() { answers_.clear(); }

 private:
  std::deque<TFileDialogAnswer> answers_;
};

// The process's queue, the one the page host fills.
TFileDialogAnswers& PageFileDialogAnswers();
