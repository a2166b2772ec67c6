#pragma once
#include <QWidget>

namespace zelk {

// The creator's own store, with dashes where its figures would be.
class CreatorStoreScreen final : public QWidget {
  Q_OBJECT

 public:
  explicit CreatorStoreScreen(QWidget* parent = nullptr);
};

}  // namespace zelk
