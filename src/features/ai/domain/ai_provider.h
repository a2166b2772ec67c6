#pragma once
// The contract every AI provider implements.
#include "features/ai/domain/ai_generation_request.h"

#include <QString>

#include <qcoro/qcorotask.h>
#include <set>

namespace zelk {

class AiProvider {
 public:
  virtual ~AiProvider() = default;

  // Unique within a registry: "openai", "gemini", "ollama", "comfyui".
  virtual QString id() const = 0;
  virtual std::set<AiCapability> capabilities() const = 0;
  // Returns when the provider serves the target, else throws
  // UnsupportedOperationError naming the provider or the limitation.
  virtual void validateTarget(PromptTarget target) const = 0;
  // Any failure is thrown with a readable message, never returned as an output.
  virtual QCoro::Task<AiGenerationResult> generate(AiGenerationRequest request) = 0;
  // Stops the request with this id: its `generate` ends at once with a
  // GenerationCancelledException. Two requests of one provider may run at
  // once, so a cancel must say which; neither call waits for the other.
  virtual QCoro::Task<void> cancel(QString requestId) = 0;
};

}  // namespace zelk
