/*
 * Turns a world count and a zone count into EnginePanel lines, in the order in which lines()
 * returns them.
 */
#include "features/engines/presentation/metaverse_studio_panel.h"

namespace zelk {

MetaverseStudioPanel::MetaverseStudioPanel(int worlds, int zones, QWidget* parent)
    : EnginePanel(QStringLiteral("Metaverse Studio"),
                  {QStringLiteral("Worlds: %1").arg(worlds),
                  QStringLiteral("Zones: %1").arg(zones)},
                  parent) {
  setObjectName(QStringLiteral("MetaverseStudioPanel"));
}

}  // namespace zelk
