#pragma once
// The level editor: placeable assets, the 3D world and an inspector.
#include <QWidget>

namespace zelk {

class LevelEditorScreen final : public QWidget {
  Q_OBJECT

 public:
  explicit LevelEditorScreen(QWidget* parent = nullptr);
};

}  // namespace zelk
