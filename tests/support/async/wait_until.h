#pragma once
// Runs the event loop until a condition holds, for tests of screens and
// providers.
#include "support/async/blocking_wait.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <functional>

namespace zelk::testing {

// Runs the event loop until `done` holds; false when it still does not after
// a guard time (never a measurement).
inline bool waitUntil(const std::function<bool()>& done) {
  QElapsedTimer guard;
  guard.start();
  while (!done()) {
    if (guard.elapsed() > kHangGuardMilliseconds) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  return true;
}

}  // namespace zelk::testing
