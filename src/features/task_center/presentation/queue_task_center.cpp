/*
 * Puts one controller and one screen over a queue that is held by reference, so the queue must
 * outlive this widget.
 */
#include "features/task_center/presentation/queue_task_center.h"

#include "core/jobs/background_job_controller.h"
#include "features/task_center/presentation/task_center_screen.h"

#include <QVBoxLayout>

namespace zelk {

QueueTaskCenter::QueueTaskCenter(BackgroundJobQueue& queue, QWidget* parent)
    : QWidget(parent), m_queue(queue), m_controller(std::make_unique<BackgroundJobController>(queue)) {
  m_screen = new TaskCenterScreen(*m_controller, this);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(m_screen);
}

// Without the explicit delete, QWidget would destroy the child screen only after m_controller had
// already been freed.
QueueTaskCenter::~QueueTaskCenter() {
  // The screen goes first: it listens to the controller.
  delete m_screen;
  m_controller->dispose();
}

}  // namespace zelk
