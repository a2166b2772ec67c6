/*
 * Gives next actions their text, makes the requeue copy of a job and words the cancellation
 * exception.
 */
#include "features/ai/domain/generation_job.h"

namespace zelk {

QString toText(GenerationJobNextAction action) {
  switch (action) {
    case GenerationJobNextAction::retry: return QStringLiteral("retry");
    case GenerationJobNextAction::cancel: return QStringLiteral("cancel");
    case GenerationJobNextAction::none: return QStringLiteral("none");
    case GenerationJobNextAction::wait: return QStringLiteral("wait");
  }
  // Reached only by a value outside the enum.
  return QStringLiteral("none");
}

GenerationJob GenerationJob::copyWith(bool clearError) const {
  GenerationJob copy = *this;
  copy.status = GenerationJobStatus::queued;
  copy.progress = 0.0;
  if (clearError) copy.error.reset();
  return copy;
}

// The base is initialised before m_jobId, so the text is built before the id is moved away.
GenerationCancelledException::GenerationCancelledException(QString jobId)
    : ZelkException(QStringLiteral("Generation job %1 was cancelled.").arg(jobId)), m_jobId(std::move(jobId)) {}

}  // namespace zelk
