/*
 * Declares a panel that takes its session text and anchor count at construction.
 */
#pragma once
#include "features/engines/presentation/engine_panel.h"

namespace zelk {

class XrStudioPanel : public EnginePanel {
  Q_OBJECT

 public:
  XrStudioPanel(const QString& session, int anchors, QWidget* parent = nullptr);
};

}  // namespace zelk
