#pragma once
// Shared by the effect tests: small pictures and their pixel maps as text, one character
// per pixel from a legend ('?' for a colour the legend does not know), so a failure reads
// like a picture.

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <deque>
#include <string_view>
#include <map>
#include <string>
#include <vector>

#include "effects/EPButtons.h"
#include "effects/EPCtrls.h"
#include "effects/ImageButton.h"
#include "effects/MediaLib.h"
#include "effects/StCtrls.h"
#include "effects/VCLBase.h"
#include "effects/wavctrl.h"
#include "platform/forms/FormReader.h"
#include "platform/forms/FormsTestSupport.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "platform/resources/Resources.h"
#include "platform/text/AsciiCase.h"

using TPixelMap = std::vector<std::string>;
using TLegend = std::map<TColor, char>;

// A picture of w x h filled with one colour.
inline TBitmap Filled(int w, int h, TColor colour) {
  TBitmap b(w, h);
  b.Canvas()->Brush->Style = bsSolid;
  b.Canvas()->Brush->Color = colour;
  b.Canvas()->FillRect(Rect(0, 0, w, h));
  return b;
}

// A picture drawn from a map: each character's colour from the legend.
inline TBitmap FromMap(const TPixelMap& rows, const TLegend& legend) {
  const int h = static_cast<int>(rows.size());
  const int w = h ? static_cast<int>(rows[0].size()) : 0;
  TBitmap b(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const char ch = rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)];
      for (const auto& [colour, c] : legend)
        if (c == ch) b.ScanLine(y)[x] = ColorToPixel(colour);
    }
  return b;
}

inline TColor At(const TBitmap& b, int x, int y) { return PixelToColor(b.ScanLine(y)[x]); }

// The map of a part of a picture (the whole by default).
inline TPixelMap MapOf(const TBitmap& b, const TLegend& legend, TRect part = {}) {
  if (part.IsEmpty()) part = Rect(0, 0, b.Width(), b.Height());
  TPixelMap rows;
  for (int y = part.Top; y < part.Bottom; ++y) {
    std::string r;
    for (int x = part.Left; x < part.Right; ++x) {
      auto it = legend.find(At(b, x, y));
      r += it == legend.end() ? '?' : it->second;
    }
    rows.push_back(r);
  }
  return rows;
}

// A picture as the bytes of a 24-bit BMP file (rows bottom-up), as a form's resource holds it.
inline std::vector<std::uint8_t> Bmp24(const TBitmap& b) {
  const int w = b.Width(), h = b.Height(), stride = (3 * w + 3) & ~3;
  const std::uint32_t size = 54 + static_cast<std::uint32_t>(stride * h);
  std::vector<std::uint8_t> out(size, 0);
  auto put32 = [&](std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
  };
  out[0] = 'B';
  out[1] = 'M';
  put32(2, size);
  put32(10, 54);
  put32(14, 40);
  put32(18, static_cast<std::uint32_t>(w));
  put32(22, static_cast<std::uint32_t>(h));
  out[26] = 1;
  out[28] = 24;
  put32(34, static_cast<std::uint32_t>(stride * h));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const TColor c = At(b, x, y);
      const std::size_t at = 54 + static_cast<std::size_t>((h - 1 - y) * stride + 3 * x);
      out[at] = static_cast<std::uint8_t>(GetBValue(c));
      out[at + 1] = static_cast<std::uint8_t>(GetGValue(c));
      out[at + 2] = static_cast<std::uint8_t>(GetRValue(c));
    }
  return out;
}

// A module of BITMAP resources made by the test, for forms that load pictures.
class TTestModule {
 public:
  void Add(std::string name, const TBitmap& picture) {
    for (char& c : name) c = AsciiUpper(c);
    names_.push_back(std::move(name));
    data_.push_back(Bmp24(picture));
  }
  HMODULE Handle() {
    entries_.clear();
    for (std::size_t i = 0; i < names_.size(); ++i)
      entries_.push_back({"BITMAP", names_[i].c_str(), data_[i].data(), data_[i].size()});
    module_ = {"effects-test", entries_.data(), entries_.size()};
    return &module_;
  }

 private:
  std::deque<std::string> names_;
  std::deque<std::vector<std::uint8_t>> data_;
  std::vector<ResourceEntry> entries_;
  ResourceModule module_{};
};

// Every class of the effects for form texts, next to the standard components.
inline void RegisterEffectClasses(TClassRegistry& classes) {
  RegisterMediaLib(classes);
  RegisterEPCtrls(classes);
  RegisterImageButton(classes);
  RegisterStCtrls(classes);
  RegisterVCLBase(classes);
  RegisterEPButtons(classes);
  RegisterWavctrl(classes);
}

// One control of class T on a form of one colour, for what the control leaves on the
// form's window.
template <class T>
class TOnFormFixture : public FormsFixture {
 protected:
  // A form of w x h in colour with a new control at bounds on it; shown by ShowForm.
  T* Place(int w, int h, TColor colour, const TRect& bounds) {
    form.SetBounds(0, 0, w, h);
    form.SetColor(colour);
    auto* c = new T(&form);
    c->SetParent(&form);
    c->SetBounds(bounds.Left, bounds.Top, bounds.Width(), bounds.Height());
    return c;
  }
  void ShowForm() {
    form.Show();
    sys_->ProcessMessages();
  }

  TForm form{nullptr};
};

// Reads a form text with the effect controls known next to the standard components.
inline void ReadEffectsForm(TCustomForm& form, std::string_view text, HMODULE module) {
  TClassRegistry classes(&StandardClasses());
  RegisterEffectClasses(classes);
  TFormBindings bindings;
  TFormReader reader(form, bindings, classes, "TEST", module);
  reader.Read(text);
}
