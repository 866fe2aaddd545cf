#include "service/Routes.h"

namespace sample {

// The rank test's endpoints arrive with the rank-test control.
void AddRankTestRoutes(TRoutes&) {}

}  // namespace sample
