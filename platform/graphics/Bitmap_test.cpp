// Pictures: BMP of every depth the system ships, JPEG, PNG output, and malformed files.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>

#include <jpeglib.h>
#include <png.h>

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"

namespace {

// Little-endian writers that mirror the decoder's U16 and U32.
void Put16(std::vector<std::uint8_t>& v, std::size_t at, std::uint32_t x) {
  v[at] = x & 0xFF, v[at + 1] = (x >> 8) & 0xFF;
}
void Put32(std::vector<std::uint8_t>& v, std::size_t at, std::uint32_t x) {
  for (int i = 0; i < 4; ++i) v[at + static_cast<std::size_t>(i)] = (x >> (8 * i)) & 0xFF;
}

// A BMP file: header, palette (BGRX entries) and bottom-up rows given top row first.
std::vector<std::uint8_t> MakeBmp(int w, int h, int bits, const std::vector<std::uint32_t>& palette,
                                  const std::vector<std::vector<std::uint8_t>>& rowsTopFirst,
                                  bool topDown = false) {
  // Uses the same row padding as the decoder, so each test row lands where ReadBmpPixels reads it.
  const std::size_t stride = ((static_cast<std::size_t>(w) * bits + 31) / 32) * 4;
  // Pixels follow the 14-byte file header, the 40-byte info header and 4 bytes per palette entry.
  const std::size_t off = 14 + 40 + palette.size() * 4;
  std::vector<std::uint8_t> v(off + stride * static_cast<std::size_t>(h), 0);
  v[0] = 'B', v[1] = 'M';
  Put32(v, 2, static_cast<std::uint32_t>(v.size()));
  Put32(v, 10, static_cast<std::uint32_t>(off));
  Put32(v, 14, 40);
  Put32(v, 18, static_cast<std::uint32_t>(w));
  // A negative height marks top-down rows.
  Put32(v, 22, static_cast<std::uint32_t>(topDown ? -h : h));
  Put16(v, 26, 1);
  Put16(v, 28, static_cast<std::uint32_t>(bits));
  // The colours-used count sits at 14 + 32. Palette words are stored little-endian, so 0x0000FF
  // gives the bytes blue 0xFF, green 0, red 0.
  Put32(v, 46, static_cast<std::uint32_t>(palette.size()));
  for (std::size_t i = 0; i < palette.size(); ++i) Put32(v, 54 + 4 * i, palette[i]);
  for (int y = 0; y < h; ++y) {
    const std::size_t fileRow = topDown ? static_cast<std::size_t>(y) : static_cast<std::size_t>(h - 1 - y);
    const auto& src = rowsTopFirst[static_cast<std::size_t>(y)];
    // A row shorter than the stride stays zero-padded, and a longer one is cut to the stride.
    std::memcpy(&v[off + fileRow * stride], src.data(), std::min(src.size(), stride));
  }
  return v;
}

// Reads one pixel as a colour; ScanLine throws for a row outside the picture.
TColor At(const TBitmap& b, int x, int y) { return PixelToColor(b.ScanLine(y)[x]); }

TEST(Bitmap, LoadsOneBitWithItsPalette) {
  // 10 x 2: the mask of a stone is black on its disc and white around it.
  const auto file = MakeBmp(10, 2, 1, {0x000000, 0xFFFFFF}, {{0b10100000, 0b01000000}, {0xFF, 0xC0}});
  TBitmap b;
  b.LoadFromStream(file);
  ASSERT_EQ(b.Width(), 10);
  ASSERT_EQ(b.Height(), 2);
  EXPECT_EQ(b.PixelFormat(), pf1bit);
  // The top row's bytes 0b10100000 and 0b01000000 set x = 0, 2 and 9 (bit 6 of the second byte),
  // and index 1 of the palette is white.
  const char* top = "#.#......#";
  for (int x = 0; x < 10; ++x) EXPECT_EQ(At(b, x, 0), top[x] == '#' ? clWhite : clBlack) << x;
  // The bytes 0xFF and 0xC0 set all ten bits, so the bottom row is entirely white.
  for (int x = 0; x < 10; ++x) EXPECT_EQ(At(b, x, 1), clWhite) << x;
}

TEST(Bitmap, LoadsEightBitAndTwentyFourBitBothRowOrders) {
  const auto pal = MakeBmp(3, 2, 8, {0x0000FF /* blue */, 0x00FF00, 0xFF0000 /* red */},
                           {{0, 1, 2}, {2, 2, 0}});
  TBitmap b;
  b.LoadFromStream(pal);
  EXPECT_EQ(b.PixelFormat(), pf8bit);
  EXPECT_EQ(At(b, 0, 0), clBlue);
  EXPECT_EQ(At(b, 1, 0), clLime);
  EXPECT_EQ(At(b, 2, 0), clRed);
  // Row 1 holds {2, 2, 0}, and index 0 is 0x0000FF, blue.
  EXPECT_EQ(At(b, 2, 1), clBlue);
  for (bool topDown : {false, true}) {
    // Rows of 3 pixels pad to 12 bytes.
    const auto rgb = MakeBmp(3, 2, 24, {}, {{1, 2, 3, 4, 5, 6, 7, 8, 9}, {10, 11, 12, 0, 0, 0, 255, 255, 255}}, topDown);
    TBitmap c;
    c.LoadFromStream(rgb);
    EXPECT_EQ(c.PixelFormat(), pf24bit);
    // The stored bytes 1, 2, 3 are blue, green, red, hence RGB(3, 2, 1); both row orders must give
    // the same picture.
    EXPECT_EQ(At(c, 0, 0), RGB(3, 2, 1));
    EXPECT_EQ(At(c, 2, 0), RGB(9, 8, 7));
    EXPECT_EQ(At(c, 0, 1), RGB(12, 11, 10));
    EXPECT_EQ(At(c, 2, 1), clWhite);
  }
}

TEST(Bitmap, LoadsABitmapResourceWithoutFileHeader) {
  auto file = MakeBmp(2, 1, 8, {0x112233, 0x445566}, {{1, 0}});
  // Dropping the 14-byte file header leaves a bare 40-byte info header, detected by its size; the
  // pixels then follow the two-entry table.
  std::vector<std::uint8_t> dib(file.begin() + 14, file.end());
  TBitmap b;
  b.LoadFromStream(dib);
  // Index 1 gives 0x445566.
  EXPECT_EQ(At(b, 0, 0), RGB(0x44, 0x55, 0x66));
  EXPECT_EQ(At(b, 1, 0), RGB(0x11, 0x22, 0x33));
}

TEST(Bitmap, MalformedFilesAreRejectedAndLeaveThePicture) {
  const auto good = MakeBmp(4, 4, 8, {0, 0xFFFFFF}, {{0, 1, 0, 1}, {1}, {0}, {1}});
  struct Case {
    const char* what;
    std::vector<std::uint8_t> data;
  };
  std::vector<Case> cases = {{"empty", {}}, {"garbage", {'x', 'y', 'z', 'w', 1, 2, 3}}};
  // Every proper prefix of a valid file, each of which must be refused.
  for (std::size_t n = 1; n < good.size(); ++n)
    cases.push_back({"truncated", std::vector<std::uint8_t>(good.begin(), good.begin() + static_cast<long>(n))});
  auto patched = [&](std::size_t at, std::uint32_t v, bool word) {
    auto d = good;
    if (word) Put16(d, at, v); else Put32(d, at, v);
    return d;
  };
  // Offsets into MakeBmp's layout: 18 width, 22 height, 10 pixel offset, 28 depth, 30 compression,
  // 46 colours used, 14 info header size.
  cases.push_back({"huge width", patched(18, 0x7FFFFFFF, false)});
  cases.push_back({"negative width", patched(18, 0xFFFFFFF0, false)});
  cases.push_back({"zero height", patched(22, 0, false)});
  // Negated in long long this becomes 2^31, which exceeds the side limit.
  cases.push_back({"most negative height", patched(22, 0x80000000, false)});
  cases.push_back({"pixels past the end", patched(10, 0xFFFFFFF0, false)});
  cases.push_back({"depth 7", patched(28, 7, true)});
  cases.push_back({"compressed", patched(30, 1, false)});
  cases.push_back({"palette of a million", patched(46, 1000000, false)});
  cases.push_back({"header size 0", patched(14, 0, false)});
  cases.push_back({"header size huge", patched(14, 0xFFFFFFF0, false)});
  cases.push_back({"jpeg start only", {0xFF, 0xD8, 0xFF}});
  TBitmap small(3, 2);
  const std::vector<std::uint8_t> png = small.SaveToPNGStream();
  cases.push_back({"png signature only", std::vector<std::uint8_t>(png.begin(), png.begin() + 8)});
  cases.push_back({"png cut in its pixels", std::vector<std::uint8_t>(png.begin(), png.end() - 20)});
  auto hugePng = png;
  // Byte 16 is the first byte of the IHDR width, past the 8-byte signature and the chunk's length
  // and type.
  hugePng[16] = 0x7F;  // IHDR width 2^31 - 1 (the checksum no longer matches either)
  cases.push_back({"png huge width", hugePng});
  for (const Case& k : cases) {
    // A fresh 2 x 3 picture for each case, to show that the failed load left its size alone.
    TBitmap b(2, 3);
    EXPECT_THROW(b.LoadFromStream(k.data), EInvalidGraphic) << k.what << " " << k.data.size();
    EXPECT_EQ(b.Width(), 2);
    EXPECT_EQ(b.Height(), 3);
  }
  TBitmap b;
  try {
    // The error message must name the path.
    b.LoadFromFile("/nonexistent/picture.bmp");
    FAIL();
  } catch (const EInvalidGraphic& e) {
    EXPECT_NE(std::string(e.what()).find("/nonexistent/picture.bmp"), std::string::npos);
  }
}

TEST(Bitmap, IndexPastTheColourTableReadsBlack) {
  // A one-entry table, so index 200 falls in the black-filled remainder.
  const auto file = MakeBmp(2, 1, 8, {0xFFFFFF}, {{0, 200}});
  TBitmap b;
  b.LoadFromStream(file);
  EXPECT_EQ(At(b, 0, 0), clWhite);
  EXPECT_EQ(At(b, 1, 0), clBlack);
}

// A test-only encoder using libjpeg's standard error manager; the buffer from jpeg_mem_dest is
// copied out and then freed.
std::vector<std::uint8_t> EncodeJpeg(int w, int h, const std::vector<std::uint8_t>& rgb, int quality) {
  jpeg_compress_struct c;
  jpeg_error_mgr err;
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  unsigned char* mem = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&c, &mem, &size);
  c.image_width = static_cast<JDIMENSION>(w);
  c.image_height = static_cast<JDIMENSION>(h);
  c.input_components = 3;
  c.in_color_space = JCS_RGB;
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, quality, TRUE);
  jpeg_start_compress(&c, TRUE);
  while (c.next_scanline < c.image_height) {
    JSAMPROW row = const_cast<std::uint8_t*>(&rgb[c.next_scanline * static_cast<std::size_t>(w) * 3]);
    jpeg_write_scanlines(&c, &row, 1);
  }
  jpeg_finish_compress(&c);
  std::vector<std::uint8_t> out(mem, mem + size);
  jpeg_destroy_compress(&c);
  std::free(mem);
  return out;
}

TEST(Bitmap, JpegRoundTrip) {
  const int w = 24, h = 16;
  std::vector<std::uint8_t> rgb(static_cast<std::size_t>(w * h * 3));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      std::uint8_t* p = &rgb[static_cast<std::size_t>((y * w + x) * 3)];
      // Red splits at x = 12 and green at y = 8, so the four sampled points sit inside flat
      // quadrants where lossy coding stays close to the input.
      p[0] = x < 12 ? 200 : 20, p[1] = y < 8 ? 180 : 40, p[2] = 90;
    }
  const auto jpeg = EncodeJpeg(w, h, rgb, 95);
  TBitmap b;
  b.LoadFromStream(jpeg);
  ASSERT_EQ(b.Width(), w);
  ASSERT_EQ(b.Height(), h);
  for (TPoint p : {TPoint{2, 2}, TPoint{20, 2}, TPoint{2, 13}, TPoint{20, 13}}) {
    const TColor c = At(b, p.X, p.Y);
    const std::uint8_t* want = &rgb[static_cast<std::size_t>((p.Y * w + p.X) * 3)];
    // The tolerance of 12 allows for JPEG's loss at quality 95.
    EXPECT_NEAR(GetRValue(c), want[0], 12);
    EXPECT_NEAR(GetGValue(c), want[1], 12);
    EXPECT_NEAR(GetBValue(c), want[2], 12);
  }
  // Cut short anywhere past the header, the data is refused or decoded without reading
  // past its end (the sanitizer build checks the latter).
  for (std::size_t n = 2; n < jpeg.size(); n += 7) {
    TBitmap t;
    try {
      // Any EInvalidGraphic is accepted; any other exception fails the test.
      t.LoadFromStream(std::span(jpeg.data(), n));
    } catch (const EInvalidGraphic&) {
    }
  }
}

TEST(Bitmap, SavesPngThatReadsBackTheSamePixels) {
  TBitmap b(5, 3);
  TCanvas* c = b.Canvas();
  c->Brush->Color = clNavy;
  c->FillRect(Rect(0, 0, 5, 3));
  // The bottom-right pixel, at index (2 * 5 + 4) * 3 = 42 in the RGB bytes read back.
  c->Pixels(4, 2) = RGB(1, 2, 3);
  const auto path = std::filesystem::temp_directory_path() / "baduk_bitmap_test.png";
  b.SaveToPNG(path.string());
  png_image img;
  std::memset(&img, 0, sizeof img);
  img.version = PNG_IMAGE_VERSION;
  // Read first through libpng's own reader, as a check of the written file that does not rely on
  // TBitmap.
  ASSERT_TRUE(png_image_begin_read_from_file(&img, path.string().c_str()));
  img.format = PNG_FORMAT_RGB;
  std::vector<std::uint8_t> px(PNG_IMAGE_SIZE(img));
  ASSERT_TRUE(png_image_finish_read(&img, nullptr, px.data(), 0, nullptr));
  EXPECT_EQ(img.width, 5u);
  EXPECT_EQ(img.height, 3u);
  EXPECT_EQ(px[0], 0);
  EXPECT_EQ(px[2], 0x80);  // navy: blue 128
  const std::size_t last = (2 * 5 + 4) * 3;
  EXPECT_EQ(px[last], 1);
  EXPECT_EQ(px[last + 1], 2);
  EXPECT_EQ(px[last + 2], 3);
  // And through the picture's own reader.
  TBitmap back;
  back.LoadFromFile(path.string());
  std::filesystem::remove(path);
  ASSERT_EQ(back.Width(), 5);
  ASSERT_EQ(back.Height(), 3);
  EXPECT_EQ(At(back, 0, 0), clNavy);
  EXPECT_EQ(At(back, 4, 2), RGB(1, 2, 3));
  EXPECT_EQ(back.ScanLine(2)[4] >> 24, 0xFFu);  // opaque
  // Both error paths throw std::runtime_error: an empty picture before encoding, and a file that
  // cannot be created.
  EXPECT_THROW(TBitmap().SaveToPNGStream(), std::runtime_error);
  EXPECT_THROW(b.SaveToPNG("/nonexistent/dir/x.png"), std::runtime_error);
}

}  // namespace
