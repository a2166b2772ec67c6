/*
 * Shows a title and two counts as labels whose texts are set once, in the constructor, so new
 * figures need a new panel.
 */
#include "features/agents/presentation/agent_platform_panel.h"

#include <QLabel>
#include <QVBoxLayout>

namespace zelk {

AgentPlatformPanel::AgentPlatformPanel(int agentCount, int runningCount, QWidget* parent) : QWidget(parent) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->setAlignment(Qt::AlignTop | Qt::AlignLeading);
  // The labels are created without a parent; addWidget hands them to the panel, which then deletes
  // them.
  auto* title = new QLabel(QStringLiteral("AI Agents"));
  title->setObjectName(QStringLiteral("agent-platform-title"));
  // This is a copy of the label's font, so the new size counts only after setFont.
  QFont font = title->font();
  font.setPixelSize(20);
  title->setFont(font);
  layout->addWidget(title);
  layout->addSpacing(12);
  auto* agents = new QLabel(QStringLiteral("Agents: %1").arg(agentCount));
  agents->setObjectName(QStringLiteral("agent-platform-agents"));
  layout->addWidget(agents);
  auto* running = new QLabel(QStringLiteral("Running: %1").arg(runningCount));
  running->setObjectName(QStringLiteral("agent-platform-running"));
  layout->addWidget(running);
}

}  // namespace zelk
