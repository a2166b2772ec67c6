/*
 * Declares a panel for draw counts and a resolution, both given at construction.
 */
#pragma once
#include "features/engines/presentation/engine_panel.h"

namespace zelk {

class RenderPreviewPanel : public EnginePanel {
  Q_OBJECT

 public:
  RenderPreviewPanel(int drawCalls, int culled, int width, int height, QWidget* parent = nullptr);
};

}  // namespace zelk
