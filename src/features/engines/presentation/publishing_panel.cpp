/*
 * Turns a channel count and a release text into EnginePanel lines; an empty release leaves just
 * the "Latest release: " label.
 */
#include "features/engines/presentation/publishing_panel.h"

namespace zelk {

PublishingPanel::PublishingPanel(int channels, const QString& latestRelease, QWidget* parent)
    : EnginePanel(QStringLiteral("Publishing"),
                  {QStringLiteral("Channels: %1").arg(channels),
                  QStringLiteral("Latest release: ") + latestRelease},
                  parent) {
  setObjectName(QStringLiteral("PublishingPanel"));
}

}  // namespace zelk
