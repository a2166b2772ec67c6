/*
 * Derives from a job's status what a user may do with it and writes the result as JSON. fromJob
 * sets the three flags first and picks nextAction from them; toJson writes the fields as they
 * stand, without working them out again.
 */
#include "features/ai/domain/generation_job_state_view.h"

#include "core/json/json.h"

#include <nlohmann/json.hpp>

namespace zelk {

GenerationJobStateView GenerationJobStateView::fromJob(const GenerationJob& job) {
  GenerationJobStateView view;
  view.id = job.jobId;
  view.projectId = job.projectId;
  view.providerId = job.providerId;
  view.modelId = job.model;
  view.status = job.status;
  view.progress = job.progress;
  view.error = job.error;
  view.canCancel = job.status == GenerationJobStatus::queued || job.status == GenerationJobStatus::running;
  view.canRetry = job.status == GenerationJobStatus::failed;
  view.isTerminal = job.status == GenerationJobStatus::completed || job.status == GenerationJobStatus::failed ||
                    job.status == GenerationJobStatus::cancelled;
  // The order matters because a failed job is both retryable and terminal: it gives retry, while
  // completed and cancelled give none. Queued and running give cancel, and a status with no flag
  // set gives wait.
  view.nextAction = view.canRetry    ? GenerationJobNextAction::retry
                    : view.canCancel ? GenerationJobNextAction::cancel
                    : view.isTerminal ? GenerationJobNextAction::none
                                      : GenerationJobNextAction::wait;
  return view;
}

QString GenerationJobStateView::toJson() const {
  // A missing value is written as null, so its key is still present.
  const auto optionalText = [](const std::optional<QString>& text) {
    return text ? Json(toStd(*text)) : Json(nullptr);
  };
  Json view = Json::object();
  view["id"] = toStd(id);
  view["project_id"] = toStd(projectId);
  view["provider_id"] = toStd(providerId);
  view["model_id"] = optionalText(modelId);
  view["status"] = toStd(toText(status));
  view["progress"] = progress;
  view["error"] = optionalText(error);
  view["can_cancel"] = canCancel;
  view["can_retry"] = canRetry;
  view["is_terminal"] = isTerminal;
  view["next_action"] = toStd(toText(nextAction));
  return toQString(toCompactJson(view));
}

}  // namespace zelk
