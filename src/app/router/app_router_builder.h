#pragma once
#include "app/router/app_route.h"
#include "core/auth/auth_state_value.h"

#include <QString>

#include <memory>
#include <vector>

namespace zelk {

class AppRouter;
class NavigationHistoryController;
class RouterRefresh;

// What the app's router is built from; the provider of the router fills it
// anew whenever the sign-in state changes.
struct AppRouterSetup {
  // The sign-in state the redirect reads.
  AuthStateReader authState;
  // The route table.
  std::vector<AppRoute> routes;
  // Fires when the sign-in state changes; may be null.
  RouterRefresh* refresh = nullptr;
  // The one history of the run; may be null.
  NavigationHistoryController* history = nullptr;
  // The route the platform asked to start at.
  QString platformStartRoute = QStringLiteral("/");
};

// "/splash?intro=1" when the platform asks for "/" (or nothing), else the
// platform's route.
QString appInitialLocation(const QString& platformStartRoute);

// The app's router: a capability guard with every gated capability of this
// build allowed, the app's redirect, a redirect limit of 5, and the history
// attached until the router is destroyed. Not started yet.
std::unique_ptr<AppRouter> buildAppRouter(AppRouterSetup setup);

}  // namespace zelk
