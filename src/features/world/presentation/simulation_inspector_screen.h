#pragma once
// The statistics of one inspected place.
#include <QWidget>

namespace zelk {

class SimulationInspectorScreen final : public QWidget {
  Q_OBJECT

 public:
  explicit SimulationInspectorScreen(QWidget* parent = nullptr);
};

}  // namespace zelk
