/*
 * Shows one snapshot's executions as rows in a titled page, or a centred text when there are none.
 * The snapshot is read during construction and the class keeps no reference to it, so later
 * executions need a new screen.
 */
#include "features/workflow_screens/presentation/execution_monitor_screen.h"

#include "design_system/zelk_palette.h"
#include "features/studio/presentation/module_screen_kit.h"

#include <QScrollArea>
#include <QVBoxLayout>

namespace zelk {

ExecutionMonitorScreen::ExecutionMonitorScreen(const WorkflowMonitorSnapshot& snapshot, QWidget* parent)
    : QWidget(parent) {
  setObjectName(QStringLiteral("ExecutionMonitorScreen"));
  QWidget* body = nullptr;
  if (snapshot.executions.empty()) {
    body = centredText(QStringLiteral("No executions"));
  } else {
    QVBoxLayout* column = nullptr;
    body = scrollingColumn(&column, 8, 0);
    for (const WorkflowMonitorSnapshot::Execution& execution : snapshot.executions) {
      // An execution "e7" of workflow "wf-backup" with status "running" gives the texts
      // "wf-backup" and "e7 · running".
      QWidget* row = listRow(QStringLiteral("workflow_account_tree"),
                             [](const ZelkPalette& palette) { return palette.textSecondary; }, execution.workflow,
                             execution.id + QStringLiteral(" · ") + execution.status);
      row->setObjectName(QStringLiteral("execution-") + execution.id);
      column->addWidget(row);
    }
  }
  modulePage(QStringLiteral("Execution Monitor"), body, nullptr, this);
}

}  // namespace zelk
