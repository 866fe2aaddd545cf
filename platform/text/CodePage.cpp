#include "platform/text/CodePage.h"

#include <iconv.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// One iconv descriptor per direction and thread, opened on first use.
class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {
    if (cd_ == reinterpret_cast<iconv_t>(-1))
      throw std::runtime_error(std::string("code page conversion unavailable: ") + from + " to " + to);
  }
  ~Converter() { iconv_close(cd_); }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;
  iconv_t get() {
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);  // back to the initial shift state
    return cd_;
  }

 private:
  iconv_t cd_;
};

iconv_t Cp949ToUcs4() {
  thread_local Converter c("UTF-32LE", "CP949");
  return c.get();
}

iconv_t Ucs4ToCp949() {
  thread_local Converter c("CP949", "UTF-32LE");
  return c.get();
}

void AppendUtf8(std::string& out, char32_t c) {
  if (c >= 0xD800 && c <= 0xDFFF) c = kReplacement;
  if (c > 0x10FFFF) c = kReplacement;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

void AppendUtf16(std::u16string& out, char32_t c) {
  if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) c = kReplacement;
  if (c < 0x10000) {
    out += static_cast<char16_t>(c);
  } else {
    c -= 0x10000;
    out += static_cast<char16_t>(0xD800 + (c >> 10));
    out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
  }
}

}  // namespace

std::u32string Cp949ToUtf32(std::string_view in) {
  std::u32string out;
  out.reserve(in.size());
  iconv_t cd = Cp949ToUcs4();
  std::size_t pos = 0;
  while (pos < in.size()) {
    const unsigned char b = static_cast<unsigned char>(in[pos]);
    if (b < 0x80) {  // plain ASCII needs no trip through iconv
      out += static_cast<char32_t>(b);
      ++pos;
      continue;
    }
    // One character at a time, so a bad byte costs exactly one replacement.
    std::size_t len = Cp949CharLength(in, pos);
    char src[2] = {in[pos], len == 2 ? in[pos + 1] : '\0'};
    char* inp = src;
    std::size_t inLeft = len;
    char dst[8];
    char* outp = dst;
    std::size_t outLeft = sizeof dst;
    std::size_t r = iconv(cd, &inp, &inLeft, &outp, &outLeft);
    if (r == static_cast<std::size_t>(-1) || inLeft != 0 || outp - dst != 4) {
      out += kReplacement;
      ++pos;  // drop only the lead byte: the next one may start a good character
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
      continue;
    }
    char32_t c;
    unsigned char u[4];
    std::memcpy(u, dst, 4);
    c = static_cast<char32_t>(u[0]) | (static_cast<char32_t>(u[1]) << 8) |
        (static_cast<char32_t>(u[2]) << 16) | (static_cast<char32_t>(u[3]) << 24);
    out += c;
    pos += len;
  }
  return out;
}

namespace {

std::string Utf32ToCp949(std::u32string_view in) {
  std::string out;
  out.reserve(in.size() * 2);
  iconv_t cd = Ucs4ToCp949();
  for (char32_t c : in) {
    if (c < 0x80) {
      out += static_cast<char>(c);
      continue;
    }
    unsigned char src[4] = {static_cast<unsigned char>(c & 0xFF),
                            static_cast<unsigned char>((c >> 8) & 0xFF),
                            static_cast<unsigned char>((c >> 16) & 0xFF),
                            static_cast<unsigned char>((c >> 24) & 0xFF)};
    char* inp = reinterpret_cast<char*>(src);
    std::size_t inLeft = 4;
    char dst[8];
    char* outp = dst;
    std::size_t outLeft = sizeof dst;
    std::size_t r = iconv(cd, &inp, &inLeft, &outp, &outLeft);
    if (r == static_cast<std::size_t>(-1) || inLeft != 0 || outp == dst) {
      out += '?';
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
      continue;
    }
    out.append(dst, static_cast<std::size_t>(outp - dst));
  }
  return out;
}

}  // namespace

std::u32string Utf8ToUtf32(std::string_view in) {
  std::u32string out;
  out.reserve(in.size());
  std::size_t i = 0;
  const std::size_t n = in.size();
  while (i < n) {
    const unsigned char b = static_cast<unsigned char>(in[i]);
    int len;
    char32_t c;
    if (b < 0x80) { out += b; ++i; continue; }
    if (b >= 0xC2 && b <= 0xDF) { len = 2; c = b & 0x1F; }
    else if (b >= 0xE0 && b <= 0xEF) { len = 3; c = b & 0x0F; }
    else if (b >= 0xF0 && b <= 0xF4) { len = 4; c = b & 0x07; }
    else { out += kReplacement; ++i; continue; }
    if (i + static_cast<std::size_t>(len) > n) { out += kReplacement; ++i; continue; }
    bool ok = true;
    for (int k = 1; k < len; ++k) {
      const unsigned char t = static_cast<unsigned char>(in[i + static_cast<std::size_t>(k)]);
      if ((t & 0xC0) != 0x80) { ok = false; break; }
      c = (c << 6) | (t & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not characters.
    if (ok && ((len == 3 && c < 0x800) || (len == 4 && (c < 0x10000 || c > 0x10FFFF)) ||
               (c >= 0xD800 && c <= 0xDFFF)))
      ok = false;
    if (!ok) { out += kReplacement; ++i; continue; }
    out += c;
    i += static_cast<std::size_t>(len);
  }
  return out;
}

std::string Utf32ToUtf8(std::u32string_view in) {
  std::string out;
  out.reserve(in.size());
  for (char32_t c : in) AppendUtf8(out, c);
  return out;
}

namespace {

std::u16string Utf32ToUtf16(std::u32string_view in) {
  std::u16string out;
  for (char32_t c : in) AppendUtf16(out, c);
  return out;
}

std::u32string Utf16ToUtf32(std::u16string_view in) {
  std::u32string out;
  out.reserve(in.size());
  for (std::size_t i = 0; i < in.size(); ++i) {
    char32_t c = in[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < in.size() && in[i + 1] >= 0xDC00 &&
        in[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (in[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = kReplacement;
    }
    out += c;
  }
  return out;
}

}  // namespace

std::u16string Utf8ToUtf16(std::string_view in) { return Utf32ToUtf16(Utf8ToUtf32(in)); }
std::string Utf16ToUtf8(std::u16string_view in) { return Utf32ToUtf8(Utf16ToUtf32(in)); }

std::string Cp949ToUtf8(std::string_view in) { return Utf32ToUtf8(Cp949ToUtf32(in)); }
std::string Utf8ToCp949(std::string_view in) { return Utf32ToCp949(Utf8ToUtf32(in)); }
std::string Utf16ToCp949(std::u16string_view in) { return Utf32ToCp949(Utf16ToUtf32(in)); }
std::u16string Cp949ToUtf16(std::string_view in) { return Utf32ToUtf16(Cp949ToUtf32(in)); }
