/*
 * Declares a panel that takes its channel count and release text at construction.
 */
#pragma once
#include "features/engines/presentation/engine_panel.h"

namespace zelk {

class PublishingPanel : public EnginePanel {
  Q_OBJECT

 public:
  PublishingPanel(int channels, const QString& latestRelease, QWidget* parent = nullptr);
};

}  // namespace zelk
