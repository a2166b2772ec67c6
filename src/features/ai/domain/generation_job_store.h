#pragma once
// What the executor writes while it runs a job, and where its outputs go.
#include "features/ai/domain/ai_generation_request.h"
#include "features/ai/domain/generation_job.h"
#include "features/ai/domain/saved_generation_output.h"

#include <optional>
#include <qcoro/qcorotask.h>

namespace zelk {

class GenerationJobStore {
 public:
  virtual ~GenerationJobStore() = default;
  virtual QCoro::Task<void> updateStatus(QString jobId, GenerationJobStatus status, std::optional<QString> error = {},
                                         std::optional<double> progress = {}) = 0;
  virtual QCoro::Task<void> saveOutput(SavedGenerationOutput output) = 0;
};

// Writes one output of a job as a file inside the project package.
class AiOutputStore {
 public:
  virtual ~AiOutputStore() = default;
  virtual QCoro::Task<SavedGenerationOutput> persist(int position, GenerationJob job, AiGeneratedOutput output) = 0;
};

// A prompt as the executor sends it.
struct LoadedPrompt {
  QString prompt;
  PromptTarget target = PromptTarget::image;
  QString negativePrompt;
};

}  // namespace zelk
