#include "features/ai/application/ai_generation_runtime.h"

#include "core/async/launch.h"
#include "core/auth/account_http_client.h"
#include "core/crypto/crypto.h"
#include "core/errors.h"
#include "core/time/clock.h"
#include "database/project/project_database.h"
#include "features/ai/application/generation_job_executor.h"
#include "features/ai/application/generation_queue.h"
#include "features/ai/application/project_ai_output_service.h"
#include "features/ai/data/ai_prompt_history_service.h"
#include "features/ai/domain/ai_provider_registry.h"

#include <QHash>
#include <QSet>
#include <QTimer>

namespace zelk {

// Stands in the registry for one provider id and builds the real provider
// from the settings of the moment each time a request starts, so that the
// request's cancel reaches the object that runs it.
class LiveAiProvider final : public AiProvider {
 public:
  LiveAiProvider(AiGenerationRuntime* runtime, std::shared_ptr<AiProvider> shape)
      : m_runtime(runtime), m_shape(std::move(shape)) {}

  QString id() const override { return m_shape->id(); }
  std::set<AiCapability> capabilities() const override { return m_shape->capabilities(); }
  void validateTarget(PromptTarget target) const override { m_shape->validateTarget(target); }

  QCoro::Task<AiGenerationResult> generate(AiGenerationRequest request) override {
    const QString requestId = request.id;
    m_resolving.insert(requestId);
    std::shared_ptr<AiProvider> inner;
    try {
      inner = co_await current();
    } catch (...) {
      m_resolving.remove(requestId);
      throw;
    }
    m_resolving.remove(requestId);
    if (m_cancelledEarly.remove(requestId)) throw GenerationCancelledException(requestId);
    m_active.insert(requestId, inner);
    try {
      AiGenerationResult result = co_await inner->generate(std::move(request));
      m_active.remove(requestId);
      co_return result;
    } catch (...) {
      m_active.remove(requestId);
      throw;
    }
  }

  QCoro::Task<void> cancel(QString requestId) override {
    if (m_resolving.contains(requestId)) {
      m_cancelledEarly.insert(requestId);
      co_return;
    }
    const std::shared_ptr<AiProvider> inner = m_active.value(requestId);
    if (inner) co_await inner->cancel(requestId);
  }

  // Stops every request of this provider without waiting for its end.
  void abortAll() {
    for (const QString& requestId : m_resolving) m_cancelledEarly.insert(requestId);
    const auto active = m_active;
    for (auto it = active.begin(); it != active.end(); ++it) async::launch(it.value()->cancel(it.key()));
  }

 private:
  QCoro::Task<std::shared_ptr<AiProvider>> current() {
    const QString wanted = id();
    const std::vector<std::shared_ptr<AiProvider>> providers = co_await m_runtime->currentProviders();
    for (const std::shared_ptr<AiProvider>& provider : providers) {
      if (provider->id() == wanted) co_return provider;
    }
    throw StateError(QStringLiteral("AI provider \"%1\" is not registered.").arg(wanted));
  }

  AiGenerationRuntime* m_runtime;
  std::shared_ptr<AiProvider> m_shape;
  QSet<QString> m_resolving;
  QSet<QString> m_cancelledEarly;
  QHash<QString, std::shared_ptr<AiProvider>> m_active;
};

namespace {

// After a shutdown the rows are left for the next open's recovery.
class ClosableJobStore final : public GenerationJobStore {
 public:
  ClosableJobStore(std::shared_ptr<GenerationRepository> repository, std::shared_ptr<bool> closed)
      : m_inner(std::move(repository)), m_closed(std::move(closed)) {}
  QCoro::Task<void> updateStatus(QString jobId, GenerationJobStatus status, std::optional<QString> error,
                                 std::optional<double> progress) override {
    if (*m_closed) co_return;
    co_await m_inner.updateStatus(std::move(jobId), status, std::move(error), progress);
  }
  QCoro::Task<void> saveOutput(SavedGenerationOutput output) override {
    if (*m_closed) co_return;
    co_await m_inner.saveOutput(std::move(output));
  }

 private:
  RepositoryJobStore m_inner;
  std::shared_ptr<bool> m_closed;
};

class ClosableOutputStore final : public AiOutputStore {
 public:
  ClosableOutputStore(std::shared_ptr<ProjectAiOutputService> inner, std::shared_ptr<bool> closed)
      : m_inner(std::move(inner)), m_closed(std::move(closed)) {}
  QCoro::Task<SavedGenerationOutput> persist(int position, GenerationJob job, AiGeneratedOutput output) override {
    if (*m_closed) throw StateError(QStringLiteral("The project was closed."));
    co_return co_await m_inner->persist(position, std::move(job), std::move(output));
  }

 private:
  std::shared_ptr<ProjectAiOutputService> m_inner;
  std::shared_ptr<bool> m_closed;
};

ArgumentError emptyPrompt() { return ArgumentError(QStringLiteral("Prompt must not be empty.")); }

// The queue finishes its bookkeeping of a job after the job's callback has
// returned, so the runtime it belongs to is let go on a later turn.
void releaseLater(std::shared_ptr<AiGenerationRuntime> runtime) {
  QTimer::singleShot(0, [runtime = std::move(runtime)] {});
}

}  // namespace

AiGenerationRuntime::AiGenerationRuntime(ProjectDatabase& database, ProjectPackage package,
                                         AiGenerationRuntimeSetup setup, std::shared_ptr<void> keepAlive)
    : m_keepAlive(std::move(keepAlive)),
      m_database(&database),
      m_package(std::move(package)),
      m_projectId(m_package.projectId()),
      m_setup(std::move(setup)) {}

AiGenerationRuntime::~AiGenerationRuntime() { shutdown(); }

QCoro::Task<std::shared_ptr<AiGenerationRuntime>> AiGenerationRuntime::open(ProjectDatabase& database,
                                                                           ProjectPackage package,
                                                                           AiGenerationRuntimeSetup setup,
                                                                           std::shared_ptr<void> keepAlive) {
  std::shared_ptr<AiGenerationRuntime> runtime(
      new AiGenerationRuntime(database, std::move(package), std::move(setup), std::move(keepAlive)));
  return openRuntime(std::move(runtime));
}

QCoro::Task<std::shared_ptr<AiGenerationRuntime>> AiGenerationRuntime::openRuntime(
    std::shared_ptr<AiGenerationRuntime> runtime) {
  AiGenerationRuntime& self = *runtime;
  // The settings of the moment give the providers' shape (id, capabilities);
  // a store that cannot be read fails the open.
  std::vector<std::shared_ptr<AiProvider>> shapes = co_await self.currentProviders();
  std::vector<std::shared_ptr<AiProvider>> live;
  for (std::shared_ptr<AiProvider>& shape : shapes) {
    auto provider = std::make_shared<LiveAiProvider>(&self, std::move(shape));
    self.m_providers.push_back(provider);
    live.push_back(provider);
  }
  self.m_registry = std::make_shared<AiProviderRegistry>(std::move(live));
  self.m_repository = std::make_shared<GenerationRepository>(*self.m_database);
  self.m_history = std::make_shared<AiPromptHistoryService>(*self.m_database);
  self.m_outputs = std::make_shared<ProjectAiOutputService>(self.m_package, *self.m_setup.clock);
  self.m_executor = std::make_shared<GenerationJobExecutor>(
      self.m_registry, std::make_shared<ClosableJobStore>(self.m_repository, self.m_closed),
      std::make_shared<ClosableOutputStore>(self.m_outputs, self.m_closed), historyPromptLoader(self.m_history));
  const std::weak_ptr<AiGenerationRuntime> weak = runtime;
  self.m_queue = std::make_unique<GenerationQueue>([weak](GenerationJob job) { return executeIn(weak, std::move(job)); },
                                                   [weak](GenerationJob job) { return cancelJobIn(weak, std::move(job)); });

  const std::vector<GenerationJob> jobs = co_await self.m_repository->listProjectJobs(self.m_projectId);
  for (const GenerationJob& job : jobs) {
    if (job.status != GenerationJobStatus::queued && job.status != GenerationJobStatus::running) continue;
    GenerationJob copy = job;
    copy.status = GenerationJobStatus::queued;
    copy.progress = 0.0;
    if (job.status == GenerationJobStatus::running) {
      co_await self.m_repository->updateStatus(job.jobId, GenerationJobStatus::queued, std::nullopt, 0.0);
    }
    self.m_queue->enqueue(std::move(copy));
  }
  co_return runtime;
}

QCoro::Task<std::vector<std::shared_ptr<AiProvider>>> AiGenerationRuntime::currentProviders() {
  if (!m_http) m_http = std::make_shared<QtAccountHttpClient>();
  const std::shared_ptr<QtAccountHttpClient> http = m_http;
  const AiGenerationRuntimeSetup setup = m_setup;
  const AiProviderSettings settings = co_await AiProviderSettings::read(setup.store);
  AiProviderEnvironment environment{setup.store, http, setup.timers, setup.downloadFolder, setup.comfyUiTiming,
                                    setup.limits};
  co_return setup.makeProviders(settings, environment);
}

void AiGenerationRuntime::throwIfShutDown() const {
  if (*m_closed) throw StateError(QStringLiteral("The project was closed."));
}

void AiGenerationRuntime::shutdown() {
  if (*m_closed) return;
  *m_closed = true;
  for (const std::shared_ptr<LiveAiProvider>& provider : m_providers) provider->abortAll();
  if (m_outputs) m_outputs->dispose();
}

QCoro::Task<QString> AiGenerationRuntime::submitPrompt(QString prompt, QString providerId, PromptTarget target) {
  return submitIn(shared_from_this(), std::move(prompt), std::move(providerId), target);
}

QCoro::Task<void> AiGenerationRuntime::enqueue(GenerationJob job) { return enqueueIn(shared_from_this(), std::move(job)); }

QCoro::Task<QString> AiGenerationRuntime::generateText(QString prompt, QString providerId) {
  return generateTextIn(shared_from_this(), std::move(prompt), std::move(providerId));
}

QCoro::Task<bool> AiGenerationRuntime::retry(QString jobId) { return retryIn(shared_from_this(), std::move(jobId)); }

QCoro::Task<bool> AiGenerationRuntime::cancel(QString jobId) { return cancelIn(shared_from_this(), std::move(jobId)); }

QCoro::Task<void> AiGenerationRuntime::runQueue() { return runQueueIn(shared_from_this()); }

std::shared_ptr<JobTableWatch<std::vector<GenerationJob>>> AiGenerationRuntime::watchJobs() const {
  return m_repository->watchProjectJobs(m_projectId);
}

QCoro::Task<QString> AiGenerationRuntime::submitIn(std::shared_ptr<AiGenerationRuntime> self, QString prompt,
                                                   QString providerId, PromptTarget target) {
  const QString trimmed = prompt.trimmed();
  if (trimmed.isEmpty()) throw emptyPrompt();
  self->throwIfShutDown();
  const QString historyId =
      co_await self->m_history->savePrompt(self->m_projectId, trimmed, providerId, toText(target));
  GenerationJob job;
  job.jobId = uuidV4();
  job.projectId = self->m_projectId;
  job.providerId = providerId;
  job.promptHistoryId = historyId;
  job.createdAt = self->m_setup.clock->now();
  const QString jobId = job.jobId;
  co_await enqueueIn(self, std::move(job));
  co_await runQueueIn(self);
  co_return jobId;
}

QCoro::Task<void> AiGenerationRuntime::enqueueIn(std::shared_ptr<AiGenerationRuntime> self, GenerationJob job) {
  if (job.projectId != self->m_projectId) {
    throw StateError(QStringLiteral("Generation job %1 belongs to %2, not %3.")
                         .arg(job.jobId, job.projectId, self->m_projectId));
  }
  self->throwIfShutDown();
  GenerationJob copy = job.copyWith(true);
  co_await self->m_repository->saveJob(copy);
  self->m_queue->enqueue(std::move(copy));
}

QCoro::Task<QString> AiGenerationRuntime::generateTextIn(std::shared_ptr<AiGenerationRuntime> self, QString prompt,
                                                         QString providerId) {
  const QString trimmed = prompt.trimmed();
  if (trimmed.isEmpty()) throw emptyPrompt();
  self->throwIfShutDown();
  AiProvider& provider = self->m_registry->require(providerId);
  provider.validateTarget(PromptTarget::story);
  AiGenerationRequest request;
  request.id = QStringLiteral("direct-") + uuidV4();
  request.prompt = trimmed;
  request.target = PromptTarget::story;
  const AiGenerationResult result = co_await provider.generate(std::move(request));
  self->throwIfShutDown();
  co_await self->m_history->savePrompt(self->m_projectId, trimmed, providerId, QStringLiteral("story"));
  QStringList texts;
  for (const AiGeneratedOutput& output : result.outputs) {
    if (output.type == AiOutputType::text) texts.push_back(output.text.value_or(QString()));
  }
  const QString text = texts.join(QLatin1Char('\n')).trimmed();
  if (text.isEmpty()) throw StateError(QStringLiteral("Provider \"%1\" returned no text output.").arg(providerId));
  co_return text;
}

QCoro::Task<bool> AiGenerationRuntime::retryIn(std::shared_ptr<AiGenerationRuntime> self, QString jobId) {
  self->throwIfShutDown();
  const std::optional<GenerationJob> job = co_await self->m_repository->getJob(jobId);
  if (!job || job->projectId != self->m_projectId || job->status != GenerationJobStatus::failed) co_return false;
  if (!self->m_queue->retry(jobId)) self->m_queue->enqueue(job->copyWith(true));
  co_await self->m_repository->updateStatus(jobId, GenerationJobStatus::queued, std::nullopt, 0.0);
  co_return true;
}

QCoro::Task<bool> AiGenerationRuntime::cancelIn(std::shared_ptr<AiGenerationRuntime> self, QString jobId) {
  self->throwIfShutDown();
  const std::optional<GenerationJob> job = co_await self->m_repository->getJob(jobId);
  if (!job || job->projectId != self->m_projectId) co_return false;
  const bool cancelled = co_await self->m_queue->cancel(jobId);
  const bool running = job->status == GenerationJobStatus::running;
  if (!cancelled && running) co_await self->m_executor->cancel(*job);
  if (!cancelled && !running) co_return false;
  if (!*self->m_closed) co_await self->m_repository->updateStatus(jobId, GenerationJobStatus::cancelled);
  co_return true;
}

QCoro::Task<void> AiGenerationRuntime::runQueueIn(std::shared_ptr<AiGenerationRuntime> self) {
  self->throwIfShutDown();
  co_await self->m_queue->drain();
}

QCoro::Task<void> AiGenerationRuntime::executeIn(std::weak_ptr<AiGenerationRuntime> weak, GenerationJob job) {
  std::shared_ptr<AiGenerationRuntime> self = weak.lock();
  if (!self || *self->m_closed) throw StateError(QStringLiteral("The project was closed."));
  std::exception_ptr error;
  try {
    co_await self->m_executor->execute(std::move(job));
  } catch (...) {
    error = std::current_exception();
  }
  releaseLater(std::move(self));
  if (error) std::rethrow_exception(error);
}

QCoro::Task<void> AiGenerationRuntime::cancelJobIn(std::weak_ptr<AiGenerationRuntime> weak, GenerationJob job) {
  std::shared_ptr<AiGenerationRuntime> self = weak.lock();
  if (!self) co_return;
  std::exception_ptr error;
  try {
    co_await self->m_executor->cancel(std::move(job));
  } catch (...) {
    error = std::current_exception();
  }
  releaseLater(std::move(self));
  if (error) std::rethrow_exception(error);
}

}  // namespace zelk
