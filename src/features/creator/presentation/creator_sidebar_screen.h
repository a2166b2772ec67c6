#pragma once
#include <QWidget>

namespace zelk {

// The creator sidebar on its own: a 240-wide panel beside an empty area.
class CreatorSidebarScreen final : public QWidget {
  Q_OBJECT

 public:
  explicit CreatorSidebarScreen(QWidget* parent = nullptr);
};

}  // namespace zelk
