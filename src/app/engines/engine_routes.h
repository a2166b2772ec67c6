#pragma once
#include "app/router/app_route.h"

namespace zelk {

// The engine module panels over the built-in sample models, each a whole
// page without app bar or shell: "/knowledge", "/creative-os", "/xr-studio",
// "/metaverse", "/render", "/animation", "/audio", "/virtual-production" and
// "/publishing". None for another path.
std::optional<AppRoute> enginePanelRoute(const QString& path);

}  // namespace zelk
