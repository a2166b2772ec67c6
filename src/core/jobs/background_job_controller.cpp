/*
 * Mirrors a queue's jobs into a list of its own, which holds the state of the last update until
 * the next one replaces it.
 */
#include "core/jobs/background_job_controller.h"

#include "core/jobs/background_job_queue.h"

namespace zelk {

BackgroundJobController::BackgroundJobController(BackgroundJobQueue& queue, QObject* parent)
    : QObject(parent), m_queue(queue) {
  m_subscription = connect(&m_queue, &BackgroundJobQueue::updated, this, [this] {
    // Copied before the signal, so a listener that calls jobs() or activeCount() sees the update
    // it is told of.
    copyJobs();
    Q_EMIT changed();
  });
  copyJobs();
}

BackgroundJobController::~BackgroundJobController() { dispose(); }

void BackgroundJobController::copyJobs() {
  m_jobs = QList<BackgroundJob>(m_queue.jobs().begin(), m_queue.jobs().end());
}

int BackgroundJobController::activeCount() const {
  return static_cast<int>(std::count_if(m_jobs.begin(), m_jobs.end(), [](const BackgroundJob& job) {
    return job.isActive();
  }));
}

// The last copy stays readable afterwards.
void BackgroundJobController::dispose() {
  disconnect(m_subscription);
  disconnect(this, &BackgroundJobController::changed, nullptr, nullptr);
}

}  // namespace zelk
