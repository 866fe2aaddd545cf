#pragma once
// A small RTF reader for the rich edit: it turns RTF text into paragraphs of runs, each run
// one stretch of text in one character format. Text is code page 949 throughout: "\'hh"
// bytes are taken as code page 949 bytes (two in a row make one Korean character) and
// "\uN" characters are converted into it ('?' where the code page has no such character).
//
// Read: the font and colour tables, \b \i \ul \ulnone \fs \f \cf \plain \pard \par \line
// \tab, the special characters (\~ \_ \- \{ \} \\ and the quote and dash words), \uc and
// \bin. Groups save and restore the character format. Destinations the reader does not
// show (\* groups, style sheet, document information, pictures, objects, headers, ...)
// are skipped whole.
//
// Bad input never throws: unbalanced braces, truncated escapes and unknown words are read
// past, numbers are clamped, and groups nested deeper than MaxGroupDepth are skipped. The
// text produced is never longer than the input and there are never more paragraphs than
// input bytes / 2 + 1.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/graphics/Color.h"

struct TRtfCharFormat {
  std::string FontName;  // code page 949; empty: the face of whoever shows the text
  int HalfPoints = 24;   // size in half points (RTF's default 12 points)
  bool Bold = false;
  bool Italic = false;
  bool Underline = false;
  TColor Color = clDefault;  // clDefault: the text colour of whoever shows the text
  friend bool operator==(const TRtfCharFormat&, const TRtfCharFormat&) = default;
};

// Text in code page 949; "\t" is a tab, "\n" a line break inside the paragraph.
struct TRtfRun {
  std::string Text;
  TRtfCharFormat Format;
};

struct TRtfParagraph {
  std::vector<TRtfRun> Runs;
  std::string PlainText() const;  // the runs' text, "\n" line breaks kept
};

struct TRtfDocument {
  std::vector<TRtfParagraph> Paragraphs;
  // The paragraphs' text joined by CR LF (no line end after the last one).
  std::string PlainText() const;
  std::size_t TextBytes() const;
};

// True when the text is RTF: it starts with "{\rtf" (after blanks and line ends).
bool IsRtf(std::string_view text);

inline constexpr int MaxGroupDepth = 100;
inline constexpr int MinHalfPoints = 2;
inline constexpr int MaxHalfPoints = 400;

TRtfDocument ReadRtf(std::string_view rtf);
