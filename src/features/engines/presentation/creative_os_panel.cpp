/*
 * Turns a brief count and a stage name into two EnginePanel lines; the stage text is shown exactly
 * as passed.
 */
#include "features/engines/presentation/creative_os_panel.h"

namespace zelk {

CreativeOsPanel::CreativeOsPanel(int briefs, const QString& stage, QWidget* parent)
    : EnginePanel(QStringLiteral("Creative OS"),
                  {QStringLiteral("Briefs: %1").arg(briefs),
                  QStringLiteral("Stage: ") + stage},
                  parent) {
  setObjectName(QStringLiteral("CreativeOsPanel"));
}

}  // namespace zelk
