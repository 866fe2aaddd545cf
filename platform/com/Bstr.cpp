/*
 * Implements the BSTR layout on the C heap. Each block holds a 32-bit byte length, then the UTF-16
 * text, then a zero code unit, and the BSTR points just past the length. Header steps back from a
 * BSTR to the start of the block, which is what SysFreeString frees and SysStringByteLen reads.
 * The code page and UTF-8 conversions all pass through BstrFromUtf16 and BstrView.
 */
#include "platform/com/Bstr.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "platform/text/CodePage.h"

namespace {

constexpr std::size_t kPrefix = sizeof(std::uint32_t);

std::uint32_t* Header(BSTR s) {
  return reinterpret_cast<std::uint32_t*>(reinterpret_cast<char*>(s) - kPrefix);
}

}  // namespace

BSTR SysAllocStringLen(const OLECHAR* text, UINT length) {
  // The byte length must fit in the 32-bit prefix.
  if (length > (std::numeric_limits<std::uint32_t>::max() - kPrefix - 2) / 2) return nullptr;
  std::size_t bytes = std::size_t{length} * sizeof(OLECHAR);
  // For 3 characters the text takes 6 bytes, so the block is 4 + 6 + 2 = 12 bytes.
  char* block = static_cast<char*>(std::malloc(kPrefix + bytes + sizeof(OLECHAR)));
  if (block == nullptr) return nullptr;
  std::uint32_t byteLength = static_cast<std::uint32_t>(bytes);
  std::memcpy(block, &byteLength, kPrefix);
  BSTR s = reinterpret_cast<BSTR>(block + kPrefix);
  if (text != nullptr && length > 0) std::memcpy(s, text, bytes);
  // The string is terminated even when text is null, although its characters are then left
  // uninitialised.
  s[length] = 0;
  return s;
}

BSTR SysAllocString(const OLECHAR* text) {
  if (text == nullptr) return nullptr;
  std::size_t n = std::char_traits<OLECHAR>::length(text);
  // Lengths beyond UINT are rejected so the cast below cannot truncate.
  if (n > std::numeric_limits<UINT>::max()) return nullptr;
  return SysAllocStringLen(text, static_cast<UINT>(n));
}

void SysFreeString(BSTR text) {
  if (text != nullptr) std::free(Header(text));
}

UINT SysStringByteLen(BSTR text) {
  if (text == nullptr) return 0;
  std::uint32_t n;
  std::memcpy(&n, Header(text), kPrefix);
  return n;
}

// Counts code units, so a prefix of 6 bytes gives 3.
UINT SysStringLen(BSTR text) { return SysStringByteLen(text) / sizeof(OLECHAR); }

BSTR BstrFromUtf16(std::u16string_view text) {
  if (text.size() > std::numeric_limits<UINT>::max()) return nullptr;
  return SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
}

std::u16string_view BstrView(BSTR text) {
  // A null BSTR reads as an empty view.
  if (text == nullptr) return {};
  return {text, SysStringLen(text)};
}

BSTR BstrFromCp949(std::string_view text) { return BstrFromUtf16(Cp949ToUtf16(text)); }
std::string BstrToCp949(BSTR text) { return Utf16ToCp949(BstrView(text)); }
BSTR BstrFromUtf8(std::string_view text) { return BstrFromUtf16(Utf8ToUtf16(text)); }
std::string BstrToUtf8(BSTR text) { return Utf16ToUtf8(BstrView(text)); }
