/*
 * Formats draw statistics and an output size into three EnginePanel lines.
 */
#include "features/engines/presentation/render_preview_panel.h"

namespace zelk {

// Width fills the first place and height the second: 1920 and 1080 give "Resolution: 1920x1080".
RenderPreviewPanel::RenderPreviewPanel(int drawCalls, int culled, int width, int height, QWidget* parent)
    : EnginePanel(QStringLiteral("Render Preview"),
                  {QStringLiteral("Draw calls: %1").arg(drawCalls),
                  QStringLiteral("Culled: %1").arg(culled),
                  QStringLiteral("Resolution: %1x%2").arg(width).arg(height)},
                  parent) {
  setObjectName(QStringLiteral("RenderPreviewPanel"));
}

}  // namespace zelk
