#pragma once
// The read-only rich edit: a scrolling text box holding an RTF document (or plain text in
// its default attributes), one paragraph a line of Lines.

#include <string>
#include <string_view>
#include <vector>

#include "platform/forms/Rtf.h"
#include "platform/forms/ScrollingText.h"
#include "platform/graphics/Font.h"

class TRichEdit;

// The rich edit's lines: one string per paragraph.
class TRichEditLines {
 public:
  explicit TRichEditLines(TRichEdit& owner) : owner_(owner) {}
  int Count() const;
  // Throws std::out_of_range outside 0 .. Count - 1.
  std::string Strings(int index) const;
  std::string operator[](int index) const { return Strings(index); }
  // A line in the default text attributes; CR LF inside it starts further lines.
  void Add(const std::string& line);
  void Clear();
  // Lines joined by CR LF, each one ended.
  std::string Text() const;
  // Plain text (RTF is shown as it stands), one line per CR LF, CR or LF.
  void SetText(const std::string& text);
  // RTF when the text is RTF, plain text otherwise.
  void LoadFromString(std::string_view text);
  // As LoadFromString with the file's bytes; throws std::runtime_error when the file
  // cannot be read (the lines stay as they were).
  void LoadFromFile(const std::string& path);

 private:
  TRichEdit& owner_;
};

class TRichEdit : public TScrollingText {
 public:
  explicit TRichEdit(TComponent* AOwner);

  TRichEditLines& Lines() { return lines_; }
  std::string Text() const { return lines_.Text(); }
  // Attributes of text without its own format (plain text, added lines): taken from Font
  // until set here.
  TFont& DefAttributes();
  bool ReadOnly() const { return true; }
  const TRtfDocument& Document() const { return doc_; }
  void SetDocument(TRtfDocument doc);

 protected:
  std::vector<TFlowParagraph> BuildFlow() override;
  TTextStyle EmptyLineStyle() override;

 private:
  friend class TRichEditLines;
  TTextStyle StyleOf(const TRtfCharFormat& f);
  TRichEditLines lines_{*this};
  TRtfDocument doc_;
  TFont defAttributes_;
  TFont syncedFont_;  // the Font that DefAttributes was last taken from
};

// The class as form resources name it (with TScrollingText's properties): ReadOnly (True
// only), Lines.Strings.
class TClassRegistry;
void RegisterRichEdit(TClassRegistry& reg);
