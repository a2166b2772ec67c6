#pragma once
#include "core/routing/router_state.h"

#include <QString>
#include <QtGlobal>

namespace zelk {

// One entry of the router's page stack: a matched route, or the failure page
// when nothing matched or the redirect chain broke.
struct RouterPage {
  // New for every navigation, so a view can tell a fresh showing of the same
  // location from the page it already holds.
  quint64 id = 0;
  RouterState state;
  // Index into the router's route list; -1 on the failure page.
  int routeIndex = -1;
  // Why the navigation failed; empty when a route matched.
  QString error;

  bool isFailure() const { return routeIndex < 0; }
};

}  // namespace zelk
