// The runtime of the open project over the real session controller: one per
// session, kept while the session is open, stopped without failing its jobs
// when the session closes.
#include "ai_test_support.h"
#include "features/ai/application/ai_generation_runtime_provider.h"
#include "support/in_memory_credential_store.h"
#include "workspace/layout_fixture.h"

namespace zelk::testing {
namespace {

// Follows a generation runtime through the life of a project session, with fake providers whose
// jobs can be held and released one at a time. The fixture replaces the provider factory, so a
// test decides when a job ends and can then compare the stored job rows with what the provider
// saw. One test drops and renews its subscription while jobs wait and expects the same runtime.
// The other closes the project during a job and expects a new runtime to pick that job up again
// under its old id.
QCoro::Task<void> submitComfy(std::shared_ptr<AiGenerationRuntime> runtime, QString prompt) {
  // The runtime and the prompt are parameters by value, so the coroutine keeps its own hold on
  // them while it is suspended, even when the caller has moved on.
  co_await runtime->submitPrompt(std::move(prompt), QStringLiteral("comfyui"), PromptTarget::image);
}

class AiRuntimeLifeTest : public LayoutProjectTest {
 protected:
  AiRuntimeLifeTest() {
    providers();
    container = std::make_unique<ProviderContainer>(overrides({aiGenerationRuntimeSetupProvider.overrideWithValue(setup())}));
  }

  void providers() {
    // Replaces the whole set, so a test that calls this between two sessions gets providers with
    // an empty start list and no held jobs.
    fakes.clear();
    for (const char* id : {"openai", "gemini", "ollama", "comfyui"}) {
      fakes.push_back(std::make_shared<FakeAiProvider>(QString::fromLatin1(id)));
    }
  }
  // Relies on "comfyui" being the last id in the list above.
  FakeAiProvider& comfy() { return *fakes.back(); }

  AiGenerationRuntimeSetup setup() {
    AiGenerationRuntimeSetup s;
    s.store = std::make_shared<InMemoryCredentialStore>();
    s.timers = &saveTimers;
    s.clock = &clock;
    s.downloadFolder = root() + QStringLiteral("/downloads");
    // Reads the fakes when it is called, not when the setup is made, so a runtime built after
    // another providers() call gets the new set.
    s.makeProviders = [this](const AiProviderSettings&, const AiProviderEnvironment&) {
      return std::vector<std::shared_ptr<AiProvider>>(fakes.begin(), fakes.end());
    };
    return s;
  }

  std::shared_ptr<AiGenerationRuntime> runtime() {
    return blockingWait(container->future(aiGenerationRuntimeProvider));
  }
  QString status(const ProjectPackage& package, const QString& jobId) {
    return query(package, QStringLiteral("SELECT status FROM ai_generation_jobs WHERE id = '%1';").arg(jobId));
  }

  FakeClock clock;
  std::vector<std::shared_ptr<FakeAiProvider>> fakes;
};

TEST_F(AiRuntimeLifeTest, LeavingTheGeneratorKeepsTheRunningQueue) {
  const ProjectPackage package = createPackage();
  auto session = open(package.projectId());
  // Set before the submissions, as the first job could otherwise finish before the others have
  // joined the queue.
  comfy().holdAll();
  ProviderSubscription screen = container->listen(aiGenerationRuntimeProvider, [](const auto&) {});
  const std::shared_ptr<AiGenerationRuntime> first = runtime();
  ASSERT_TRUE(first);
  std::vector<std::shared_ptr<bool>> done;
  for (const char* prompt : {"one", "two", "three"}) {
    done.push_back(startInBackground(submitComfy(first, QString::fromLatin1(prompt))));
    drainEvents();
  }
  // One job runs; the two that joined its queue run wait for it.
  ASSERT_TRUE(waitUntil([&] { return *done[1] && *done[2] && !comfy().started.empty() && comfy().isWaiting(comfy().started[0]); }));
  EXPECT_EQ(comfy().started.size(), 1u);

  // Assigning an empty subscription drops the old one, as leaving the screen would; the events
  // then get a chance to dispose of the runtime if nothing else kept it.
  screen = ProviderSubscription();
  drainEvents();
  screen = container->listen(aiGenerationRuntimeProvider, [](const auto&) {});
  EXPECT_EQ(runtime(), first);

  // Jobs are released one by one, and the next must start before it can be released. The size is
  // checked first so that started[i] exists.
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(waitUntil(
        [&] { return comfy().started.size() > static_cast<size_t>(i) && comfy().isWaiting(comfy().started[i]); }));
    comfy().release(comfy().started[i]);
  }
  // The first submission ends last because it carries the queue run; the other two had returned
  // while their jobs were still waiting.
  ASSERT_TRUE(waitUntil([&] { return *done[0]; }));
  ASSERT_EQ(comfy().started.size(), 3u);
  for (const QString& jobId : comfy().started) {
    // A count of one per id shows that coming back to the screen did not start a job twice.
    EXPECT_EQ(std::count(comfy().started.begin(), comfy().started.end(), jobId), 1);
    EXPECT_EQ(status(package, jobId), QStringLiteral("completed"));
  }
  session.reset();
  blockingWait(container->notifier(projectSessionProvider)->closeProject());
}

TEST_F(AiRuntimeLifeTest, ClosingLeavesTheRunningJobForTheNextOpen) {
  const ProjectPackage package = createPackage();
  auto session = open(package.projectId());
  comfy().holdAll();
  const std::shared_ptr<AiGenerationRuntime> first = runtime();
  startInBackground(submitComfy(first, QStringLiteral("a harbour")));
  waitUntil([&] { return comfy().started.size() == 1 && comfy().isWaiting(comfy().started[0]); });
  const QString jobId = comfy().started[0];

  session.reset();
  blockingWait(container->notifier(projectSessionProvider)->closeProject());
  drainEvents();
  EXPECT_TRUE(first->isShutDown());
  // Shutting down writes no failure: the row keeps "running", which lets the next open recognise
  // an interrupted job.
  EXPECT_EQ(status(package, jobId), QStringLiteral("running"));

  providers();
  session = open(package.projectId());
  const std::shared_ptr<AiGenerationRuntime> second = runtime();
  ASSERT_TRUE(second);
  EXPECT_NE(second, first);
  // Opening again has put the interrupted job back to "queued" before the queue is run by hand
  // below.
  EXPECT_EQ(status(package, jobId), QStringLiteral("queued"));
  blockingWait(second->runQueue());
  EXPECT_EQ(comfy().started, std::vector<QString>{jobId});
  EXPECT_EQ(status(package, jobId), QStringLiteral("completed"));
  session.reset();
  blockingWait(container->notifier(projectSessionProvider)->closeProject());
}

}  // namespace
}  // namespace zelk::testing
