/*
 * Converts GUIDs to and from text: parsing is delegated to com_detail::ParseGuid, and formatting
 * writes the braced, upper-case hexadecimal form.
 */
#include "platform/com/ComTypes.h"

#include <cstdio>

std::optional<GUID> GuidFromString(std::string_view text) { return com_detail::ParseGuid(text); }

std::string GuidToString(const GUID& g) {
  // The formatted text is 38 characters (two braces, 32 digits and 4 dashes), so with its
  // terminator it fits in 40 bytes.
  char buf[40];
  std::snprintf(buf, sizeof buf, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                static_cast<unsigned>(g.Data1), unsigned{g.Data2}, unsigned{g.Data3},
                unsigned{g.Data4[0]}, unsigned{g.Data4[1]}, unsigned{g.Data4[2]},
                unsigned{g.Data4[3]}, unsigned{g.Data4[4]}, unsigned{g.Data4[5]},
                unsigned{g.Data4[6]}, unsigned{g.Data4[7]});
  return buf;
}
