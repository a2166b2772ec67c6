#pragma once
// The simulation's sections, its clock and a placeholder of the world map.
#include <QWidget>

namespace zelk {

class WorldSimulationWorkspaceScreen final : public QWidget {
  Q_OBJECT

 public:
  explicit WorldSimulationWorkspaceScreen(QWidget* parent = nullptr);
};

}  // namespace zelk
