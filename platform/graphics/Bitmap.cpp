/*
 * Decodes BMP, JPEG and PNG data into a TBitmap's 32-bit pixel vector, and encodes that vector
 * back out as PNG. LoadFromStream picks a decoder by the leading bytes. Each decoder validates its
 * headers, passes the size through CheckSize and fills a Decoded value, which is moved into the
 * picture only after decoding succeeds, so a thrown EInvalidGraphic leaves the picture untouched.
 * BMP reading runs header, compression masks, palette, then pixels, each step handing on the
 * offset where the next one starts. libjpeg and libpng report errors by longjmp, so those calls
 * sit in functions that hold only plain data, and their messages become exceptions outside them.
 */
#include "platform/graphics/Bitmap.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

#include <jpeglib.h>
#include <png.h>

#include "platform/graphics/Canvas.h"

namespace {

// Larger pictures are refused rather than allocated: nothing the system draws comes near.
constexpr long long kMaxSide = 32767;
// 8192 x 8192 equals this limit and passes; 8192 x 8193 is refused.
constexpr long long kMaxPixels = 64LL * 1024 * 1024;

// Takes long long so that negative or oversized header values reach the checks unchanged; kind
// only prefixes the message.
void CheckSize(long long w, long long h, const char* kind) {
  if (w <= 0 || h <= 0)
    throw EInvalidGraphic(std::string(kind) + ": width and height must be positive");
  // The || short-circuits, so w * h is computed only when both sides are at most 32767, and the
  // product cannot overflow.
  if (w > kMaxSide || h > kMaxSide || w * h > kMaxPixels)
    throw EInvalidGraphic(std::string(kind) + ": picture too large");
}

// Little-endian readers; each caller in this file checks that the bytes exist before calling.
std::uint32_t U16(const std::uint8_t* p) { return static_cast<std::uint32_t>(p[0] | (p[1] << 8)); }
std::uint32_t U32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
// Signed view for BMP width and height, where a negative height marks top-down rows.
std::int32_t S32(const std::uint8_t* p) { return static_cast<std::int32_t>(U32(p)); }

// Packs 0xAARRGGBB with alpha fixed at 0xFF.
TPixel OpaquePixel(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  return 0xFF000000u | (static_cast<std::uint32_t>(r) << 16) | (static_cast<std::uint32_t>(g) << 8) | b;
}

// The result of any decoder; LoadFromStream copies it into the picture only once it is complete.
struct Decoded {
  int width = 0;
  int height = 0;
  TPixelFormat format = pf32bit;
  std::vector<TPixel> pixels;
};

// What a device-independent bitmap's headers say.
struct BmpHeader {
  std::size_t infoAt = 0;      // where the info header starts (after a file header, if any)
  std::uint32_t infoSize = 0;  // 12 for the old core header, 40 or more otherwise
  bool hasOffset = false;      // a file header gave the pixels' offset
  std::uint32_t offset = 0;
  // Kept signed as read; ReadBmpHeader makes height positive after recording topDown.
  long long width = 0, height = 0;
  bool topDown = false;
  unsigned bits = 0, compression = 0, colorsUsed = 0;
  std::size_t entrySize = 4;   // bytes of a colour table entry
};

// Parses the optional 14-byte file header and then the info header, checking each length before
// reading it; anything truncated or unknown throws EInvalidGraphic.
BmpHeader ReadBmpHeader(std::span<const std::uint8_t> data) {
  BmpHeader b;
  // 'BM' marks a file; without it the data is taken as a bare info header at offset 0.
  if (data.size() >= 2 && data[0] == 'B' && data[1] == 'M') {
    if (data.size() < 14) throw EInvalidGraphic("BMP: file header truncated");
    // The pixel offset is only stored here; ReadBmpPixels checks it against the data size.
    b.offset = U32(&data[10]);
    b.hasOffset = true;
    b.infoAt = 14;
  }
  if (data.size() < b.infoAt + 4) throw EInvalidGraphic("BMP: info header truncated");
  b.infoSize = U32(&data[b.infoAt]);
  if (b.infoSize != 12 && b.infoSize < 40)
    throw EInvalidGraphic("BMP: unknown info header size " + std::to_string(b.infoSize));
  // Written as a subtraction: the check above ensures infoAt + 4 <= size, so size - infoAt cannot
  // wrap, whereas infoAt + infoSize could for a size such as 0xFFFFFFF0.
  if (b.infoSize > data.size() - b.infoAt) throw EInvalidGraphic("BMP: info header truncated");
  const std::uint8_t* h = &data[b.infoAt];
  // Core header fields are unsigned 16-bit, so such a picture is never top-down and has no
  // compression or colour count.
  if (b.infoSize == 12) {  // the old core header
    b.width = U16(h + 4);
    b.height = U16(h + 6);
    b.bits = U16(h + 10);
    b.entrySize = 3;
  } else {
    b.width = S32(h + 4);
    b.height = S32(h + 8);
    b.bits = U16(h + 14);
    b.compression = U32(h + 16);
    b.colorsUsed = U32(h + 32);
  }
  // Planes sit at offset 8 in the core header and at 12 in the longer ones.
  if (U16(h + (b.infoSize == 12 ? 8 : 12)) != 1) throw EInvalidGraphic("BMP: planes must be 1");
  b.topDown = b.height < 0;
  // height is long long, so even -2^31 negates without overflow, and CheckSize then refuses it.
  if (b.topDown) b.height = -b.height;
  CheckSize(b.width, b.height, "BMP");
  return b;
}

// Channel masks of 32-bit pictures: the common layout only. Returns where the colour table
// (or the pixels) starts, past masks stored after the header.
std::size_t CheckCompression(std::span<const std::uint8_t> data, const BmpHeader& b) {
  // By default the colour table, or the pixels, directly follow the info header.
  std::size_t tableAt = b.infoAt + b.infoSize;
  // Only bit fields with the usual red, green, blue byte placement are accepted, which the 32-bit
  // path of ReadBmpPixels reads as stored; any other compression is refused.
  if (b.compression == 3 /* bit fields */) {
    if (b.bits != 32) throw EInvalidGraphic("BMP: bit fields only with 32 bits per pixel");
    const std::uint8_t* h = &data[b.infoAt];
    std::uint32_t masks[3];
    // Headers of 52 bytes or more hold the masks themselves, and their length was already checked;
    // shorter headers are followed by 12 bytes of masks.
    if (b.infoSize >= 52) {
      masks[0] = U32(h + 40), masks[1] = U32(h + 44), masks[2] = U32(h + 48);
    } else {
      if (data.size() < tableAt + 12) throw EInvalidGraphic("BMP: bit fields truncated");
      masks[0] = U32(&data[tableAt]), masks[1] = U32(&data[tableAt + 4]), masks[2] = U32(&data[tableAt + 8]);
      tableAt += 12;
    }
    if (masks[0] != 0x00FF0000u || masks[1] != 0x0000FF00u || masks[2] != 0x000000FFu)
      throw EInvalidGraphic("BMP: unsupported channel masks");
  } else if (b.compression != 0) {
    throw EInvalidGraphic("BMP: compressed pictures are not supported");
  }
  return tableAt;
}

TPixelFormat BmpFormat(unsigned bits) {
  switch (bits) {
    case 1: return pf1bit;
    case 4: return pf4bit;
    case 8: return pf8bit;
    case 24: return pf24bit;
    case 32: return pf32bit;
    default: throw EInvalidGraphic("BMP: unsupported depth of " + std::to_string(bits) + " bits");
  }
}

// The colour table of a palette picture, 2^bits entries (those past the stored table read
// black); tableAt moves past the stored table.
std::vector<TPixel> ReadBmpPalette(std::span<const std::uint8_t> data, const BmpHeader& b, std::size_t& tableAt) {
  std::vector<TPixel> palette;
  // Depths above 8 have no palette; the empty vector is passed on and never indexed.
  if (b.bits > 8) return palette;
  // A colour count of 0 means the full table of 2^bits entries.
  const std::size_t count = b.colorsUsed ? b.colorsUsed : (1u << b.bits);
  if (count > 256) throw EInvalidGraphic("BMP: colour table too large");
  // Both tests are arranged so that no sum can wrap before the comparison.
  if (tableAt > data.size() || count * b.entrySize > data.size() - tableAt)
    throw EInvalidGraphic("BMP: colour table truncated");
  // Sized to the full 2^bits entries, so every index a pixel of this depth can hold is valid.
  // Entries with no stored colour stay opaque black, e.g. an 8-bit picture with a one-entry table
  // reads index 200 as black.
  palette.resize(1u << b.bits, 0xFF000000u);
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint8_t* e = &data[tableAt + i * b.entrySize];
    // Entries are stored blue, green, red, followed by a pad byte unless the header is the core
    // one.
    palette[i] = OpaquePixel(e[2], e[1], e[0]);
  }
  tableAt += count * b.entrySize;
  return palette;
}

// The rows, turned top-down, each pixel through the palette or as stored.
std::vector<TPixel> ReadBmpPixels(std::span<const std::uint8_t> data, const BmpHeader& b,
                                  const std::vector<TPixel>& palette, std::size_t pixelsAt) {
  // Rows pad to a multiple of 4 bytes: 3 pixels of 24 bits give (72 + 31) / 32 * 4 = 12 bytes, and
  // 10 pixels of 1 bit give 4.
  const std::size_t stride = ((static_cast<std::size_t>(b.width) * b.bits + 31) / 32) * 4;
  const std::size_t need = stride * static_cast<std::size_t>(b.height);
  // Checked once for the whole block, so the per-pixel reads below need no bounds tests.
  if (pixelsAt > data.size() || need > data.size() - pixelsAt) throw EInvalidGraphic("BMP: pixel data truncated");
  std::vector<TPixel> pixels(static_cast<std::size_t>(b.width) * static_cast<std::size_t>(b.height));
  for (long long y = 0; y < b.height; ++y) {
    // Stored rows run bottom-up unless topDown, so output row 0 reads the last stored row.
    const std::uint8_t* row = &data[pixelsAt + stride * static_cast<std::size_t>(b.topDown ? y : b.height - 1 - y)];
    TPixel* out = &pixels[static_cast<std::size_t>(y * b.width)];
    for (long long x = 0; x < b.width; ++x) {
      switch (b.bits) {
        // Most significant bit first: x = 2 reads bit 5 of byte 0.
        case 1: out[x] = palette[(row[x >> 3] >> (7 - (x & 7))) & 1]; break;
        // The high nibble holds the even pixel.
        case 4: out[x] = palette[(row[x >> 1] >> ((x & 1) ? 0 : 4)) & 0xF]; break;
        case 8: out[x] = palette[row[x]]; break;
        // Stored blue, green, red.
        case 24: out[x] = OpaquePixel(row[3 * x + 2], row[3 * x + 1], row[3 * x]); break;
        // 32-bit pixels: the stored top byte is discarded and the pixel is made opaque.
        default: out[x] = 0xFF000000u | (U32(row + 4 * x) & 0x00FFFFFFu); break;
      }
    }
  }
  return pixels;
}

// A device-independent bitmap: info header, colour table, pixels. With a file header the
// pixel offset comes from it; without one (a bitmap resource) the pixels follow the table.
Decoded DecodeBmp(std::span<const std::uint8_t> data) {
  const BmpHeader b = ReadBmpHeader(data);
  std::size_t tableAt = CheckCompression(data, b);
  Decoded d;
  // The depth is resolved before the palette, so an unsupported depth is refused before any table
  // is read.
  d.format = BmpFormat(b.bits);
  const std::vector<TPixel> palette = ReadBmpPalette(data, b, tableAt);
  // The file header's offset wins; a resource's pixels start right after the colour table and any
  // masks.
  d.pixels = ReadBmpPixels(data, b, palette, b.hasOffset ? b.offset : tableAt);
  d.width = static_cast<int>(b.width);
  d.height = static_cast<int>(b.height);
  return d;
}

// libjpeg reports errors through a jump; the message is kept and thrown from outside.
struct JpegError {
  // Must stay the first member, because JpegErrorExit casts cinfo->err back to the whole
  // JpegError.
  jpeg_error_mgr mgr;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

// libjpeg calls this on a fatal error. It formats the message into err->message and jumps to the
// armed setjmp, so control never returns to libjpeg.
void JpegErrorExit(j_common_ptr cinfo) {
  JpegError* err = reinterpret_cast<JpegError*>(cinfo->err);
  (*cinfo->err->format_message)(cinfo, err->message);
  std::longjmp(err->jump, 1);
}

// Warnings and trace output are dropped.
void JpegSilence(j_common_ptr, int) {}

// A decompressor that reports through err; nothing here can fail, so no jump is armed yet.
void JpegPrepare(jpeg_decompress_struct& cinfo, JpegError& err) {
  // Zeroing first gives the struct a known state before jpeg_create_decompress fills it.
  std::memset(&cinfo, 0, sizeof cinfo);
  cinfo.err = jpeg_std_error(&err.mgr);
  err.mgr.error_exit = JpegErrorExit;
  err.mgr.emit_message = JpegSilence;
}

// Returns false with err->message set on failure. Only plain data lives across the jump.
bool DecodeJpegInto(std::span<const std::uint8_t> data, Decoded& d, JpegError& err) {
  jpeg_decompress_struct cinfo;
  JpegPrepare(cinfo, err);
  // volatile, so that a landing jump sees the value stored after setjmp and the handler can free
  // the buffer; while it is still nullptr, free does nothing.
  std::uint8_t* volatile rowBuffer = nullptr;
  // Every libjpeg call below can land here; the buffer and decompressor are released and the
  // message is left in err.
  if (setjmp(err.jump)) {
    std::free(rowBuffer);
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, data.data(), static_cast<unsigned long>(data.size()));
  // The header is read a second time, because ReadJpegSize used its own decompressor.
  jpeg_read_header(&cinfo, TRUE);
  cinfo.out_color_space = JCS_RGB;
  // The caller checked this size and sized d.pixels by it.
  if (cinfo.image_width != static_cast<unsigned>(d.width) || cinfo.image_height != static_cast<unsigned>(d.height)) {
    std::snprintf(err.message, sizeof err.message, "header changed between reads");
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  jpeg_start_decompress(&cinfo);
  if (cinfo.output_components != 3) {
    std::snprintf(err.message, sizeof err.message, "unsupported colour layout");
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  const std::size_t w = cinfo.output_width;
  // Uses malloc rather than a vector because a longjmp must not skip a C++ destructor.
  rowBuffer = static_cast<std::uint8_t*>(std::malloc(w * 3));
  if (!rowBuffer) {
    std::snprintf(err.message, sizeof err.message, "out of memory");
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  // d.pixels was sized by the caller from the header, so nothing here allocates in C++.
  while (cinfo.output_scanline < cinfo.output_height) {
    // output_scanline is read before jpeg_read_scanlines advances it, which gives this row's
    // index.
    const std::size_t y = cinfo.output_scanline;
    JSAMPROW row = rowBuffer;
    const std::uint8_t* rb = rowBuffer;
    jpeg_read_scanlines(&cinfo, &row, 1);
    TPixel* out = d.pixels.data() + y * w;
    // The buffer holds red, green, blue, which map straight onto OpaquePixel's arguments.
    for (std::size_t x = 0; x < w; ++x) out[x] = OpaquePixel(rb[3 * x], rb[3 * x + 1], rb[3 * x + 2]);
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  std::free(rowBuffer);
  return true;
}

// Reads the JPEG's size first (its own jump scope), then decodes into a buffer of that size.
bool ReadJpegSize(std::span<const std::uint8_t> data, unsigned& w, unsigned& h, JpegError& err) {
  // Its own decompressor and jump scope, so the caller can check the size and allocate in C++
  // before any decoding starts.
  jpeg_decompress_struct cinfo;
  JpegPrepare(cinfo, err);
  if (setjmp(err.jump)) {
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, data.data(), static_cast<unsigned long>(data.size()));
  jpeg_read_header(&cinfo, TRUE);
  w = cinfo.image_width;
  h = cinfo.image_height;
  jpeg_destroy_decompress(&cinfo);
  return true;
}

// Runs in two passes: ReadJpegSize reads the size, CheckSize and the allocation of d.pixels run
// outside any jump scope, then DecodeJpegInto writes into that buffer.
Decoded DecodeJpeg(std::span<const std::uint8_t> data) {
  JpegError err{};
  unsigned w = 0, h = 0;
  if (!ReadJpegSize(data, w, h, err)) throw EInvalidGraphic(std::string("JPEG: ") + err.message);
  CheckSize(w, h, "JPEG");
  Decoded d;
  d.width = static_cast<int>(w);
  d.height = static_cast<int>(h);
  d.format = pf24bit;
  // Pre-filled opaque black, so every pixel is opaque even before the decoder writes it.
  d.pixels.assign(static_cast<std::size_t>(w) * h, 0xFF000000u);
  if (!DecodeJpegInto(data, d, err)) throw EInvalidGraphic(std::string("JPEG: ") + err.message);
  return d;
}

// PNG through libpng's simplified reader; transparency is dropped, as the pictures are
// drawn opaque.
Decoded DecodePng(std::span<const std::uint8_t> data) {
  // Zero-initialised, with the version set, as libpng's simplified reader requires.
  png_image img{};
  img.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&img, data.data(), data.size()))
    throw EInvalidGraphic(std::string("PNG: ") + img.message);
  // CheckSize throws, so the reader is freed before the exception leaves.
  try {
    CheckSize(img.width, img.height, "PNG");
  } catch (...) {
    png_image_free(&img);
    throw;
  }
  // Set after begin_read; finish_read converts the pixels to this layout.
  img.format = PNG_FORMAT_BGRA;  // bytes blue, green, red, alpha, as the pixels are held
  Decoded d;
  d.width = static_cast<int>(img.width);
  d.height = static_cast<int>(img.height);
  d.format = pf24bit;
  d.pixels.resize(static_cast<std::size_t>(img.width) * img.height);
  // A row stride of 0 lets libpng use the natural width * 4 bytes, which matches the vector's
  // rows.
  if (!png_image_finish_read(&img, nullptr, d.pixels.data(), 0, nullptr)) {
    // The message is copied out before png_image_free releases the reader.
    const std::string message = img.message;
    png_image_free(&img);
    throw EInvalidGraphic("PNG: " + message);
  }
  // Alpha is forced to 0xFF, discarding transparency.
  for (TPixel& p : d.pixels) p |= 0xFF000000u;
  return d;
}

// A bare info header is recognised only when its first 4 bytes match one of the listed header
// sizes; any other value falls through to the PNG test.
bool LooksLikeDibHeader(std::span<const std::uint8_t> data) {
  if (data.size() < 4) return false;
  const std::uint32_t s = U32(data.data());
  return s == 12 || s == 40 || s == 52 || s == 56 || s == 108 || s == 124;
}

// libpng's errors jump too; the message is kept for the exception.
struct PngState {
  std::vector<std::uint8_t>* out;
  char message[200];
};

// libpng's output callback: each chunk is appended to the caller's vector, so the whole file is
// built in memory.
void PngWrite(png_structp png, png_bytep data, png_size_t length) {
  auto* st = static_cast<PngState*>(png_get_io_ptr(png));
  st->out->insert(st->out->end(), data, data + length);
}
void PngFlush(png_structp) {}
// Copies the message, then longjmps to the setjmp in EncodePng, since a libpng error handler must
// not return.
void PngError(png_structp png, png_const_charp msg) {
  auto* st = static_cast<PngState*>(png_get_error_ptr(png));
  std::snprintf(st->message, sizeof st->message, "%s", msg);
  png_longjmp(png, 1);
}
void PngWarning(png_structp, png_const_charp) {}

// Writes 8-bit RGB rows of width * 3 bytes each; on failure it returns false with st.message set.
bool EncodePng(int width, int height, const std::uint8_t* rgb, PngState& st) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &st, PngError, PngWarning);
  if (!png) {
    std::snprintf(st.message, sizeof st.message, "out of memory");
    return false;
  }
  png_infop info = png_create_info_struct(png);
  // Any later libpng error lands here and destroys both structures.
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, &st, PngWrite, PngFlush);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < height; ++y)
    png_write_row(png, rgb + static_cast<std::size_t>(y) * static_cast<std::size_t>(width) * 3);
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

TBitmap::TBitmap() = default;

TBitmap::TBitmap(int width, int height) { SetSize(width, height); }

// Copies through operator=, so the new picture starts without a canvas.
TBitmap::TBitmap(const TBitmap& other) { *this = other; }

// Copies size, format, pixels and the transparency settings. The canvas is left alone because it
// draws on the picture it was made for.
TBitmap& TBitmap::operator=(const TBitmap& other) {
  if (this == &other) return *this;
  width_ = other.width_;
  height_ = other.height_;
  format_ = other.format_;
  pixels_ = other.pixels_;
  Transparent = other.Transparent;
  TransparentColor = other.TransparentColor;
  return *this;  // the canvas stays this picture's own
}

TBitmap::~TBitmap() = default;

// Keeps the overlapping top-left block: going from 4 x 2 to 3 x 3 copies 3 pixels from each of the
// 2 old rows and leaves the new row white. A picture that is too large throws std::length_error,
// not EInvalidGraphic.
void TBitmap::SetSize(int width, int height) {
  if (width < 0) width = 0;
  if (height < 0) height = 0;
  // The same size returns early, keeping the pixels and skipping a reallocation.
  if (width == width_ && height == height_) return;
  if (static_cast<long long>(width) * height > kMaxPixels || width > kMaxSide || height > kMaxSide)
    throw std::length_error("TBitmap: picture too large");
  std::vector<TPixel> p(static_cast<std::size_t>(width) * static_cast<std::size_t>(height),
                        0xFFFFFFFFu);
  // The copy covers only the overlap; when the old picture is empty it is 0, and only white
  // remains.
  const int cw = std::min(width, width_), ch = std::min(height, height_);
  for (int y = 0; y < ch; ++y)
    std::copy_n(pixels_.begin() + static_cast<std::ptrdiff_t>(y) * width_, cw,
                p.begin() + static_cast<std::ptrdiff_t>(y) * width);
  width_ = width;
  height_ = height;
  // Members change only after the new buffer is built, so a failed allocation leaves the picture
  // as it was.
  pixels_.swap(p);
}

// Created on first use and kept for the picture's lifetime, so each call returns the same pointer.
TCanvas* TBitmap::Canvas() {
  if (!canvas_) canvas_ = std::make_unique<TCanvas>(this);
  return canvas_.get();
}

// Rows are width_ pixels long and contiguous, so row y starts at y * width_.
TPixel* TBitmap::ScanLine(int y) {
  if (y < 0 || y >= height_) throw std::out_of_range("ScanLine: row outside the picture");
  return pixels_.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width_);
}

const TPixel* TBitmap::ScanLine(int y) const {
  if (y < 0 || y >= height_) throw std::out_of_range("ScanLine: row outside the picture");
  return pixels_.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width_);
}

// Reads the whole file into memory and hands it to LoadFromStream; both error messages name the
// path.
void TBitmap::LoadFromFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  if (!f) throw EInvalidGraphic("cannot open picture file " + path);
  std::vector<std::uint8_t> data((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  if (f.bad()) throw EInvalidGraphic("cannot read picture file " + path);
  LoadFromStream(data);
}

// Chooses the decoder from the leading bytes: the JPEG start-of-image marker, then 'BM' or a bare
// info header size, then the eight-byte PNG signature.
void TBitmap::LoadFromStream(std::span<const std::uint8_t> data) {
  Decoded d;
  if (data.size() >= 2 && data[0] == 0xFF && data[1] == 0xD8)
    d = DecodeJpeg(data);
  else if ((data.size() >= 2 && data[0] == 'B' && data[1] == 'M') || LooksLikeDibHeader(data))
    d = DecodeBmp(data);
  else if (data.size() >= 8 && std::memcmp(data.data(), "\x89PNG\r\n\x1a\n", 8) == 0)
    d = DecodePng(data);
  else
    throw EInvalidGraphic("not a BMP, JPEG or PNG picture");
  // Assigned only after a decoder returned, so any throw above leaves size, format and pixels
  // unchanged; the transparency settings and the canvas are kept either way.
  width_ = d.width;
  height_ = d.height;
  format_ = d.format;
  pixels_ = std::move(d.pixels);
}

// Packs each 0xAARRGGBB word into red, green, blue bytes, dropping alpha, then encodes them into a
// fresh vector.
std::vector<std::uint8_t> TBitmap::SaveToPNGStream() const {
  if (Empty()) throw std::runtime_error("PNG: cannot save an empty picture");
  std::vector<std::uint8_t> rgb(pixels_.size() * 3);
  for (std::size_t i = 0; i < pixels_.size(); ++i) {
    rgb[3 * i] = static_cast<std::uint8_t>(pixels_[i] >> 16);
    rgb[3 * i + 1] = static_cast<std::uint8_t>(pixels_[i] >> 8);
    rgb[3 * i + 2] = static_cast<std::uint8_t>(pixels_[i]);
  }
  std::vector<std::uint8_t> out;
  PngState st{&out, {}};
  if (!EncodePng(width_, height_, rgb.data(), st)) throw std::runtime_error(std::string("PNG: ") + st.message);
  return out;
}

// Encodes completely before opening the file, so an encoding failure never truncates an existing
// file; the check after close also catches errors reported when the stream is flushed.
void TBitmap::SaveToPNG(const std::string& path) const {
  const std::vector<std::uint8_t> data = SaveToPNGStream();
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  if (!f) throw std::runtime_error("cannot create picture file " + path);
  f.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
  f.close();
  if (!f) throw std::runtime_error("cannot write picture file " + path);
}

// An explicit colour goes through ColorToRGB. clDefault takes the bottom-left pixel at index
// (height_ - 1) * width_, e.g. 20 for a 10 x 3 picture. An empty picture gives clNone.
TColor TBitmap::EffectiveTransparentColor() const {
  if (TransparentColor != clDefault) return ColorToRGB(TransparentColor);
  if (Empty()) return clNone;
  return PixelToColor(pixels_[static_cast<std::size_t>(height_ - 1) * static_cast<std::size_t>(width_)]);
}
