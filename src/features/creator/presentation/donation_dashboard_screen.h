#pragma once
#include <QWidget>

namespace zelk {

// A creator's donation goals and supporters; no payment service is connected.
class DonationDashboardScreen final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kBreakpoint = 900;
  explicit DonationDashboardScreen(QWidget* parent = nullptr);
};

}  // namespace zelk
