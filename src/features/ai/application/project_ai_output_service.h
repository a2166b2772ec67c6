#pragma once
// Stores each output of a queued job as `assets/ai/generations/<jobId>/
// output_<n>.<ext>` inside the package, beside a `metadata.json` that
// describes the output stored last.
#include "core/async/keyed_async_mutex.h"
#include "features/ai/domain/generation_job_store.h"
#include "project_store/project_package/project_package.h"

#include <memory>

namespace zelk {

class Clock;
class QtAccountHttpClient;

class ProjectAiOutputService final : public AiOutputStore {
 public:
  // Downloads go through a client of the service's own.
  explicit ProjectAiOutputService(ProjectPackage package, const Clock& clock);
  ~ProjectAiOutputService() override;

  // Local path (copied on a worker), else remote address (streamed into the
  // file; http and https only), else text; the file is flushed before this
  // returns.
  // Outputs of one job are stored in the order of the calls, the files'
  // writes and flushes on workers.
  QCoro::Task<SavedGenerationOutput> persist(int position, GenerationJob job, AiGeneratedOutput output) override;
  // Closes the download client; later remote outputs fail.
  void dispose();

  // "jpg", "webp", "png" by MIME type, else by the output type.
  static QString extensionFor(const AiGeneratedOutput& output);

 private:
  // One output of a job in its turn: written, then the metadata.
  QCoro::Task<SavedGenerationOutput> store(int position, GenerationJob job, AiGeneratedOutput output);

  ProjectPackage m_package;
  const Clock* m_clock;
  std::shared_ptr<QtAccountHttpClient> m_client;
  // The jobs with an output being stored.
  KeyedAsyncMutex m_jobTurns;
};

}  // namespace zelk
