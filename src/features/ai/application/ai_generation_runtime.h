#pragma once
// The one entry point of AI generation for an open project: recovers jobs an
// earlier run left unfinished, queues submitted prompts, generates text
// directly, retries, cancels and runs the queue, and watches the jobs.
//
// A runtime lives as long as its project session. Endpoints, models and the
// Gemini key header are read again when a job or a direct generation starts,
// so a saved change applies from the next one. Once shut down it starts
// nothing and writes nothing: requests in flight are aborted and their rows
// stay `queued` or `running` for the next open's recovery.
#include "core/async/event_stream.h"
#include "features/ai/data/default_ai_providers.h"
#include "features/ai/data/generation_repository.h"
#include "project_store/project_package/project_package.h"

#include <QString>

#include <functional>
#include <memory>
#include <qcoro/qcorotask.h>
#include <vector>

namespace zelk {

class AiPromptHistoryService;
class AiProviderRegistry;
class Clock;
class CredentialStore;
class GenerationJobExecutor;
class GenerationQueue;
class LiveAiProvider;
class ProjectAiOutputService;
class ProjectDatabase;
class QtAccountHttpClient;
class TimerSource;

using AiProviderFactory = std::function<std::vector<std::shared_ptr<AiProvider>>(const AiProviderSettings&,
                                                                                 const AiProviderEnvironment&)>;

// What a runtime needs from outside its project.
struct AiGenerationRuntimeSetup {
  std::shared_ptr<CredentialStore> store;
  TimerSource* timers = nullptr;
  const Clock* clock = nullptr;
  QString downloadFolder;
  ComfyUiTiming comfyUiTiming{};
  ProviderTimeLimits limits{};
  // Builds the four providers from the settings read at a job's start.
  AiProviderFactory makeProviders = createDefaultAiProviders;
};

class AiGenerationRuntime : public std::enable_shared_from_this<AiGenerationRuntime> {
 public:
  // `keepAlive` holds what owns the database and the package (the session).
  static QCoro::Task<std::shared_ptr<AiGenerationRuntime>> open(ProjectDatabase& database, ProjectPackage package,
                                                               AiGenerationRuntimeSetup setup,
                                                               std::shared_ptr<void> keepAlive = {});
  ~AiGenerationRuntime();
  AiGenerationRuntime(const AiGenerationRuntime&) = delete;
  AiGenerationRuntime& operator=(const AiGenerationRuntime&) = delete;

  const QString& projectId() const { return m_projectId; }

  // The new job's id, once the queue run the submission started has ended
  // (at once when a run was already going).
  QCoro::Task<QString> submitPrompt(QString prompt, QString providerId, PromptTarget target);
  QCoro::Task<void> enqueue(GenerationJob job);
  QCoro::Task<QString> generateText(QString prompt, QString providerId);
  QCoro::Task<bool> retry(QString jobId);
  QCoro::Task<bool> cancel(QString jobId);
  QCoro::Task<void> runQueue();
  std::shared_ptr<JobTableWatch<std::vector<GenerationJob>>> watchJobs() const;

  // Stops starting jobs and aborts the requests in flight; nothing is
  // written afterwards. Safe to call more than once.
  void shutdown();
  bool isShutDown() const { return *m_closed; }

 private:
  friend class LiveAiProvider;
  AiGenerationRuntime(ProjectDatabase& database, ProjectPackage package, AiGenerationRuntimeSetup setup,
                      std::shared_ptr<void> keepAlive);
  static QCoro::Task<std::shared_ptr<AiGenerationRuntime>> openRuntime(std::shared_ptr<AiGenerationRuntime> runtime);
  static QCoro::Task<QString> submitIn(std::shared_ptr<AiGenerationRuntime> self, QString prompt, QString providerId,
                                       PromptTarget target);
  static QCoro::Task<void> enqueueIn(std::shared_ptr<AiGenerationRuntime> self, GenerationJob job);
  static QCoro::Task<QString> generateTextIn(std::shared_ptr<AiGenerationRuntime> self, QString prompt,
                                             QString providerId);
  static QCoro::Task<bool> retryIn(std::shared_ptr<AiGenerationRuntime> self, QString jobId);
  static QCoro::Task<bool> cancelIn(std::shared_ptr<AiGenerationRuntime> self, QString jobId);
  static QCoro::Task<void> runQueueIn(std::shared_ptr<AiGenerationRuntime> self);
  static QCoro::Task<void> executeIn(std::weak_ptr<AiGenerationRuntime> weak, GenerationJob job);
  static QCoro::Task<void> cancelJobIn(std::weak_ptr<AiGenerationRuntime> weak, GenerationJob job);
  QCoro::Task<std::vector<std::shared_ptr<AiProvider>>> currentProviders();
  void throwIfShutDown() const;

  std::shared_ptr<void> m_keepAlive;
  ProjectDatabase* m_database;
  ProjectPackage m_package;
  QString m_projectId;
  AiGenerationRuntimeSetup m_setup;
  std::shared_ptr<bool> m_closed = std::make_shared<bool>(false);
  std::shared_ptr<QtAccountHttpClient> m_http;
  std::shared_ptr<GenerationRepository> m_repository;
  std::shared_ptr<AiPromptHistoryService> m_history;
  std::shared_ptr<ProjectAiOutputService> m_outputs;
  std::vector<std::shared_ptr<LiveAiProvider>> m_providers;
  std::shared_ptr<AiProviderRegistry> m_registry;
  std::shared_ptr<GenerationJobExecutor> m_executor;
  std::unique_ptr<GenerationQueue> m_queue;
};

}  // namespace zelk
