#pragma once
// The multiverse's sections beside its list of universes.
#include <QWidget>

namespace zelk {

class MultiverseWorkspaceScreen final : public QWidget {
  Q_OBJECT

 public:
  explicit MultiverseWorkspaceScreen(QWidget* parent = nullptr);
};

}  // namespace zelk
