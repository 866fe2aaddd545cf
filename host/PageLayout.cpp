#include "host/PageLayout.h"

#include <algorithm>

TPageLayout LayoutPage(const TPage& page) {
  TPageLayout out;
  int x = kPageMargin, y = kPageMargin, rowHeight = 0;
  int right = kPageMargin, bottom = kPageMargin;
  for (const TPageObject& o : page.Objects) {
    const int w = o.Width > 0 ? o.Width : kDefaultObjectWidth;
    const int h = o.Height > 0 ? o.Height : kDefaultObjectHeight;
    if (o.NewLine && rowHeight > 0) {
      y += rowHeight + kPageMargin;
      x = kPageMargin;
      rowHeight = 0;
    }
    // Checked before adding, so the sums below stay far inside int.
    if (x + w + kPageMargin > kMaxPageExtent || y + h + kPageMargin > kMaxPageExtent) {
      throw EPageError(o.Line, "object '" + o.Id + "' does not fit: a page is at most " +
                                   std::to_string(kMaxPageExtent) + " pixels each way");
    }
    out.Objects.push_back(Bounds(x, y, w, h));
    right = std::max(right, x + w);
    bottom = std::max(bottom, y + h);
    rowHeight = std::max(rowHeight, h);
    x += w + kPageMargin;
  }
  out.Page = {right + kPageMargin, bottom + kPageMargin};
  return out;
}
