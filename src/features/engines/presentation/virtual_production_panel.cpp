/*
 * Formats shot and take counts and a total length into three EnginePanel lines.
 */
#include "features/engines/presentation/virtual_production_panel.h"

namespace zelk {

// The duration stays in seconds with one decimal, so 90 reads "Total duration: 90.0s", not
// minutes.
VirtualProductionPanel::VirtualProductionPanel(int shots, int takes, double totalDurationSeconds, QWidget* parent)
    : EnginePanel(QStringLiteral("Virtual Production"),
                  {QStringLiteral("Shots: %1").arg(shots),
                  QStringLiteral("Takes: %1").arg(takes),
                  QStringLiteral("Total duration: ") + fixed(totalDurationSeconds, 1) + QStringLiteral("s")},
                  parent) {
  setObjectName(QStringLiteral("VirtualProductionPanel"));
}

}  // namespace zelk
