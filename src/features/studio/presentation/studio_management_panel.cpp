/*
 * Builds two display widgets from values handed to their constructors: a studio's name and plan,
 * and a page that shows them above agent, task and workspace lines. The page keeps its app bar
 * outside the scroll area, so the bar stays in place while the lines move. Neither class stores
 * the values or has a setter, so changed figures need a new widget.
 */
#include "features/studio/presentation/studio_management_panel.h"

#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include "design_system/zelk_app_bar.h"
#include "features/agents/presentation/agent_platform_panel.h"

namespace zelk {

StudioManagementPanel::StudioManagementPanel(const QString& studioName, const QString& plan, QWidget* parent)
    : QWidget(parent) {
  auto* layout = new QVBoxLayout(this);
  layout->setAlignment(Qt::AlignTop | Qt::AlignLeading);
  auto* title = new QLabel(studioName);
  QFont font = title->font();
  // QFont gives -1 as the pixel size when the font was set in points, hence the fixed 22 for that
  // case. Otherwise the size grows by half in whole numbers: 14 gives 21, and 15 gives 22.
  font.setPixelSize(font.pixelSize() > 0 ? font.pixelSize() * 3 / 2 : 22);
  title->setFont(font);
  layout->addWidget(title);
  layout->addWidget(new QLabel(QStringLiteral("Plan: ") + plan));
}

StudioCommandCenter::StudioCommandCenter(const Figures& figures, QWidget* parent) : QWidget(parent) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(new ZelkAppBar(QStringLiteral("STUDIO COMMAND CENTER")));
  auto* scroll = new QScrollArea;
  // Lets the list follow the viewport's width; without it the list would stay at its own size.
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  auto* list = new QWidget;
  auto* column = new QVBoxLayout(list);
  column->setAlignment(Qt::AlignTop);
  // Its own page keeps a margin; here the column's margin lines it up with
  // the blocks below it.
  auto* management = new StudioManagementPanel(figures.studioName, figures.plan);
  management->layout()->setContentsMargins(0, 0, 0, 0);
  column->addWidget(management);
  column->addWidget(new AgentPlatformPanel(figures.agentCount, figures.runningAgentCount));
  column->addWidget(new QLabel(QStringLiteral("Tasks: %1").arg(figures.taskCount)));
  column->addWidget(new QLabel(QStringLiteral("Workspace: ") + figures.workspaceName));
  scroll->setWidget(list);
  layout->addWidget(scroll, 1);
}

}  // namespace zelk
