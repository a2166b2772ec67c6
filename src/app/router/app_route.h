#pragma once
#include "app/router/route_pattern.h"
#include "core/routing/router_state.h"

#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace zelk {

class AppRouter;

// Builds the screen of a location. The router view takes ownership of the
// widget; nullptr shows an empty page.
using RoutePageBuilder = std::function<QWidget*(AppRouter& router, const RouterState& state)>;
// Returns the location to go to instead, or none to stay.
using RouteRedirect = std::function<std::optional<QString>(const RouterState& state)>;

// One entry of the route list: a path pattern with either a screen or a
// redirect of its own.
struct AppRoute {
  RoutePattern pattern;
  RoutePageBuilder builder;
  RouteRedirect redirect;

  static AppRoute page(const QString& path, RoutePageBuilder builder) {
    return AppRoute{RoutePattern(path), std::move(builder), {}};
  }
  static AppRoute redirecting(const QString& path, RouteRedirect redirect) {
    return AppRoute{RoutePattern(path), {}, std::move(redirect)};
  }
};

}  // namespace zelk
