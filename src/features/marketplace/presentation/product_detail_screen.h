#pragma once
#include <QWidget>

namespace zelk {

// Where a product would open; none can be chosen yet.
class ProductDetailScreen final : public QWidget {
  Q_OBJECT

 public:
  explicit ProductDetailScreen(QWidget* parent = nullptr);
};

}  // namespace zelk
