#include "app/navigation/attach_navigation_history.h"

#include "app/router/app_router.h"

#include <QMetaObject>

#include <memory>

namespace zelk {

std::function<void()> attachNavigationHistory(AppRouter& router, std::function<void(const QString&)> record) {
  auto detached = std::make_shared<bool>(false);
  AppRouter* source = &router;
  const QMetaObject::Connection connection =
      QObject::connect(source, &AppRouter::locationChanged, source, [source, detached, record] {
        const std::optional<QString> location = source->currentLocation();
        if (!location) return;
        // The router is the context, so a call still queued when it goes
        // away is dropped.
        QMetaObject::invokeMethod(
            source,
            [detached, record, text = *location] {
              if (!*detached) record(text);
            },
            Qt::QueuedConnection);
      });
  return [detached, connection] {
    *detached = true;
    QObject::disconnect(connection);
  };
}

}  // namespace zelk
