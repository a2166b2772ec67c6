#pragma once
// Routes whose screens are plain labels named after their pattern, so tests
// can tell which route a router view shows.
#include "app/router/app_route.h"

#include <QLabel>
#include <QStringList>

#include <vector>

namespace zelk::testing {

inline AppRoute labelRoute(const QString& path) {
  return AppRoute::page(path, [path](AppRouter&, const RouterState& state) {
    auto* label = new QLabel(state.location);
    label->setObjectName(path);
    return label;
  });
}

inline std::vector<AppRoute> labelRoutes(const QStringList& paths) {
  std::vector<AppRoute> routes;
  for (const QString& path : paths) routes.push_back(labelRoute(path));
  return routes;
}

}  // namespace zelk::testing
