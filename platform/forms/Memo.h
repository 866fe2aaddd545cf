#pragma once
// The read-only memo of the problem boxes (a component pack's memo in the original): lines
// of plain text in the control's font, word wrap, an optional vertical scroll bar. The
// program fills it; the user only reads and scrolls.

#include <string>
#include <vector>

#include "platform/forms/RichEdit.h"

class TPlusMemoU;

class TMemoLines {
 public:
  explicit TMemoLines(TPlusMemoU& owner) : owner_(owner) {}
  int Count() const { return static_cast<int>(lines_.size()); }
  // Throws std::out_of_range outside 0 .. Count - 1.
  const std::string& Strings(int index) const;
  const std::string& operator[](int index) const { return Strings(index); }
  // A new line; CR LF (or CR, or LF) inside the text starts a further line.
  void Add(const std::string& text);
  void Clear();
  // Lines joined by CR LF, each one ended.
  std::string Text() const;
  void SetText(const std::string& text);

 private:
  friend class TPlusMemoU;
  void Changed();
  TPlusMemoU& owner_;
  std::vector<std::string> lines_;
};

class TPlusMemoU : public TScrollingText {
 public:
  explicit TPlusMemoU(TComponent* AOwner);

  TMemoLines& Lines() { return lines_; }
  std::string Text() const { return lines_.Text(); }
  bool ReadOnly() const { return true; }

 protected:
  std::vector<TFlowParagraph> BuildFlow() override;

 private:
  friend class TMemoLines;
  TMemoLines lines_{*this};
};
