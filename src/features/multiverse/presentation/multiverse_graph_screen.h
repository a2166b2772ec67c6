#pragma once
// The universes as nodes under a zoom bar whose slider stays at its maximum.
#include <QWidget>

namespace zelk {

class MultiverseGraphScreen final : public QWidget {
  Q_OBJECT

 public:
  explicit MultiverseGraphScreen(QWidget* parent = nullptr);
};

}  // namespace zelk
