#pragma once
#include <QString>

#include <functional>

namespace zelk {

class AppRouter;

// Calls `record` with each location the router shows. Recording is deferred
// to the event loop so the history never changes while the router is still
// notifying its listeners. Returns the detach action; destroying the router
// detaches as well.
std::function<void()> attachNavigationHistory(AppRouter& router, std::function<void(const QString&)> record);

}  // namespace zelk
