/*
 * Declares a panel for two counts and a duration passed in as seconds.
 */
#pragma once
#include "features/engines/presentation/engine_panel.h"

namespace zelk {

class VirtualProductionPanel : public EnginePanel {
  Q_OBJECT

 public:
  VirtualProductionPanel(int shots, int takes, double totalDurationSeconds, QWidget* parent = nullptr);
};

}  // namespace zelk
