#pragma once
// Decides when generation jobs run: at most two at a time, highest priority
// first, each in its own execution on the UI thread. Keeps every job's
// in-memory status so that jobs can be cancelled and failed ones retried.
#include "core/async/completer.h"
#include "features/ai/domain/generation_job.h"

#include <QHash>
#include <QSet>

#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>
#include <vector>

namespace zelk {

class GenerationQueue {
 public:
  using JobCallback = std::function<QCoro::Task<void>(GenerationJob)>;
  static constexpr int kConcurrency = 2;

  GenerationQueue(JobCallback execute, JobCallback cancel);

  // Records the job and appends it to the pending list; starts nothing.
  void enqueue(GenerationJob job);
  // Runs jobs until the pending list and the running set are empty. A call
  // during a drain returns at once; the running drain picks up its jobs.
  QCoro::Task<void> drain();
  // True when the job was waiting or running and is now cancelled. A
  // running job's slot is freed at once, before its provider has stopped.
  QCoro::Task<bool> cancel(QString jobId);
  // True when a job that failed here was put back at the end of the list.
  bool retry(const QString& jobId);

  std::optional<GenerationJobStatus> statusOf(const QString& jobId) const;
  bool isDraining() const { return m_draining; }
  int runningCount() const { return static_cast<int>(m_running.size()); }

 private:
  QCoro::Task<void> runExecution(GenerationJob job);
  void leaveRunning(const QString& jobId);

  JobCallback m_execute;
  JobCallback m_cancel;
  std::vector<GenerationJob> m_pending;
  QHash<QString, GenerationJob> m_jobs;
  QHash<QString, GenerationJobStatus> m_statuses;
  QSet<QString> m_cancelled;
  QSet<QString> m_running;
  bool m_draining = false;
  // Completed when a running job leaves its slot.
  std::optional<Completer<void>> m_slotFreed;
};

}  // namespace zelk
