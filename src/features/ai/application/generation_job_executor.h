#pragma once
// Runs one generation job from start to end: marks it running, asks its
// provider, stores every output as a file and a row, and marks it
// completed, failed (with the error's text form) or cancelled.
#include "features/ai/domain/ai_provider_registry.h"
#include "features/ai/domain/generation_job_store.h"

#include <QSet>

#include <functional>
#include <memory>

namespace zelk {

class GenerationRepository;
class AiPromptHistoryService;

using PromptLoader = std::function<QCoro::Task<LoadedPrompt>(QString promptHistoryId)>;

class GenerationJobExecutor {
 public:
  GenerationJobExecutor(std::shared_ptr<AiProviderRegistry> registry, std::shared_ptr<GenerationJobStore> store,
                        std::shared_ptr<AiOutputStore> outputs, PromptLoader loadPrompt);

  // Clears the job's cancelled mark and writes `running` before its first
  // wait, so a cancel made after the call is never undone. Completes when
  // the job completed; throws when it failed or was cancelled.
  QCoro::Task<void> execute(GenerationJob job);
  // Marks the job cancelled, stops its request at the provider and writes
  // `cancelled`; an error of the provider's cancel is thrown afterwards.
  QCoro::Task<void> cancel(GenerationJob job);

 private:
  // Throws GenerationCancelledException when the job has been cancelled.
  void checkCancelled(const QString& jobId) const;

  std::shared_ptr<AiProviderRegistry> m_registry;
  std::shared_ptr<GenerationJobStore> m_store;
  std::shared_ptr<AiOutputStore> m_outputs;
  PromptLoader m_loadPrompt;
  QSet<QString> m_cancelled;
};

// The executor's job store over the repository.
class RepositoryJobStore final : public GenerationJobStore {
 public:
  explicit RepositoryJobStore(std::shared_ptr<GenerationRepository> repository);
  QCoro::Task<void> updateStatus(QString jobId, GenerationJobStatus status, std::optional<QString> error,
                                 std::optional<double> progress) override;
  QCoro::Task<void> saveOutput(SavedGenerationOutput output) override;

 private:
  std::shared_ptr<GenerationRepository> m_repository;
};

// Reads the prompt from the history; a missing row is the state error
// "Prompt history <id> does not exist.", an unknown target an ArgumentError.
PromptLoader historyPromptLoader(std::shared_ptr<AiPromptHistoryService> history);

}  // namespace zelk
