#pragma once
// Runs the event loop until a condition holds, for tests of screens and
// providers.
#include "support/async/blocking_wait.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <functional>

namespace zelk::testing {

// Runs the event loop until `done` holds; false when it still does not after
// a guard time (never a measurement). A test that expects the wait to end
// at once may give a shorter guard, so that a fault fails it sooner.
inline bool waitUntil(const std::function<bool()>& done, qint64 guardMilliseconds = kHangGuardMilliseconds) {
  QElapsedTimer guard;
  guard.start();
  while (!done()) {
    if (guard.elapsed() > guardMilliseconds) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  return true;
}

}  // namespace zelk::testing
