/*
 * Formats a playback position and a track count into two EnginePanel lines.
 */
#include "features/engines/presentation/animation_preview_panel.h"

namespace zelk {

// Both times keep two decimals: 1.5 and 10 give "Time: 1.50s / 10.00s".
AnimationPreviewPanel::AnimationPreviewPanel(double timeSeconds, double durationSeconds, int tracks, QWidget* parent)
    : EnginePanel(QStringLiteral("Animation Preview"),
                  {QStringLiteral("Time: ") + fixed(timeSeconds, 2) + QStringLiteral("s / ") + fixed(durationSeconds, 2) + QStringLiteral("s"),
                  QStringLiteral("Tracks: %1").arg(tracks)},
                  parent) {
  setObjectName(QStringLiteral("AnimationPreviewPanel"));
}

}  // namespace zelk
