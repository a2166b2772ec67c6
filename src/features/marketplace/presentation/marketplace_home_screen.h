#pragma once
#include <QWidget>

namespace zelk {

// The marketplace's front page: no store is connected, only its categories.
class MarketplaceHomeScreen final : public QWidget {
  Q_OBJECT

 public:
  explicit MarketplaceHomeScreen(QWidget* parent = nullptr);
};

}  // namespace zelk
