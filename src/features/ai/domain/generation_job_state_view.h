#pragma once
// What a user may do next with one job; the queue screen picks its button
// from it.
#include "features/ai/domain/generation_job.h"

namespace zelk {

struct GenerationJobStateView {
  QString id;
  QString projectId;
  QString providerId;
  std::optional<QString> modelId;
  GenerationJobStatus status = GenerationJobStatus::queued;
  double progress = 0.0;
  std::optional<QString> error;
  bool canCancel = false;
  bool canRetry = false;
  bool isTerminal = false;
  GenerationJobNextAction nextAction = GenerationJobNextAction::wait;

  static GenerationJobStateView fromJob(const GenerationJob& job);
  // Compact JSON, the eleven keys in field order with snake_case names.
  QString toJson() const;
};

}  // namespace zelk
