#pragma once
// BSTR: the COM string. UTF-16 code units with their length in bytes stored in the four
// bytes before the first character and a terminating zero after the last; a null BSTR is the
// empty string. Strings of the system are code page 949 bytes; they become BSTRs only at
// the COM boundary, through BstrFromCp949 and BstrToCp949.

#include <string>
#include <string_view>
#include <utility>

#include "platform/com/ComTypes.h"

// A copy of the zero-terminated text; nullptr for a null text or when memory runs out.
BSTR SysAllocString(const OLECHAR* text);
// A string of `length` characters copied from text (left uninitialised but terminated when
// text is null); nullptr when memory runs out.
BSTR SysAllocStringLen(const OLECHAR* text, UINT length);
void SysFreeString(BSTR text);
UINT SysStringLen(BSTR text);      // characters, embedded zeros included; 0 for nullptr
UINT SysStringByteLen(BSTR text);  // bytes

BSTR BstrFromUtf16(std::u16string_view text);
std::u16string_view BstrView(BSTR text);
// Between the system's code page and BSTRs; characters the code page lacks become '?'.
BSTR BstrFromCp949(std::string_view text);
std::string BstrToCp949(BSTR text);
BSTR BstrFromUtf8(std::string_view text);
std::string BstrToUtf8(BSTR text);

// An owned BSTR: freed when it goes out of scope.
class TBstr {
 public:
  TBstr() = default;
  explicit TBstr(std::u16string_view text) : s_(BstrFromUtf16(text)) {}
  static TBstr Attach(BSTR s) {
    TBstr b;
    b.s_ = s;
    return b;
  }
  static TBstr FromCp949(std::string_view text) { return Attach(BstrFromCp949(text)); }
  TBstr(const TBstr& o) : s_(o.s_ ? SysAllocStringLen(o.s_, SysStringLen(o.s_)) : nullptr) {}
  TBstr(TBstr&& o) noexcept : s_(std::exchange(o.s_, nullptr)) {}
  TBstr& operator=(TBstr o) noexcept {
    std::swap(s_, o.s_);
    return *this;
  }
  ~TBstr() { SysFreeString(s_); }

  BSTR Get() const { return s_; }
  BSTR Detach() { return std::exchange(s_, nullptr); }
  BSTR* Put() {
    SysFreeString(std::exchange(s_, nullptr));
    return &s_;
  }
  std::u16string_view View() const { return BstrView(s_); }
  std::string ToCp949() const { return BstrToCp949(s_); }
  UINT Length() const { return SysStringLen(s_); }

 private:
  BSTR s_ = nullptr;
};
