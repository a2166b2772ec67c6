/*
 * Parks two actions in function-local slots until Qt constructs the application object, then
 * queues the first on its event loop and ties the second to aboutToQuit.
 */
#include "application_hook.h"

#include <QCoreApplication>

namespace zelk {

namespace {

std::function<void()>& pendingStart() {
  static std::function<void()> start;
  return start;
}

std::function<void()>& pendingExit() {
  static std::function<void()> atExit;
  return atExit;
}

void takeAndRun(std::function<void()>& slot) {
  // The slot is emptied before the call, so a second signal finds nothing to run.
  const std::function<void()> action = std::move(slot);
  slot = nullptr;
  if (action) action();
}

// Runs inside the application's constructor, so the rest waits for the
// event loop.
void onApplicationCreated() {
  if (!pendingStart()) return;
  QCoreApplication* application = QCoreApplication::instance();
  QMetaObject::invokeMethod(application, [] { takeAndRun(pendingStart()); }, Qt::QueuedConnection);
  QObject::connect(application, &QCoreApplication::aboutToQuit, application, [] { takeAndRun(pendingExit()); });
}

}  // namespace

void whenApplicationRuns(std::function<void()> action, std::function<void()> atExit) {
  // Both slots are filled before registering, since Qt calls the routine at once if the
  // application already exists.
  pendingStart() = std::move(action);
  pendingExit() = std::move(atExit);
  qAddPreRoutine(&onApplicationCreated);
}

}  // namespace zelk
