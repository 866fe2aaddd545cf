#include "platform/graphics/Color.h"

#include <array>

namespace {

// The one theme of the system colours: a plain grey three-dimensional look.
constexpr std::array<TColor, COLOR_SYSCOLOR_COUNT> kTheme = {
    RGB(212, 208, 200),  // scroll bar
    RGB(58, 110, 165),   // desktop
    RGB(10, 36, 106),    // active caption
    RGB(128, 128, 128),  // inactive caption
    RGB(212, 208, 200),  // menu
    RGB(255, 255, 255),  // window
    RGB(0, 0, 0),        // window frame
    RGB(0, 0, 0),        // menu text
    RGB(0, 0, 0),        // window text
    RGB(255, 255, 255),  // caption text
    RGB(212, 208, 200),  // active border
    RGB(212, 208, 200),  // inactive border
    RGB(128, 128, 128),  // application workspace
    RGB(10, 36, 106),    // highlight
    RGB(255, 255, 255),  // highlight text
    RGB(212, 208, 200),  // button face
    RGB(128, 128, 128),  // button shadow
    RGB(128, 128, 128),  // grey text
    RGB(0, 0, 0),        // button text
    RGB(212, 208, 200),  // inactive caption text
    RGB(255, 255, 255),  // button highlight
    RGB(64, 64, 64),     // 3-D dark shadow
    RGB(212, 208, 200),  // 3-D light
    RGB(0, 0, 0),        // tooltip text
    RGB(255, 255, 225),  // tooltip background
};

}  // namespace

TColor GetSysColor(int index) {
  if (index < 0 || index >= COLOR_SYSCOLOR_COUNT) return clBlack;
  return kTheme[static_cast<std::size_t>(index)];
}

TColor ColorToRGB(TColor c) {
  if (IsSystemColor(c)) return GetSysColor(static_cast<int>(static_cast<std::uint32_t>(c) & 0xFF));
  return static_cast<TColor>(static_cast<std::uint32_t>(c) & 0x00FFFFFFu);
}
