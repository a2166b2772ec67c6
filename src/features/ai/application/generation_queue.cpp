/*
 * Schedules jobs through a pending list and a set of running ids, which drain(), cancel() and
 * retry() share by job id. A drain round fills the free slots, then sleeps on a one-shot completer
 * that leaveRunning() completes when a job ends or is cancelled. The status map and the cancelled
 * marks settle races between the two: a cancelled job keeps that status however its execution
 * ends. Neither enqueue() nor retry() starts work, so a caller must run drain() afterwards unless
 * one is already under way.
 */
#include "features/ai/application/generation_queue.h"

#include "core/async/launch.h"

#include <algorithm>

namespace zelk {

GenerationQueue::GenerationQueue(JobCallback execute, JobCallback cancel)
    : m_execute(std::move(execute)), m_cancel(std::move(cancel)) {}

void GenerationQueue::enqueue(GenerationJob job) {
  m_jobs.insert(job.jobId, job);
  m_statuses.insert(job.jobId, job.status);
  m_pending.push_back(std::move(job));
}

std::optional<GenerationJobStatus> GenerationQueue::statusOf(const QString& jobId) const {
  const auto found = m_statuses.constFind(jobId);
  if (found == m_statuses.constEnd()) return std::nullopt;
  return *found;
}

QCoro::Task<void> GenerationQueue::drain() {
  if (m_draining) co_return;
  m_draining = true;
  try {
    while (!m_pending.empty() || !m_running.isEmpty()) {
      // A completer fires once, so each round gets a new one. Its future is taken before any
      // launch, so a job that ends inside launch() still wakes the wait below.
      m_slotFreed.emplace();
      const SharedFuture<void> slotFreed = m_slotFreed->future();
      while (!m_pending.empty() && m_running.size() < kConcurrency) {
        // Sorted again before each start, since the list may have grown. The sort is stable, so
        // equal priorities keep list order: stored positions 0, 2, 2 start as second, third,
        // first.
        std::stable_sort(m_pending.begin(), m_pending.end(), [](const GenerationJob& a, const GenerationJob& b) {
          return toStoredPosition(a.priority) > toStoredPosition(b.priority);
        });
        GenerationJob job = std::move(m_pending.front());
        m_pending.erase(m_pending.begin());
        if (m_cancelled.contains(job.jobId)) continue;
        m_statuses.insert(job.jobId, GenerationJobStatus::running);
        m_running.insert(job.jobId);
        // Runs up to its first wait now: the executor marks the job running
        // before anything else can happen.
        async::launch(runExecution(std::move(job)));
      }
      // With nothing running, no job is left to complete the future, and waiting on it would hang
      // the drain.
      if (!m_running.isEmpty()) co_await slotFreed;
    }
  } catch (...) {
    // Without this reset, later drains would return at once and pending jobs would stay put.
    m_draining = false;
    throw;
  }
  m_draining = false;
}

QCoro::Task<void> GenerationQueue::runExecution(GenerationJob job) {
  // Copied first, because the job itself is moved into the callback.
  const QString jobId = job.jobId;
  bool completed = false;
  try {
    co_await m_execute(std::move(job));
    completed = true;
  } catch (...) {
    // The executor has stored the failure; it never fails the drain.
  }
  // cancel() has already set the final status; a late success or error must not overwrite it.
  if (!m_cancelled.contains(jobId)) {
    m_statuses.insert(jobId, completed ? GenerationJobStatus::completed : GenerationJobStatus::failed);
  }
  leaveRunning(jobId);
}

void GenerationQueue::leaveRunning(const QString& jobId) {
  // A cancelled job gets here twice, from cancel() and when its execution ends; the second call
  // finds no id and signals nothing.
  if (!m_running.remove(jobId)) return;
  // Two jobs may leave in the same round, but the completer may be completed only once.
  if (m_slotFreed && !m_slotFreed->isCompleted()) m_slotFreed->complete();
}

QCoro::Task<bool> GenerationQueue::cancel(QString jobId) {
  const auto known = m_jobs.constFind(jobId);
  // Copied out of the map, which may change while the provider's cancel is awaited.
  const std::optional<GenerationJob> job =
      known == m_jobs.constEnd() ? std::nullopt : std::optional<GenerationJob>(*known);
  // Both states are read before the erase and the status change below, which would alter the
  // answers.
  const bool waiting = std::any_of(m_pending.begin(), m_pending.end(),
                                   [&jobId](const GenerationJob& pending) { return pending.jobId == jobId; });
  const bool running = statusOf(jobId) == GenerationJobStatus::running;
  std::erase_if(m_pending, [&jobId](const GenerationJob& pending) { return pending.jobId == jobId; });
  if (!waiting && !running) co_return false;
  m_cancelled.insert(jobId);
  m_statuses.insert(jobId, GenerationJobStatus::cancelled);
  // A provider that never answers must not hold the slot.
  if (running) leaveRunning(jobId);
  if (running && job) co_await m_cancel(*job);
  co_return true;
}

bool GenerationQueue::retry(const QString& jobId) {
  const auto known = m_jobs.constFind(jobId);
  // Completed and cancelled jobs are refused too, not just unknown ids.
  if (known == m_jobs.constEnd() || statusOf(jobId) != GenerationJobStatus::failed) return false;
  m_cancelled.remove(jobId);
  GenerationJob copy = known->copyWith(true);
  m_jobs.insert(jobId, copy);
  m_statuses.insert(jobId, GenerationJobStatus::queued);
  m_pending.push_back(std::move(copy));
  return true;
}

}  // namespace zelk
