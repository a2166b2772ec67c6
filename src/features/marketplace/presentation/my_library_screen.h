#pragma once
#include <QWidget>

namespace zelk {

// Installed items and their updates; nothing can be installed yet.
class MyLibraryScreen final : public QWidget {
  Q_OBJECT

 public:
  explicit MyLibraryScreen(QWidget* parent = nullptr);
};

}  // namespace zelk
