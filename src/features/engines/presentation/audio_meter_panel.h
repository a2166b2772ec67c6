/*
 * Declares a panel showing two levels passed in as decibels.
 */
#pragma once
#include "features/engines/presentation/engine_panel.h"

namespace zelk {

class AudioMeterPanel : public EnginePanel {
  Q_OBJECT

 public:
  AudioMeterPanel(double rmsDb, double gainDb, QWidget* parent = nullptr);
};

}  // namespace zelk
