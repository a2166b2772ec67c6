#pragma once
// The HUD elements of a game, each with a switch that stays on.
#include <QWidget>

namespace zelk {

class HudDesignerScreen final : public QWidget {
  Q_OBJECT

 public:
  explicit HudDesignerScreen(QWidget* parent = nullptr);
};

}  // namespace zelk
