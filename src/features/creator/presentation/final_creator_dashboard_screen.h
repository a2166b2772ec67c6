#pragma once
#include <QWidget>

namespace zelk {

// The creator overview: the creator sidebar beside (or above, when narrow)
// a welcome and four metric tabs.
class FinalCreatorDashboardScreen final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kBreakpoint = 900;
  explicit FinalCreatorDashboardScreen(QWidget* parent = nullptr);
};

}  // namespace zelk
