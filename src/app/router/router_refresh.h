#pragma once
#include <QObject>

namespace zelk {

// The router's change signal: whoever owns the inputs of the redirect calls
// notify() when they change, and the router runs the redirect again for the
// location it shows.
class RouterRefresh final : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;
  void notify() { Q_EMIT refreshRequested(); }

 Q_SIGNALS:
  void refreshRequested();
};

}  // namespace zelk
