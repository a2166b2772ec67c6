#pragma once
// The product tour's stops; the tour itself cannot be started yet.
#include <QWidget>

namespace zelk {

class OptionalTourScreen final : public QWidget {
  Q_OBJECT

 public:
  explicit OptionalTourScreen(QWidget* parent = nullptr);
};

}  // namespace zelk
