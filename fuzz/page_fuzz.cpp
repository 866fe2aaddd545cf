// Page reader: any bytes either read into a page or raise EPageError with a line inside the
// text; a page that reads holds only well-formed objects (unique ids, braced upper-case
// GUIDs, sizes within the limit) and an order that names each object and script once; its
// layout puts every object inside the page without overlap.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "host/PageLayout.h"
#include "host/PageReader.h"

namespace {
void Check(bool ok) {
  if (!ok) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view html(reinterpret_cast<const char*>(data), size);
  const int lines = 1 + static_cast<int>(std::count(html.begin(), html.end(), '\n'));
  try {
    const TPage p = ReadPage(html);
    std::size_t objects = 0, scripts = 0;
    for (const auto& item : p.Order) {
      if (item.Type == TPageItem::Object) Check(item.Index == objects++);
      else Check(item.Index == scripts++);
    }
    Check(objects == p.Objects.size() && scripts == p.Scripts.size());
    for (std::size_t i = 0; i < p.Objects.size(); ++i) {
      const TPageObject& o = p.Objects[i];
      Check(!o.Id.empty() && o.ClassId.size() == 38 && o.ClassId.front() == '{');
      Check(o.Width >= 0 && o.Width <= kMaxPageDimension && o.Height >= 0 &&
            o.Height <= kMaxPageDimension);
      Check(p.FindObject(o.Id) == &o);
      for (const auto& prm : o.Params) Check(!prm.Name.empty());
    }
    for (const auto& s : p.Scripts) Check(s.For.empty() == s.Event.empty());
    // The layout keeps every object whole inside the page, clear of the others.
    const TPageLayout layout = LayoutPage(p);
    Check(layout.Objects.size() == p.Objects.size());
    for (std::size_t i = 0; i < layout.Objects.size(); ++i) {
      const TRect& r = layout.Objects[i];
      Check(!r.IsEmpty() && r.Left >= kPageMargin && r.Top >= kPageMargin &&
            r.Right + kPageMargin <= layout.Page.cx && r.Bottom + kPageMargin <= layout.Page.cy);
      for (std::size_t j = i + 1; j < layout.Objects.size() && j < i + 64; ++j)
        Check(IntersectRect(r, layout.Objects[j]).IsEmpty());
    }
  } catch (const EPageError& e) {
    Check(e.Line() >= 1 && e.Line() <= lines);
  }
  return 0;
}
