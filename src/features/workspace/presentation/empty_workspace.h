#pragma once
// The centre pane's body while no project is open.
#include <QWidget>

namespace zelk {

class EmptyWorkspace final : public QWidget {
  Q_OBJECT

 public:
  explicit EmptyWorkspace(QWidget* parent = nullptr);
};

}  // namespace zelk
