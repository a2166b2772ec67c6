#pragma once
#include "app/router/app_route.h"

#include <functional>
#include <vector>

namespace zelk {

// Puts a screen into the desktop shell with the 32-high top bar: takes the
// builder of the screen and returns the builder of the whole page.
using DesktopShellWrap = std::function<RoutePageBuilder(RoutePageBuilder content)>;

// The routes of the module catalogue entries that have a screen, in
// catalogue order, each wrapped into the desktop shell.
std::vector<AppRoute> moduleCatalogRoutes(const DesktopShellWrap& wrapInDesktopShell);

}  // namespace zelk
