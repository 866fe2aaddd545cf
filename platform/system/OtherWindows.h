#pragma once
// Windows of other programs on the X display: finding a top-level window by its title and
// posting it a message.
//
// A posted message is an X ClientMessage of type "BADUK_WINDOW_MESSAGE", format 32, with
// data.l[0] = the message number, l[1] = wParam, l[2] = lParam; the receiving program reads
// them back as one window message. Nothing waits for it to be handled.
//
// Where no display runs (DISPLAY unset or the server unreachable) nothing is found and
// nothing is posted, without an error.

#include <cstdint>
#include <string>

namespace Platform {

// The X window id of a top-level window whose title (its _NET_WM_NAME, else WM_NAME) equals
// title (code page 949), or 0. The first found in the stacking order below the root wins.
std::uint64_t FindWindowByTitle(const std::string& title);

// Posts the message to the window; false when no display runs or the window is gone.
bool PostWindowMessage(std::uint64_t window, std::uint32_t msg, std::int64_t wParam,
                       std::int64_t lParam);

// The message type's atom name, for receivers.
inline constexpr const char* kWindowMessageAtom = "BADUK_WINDOW_MESSAGE";

}  // namespace Platform
