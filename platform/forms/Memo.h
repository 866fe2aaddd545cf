#pragma once
// The read-only memo of the problem boxes (standing in for a component pack's memo): lines
// of plain text in the control's font, word wrap, an optional vertical scroll bar. The
// program fills it; the user only reads and scrolls. A line added with CR LF (or CR, or
// LF) inside becomes several lines.

#include <string>

#include "platform/forms/ScrollingText.h"

// The class as form resources name it (with TScrollingText's properties): ReadOnly and
// DisplayOnly (True only), Lines.Strings.
void RegisterPlusMemo(TClassRegistry& reg);

class TPlusMemoU : public TScrollingText {
 public:
  explicit TPlusMemoU(TComponent* AOwner);

  TStrings& Lines() { return lines_; }
  // The lines joined with CR LF after each.
  std::string Text() const { return lines_.Text(); }
  bool ReadOnly() const { return true; }

 protected:
  std::vector<TFlowParagraph> BuildFlow() override;

 private:
  void LinesChanged();
  TStringList lines_;
  bool splitting_ = false;
};
