#include "features/ai/application/generation_job_executor.h"

#include "core/diagnostics/ai_error_text.h"
#include "core/platform/file_system.h"
#include "database/project/tables/ai_prompts.h"
#include "features/ai/data/ai_prompt_history_service.h"
#include "features/ai/data/generation_repository.h"

#include <QFile>

namespace zelk {

namespace {

bool isCancellation(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const GenerationCancelledException&) {
    return true;
  } catch (...) {
    return false;
  }
}

QCoro::Task<LoadedPrompt> loadFromHistory(std::shared_ptr<AiPromptHistoryService> history, QString historyId) {
  const std::optional<db::AiPromptHistoryData> row = co_await history->getHistory(historyId);
  if (!row) throw StateError(QStringLiteral("Prompt history %1 does not exist.").arg(historyId));
  PromptTarget target = PromptTarget::image;
  try {
    target = parsePromptTarget(row->target());
  } catch (const FormatException& unknown) {
    throw ArgumentError(unknown.message());
  }
  co_return LoadedPrompt{row->prompt(), target, row->negativePrompt()};
}

}  // namespace

GenerationJobExecutor::GenerationJobExecutor(std::shared_ptr<AiProviderRegistry> registry,
                                             std::shared_ptr<GenerationJobStore> store,
                                             std::shared_ptr<AiOutputStore> outputs, PromptLoader loadPrompt)
    : m_registry(std::move(registry)),
      m_store(std::move(store)),
      m_outputs(std::move(outputs)),
      m_loadPrompt(std::move(loadPrompt)) {}

void GenerationJobExecutor::checkCancelled(const QString& jobId) const {
  if (m_cancelled.contains(jobId)) throw GenerationCancelledException(jobId);
}

QCoro::Task<void> GenerationJobExecutor::execute(GenerationJob job) {
  m_cancelled.remove(job.jobId);
  co_await m_store->updateStatus(job.jobId, GenerationJobStatus::running, std::nullopt, 0.0);

  std::exception_ptr failure;
  AiGenerationResult result;
  std::size_t stored = 0;
  try {
    AiProvider& provider = m_registry->require(job.providerId);
    const LoadedPrompt prompt = co_await m_loadPrompt(job.promptHistoryId);
    checkCancelled(job.jobId);
    provider.validateTarget(prompt.target);
    AiGenerationRequest request{job.jobId, prompt.prompt, prompt.target, prompt.negativePrompt, job.model, {}};
    result = co_await provider.generate(std::move(request));
    checkCancelled(job.jobId);
    if (result.outputs.size() > kMaxGenerationOutputs) {
      throw StateError(QStringLiteral("The provider returned %1 outputs; a job keeps at most %2.")
                           .arg(result.outputs.size())
                           .arg(kMaxGenerationOutputs));
    }
    for (; stored < result.outputs.size(); ++stored) {
      checkCancelled(job.jobId);
      const SavedGenerationOutput saved =
          co_await m_outputs->persist(static_cast<int>(stored), job, result.outputs[stored]);
      checkCancelled(job.jobId);
      co_await m_store->saveOutput(saved);
    }
    checkCancelled(job.jobId);
    co_await m_store->updateStatus(job.jobId, GenerationJobStatus::completed, std::nullopt, 1.0);
  } catch (...) {
    failure = std::current_exception();
  }

  if (failure) {
    // A provider's downloads that no output row will take.
    for (std::size_t i = stored; i < result.outputs.size(); ++i) {
      const AiGeneratedOutput& left = result.outputs[i];
      if (left.temporaryFile && left.localPath) fs::removeFileQuietly(*left.localPath);
    }
    const bool cancelled = isCancellation(failure) || m_cancelled.contains(job.jobId);
    std::exception_ptr writeFailure;
    try {
      if (cancelled) {
        co_await m_store->updateStatus(job.jobId, GenerationJobStatus::cancelled);
      } else {
        co_await m_store->updateStatus(job.jobId, GenerationJobStatus::failed, aiErrorText(failure));
      }
    } catch (...) {
      writeFailure = std::current_exception();
    }
    m_cancelled.remove(job.jobId);
    std::rethrow_exception(writeFailure ? writeFailure : failure);
  }
  m_cancelled.remove(job.jobId);
}

QCoro::Task<void> GenerationJobExecutor::cancel(GenerationJob job) {
  m_cancelled.insert(job.jobId);
  std::exception_ptr cancelFailure;
  try {
    AiProvider& provider = m_registry->require(job.providerId);
    co_await provider.cancel(job.jobId);
  } catch (...) {
    cancelFailure = std::current_exception();
  }
  co_await m_store->updateStatus(job.jobId, GenerationJobStatus::cancelled, std::nullopt, 0.0);
  if (cancelFailure) std::rethrow_exception(cancelFailure);
}

RepositoryJobStore::RepositoryJobStore(std::shared_ptr<GenerationRepository> repository)
    : m_repository(std::move(repository)) {}

QCoro::Task<void> RepositoryJobStore::updateStatus(QString jobId, GenerationJobStatus status,
                                                   std::optional<QString> error, std::optional<double> progress) {
  co_await m_repository->updateStatus(jobId, status, error, progress);
}

QCoro::Task<void> RepositoryJobStore::saveOutput(SavedGenerationOutput output) {
  co_await m_repository->saveOutput(output.id, output.jobId, output.outputType, output.localPath, output.mimeType);
}

PromptLoader historyPromptLoader(std::shared_ptr<AiPromptHistoryService> history) {
  return [history](QString historyId) { return loadFromHistory(history, historyId); };
}

}  // namespace zelk
