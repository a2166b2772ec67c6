#pragma once
// The world's health as six metric cards of a value and a bar.
#include <QWidget>

namespace zelk {

class WorldHealthDashboardScreen final : public QWidget {
  Q_OBJECT

 public:
  explicit WorldHealthDashboardScreen(QWidget* parent = nullptr);
};

}  // namespace zelk
