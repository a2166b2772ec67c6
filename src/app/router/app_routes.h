#pragma once
#include "app/router/app_route.h"

#include <vector>

namespace zelk {

// The route table, in the order it is matched (first match wins). Screens
// join it as their features land.
std::vector<AppRoute> appRoutes();

}  // namespace zelk
