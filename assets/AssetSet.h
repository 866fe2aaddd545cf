#pragma once
// The whole set of generated files, by file name, as the build writes them.

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace assets {

// Stone sizes the libraries carry: mentorview 21, 31, 45; askgrid 22; tempotrial 25;
// dawnpuzzle 26.
inline constexpr int kStoneSizes[] = {21, 22, 25, 26, 31, 45};

// Every file: "baseb.bmp", "bedge.bmp", "gedge.bmp", "bs21.bmp", "ws21.bmp", "bm21.bmp",
// "wm21.bmp", ... for each size, "toc.wav", "hint.wav", "out.wav", the arrow glyphs
// "arrow1.bmp" .. "arrow6.bmp", the step-button strips "stepprev.bmp" and "stepnext.bmp", and
// the lecture viewer's panel pictures "lecttop.bmp", "lectmark.bmp", "lectlist.bmp".
std::vector<std::pair<std::string, std::vector<std::uint8_t>>> MakeAssets();

// Writes the bytes as the file at path unless it already holds them, so what embeds an
// unchanged file is not rebuilt; throws when the file cannot be written.
void WriteIfChanged(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes);

// Writes every file of MakeAssets into the folder (created when missing). A file whose bytes
// are unchanged is left alone, so what embeds it is not rebuilt.
void WriteAssets(const std::filesystem::path& folder);

}  // namespace assets
