/*
 * Runs generation jobs through the real executor and queue while the test scripts what the
 * provider answers. GenerationHarness opens a project database in a temporary folder and builds
 * the repository, prompt history, output store and executor over it; submit() stores a prompt and
 * a job, and the queue hands the job to the executor. FakeAiProvider stands at the far end,
 * records what it is asked, and answers, fails or waits. Script an answer before the job is
 * enqueued; a held request is answered only by release() or by a cancel() that is honoured.
 */
#pragma once
// A project with a generation pipeline over a scripted in-process provider:
// the real repository, prompt history, output store, executor and queue.
#include "core/async/completer.h"
#include "core/async/launch.h"
#include "core/platform/file_system.h"
#include "database/project/project_database.h"
#include "database/project/project_database_service.h"
#include "database/project/tables/ai_generation.h"
#include "features/ai/application/generation_job_executor.h"
#include "features/ai/application/generation_queue.h"
#include "features/ai/application/project_ai_output_service.h"
#include "features/ai/data/ai_prompt_history_service.h"
#include "features/ai/data/generation_repository.h"
#include "support/async/blocking_wait.h"
#include "support/async/wait_until.h"
#include "support/fake_clock.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>

namespace zelk::testing {

// Answers each request as scripted: at once with a result or an error, or
// held until the test releases it. Honours cancel(requestId) unless told
// to ignore it, as a provider that never answers would.
class FakeAiProvider final : public AiProvider {
 public:
  explicit FakeAiProvider(QString id = QStringLiteral("fake")) : m_id(std::move(id)) {}

  QString id() const override { return m_id; }
  std::set<AiCapability> capabilities() const override { return {AiCapability::imageGeneration}; }
  void validateTarget(PromptTarget) const override {}

  QCoro::Task<AiGenerationResult> generate(AiGenerationRequest request) override {
    // Both records are made before any scripted failure, so they hold failed and held requests
    // too. An error for this id is tried before m_failNext, which then stays armed for a later
    // request.
    started.push_back(request.id);
    requests.push_back(request);
    if (const auto error = m_errors.find(request.id); error != m_errors.end()) std::rethrow_exception(error->second);
    // std::exchange empties the slot as it throws, so one call to failNext() fails one request.
    if (m_failNext) std::rethrow_exception(std::exchange(m_failNext, nullptr));
    if (m_holdAll || m_held.contains(request.id)) {
      // The map gets a copy of the completer and the coroutine awaits the original, so release()
      // and cancel() can finish this call from outside through their copy.
      Completer<AiGenerationResult> answer;
      m_waiting.insert_or_assign(request.id, answer);
      co_return co_await answer.future();
    }
    co_return resultFor(request.id);
  }

  QCoro::Task<void> cancel(QString requestId) override {
    // Noted even when the cancel is ignored or the request is not waiting.
    cancelled.push_back(requestId);
    if (m_ignoresCancel) co_return;
    if (const auto waiting = m_waiting.find(requestId); waiting != m_waiting.end()) {
      // The copy is taken before erase() destroys the map's entry, and the entry goes before the
      // answer is given, so code that runs on the answer no longer finds the request waiting.
      const Completer<AiGenerationResult> answer = waiting->second;
      m_waiting.erase(waiting);
      answer.completeError(std::make_exception_ptr(GenerationCancelledException(requestId)));
    }
    co_return;
  }

  void setResult(const QString& requestId, AiGenerationResult result) { m_results[requestId] = std::move(result); }
  // The answer to every request without a scripted result of its own.
  void setDefaultResult(AiGenerationResult result) { m_defaultResult = std::move(result); }
  // A null error takes the script back.
  void setError(const QString& requestId, std::exception_ptr error) {
    // A null pointer must not be stored, since std::rethrow_exception needs an exception to throw.
    if (error) {
      m_errors[requestId] = std::move(error);
    } else {
      m_errors.erase(requestId);
    }
  }
  // The next request, whatever its id, fails with `error`.
  void failNext(std::exception_ptr error) { m_failNext = std::move(error); }
  // Read when a request starts, so it does not touch one already answered. release() leaves the id
  // in the set, and a repeated request with it is held again.
  void hold(const QString& requestId) { m_held.insert(requestId); }
  void holdAll() { m_holdAll = true; }
  void ignoreCancel() { m_ignoresCancel = true; }
  bool isWaiting(const QString& requestId) const { return m_waiting.contains(requestId); }
  // Answers a held request with its scripted result.
  void release(const QString& requestId) {
    const auto waiting = m_waiting.find(requestId);
    ASSERT_NE(waiting, m_waiting.end()) << requestId.toStdString();
    const Completer<AiGenerationResult> answer = waiting->second;
    m_waiting.erase(waiting);
    // The result is looked up now, not when the request came in, so setResult() still counts while
    // the request is held.
    answer.complete(resultFor(requestId));
  }

  std::vector<QString> started;
  std::vector<AiGenerationRequest> requests;
  std::vector<QString> cancelled;

 private:
  AiGenerationResult resultFor(const QString& requestId) const {
    const auto found = m_results.find(requestId);
    return found == m_results.end() ? m_defaultResult : found->second;
  }

  QString m_id;
  std::map<QString, AiGenerationResult> m_results;
  AiGenerationResult m_defaultResult;
  std::exception_ptr m_failNext;
  std::map<QString, std::exception_ptr> m_errors;
  std::set<QString> m_held;
  std::map<QString, Completer<AiGenerationResult>> m_waiting;
  bool m_holdAll = false;
  bool m_ignoresCancel = false;
};

// Runs a task in the background and notes when it has finished.
inline QCoro::Task<void> trackDone(QCoro::Task<void> task, std::shared_ptr<bool> done) {
  // Errors are swallowed, so the flag says that the task ended, not that it succeeded.
  try {
    co_await task;
  } catch (...) {
  }
  *done = true;
}

inline std::shared_ptr<bool> startInBackground(QCoro::Task<void> task) {
  auto done = std::make_shared<bool>(false);
  async::launch(trackDone(std::move(task), done));
  return done;
}

struct GenerationHarness {
  static inline const QString kProject = QStringLiteral("project-1");

  GenerationHarness() {
    root = folder.path() + QStringLiteral("/p.zelkproject");
    createProjectDatabase(root + QStringLiteral("/database/project.db"));
    database = ProjectDatabaseService().open(root + QStringLiteral("/database/project.db"));
    repository = std::make_shared<GenerationRepository>(*database);
    history = std::make_shared<AiPromptHistoryService>(*database);
    outputs = std::make_shared<ProjectAiOutputService>(ProjectPackage(kProject, root), clock);
    provider = std::make_shared<FakeAiProvider>();
    registry = std::make_shared<AiProviderRegistry>(std::vector<std::shared_ptr<AiProvider>>{provider});
    build(outputs, historyPromptLoader(history));
  }

  // A new executor and queue over other seams, for tests that hold the
  // executor at one of its waits.
  void build(std::shared_ptr<AiOutputStore> store, PromptLoader loadPrompt) {
    executor = std::make_shared<GenerationJobExecutor>(registry, std::make_shared<RepositoryJobStore>(repository),
                                                       std::move(store), std::move(loadPrompt));
    // The callbacks own the executor through their captures, so it lives as long as the queue that
    // calls it, even after build() has replaced the member.
    queue = std::make_unique<GenerationQueue>(
        [executor = executor](GenerationJob job) { return executor->execute(std::move(job)); },
        [executor = executor](GenerationJob job) { return executor->cancel(std::move(job)); });
  }

  // `providerId` none: the scripted provider's.
  GenerationJob submit(const QString& jobId, GenerationPriority priority = GenerationPriority::normal,
                       bool enqueue = true, std::optional<QString> providerId = std::nullopt) {
    const QString providerName = providerId.value_or(provider->id());
    // The prompt comes first because the job carries its id, and the job is saved before it is
    // enqueued so that its row is there when the executor runs. With `enqueue` false the job
    // exists only in the database.
    const QString historyId = blockingWait(history->savePrompt(kProject, QStringLiteral("a lighthouse at dusk"),
                                                               providerName, QStringLiteral("image")));
    GenerationJob job{jobId, kProject, providerName, std::nullopt, historyId, GenerationJobStatus::queued, 0.0,
                      std::nullopt, clock.now(), priority};
    blockingWait(repository->saveJob(job));
    if (enqueue) queue->enqueue(job);
    return job;
  }

  GenerationJob stored(const QString& jobId) {
    const std::optional<GenerationJob> job = blockingWait(repository->getJob(jobId));
    // A fatal gtest check needs a void function, so a missing job is reported here and a default
    // one returned.
    EXPECT_TRUE(job) << jobId.toStdString();
    return job.value_or(GenerationJob{});
  }

  std::vector<QString> outputIds(const QString& jobId) {
    std::vector<QString> ids;
    for (const db::AiGenerationOutput& row : blockingWait(repository->getOutputs(jobId))) ids.push_back(row.id());
    std::sort(ids.begin(), ids.end());
    return ids;
  }

  QString jobFolder(const QString& jobId) const { return root + QStringLiteral("/assets/ai/generations/") + jobId; }

  QStringList filesOf(const QString& jobId) const {
    // Names only, sorted, without subfolders; a folder that was never made gives an empty list.
    return QDir(jobFolder(jobId)).entryList(QDir::Files, QDir::Name);
  }

  // Members are destroyed from last to first: the queue before the executor, the database after
  // the services built on it, and the folder last, when the database in it is gone.
  QTemporaryDir folder;
  QString root;
  // Stands at 14:03:22.123456 local time. The fraction makes a loss of precision visible: cut to
  // milliseconds it would read .123.
  FakeClock clock{DateTime::localFromFields(2024, 5, 1, 14, 3, 22).addMicroseconds(123456)};
  std::unique_ptr<ProjectDatabase> database;
  std::shared_ptr<GenerationRepository> repository;
  std::shared_ptr<AiPromptHistoryService> history;
  std::shared_ptr<ProjectAiOutputService> outputs;
  std::shared_ptr<FakeAiProvider> provider;
  std::shared_ptr<AiProviderRegistry> registry;
  std::shared_ptr<GenerationJobExecutor> executor;
  std::unique_ptr<GenerationQueue> queue;
};

inline AiGeneratedOutput textOutput(const QString& text) {
  return {AiOutputType::text, text, std::nullopt, std::nullopt, QStringLiteral("text/plain")};
}

}  // namespace zelk::testing
