/*
 * Shows the number of active jobs and an empty note on a scrolling page under an app bar. The
 * controller's changed signal runs refresh(), which reads both facts anew, so the screen keeps no
 * copy of the jobs. The controller is held by reference and must outlive the screen.
 */
#include "features/task_center/presentation/task_center_screen.h"

#include "core/jobs/background_job_controller.h"
#include "design_system/zelk_app_bar.h"
#include "design_system/zelk_qt_style.h"

#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace zelk {

TaskCenterScreen::TaskCenterScreen(BackgroundJobController& controller, QWidget* parent)
    : QWidget(parent), m_controller(controller), m_count(new QLabel), m_empty(new QLabel) {
  setObjectName(QStringLiteral("TaskCenterScreen"));
  m_count->setObjectName(QStringLiteral("taskCenterActiveCount"));
  setTextRole(m_count, ZelkTextRole::titleMedium);
  m_empty->setObjectName(QStringLiteral("taskCenterEmpty"));
  m_empty->setText(QStringLiteral("No background tasks"));
  setTextRole(m_empty, ZelkTextRole::bodyMedium);

  auto* body = new QWidget;
  auto* list = new QVBoxLayout(body);
  list->setContentsMargins(16, 16, 16, 16);
  list->setSpacing(0);
  list->addWidget(m_count);
  list->addSpacing(12);
  list->addWidget(m_empty);
  // Takes up the spare height, so the labels stay at the top of a tall viewport.
  list->addStretch();

  auto* scroll = new QScrollArea;
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setWidget(body);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(new ZelkAppBar(QStringLiteral("TASK CENTER")));
  layout->addWidget(scroll, 1);

  connect(&m_controller, &BackgroundJobController::changed, this, &TaskCenterScreen::refresh);
  // The signal reports later changes only; this first call fills the count and settles whether the
  // note is visible.
  refresh();
}

// The two labels follow different facts. With three jobs listed and none of them active, the count
// reads "Tasks 0" while the note stays hidden.
void TaskCenterScreen::refresh() {
  m_count->setText(QStringLiteral("Tasks ") + QString::number(m_controller.activeCount()));
  m_empty->setVisible(m_controller.jobs().isEmpty());
}

}  // namespace zelk
