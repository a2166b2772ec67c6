#pragma once
#include <QWidget>

namespace zelk {

// The support page: how creators can be supported, and that no payment service is connected.
class DonationScreen final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kBreakpoint = 900;
  explicit DonationScreen(QWidget* parent = nullptr);
};

}  // namespace zelk
