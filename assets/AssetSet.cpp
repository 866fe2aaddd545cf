/*
 * Builds every generated file in memory as a file name paired with its bytes, and writes the set
 * into a folder. MakeAssets encodes each picture and sound in one fixed order. WriteAssets creates
 * the folder and hands each pair to WriteIfChanged, which compares with the file already there
 * first, so an unchanged file keeps its timestamp.
 */
#include "assets/AssetSet.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

#include "assets/Artwork.h"
#include "assets/ButtonArt.h"
#include "assets/Waves.h"

namespace assets {

std::vector<std::pair<std::string, std::vector<std::uint8_t>>> MakeAssets() {
  std::vector<std::pair<std::string, std::vector<std::uint8_t>>> files;
  // The wood and the stones are reduced to an 8-bit palette; the edge, glyph and panel pictures
  // stay 24-bit.
  files.emplace_back("baseb.bmp", EncodeBmp8(Quantize(BoardWood())));
  files.emplace_back("bedge.bmp", EncodeBmp24(BoardEdge(false)));
  files.emplace_back("gedge.bmp", EncodeBmp24(BoardEdge(true)));
  // Each size gives four files. The black and white masks are the same bytes, because StoneMask
  // depends only on the size.
  for (int size : kStoneSizes) {
    std::string s = std::to_string(size);
    files.emplace_back("bs" + s + ".bmp", EncodeBmp8(Quantize(Stone(StoneColour::Black, size))));
    files.emplace_back("ws" + s + ".bmp", EncodeBmp8(Quantize(Stone(StoneColour::White, size))));
    files.emplace_back("bm" + s + ".bmp", EncodeBmp1(StoneMask(size)));
    files.emplace_back("wm" + s + ".bmp", EncodeBmp1(StoneMask(size)));
  }
  files.emplace_back("toc.wav", TocWave());
  files.emplace_back("hint.wav", HintWave());
  files.emplace_back("out.wav", OutWave());
  for (int n = 1; n <= 6; ++n) files.emplace_back("arrow" + std::to_string(n) + ".bmp", EncodeBmp24(ArrowGlyph(n)));
  files.emplace_back("stepprev.bmp", EncodeBmp24(StepStrip(false)));
  files.emplace_back("stepnext.bmp", EncodeBmp24(StepStrip(true)));
  files.emplace_back("lecttop.bmp", EncodeBmp24(LecturePanelTop()));
  files.emplace_back("lectmark.bmp", EncodeBmp24(LectureCountMarker()));
  files.emplace_back("lectlist.bmp", EncodeBmp24(LectureListFrame()));
  return files;
}

void WriteIfChanged(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  {
    // The inner scope closes the reader before the same path is truncated and rewritten below.
    std::ifstream old(path, std::ios::binary);
    if (old) {
      std::vector<std::uint8_t> current((std::istreambuf_iterator<char>(old)), std::istreambuf_iterator<char>());
      if (current == bytes) return;
    }
  }
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // One check after the write covers both a file that failed to open and a write that failed.
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

void WriteAssets(const std::filesystem::path& folder) {
  std::filesystem::create_directories(folder);
  for (const auto& [name, bytes] : MakeAssets()) WriteIfChanged(folder / name, bytes);
}

}  // namespace assets
