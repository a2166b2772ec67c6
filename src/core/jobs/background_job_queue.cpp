/*
 * Checks the resource limits before a queue keeps them, and cuts its listeners off on disposal.
 */
#include "core/jobs/background_job_queue.h"

namespace zelk {

namespace {

// Hands its argument back so that the check fits in the initializer list, ahead of the const
// member; an empty map passes.
const BackgroundJobQueue::ResourceLimits& checked(const BackgroundJobQueue::ResourceLimits& limits) {
  for (const auto& [resource, limit] : limits) {
    if (limit <= 0) throw ResourceLimitError(resource, limit);
  }
  return limits;
}

}  // namespace

ResourceLimitError::ResourceLimitError(JobResource resource, int value)
    : ArgumentError(QStringLiteral("must be greater than 0; a satisfiable limit is required")),
      m_name(QStringLiteral("resourceLimits[") + zelk::toString(resource) + QStringLiteral("]")),
      m_value(value) {}

BackgroundJobQueue::BackgroundJobQueue(ResourceLimits resourceLimits, QObject* parent)
    : QObject(parent), m_resourceLimits(checked(resourceLimits)) {}

void BackgroundJobQueue::dispose() {
  if (m_disposed) return;
  m_disposed = true;
  // The null receiver and method match every connection to this signal; jobs and limits stay
  // readable.
  disconnect(this, &BackgroundJobQueue::updated, nullptr, nullptr);
}

}  // namespace zelk
