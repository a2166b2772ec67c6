#pragma once
// How dashboard views move: `go` replaces the current location, `push`
// opens on top of it.
#include <QString>

#include <functional>

namespace zelk {

struct DashboardNavigation {
  std::function<void(const QString&)> go;
  std::function<void(const QString&)> push;

  void goTo(const QString& location) const {
    if (go) go(location);
  }
  void pushTo(const QString& location) const {
    if (push) push(location);
  }
};

// "/studio/" and the project id as one percent-encoded URI component.
QString studioLocation(const QString& projectId);

}  // namespace zelk
