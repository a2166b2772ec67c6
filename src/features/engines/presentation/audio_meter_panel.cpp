/*
 * Formats two decibel levels into EnginePanel lines.
 */
#include "features/engines/presentation/audio_meter_panel.h"

namespace zelk {

// One decimal is kept even for whole values, so -18 reads "RMS: -18.0 dB".
AudioMeterPanel::AudioMeterPanel(double rmsDb, double gainDb, QWidget* parent)
    : EnginePanel(QStringLiteral("Audio Meter"),
                  {QStringLiteral("RMS: ") + fixed(rmsDb, 1) + QStringLiteral(" dB"),
                  QStringLiteral("Gain: ") + fixed(gainDb, 1) + QStringLiteral(" dB")},
                  parent) {
  setObjectName(QStringLiteral("AudioMeterPanel"));
}

}  // namespace zelk
