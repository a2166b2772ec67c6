#pragma once
#include <QWidget>

namespace zelk {

class AppRouter;

// Shown for a location that matches no route or whose redirect chain broke:
// the reason, and a way back to the dashboard.
class RouterErrorPage final : public QWidget {
  Q_OBJECT
 public:
  RouterErrorPage(AppRouter& router, const QString& error, QWidget* parent = nullptr);
};

}  // namespace zelk
