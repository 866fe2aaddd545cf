#pragma once
// A font description. Text is drawn through FreeType with the project's own fontconfig
// file (fonts.conf), which maps the face names the forms use to the fonts the project
// installs; characters a face lacks come from a Korean face.
//
// Size is in points at 96 pixels per inch; Height in pixels, negative for the character
// height (em) and positive for the cell height (ascent + descent), as the system defines
// them. Setting one sets the other.

#include <cstdint>
#include <functional>
#include <string>

#include "platform/graphics/Color.h"

enum TFontStyle : std::uint8_t { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };
using TFontStyles = std::uint8_t;  // a set of TFontStyle bits

using TFontCharset = std::uint8_t;
inline constexpr TFontCharset ANSI_CHARSET = 0;
inline constexpr TFontCharset DEFAULT_CHARSET = 1;
inline constexpr TFontCharset HANGEUL_CHARSET = 129;

enum TFontPitch : std::uint8_t { fpDefault, fpVariable, fpFixed };

inline constexpr int ScreenPixelsPerInch = 96;

class TFont {
 public:
  TFont() = default;
  TFont(const TFont& other) { Assign(other); }
  TFont& operator=(const TFont& other) { Assign(other); return *this; }

  // Copies the description (not the OnChange handler) and reports a change.
  void Assign(const TFont& other);

  const std::string& Name() const { return name_; }  // code page 949
  void SetName(const std::string& name);
  int Size() const;
  void SetSize(int points);
  int Height() const { return height_; }
  void SetHeight(int pixels);
  TFontStyles Style() const { return style_; }
  void SetStyle(TFontStyles style);
  TColor Color() const { return color_; }
  void SetColor(TColor color);
  TFontCharset Charset() const { return charset_; }
  void SetCharset(TFontCharset charset);
  TFontPitch Pitch() const { return pitch_; }
  void SetPitch(TFontPitch pitch);

  bool SameAs(const TFont& other) const;

  // Called after every change of the description.
  std::function<void()> OnChange;

 private:
  void Changed();

  std::string name_ = "MS Sans Serif";
  int height_ = -11;  // 8 points
  TFontStyles style_ = 0;
  TColor color_ = clWindowText;
  TFontCharset charset_ = DEFAULT_CHARSET;
  TFontPitch pitch_ = fpDefault;
};
