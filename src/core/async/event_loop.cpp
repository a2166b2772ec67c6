#include "core/async/event_loop.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace zelk::async {

void post(std::function<void()> work) { post(QCoreApplication::instance(), std::move(work)); }

void post(QObject* context, std::function<void()> work) {
  if (context == nullptr) {
    // No application object (start-up or shut-down): nothing can be queued.
    work();
    return;
  }
  QMetaObject::invokeMethod(context, std::move(work), Qt::QueuedConnection);
}

}  // namespace zelk::async
