#pragma once
// The game editor's overview: its world, a view of it and an inspector.
#include <QWidget>

namespace zelk {

class GameCreationDashboardScreen final : public QWidget {
  Q_OBJECT

 public:
  explicit GameCreationDashboardScreen(QWidget* parent = nullptr);
};

}  // namespace zelk
