#include "app/router/app_routes.h"

namespace zelk {

std::vector<AppRoute> appRoutes() {
  std::vector<AppRoute> routes;
  routes.push_back(AppRoute::redirecting(QStringLiteral("/authentication"),
                                         [](const RouterState&) { return QStringLiteral("/login"); }));
  // Older links to the account centre keep their query (the tab to open).
  routes.push_back(AppRoute::redirecting(QStringLiteral("/account-cloud"), [](const RouterState& state) {
    const qsizetype question = state.location.indexOf(QLatin1Char('?'));
    return QStringLiteral("/account/cloud-center") + (question < 0 ? QString() : state.location.mid(question));
  }));
  return routes;
}

}  // namespace zelk
