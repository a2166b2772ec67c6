#pragma once
// A screen's view of one queue: a fixed copy of its jobs, taken when built
// and again after each update, with `changed` after every update.
#include "core/jobs/background_job.h"

#include <QList>
#include <QMetaObject>
#include <QObject>

namespace zelk {

class BackgroundJobQueue;

class BackgroundJobController final : public QObject {
  Q_OBJECT

 public:
  explicit BackgroundJobController(BackgroundJobQueue& queue, QObject* parent = nullptr);
  ~BackgroundJobController() override;

  QList<BackgroundJob> jobs() const { return m_jobs; }
  int activeCount() const;

  // Stops following the queue, then lets go of its own listeners.
  void dispose();

 Q_SIGNALS:
  void changed();

 private:
  void copyJobs();

  BackgroundJobQueue& m_queue;
  QMetaObject::Connection m_subscription;
  QList<BackgroundJob> m_jobs;
};

}  // namespace zelk
