#include "app/router/module_catalog_routes.h"

namespace zelk {

// The catalogue is not part of this build yet.
std::vector<AppRoute> moduleCatalogRoutes(const DesktopShellWrap&) { return {}; }

}  // namespace zelk
