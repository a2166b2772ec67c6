/*
 * Assembles the router from its setup: guard and sign-in reader become the redirect, the start
 * route becomes the initial location, and the history is hooked on last, once the router exists.
 */
#include "app/router/app_router_builder.h"

#include "app/navigation/attach_navigation_history.h"
#include "app/navigation/navigation_history_controller.h"
#include "app/router/app_redirect.h"
#include "app/router/app_router.h"
#include "app/router/route_location.h"
#include "core/capabilities/route_capability_guard.h"

#include <QPointer>

namespace zelk {

namespace {

constexpr int kRedirectLimit = 5;

}  // namespace

QString appInitialLocation(const QString& platformStartRoute) {
  const RouteLocation start = RouteLocation::parse(platformStartRoute);
  // A start route without a path gets a slash in front: "" becomes "/", which the next line turns
  // into the splash location.
  const QString location = start.path().isEmpty() ? RouteLocation::parse("/" + platformStartRoute).text() : start.text();
  if (location == QLatin1String("/")) return QStringLiteral("/splash?intro=1");
  return location;
}

std::unique_ptr<AppRouter> buildAppRouter(AppRouterSetup setup) {
  auto guard = std::make_shared<const RouteCapabilityGuard>(buildAppRouteGuard());
  AppRouterConfig config;
  config.routes = std::move(setup.routes);
  config.redirect = makeAppRedirect(std::move(setup.authState), std::move(guard));
  config.refresh = setup.refresh;
  config.redirectLimit = kRedirectLimit;
  config.initialLocation = appInitialLocation(setup.platformStartRoute);
  auto router = std::make_unique<AppRouter>(std::move(config));
  if (setup.history != nullptr) {
    // The history may be destroyed before the router; the guarded pointer then reads as null and
    // locations simply go unrecorded.
    QPointer<NavigationHistoryController> history(setup.history);
    router->addDisposeAction(attachNavigationHistory(*router, [history](const QString& location) {
      if (history) history->record(location);
    }));
  }
  return router;
}

}  // namespace zelk
