/*
 * Each round delivers posted events first, then processes the loop without waiting for more.
 */
#include "support/async/blocking_wait.h"

namespace zelk::testing {

void drainEvents(int rounds) {
  for (int round = 0; round < rounds; ++round) {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
  }
}

}  // namespace zelk::testing
