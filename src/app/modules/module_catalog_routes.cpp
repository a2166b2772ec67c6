/*
 * Turns the catalogue entries that carry a builder into page routes and makes the hub's own route.
 * Building a page takes two steps: the route callback receives the router, then hands the shell
 * wrapper a content builder, which creates the screen under the parent it is given.
 */
#include "app/modules/module_catalog_routes.h"

#include "app/modules/module_catalog.h"
#include "app/modules/module_hub_screen.h"
#include "app/router/app_router.h"

#include <QPointer>

namespace zelk {

std::vector<AppRoute> moduleCatalogRoutes(DesktopShellWrapper wrapInDesktopShell, ProviderContainer* providers) {
  std::vector<AppRoute> routes;
  for (const ModuleCatalogEntry& entry : moduleCatalog()) {
    if (!entry.hasScreen()) continue;
    routes.push_back(AppRoute::page(entry.route, [wrap = wrapInDesktopShell, build = entry.builder, providers](
                                                     AppRouter& router, const RouterState&) {
      // The router is known only once a page is built. The context is captured by value below, so
      // the content builder does not depend on this local when the wrapper runs it.
      const ModuleScreenContext context{providers, &router};
      return wrap([build, context](QWidget* parent) { return build(context, parent); });
    }));
  }
  return routes;
}

AppRoute moduleHubRoute(DesktopShellWrapper wrapInDesktopShell) {
  return AppRoute::page(QStringLiteral("/modules"), [wrap = std::move(wrapInDesktopShell)](AppRouter& router,
                                                                                           const RouterState&) {
    // The hub may outlive a router that is rebuilt.
    QPointer<AppRouter> target(&router);
    return wrap([target](QWidget* parent) -> QWidget* {
      return new ModuleHubScreen(
          [target](const QString& location) {
            if (target) target->go(location);
          },
          parent);
    });
  });
}

}  // namespace zelk
