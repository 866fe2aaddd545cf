#pragma once
// Where a page's objects go: a flow from left to right with a margin around and between
// them; an object after a line break starts a new row below the tallest object of the row
// before. The page is as large as it must be to hold every object with the margin.

#include <vector>

#include "host/PageReader.h"
#include "platform/graphics/Types.h"

constexpr int kPageMargin = 8;
// For an object whose tag gives no size.
constexpr int kDefaultObjectWidth = 200;
constexpr int kDefaultObjectHeight = 200;
// The page window's largest side: its picture is held in memory whole.
constexpr int kMaxPageExtent = 16384;

struct TPageLayout {
  std::vector<TRect> Objects;  // one per page object, page pixels
  TSize Page;                  // the page window's size
};

// Raises EPageError naming the first object that would take the page past kMaxPageExtent.
TPageLayout LayoutPage(const TPage& page);
