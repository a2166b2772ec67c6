/*
 * Turns a session text and an anchor count into EnginePanel lines; the session is shown exactly as
 * passed.
 */
#include "features/engines/presentation/xr_studio_panel.h"

namespace zelk {

XrStudioPanel::XrStudioPanel(const QString& session, int anchors, QWidget* parent)
    : EnginePanel(QStringLiteral("XR Studio"),
                  {QStringLiteral("Session: ") + session,
                  QStringLiteral("Anchors: %1").arg(anchors)},
                  parent) {
  setObjectName(QStringLiteral("XrStudioPanel"));
}

}  // namespace zelk
