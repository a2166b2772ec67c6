/*
 * Wraps a new AgentPlatformPanel in margins on a canvas-coloured page and passes both counts
 * straight to it.
 */
#include "features/agents/presentation/agent_platform_page.h"

#include "design_system/zelk_qt_style.h"
#include "features/agents/presentation/agent_platform_panel.h"

#include <QVBoxLayout>

namespace zelk {

AgentPlatformPage::AgentPlatformPage(int agentCount, int runningCount, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("agent-platform-page"));
  // Without this attribute a QWidget subclass does not paint a style sheet background.
  setAttribute(Qt::WA_StyledBackground, true);
  setSurfaceRole(this, QStringLiteral("canvas"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(32, 28, 32, 28);
  column->addWidget(new AgentPlatformPanel(agentCount, runningCount));
  // The stretch takes the spare height and keeps the panel at the top.
  column->addStretch(1);
}

}  // namespace zelk
