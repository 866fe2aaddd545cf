/*
 * Writes uncompressed BMP files at 24, 8, 4 and 1 bits a pixel, and reduces an RGB image to a
 * palette with median cut. Every encoder gets the headers and palette from Header, then emits rows
 * bottom-up, each padded by Pad to the length Stride gives. Quantize reserves palette index 0 for
 * exact black and maps only exact-black pixels to it, so a black ground stays black through
 * EncodeBmp8.
 */
#include "assets/Bmp.h"
#include "assets/LittleEndian.h"

#include <algorithm>
#include <array>
#include <stdexcept>

namespace assets {
namespace {

// Rows are padded to a whole number of 4-byte words. A width of 22 at 24 bits is 66 bytes, padded
// to 68; a width of 11 at 1 bit takes (11 + 31) / 32 = 1 word, so 4 bytes.
std::size_t Stride(int width, int bits) {
  return ((static_cast<std::size_t>(width) * bits + 31) / 32) * 4;
}

// File header, BITMAPINFOHEADER and palette; the pixel rows follow.
std::vector<std::uint8_t> Header(int width, int height, int bits, const std::vector<Rgb>& palette) {
  // Throws before any byte is produced.
  if (width <= 0 || height <= 0) throw std::invalid_argument("empty picture");
  std::uint32_t paletteBytes = static_cast<std::uint32_t>(palette.size() * 4);
  std::uint32_t imageBytes = static_cast<std::uint32_t>(Stride(width, bits) * height);
  // The 14-byte file header, the 40-byte info header, then 4 bytes per palette entry; an 8-bit
  // file with 256 entries starts its pixels at 1078.
  std::uint32_t offset = 14 + 40 + paletteBytes;
  std::vector<std::uint8_t> out;
  out.reserve(offset + imageBytes);
  out.push_back('B');
  out.push_back('M');
  Put32(out, offset + imageBytes);
  Put32(out, 0);
  Put32(out, offset);
  Put32(out, 40);
  Put32(out, static_cast<std::uint32_t>(width));
  Put32(out, static_cast<std::uint32_t>(height));  // positive: rows bottom-up
  Put16(out, 1);
  Put16(out, static_cast<unsigned>(bits));
  Put32(out, 0);  // BI_RGB
  Put32(out, imageBytes);
  Put32(out, 2835);  // 72 dots an inch
  Put32(out, 2835);
  // The colours-used field equals the palette length, which the encoders pad to 256, 16 or 2.
  Put32(out, static_cast<std::uint32_t>(palette.size()));
  Put32(out, 0);
  for (const Rgb& c : palette) {
    out.push_back(c.b);
    out.push_back(c.g);
    out.push_back(c.r);
    out.push_back(0);
  }
  return out;
}

// Appends zero bytes until the row that began at rowStart is stride bytes long.
void Pad(std::vector<std::uint8_t>& out, std::size_t rowStart, std::size_t stride) {
  while (out.size() - rowStart < stride) out.push_back(0);
}

}  // namespace

std::vector<std::uint8_t> EncodeBmp24(const RgbImage& image) {
  std::vector<std::uint8_t> out = Header(image.width, image.height, 24, {});
  std::size_t stride = Stride(image.width, 24);
  // The bottom row goes first, matching the positive height in the header.
  for (int y = image.height - 1; y >= 0; --y) {
    std::size_t start = out.size();
    for (int x = 0; x < image.width; ++x) {
      const Rgb& c = image.at(x, y);
      out.push_back(c.b);
      out.push_back(c.g);
      out.push_back(c.r);
    }
    Pad(out, start, stride);
  }
  return out;
}

std::vector<std::uint8_t> EncodeBmp8(const IndexedImage& image) {
  if (image.palette.empty() || image.palette.size() > 256)
    throw std::invalid_argument("palette must hold 1 to 256 colours");
  std::vector<Rgb> palette = image.palette;
  palette.resize(256);  // unused entries black: readers that assume 256 entries stay in bounds
  std::vector<std::uint8_t> out = Header(image.width, image.height, 8, palette);
  std::size_t stride = Stride(image.width, 8);
  for (int y = image.height - 1; y >= 0; --y) {
    std::size_t start = out.size();
    for (int x = 0; x < image.width; ++x) {
      std::uint8_t index = image.indices[static_cast<std::size_t>(y) * image.width + x];
      // The check is against the caller's palette size, not the padded 256, so an index that
      // points at a filler entry is rejected.
      if (index >= image.palette.size()) throw std::invalid_argument("index outside palette");
      out.push_back(index);
    }
    Pad(out, start, stride);
  }
  return out;
}

std::vector<std::uint8_t> EncodeBmp4(const IndexedImage& image) {
  if (image.palette.empty() || image.palette.size() > 16)
    throw std::invalid_argument("palette must hold 1 to 16 colours");
  std::vector<Rgb> palette = image.palette;
  palette.resize(16);
  std::vector<std::uint8_t> out = Header(image.width, image.height, 4, palette);
  std::size_t stride = Stride(image.width, 4);
  for (int y = image.height - 1; y >= 0; --y) {
    std::size_t start = out.size();
    std::uint8_t byte = 0;
    for (int x = 0; x < image.width; ++x) {
      std::uint8_t index = image.indices[static_cast<std::size_t>(y) * image.width + x];
      if (index >= image.palette.size()) throw std::invalid_argument("index outside palette");
      // An even x fills the high nibble and an odd x the low one; indices 3 then 5 make the byte
      // 0x35.
      byte |= static_cast<std::uint8_t>(x % 2 == 0 ? index << 4 : index);
      // The byte is flushed after each odd x, and after the last pixel of an odd-width row, whose
      // low nibble then stays zero.
      if (x % 2 == 1 || x == image.width - 1) {
        out.push_back(byte);
        byte = 0;
      }
    }
    Pad(out, start, stride);
  }
  return out;
}

std::vector<std::uint8_t> EncodeBmp1(const MonoImage& image) {
  std::vector<std::uint8_t> out =
      Header(image.width, image.height, 1, {Rgb{0, 0, 0}, Rgb{255, 255, 255}});
  std::size_t stride = Stride(image.width, 1);
  for (int y = image.height - 1; y >= 0; --y) {
    std::size_t start = out.size();
    std::uint8_t byte = 0;
    for (int x = 0; x < image.width; ++x) {
      // Palette entry 0 is black and 1 is white, so a true (black) pixel leaves its bit clear. The
      // leftmost of each 8 pixels is the most significant bit.
      if (!image.at(x, y)) byte |= static_cast<std::uint8_t>(0x80 >> (x % 8));  // white: 1
      if (x % 8 == 7 || x == image.width - 1) {
        out.push_back(byte);
        byte = 0;
      }
    }
    Pad(out, start, stride);
  }
  return out;
}

namespace {

using Key = std::array<int, 3>;

Key KeyOf(const Rgb& c) { return {c.r, c.g, c.b}; }

struct Box {
  std::size_t begin, end;  // range in the sorted colour list
};

int Range(const std::vector<Key>& colours, const Box& box, int channel) {
  int lo = 255, hi = 0;
  for (std::size_t i = box.begin; i < box.end; ++i) {
    lo = std::min(lo, colours[i][channel]);
    hi = std::max(hi, colours[i][channel]);
  }
  return hi - lo;
}

}  // namespace

IndexedImage Quantize(const RgbImage& image) {
  // Every non-black pixel takes part, with its multiplicity, so common colours get the
  // finer steps.
  std::vector<Key> colours;
  for (const Rgb& c : image.pixels)
    if (!(c == Rgb{})) colours.push_back(KeyOf(c));

  // Each box is a range over colours, which later sorts reorder only inside the box being split; a
  // split replaces one box with its two halves, so the boxes never overlap and together cover the
  // whole list.
  std::vector<Box> boxes;
  if (!colours.empty()) boxes.push_back({0, colours.size()});
  // Up to 255 boxes plus the black entry fill at most 256 palette entries.
  while (boxes.size() < 255) {
    // Split the box with the widest spread of any channel.
    int best = -1, bestRange = 0, bestChannel = 0;
    for (std::size_t b = 0; b < boxes.size(); ++b) {
      if (boxes[b].end - boxes[b].begin < 2) continue;
      for (int ch = 0; ch < 3; ++ch) {
        int r = Range(colours, boxes[b], ch);
        if (r > bestRange) {
          bestRange = r;
          best = static_cast<int>(b);
          bestChannel = ch;
        }
      }
    }
    // A box holding many copies of one colour has a spread of 0 and is never chosen either.
    if (best < 0) break;  // every box holds one colour
    Box box = boxes[static_cast<std::size_t>(best)];
    auto first = colours.begin() + static_cast<std::ptrdiff_t>(box.begin);
    auto last = colours.begin() + static_cast<std::ptrdiff_t>(box.end);
    // The tie-break on the whole colour means only identical entries compare equal, so the
    // unstable sort still gives one fixed order.
    std::sort(first, last, [bestChannel](const Key& a, const Key& b) {
      if (a[bestChannel] != b[bestChannel]) return a[bestChannel] < b[bestChannel];
      return a < b;
    });
    std::size_t mid = box.begin + (box.end - box.begin) / 2;
    // Keep equal values on one side so the two halves do not share a colour.
    int value = colours[mid][bestChannel];
    std::size_t cut = mid;
    while (cut > box.begin && colours[cut - 1][bestChannel] == value) --cut;
    // When every entry from the start of the box up to mid shares the median value, the cut moves
    // right past them instead. For values 4, 4, 4, 9 and mid 2, the cut reaches the start and then
    // moves to 3, giving {4, 4, 4} and {9}. The spread is above 0, so a larger value follows and
    // both halves are non-empty.
    if (cut == box.begin) {
      cut = mid;
      while (cut < box.end && colours[cut][bestChannel] == value) ++cut;
    }
    boxes[static_cast<std::size_t>(best)] = {box.begin, cut};
    boxes.push_back({cut, box.end});
  }

  IndexedImage out;
  out.width = image.width;
  out.height = image.height;
  // Index 0 is black; the boxes take indices 1 upward in box order.
  out.palette.push_back(Rgb{});
  for (const Box& box : boxes) {
    long sum[3] = {0, 0, 0};
    for (std::size_t i = box.begin; i < box.end; ++i)
      for (int ch = 0; ch < 3; ++ch) sum[ch] += colours[i][ch];
    long n = static_cast<long>(box.end - box.begin);
    // Each palette entry is the rounded mean of its box: a sum of 10 over 4 entries gives (10 + 2)
    // / 4 = 3.
    out.palette.push_back(Rgb{static_cast<std::uint8_t>((sum[0] + n / 2) / n),
                              static_cast<std::uint8_t>((sum[1] + n / 2) / n),
                              static_cast<std::uint8_t>((sum[2] + n / 2) / n)});
  }
  out.indices.resize(image.pixels.size());
  for (std::size_t i = 0; i < image.pixels.size(); ++i) {
    const Rgb& c = image.pixels[i];
    if (c == Rgb{}) {
      out.indices[i] = 0;
      continue;
    }
    // The nearest entry by squared distance, skipping index 0; a tie keeps the lower index. An
    // image with no non-black pixel has only the black entry and never reaches this loop.
    std::size_t best = 1;
    long bestDist = -1;
    for (std::size_t p = 1; p < out.palette.size(); ++p) {
      long dr = c.r - out.palette[p].r, dg = c.g - out.palette[p].g, db = c.b - out.palette[p].b;
      long d = dr * dr + dg * dg + db * db;
      if (bestDist < 0 || d < bestDist) {
        bestDist = d;
        best = p;
      }
    }
    out.indices[i] = static_cast<std::uint8_t>(best);
  }
  return out;
}

}  // namespace assets
