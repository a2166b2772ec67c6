/*
 * Shows one page at a time, either the task centre of the current queue or a page asking for a
 * project. The watcher calls refresh(), which reads the queue provider and swaps the page when the
 * queue has changed. The screen's own shared pointer keeps the queue alive for as long as a page
 * refers to it.
 */
#include "features/task_center/presentation/project_task_center_screen.h"

#include "core/jobs/background_job_queue.h"
#include "core/state/provider_watcher.h"
#include "design_system/zelk_app_bar.h"
#include "design_system/zelk_qt_style.h"
#include "features/task_center/application/current_project_job_queue_provider.h"
#include "features/task_center/presentation/queue_task_center.h"

#include <QLabel>
#include <QVBoxLayout>

namespace zelk {

namespace {

QWidget* noProjectPage() {
  auto* page = new QWidget;
  page->setObjectName(QStringLiteral("task-center-no-project"));
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(new ZelkAppBar(QStringLiteral("TASK CENTER"), page));
  auto* text = new QLabel(QStringLiteral("Open a project to see its background tasks."), page);
  text->setObjectName(QStringLiteral("task-center-no-project-text"));
  text->setAlignment(Qt::AlignCenter);
  text->setWordWrap(true);
  setTextRole(text, ZelkTextRole::bodyLarge);
  layout->addWidget(text, 1);
  return page;
}

}  // namespace

ProjectTaskCenterScreen::ProjectTaskCenterScreen(ProviderContainer& providers, QWidget* parent)
    : QWidget(parent), m_watcher(new ProviderWatcher(providers, this, [this] { refresh(); })) {
  setObjectName(QStringLiteral("ProjectTaskCenterScreen"));
  setAttribute(Qt::WA_StyledBackground);
  setSurfaceRole(this, QStringLiteral("canvas"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  // Has to follow the creation of the layout, since refresh() adds its page through layout().
  m_watcher->refreshNow();
}

// Left to QWidget's destructor, the page would be deleted only after the member m_queue had let go
// of the queue.
ProjectTaskCenterScreen::~ProjectTaskCenterScreen() {
  // The task centre's controller stops following the queue before the
  // queue can go.
  delete m_page;
}

void ProjectTaskCenterScreen::refresh() {
  std::shared_ptr<BackgroundJobQueue> queue = m_watcher->watch(currentProjectJobQueueProvider);
  // The test on m_page lets the first call through when no project is open: both pointers are null
  // then and would count as unchanged.
  if (m_page != nullptr && queue == m_queue) return;
  // The old page goes while m_queue still holds the old queue; assigning m_queue first could free
  // a queue the page still refers to.
  delete m_page;
  m_queueCenter = nullptr;
  m_queue = std::move(queue);
  if (m_queue) {
    m_queueCenter = new QueueTaskCenter(*m_queue);
    m_page = m_queueCenter;
  } else {
    m_page = noProjectPage();
  }
  layout()->addWidget(m_page);
}

}  // namespace zelk
