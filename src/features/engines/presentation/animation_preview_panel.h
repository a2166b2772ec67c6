/*
 * Declares a panel whose time and track figures are set once, at construction.
 */
#pragma once
#include "features/engines/presentation/engine_panel.h"

namespace zelk {

class AnimationPreviewPanel : public EnginePanel {
  Q_OBJECT

 public:
  AnimationPreviewPanel(double timeSeconds, double durationSeconds, int tracks, QWidget* parent = nullptr);
};

}  // namespace zelk
