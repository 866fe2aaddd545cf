#include "platform/graphics/FontEngine.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <mutex>
#include <stdexcept>
#include <tuple>
#include <unordered_map>

#include "platform/text/CodePage.h"

#ifndef BADUK_FONTCONFIG_DEFAULT
#define BADUK_FONTCONFIG_DEFAULT "fonts.conf"
#endif

namespace graphics_detail {

namespace {

// A font size nobody asked for (height 0): the system's default text size.
constexpr int kDefaultPixelsPerEm = 12;
// Faces tried for a character, the named one first.
constexpr int kMaxFaces = 6;
// Resolved fonts kept; the board fits sizes by trying many, so keep a few dozen.
constexpr std::size_t kMaxCachedFonts = 64;
// Laid-out texts kept per font: labels and marks, not whole paragraphs.
constexpr std::size_t kMaxKeptRunBytes = 32;
constexpr std::size_t kMaxKeptRuns = 2048;

// The characters a face may give, where the configuration narrowed the face's own set.
using CharSetPtr = std::shared_ptr<FcCharSet>;

struct FaceFile {
  std::string path;
  int index = 0;
  bool bold = false;    // the file itself is bold
  bool italic = false;  // the file itself is slanted
  CharSetPtr only;      // null: every character the face has
};

class Engine {
 public:
  static Engine& Get() {
    static Engine engine;
    return engine;
  }

  std::mutex mutex;
  FT_Library library = nullptr;
  FcConfig* config = nullptr;
  std::map<std::tuple<std::string, int, int>, std::shared_ptr<FontInstance>> cache;

  std::vector<FaceFile> Match(const std::string& utf8Name, bool bold, bool italic) {
    FcPattern* pat = FcPatternCreate();
    FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(utf8Name.c_str()));
    FcPatternAddInteger(pat, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pat, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcConfigSubstitute(config, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult result;
    FcFontSet* set = FcFontSort(config, pat, FcTrue, nullptr, &result);
    std::vector<FaceFile> faces;
    if (set) {
      for (int i = 0; i < set->nfont && static_cast<int>(faces.size()) < kMaxFaces; ++i) {
        FcPattern* f = FcFontRenderPrepare(config, pat, set->fonts[i]);
        if (!f) continue;
        FcChar8* file = nullptr;
        int index = 0, weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN;
        if (FcPatternGetString(f, FC_FILE, 0, &file) == FcResultMatch) {
          FcPatternGetInteger(f, FC_INDEX, 0, &index);
          FcPatternGetInteger(set->fonts[i], FC_WEIGHT, 0, &weight);
          FcPatternGetInteger(set->fonts[i], FC_SLANT, 0, &slant);
          faces.push_back({reinterpret_cast<const char*>(file), index, weight >= FC_WEIGHT_DEMIBOLD,
                           slant != FC_SLANT_ROMAN, NarrowedCharSet(set->fonts[i], f)});
        }
        FcPatternDestroy(f);
      }
      FcFontSetDestroy(set);
    }
    FcPatternDestroy(pat);
    return faces;
  }

 private:
  // The set a "font" rule of the configuration gave the face in place of its own (a face
  // that stands in for another only for some characters); null when none did.
  static CharSetPtr NarrowedCharSet(FcPattern* scanned, FcPattern* prepared) {
    FcCharSet* own = nullptr;
    FcCharSet* given = nullptr;
    if (FcPatternGetCharSet(prepared, FC_CHARSET, 0, &given) != FcResultMatch) return nullptr;
    if (FcPatternGetCharSet(scanned, FC_CHARSET, 0, &own) == FcResultMatch && FcCharSetEqual(own, given))
      return nullptr;
    return CharSetPtr(FcCharSetCopy(given), FcCharSetDestroy);
  }

  Engine() {
    if (FT_Init_FreeType(&library) != 0) throw std::runtime_error("FreeType cannot start");
    const std::string path = FontConfigPath();
    config = FcConfigCreate();
    if (!config || !FcConfigParseAndLoad(config, reinterpret_cast<const FcChar8*>(path.c_str()), FcTrue) ||
        !FcConfigBuildFonts(config))
      throw std::runtime_error("font configuration cannot be loaded: " + path);
  }
  ~Engine() {
    cache.clear();
    if (config) FcConfigDestroy(config);
    if (library) FT_Done_FreeType(library);
  }
};

class FtFontInstance : public FontInstance {
 public:
  FtFontInstance(FT_Library lib, const std::vector<FaceFile>& files, int height, bool bold, bool italic)
      : wantBold_(bold), wantItalic_(italic) {
    for (const FaceFile& f : files) {
      FT_Face face = nullptr;
      if (FT_New_Face(lib, f.path.c_str(), f.index, &face) != 0) continue;
      faces_.push_back({face, f.bold, f.italic, f.only});
    }
    if (faces_.empty()) throw std::runtime_error("no usable font file in the font configuration");
    FT_Face primary = faces_.front().face;
    const int upem = primary->units_per_EM ? primary->units_per_EM : 2048;
    int asc = primary->ascender, desc = -primary->descender, strikeUnits = 0;
    if (auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(primary, FT_SFNT_OS2)); os2 && os2->version != 0xFFFF) {
      if (os2->usWinAscent + os2->usWinDescent > 0) {
        asc = os2->usWinAscent;
        desc = os2->usWinDescent;
      }
      strikeUnits = os2->yStrikeoutPosition;
    }
    if (asc + desc <= 0) asc = upem, desc = 0;
    // Negative heights give the em, positive ones the whole cell, as the system defines.
    int ppem;
    if (height < 0) ppem = -height;
    else if (height > 0) ppem = std::max(1, MulDivRound(height, upem, asc + desc));
    else ppem = kDefaultPixelsPerEm;
    ppem = std::min(ppem, 2000);
    ascent_ = MulDivRound(asc, ppem, upem);
    descent_ = MulDivRound(desc, ppem, upem);
    if (height > 0) descent_ = std::max(0, height - ascent_);
    thickness_ = std::max(1, MulDivRound(primary->underline_thickness, ppem, upem));
    underline_ = std::max(1, MulDivRound(-primary->underline_position, ppem, upem));
    if (strikeUnits == 0) strikeUnits = upem / 4;
    strike_ = -MulDivRound(strikeUnits, ppem, upem);
    for (auto& f : faces_) FT_Set_Pixel_Sizes(f.face, 0, static_cast<FT_UInt>(ppem));
  }

  ~FtFontInstance() override {
    for (auto& f : faces_) FT_Done_Face(f.face);
  }

  int Ascent() const override { return ascent_; }
  int Descent() const override { return descent_; }
  int UnderlineOffset() const override { return underline_; }
  int StrikeOutOffset() const override { return strike_; }
  int LineThickness() const override { return thickness_; }

  std::shared_ptr<const TextRun> Run(const std::string& cp949) override {
    if (cp949.size() > kMaxKeptRunBytes) return LayOut(Cp949ToUtf32(cp949));
    std::lock_guard<std::mutex> lock(runMutex_);
    auto it = runs_.find(cp949);
    if (it != runs_.end()) return it->second;
    if (runs_.size() >= kMaxKeptRuns) runs_.clear();
    return runs_.emplace(cp949, LayOut(Cp949ToUtf32(cp949))).first->second;
  }

  const Glyph& GetGlyph(char32_t c) override {
    // Elements of the map stay where they are when it grows, so the reference outlives the lock.
    std::lock_guard<std::mutex> lock(glyphMutex_);
    auto it = glyphs_.find(c);
    if (it != glyphs_.end()) return it->second;
    Glyph& g = glyphs_[c];
    Render(c, g);
    return g;
  }

 private:
  struct LoadedFace {
    FT_Face face;
    bool bold;
    bool italic;
    CharSetPtr only;
  };

  void Render(char32_t c, Glyph& g) {
    // The first face that has the character; else the named face's missing-glyph shape.
    LoadedFace* use = &faces_.front();
    FT_UInt index = 0;
    for (auto& f : faces_) {
      if (f.only && !FcCharSetHasChar(f.only.get(), static_cast<FcChar32>(c))) continue;
      index = FT_Get_Char_Index(f.face, static_cast<FT_ULong>(c));
      if (index != 0) {
        use = &f;
        break;
      }
    }
    FT_Face face = use->face;
    if (FT_Load_Glyph(face, index, FT_LOAD_TARGET_MONO) != 0) return;
    if (wantBold_ && !use->bold) FT_GlyphSlot_Embolden(face->glyph);
    if (wantItalic_ && !use->italic) FT_GlyphSlot_Oblique(face->glyph);
    g.advance = static_cast<int>((face->glyph->advance.x + 32) >> 6);
    if (FT_Render_Glyph(face->glyph, FT_RENDER_MODE_MONO) != 0) return;
    const FT_Bitmap& bm = face->glyph->bitmap;
    if (bm.pixel_mode != FT_PIXEL_MODE_MONO) return;
    g.left = face->glyph->bitmap_left;
    g.top = face->glyph->bitmap_top;
    g.width = static_cast<int>(bm.width);
    g.rows = static_cast<int>(bm.rows);
    g.bits.assign(static_cast<std::size_t>(g.width) * static_cast<std::size_t>(g.rows), 0);
    for (int y = 0; y < g.rows; ++y) {
      const unsigned char* row = bm.buffer + static_cast<std::ptrdiff_t>(y) * bm.pitch;
      for (int x = 0; x < g.width; ++x)
        g.bits[static_cast<std::size_t>(y * g.width + x)] = (row[x >> 3] >> (7 - (x & 7))) & 1;
    }
  }

  std::vector<LoadedFace> faces_;
  std::unordered_map<char32_t, Glyph> glyphs_;
  bool wantBold_, wantItalic_;
  int ascent_ = 0, descent_ = 0, thickness_ = 1, underline_ = 1, strike_ = 0;
  std::mutex glyphMutex_;  // instances are shared between canvases
  std::unordered_map<std::string, std::shared_ptr<const TextRun>> runs_;
  std::mutex runMutex_;
};

}  // namespace

std::shared_ptr<const TextRun> FontInstance::LayOut(const std::u32string& text) {
  auto run = std::make_shared<TextRun>();
  run->pens.reserve(text.size() + 1);
  // The glyphs' ink on one grid, then each row's runs of ink.
  struct Placed { const Glyph* g; int x; };
  std::vector<Placed> placed;
  placed.reserve(text.size());
  int pen = 0, left = 0, right = 0, top = 0, bottom = 0;
  bool any = false;
  for (char32_t c : text) {
    run->pens.push_back(pen);
    const Glyph& g = GetGlyph(c);
    if (g.width > 0 && g.rows > 0) {
      const int x0 = pen + g.left, y0 = -g.top;
      if (!any) left = x0, right = x0 + g.width, top = y0, bottom = y0 + g.rows, any = true;
      left = std::min(left, x0), right = std::max(right, x0 + g.width);
      top = std::min(top, y0), bottom = std::max(bottom, y0 + g.rows);
      placed.push_back({&g, x0});
    }
    pen += g.advance;
  }
  run->pens.push_back(pen);
  if (!any) return run;
  const int w = right - left;
  std::vector<std::uint8_t> grid(static_cast<std::size_t>(w) * static_cast<std::size_t>(bottom - top), 0);
  for (const Placed& p : placed)
    for (int gy = 0; gy < p.g->rows; ++gy) {
      std::uint8_t* row = grid.data() + static_cast<std::size_t>(gy - p.g->top - top) * static_cast<std::size_t>(w);
      const std::uint8_t* bits = p.g->bits.data() + static_cast<std::size_t>(gy) * static_cast<std::size_t>(p.g->width);
      for (int gx = 0; gx < p.g->width; ++gx) row[p.x - left + gx] |= bits[gx];
    }
  for (int y = top; y < bottom; ++y) {
    const std::uint8_t* row = grid.data() + static_cast<std::size_t>(y - top) * static_cast<std::size_t>(w);
    for (int x = 0; x < w;) {
      if (!row[x]) {
        ++x;
        continue;
      }
      const int start = x;
      while (x < w && row[x]) ++x;
      run->ink.push_back({y, start + left, x + left});
    }
  }
  return run;
}

std::string FontConfigPath() {
  const char* env = std::getenv("BADUK_FONTCONFIG");
  if (env && *env) return env;
  return BADUK_FONTCONFIG_DEFAULT;
}

std::shared_ptr<FontInstance> ResolveFont(const TFont& font) {
  Engine& e = Engine::Get();
  std::lock_guard<std::mutex> lock(e.mutex);
  const int styles = font.Style() & (fsBold | fsItalic);
  auto key = std::make_tuple(font.Name(), font.Height(), styles);
  auto it = e.cache.find(key);
  if (it != e.cache.end()) return it->second;
  const bool bold = (styles & fsBold) != 0, italic = (styles & fsItalic) != 0;
  std::vector<FaceFile> files = e.Match(Cp949ToUtf8(font.Name()), bold, italic);
  auto inst = std::make_shared<FtFontInstance>(e.library, files, font.Height(), bold, italic);
  if (e.cache.size() >= kMaxCachedFonts) e.cache.clear();
  e.cache.emplace(key, inst);
  return inst;
}

}  // namespace graphics_detail
