#pragma once
// Where the store's data would be: says plainly that no store is connected.
#include <QWidget>

namespace zelk {

class MarketplaceNotConnected final : public QWidget {
  Q_OBJECT

 public:
  MarketplaceNotConnected(const QString& title, const QString& message, QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;
};


}  // namespace zelk
