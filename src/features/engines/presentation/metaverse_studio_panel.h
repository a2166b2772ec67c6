/*
 * Declares a panel that takes its world and zone counts at construction.
 */
#pragma once
#include "features/engines/presentation/engine_panel.h"

namespace zelk {

class MetaverseStudioPanel : public EnginePanel {
  Q_OBJECT

 public:
  MetaverseStudioPanel(int worlds, int zones, QWidget* parent = nullptr);
};

}  // namespace zelk
