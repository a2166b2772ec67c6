/*
 * Declares a panel whose brief count and stage are given at construction.
 */
#pragma once
#include "features/engines/presentation/engine_panel.h"

namespace zelk {

class CreativeOsPanel : public EnginePanel {
  Q_OBJECT

 public:
  CreativeOsPanel(int briefs, const QString& stage, QWidget* parent = nullptr);
};

}  // namespace zelk
