#include "service/Routes.h"

namespace sample {

// The daily problem's texts arrive with the daily-problem control.
void AddDailyRoutes(TRoutes&) {}

}  // namespace sample
