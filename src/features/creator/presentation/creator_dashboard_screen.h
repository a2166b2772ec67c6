#pragma once
#include <QWidget>

namespace zelk {

// A fixed preview of the creator's dashboard: what it will count and three
// recent projects.
class CreatorDashboardScreen final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kBreakpoint = 900;
  explicit CreatorDashboardScreen(QWidget* parent = nullptr);
};

}  // namespace zelk
