// The generation runtime over a project database and scripted providers
// standing in for the four real ones.
#include "ai_test_support.h"
#include "core/diagnostics/ai_error_text.h"
#include "features/ai/application/ai_generation_runtime.h"
#include "support/in_memory_credential_store.h"
#include "support/sqlite_shell.h"

#include <functional>

namespace zelk::testing {
namespace {

AiGeneratedOutput imageOutputAt(const QString& path) {
  AiGeneratedOutput output;
  output.type = AiOutputType::image;
  output.localPath = path;
  output.mimeType = QStringLiteral("image/png");
  return output;
}

// The stored text form of what `action` throws, or "<no failure>".
template <class Action>
QString thrownText(Action action) {
  try {
    action();
  } catch (...) {
    return aiErrorText(std::current_exception());
  }
  return QStringLiteral("<no failure>");
}

QCoro::Task<void> submitOne(std::shared_ptr<AiGenerationRuntime> runtime, QString prompt) {
  co_await runtime->submitPrompt(std::move(prompt), QStringLiteral("openai"), PromptTarget::image);
}

struct RuntimeRig {
  RuntimeRig() {
    for (const char* id : {"openai", "gemini", "ollama", "comfyui"}) {
      fakes.push_back(std::make_shared<FakeAiProvider>(QString::fromLatin1(id)));
    }
  }

  FakeAiProvider& fake(const QString& id) {
    for (const auto& provider : fakes) {
      if (provider->id() == id) return *provider;
    }
    throw StateError(id);
  }

  AiGenerationRuntimeSetup setup() {
    AiGenerationRuntimeSetup s;
    s.store = store;
    s.timers = &timers;
    s.clock = &h.clock;
    s.downloadFolder = h.folder.path() + QStringLiteral("/downloads");
    s.makeProviders = [this](const AiProviderSettings& settings, const AiProviderEnvironment&) {
      seen.push_back(settings);
      return std::vector<std::shared_ptr<AiProvider>>(fakes.begin(), fakes.end());
    };
    return s;
  }

  void open() {
    runtime = blockingWait(
        AiGenerationRuntime::open(*h.database, ProjectPackage(GenerationHarness::kProject, h.root), setup()));
  }

  // A job stored as an earlier run left it.
  QString stored(const QString& jobId, GenerationJobStatus status, const QString& provider = QStringLiteral("comfyui"),
                 std::optional<QString> error = std::nullopt) {
    h.submit(jobId, GenerationPriority::normal, false, provider);
    if (status != GenerationJobStatus::queued) blockingWait(h.repository->updateStatus(jobId, status, error));
    h.clock.advanceMilliseconds(2000);
    return jobId;
  }

  QString sql(const QString& statement) { return sqliteShell(h.root + QStringLiteral("/database/project.db"), statement).trimmed(); }

  GenerationHarness h;
  FakeTimerSource timers;
  std::shared_ptr<InMemoryCredentialStore> store = std::make_shared<InMemoryCredentialStore>();
  std::vector<std::shared_ptr<FakeAiProvider>> fakes;
  std::vector<AiProviderSettings> seen;
  std::shared_ptr<AiGenerationRuntime> runtime;
};

struct RuntimeCase {
  const char* name;
  std::function<void(RuntimeRig&)> run;
};

TEST(AiGenerationRuntimeTest, EdgeCases) {
  const std::vector<RuntimeCase> cases = {
      {"jobs left running come back queued and wait for a queue run",
       [](RuntimeRig& rig) {
         rig.stored(QStringLiteral("old-running"), GenerationJobStatus::running, QStringLiteral("comfyui"),
                    QStringLiteral("half done"));
         rig.stored(QStringLiteral("old-queued"), GenerationJobStatus::queued);
         rig.stored(QStringLiteral("old-done"), GenerationJobStatus::completed);
         rig.open();
         drainEvents();
         const GenerationJob running = rig.h.stored(QStringLiteral("old-running"));
         EXPECT_EQ(running.status, GenerationJobStatus::queued);
         EXPECT_EQ(running.progress, 0.0);
         EXPECT_EQ(running.error, std::nullopt);
         EXPECT_TRUE(rig.fake(QStringLiteral("comfyui")).started.empty());
         blockingWait(rig.runtime->runQueue());
         EXPECT_EQ(rig.fake(QStringLiteral("comfyui")).started,
                   (std::vector<QString>{QStringLiteral("old-queued"), QStringLiteral("old-running")}));
         EXPECT_EQ(rig.h.stored(QStringLiteral("old-running")).status, GenerationJobStatus::completed);
       }},
      {"a prompt of blanks is refused before anything is written",
       [](RuntimeRig& rig) {
         rig.open();
         const QString error = thrownText([&] {
           blockingWait(rig.runtime->submitPrompt(QStringLiteral("   "), QStringLiteral("openai"), PromptTarget::image));
         });
         EXPECT_TRUE(error.contains(QStringLiteral("Prompt must not be empty."))) << error.toStdString();
         EXPECT_EQ(rig.sql(QStringLiteral("SELECT COUNT(*) FROM ai_prompt_history;")), QStringLiteral("0"));
         EXPECT_EQ(rig.sql(QStringLiteral("SELECT COUNT(*) FROM ai_generation_jobs;")), QStringLiteral("0"));
       }},
      {"a padded prompt is stored trimmed with its target and provider",
       [](RuntimeRig& rig) {
         rig.open();
         const QString jobId = blockingWait(rig.runtime->submitPrompt(QStringLiteral(" a lighthouse at dusk "),
                                                                      QStringLiteral("openai"), PromptTarget::image));
         EXPECT_EQ(rig.sql(QStringLiteral("SELECT h.prompt || '|' || h.target || '|' || h.provider || '|' || j.status "
                                          "FROM ai_generation_jobs j JOIN ai_prompt_history h ON h.id = "
                                          "j.prompt_history_id WHERE j.id = '%1';")
                               .arg(jobId)),
                   QStringLiteral("a lighthouse at dusk|image|openai|completed"));
       }},
      {"the first of two submissions on an idle queue waits for both jobs",
       [](RuntimeRig& rig) {
         rig.open();
         FakeAiProvider& openai = rig.fake(QStringLiteral("openai"));
         openai.holdAll();
         const auto first = startInBackground(submitOne(rig.runtime, QStringLiteral("one")));
         ASSERT_TRUE(waitUntil([&] { return openai.started.size() == 1; }));
         const auto second = startInBackground(submitOne(rig.runtime, QStringLiteral("two")));
         ASSERT_TRUE(waitUntil([&] { return *second; }));
         // The second waits for a slot the first holds.
         openai.release(openai.started[0]);
         ASSERT_TRUE(waitUntil([&] { return openai.started.size() == 2 && openai.isWaiting(openai.started[1]); }));
         EXPECT_FALSE(*first);
         openai.release(openai.started[1]);
         ASSERT_TRUE(waitUntil([&] { return *first; }));
       }},
      {"direct text joins the text outputs and refuses pictures alone",
       [](RuntimeRig& rig) {
         rig.open();
         FakeAiProvider& ollama = rig.fake(QStringLiteral("ollama"));
         ollama.setDefaultResult({{imageOutputAt(QStringLiteral("/nowhere.png"))}});
         EXPECT_EQ(thrownText([&] {
                     blockingWait(rig.runtime->generateText(QStringLiteral("names"), QStringLiteral("ollama")));
                   }),
                   QStringLiteral("Bad state: Provider \"ollama\" returned no text output."));
         ollama.setDefaultResult({{textOutput(QStringLiteral("Aren")), imageOutputAt(QStringLiteral("/x.png")),
                                   textOutput(QStringLiteral("Brisk "))}});
         EXPECT_EQ(blockingWait(rig.runtime->generateText(QStringLiteral(" names "), QStringLiteral("ollama"))),
                   QStringLiteral("Aren\nBrisk"));
         EXPECT_TRUE(ollama.requests.back().id.startsWith(QStringLiteral("direct-")));
         EXPECT_EQ(ollama.requests.back().target, PromptTarget::story);
         EXPECT_EQ(rig.sql(QStringLiteral("SELECT COUNT(*) FROM ai_generation_jobs;")), QStringLiteral("0"));
         EXPECT_EQ(rig.sql(QStringLiteral("SELECT group_concat(prompt || ':' || target) FROM ai_prompt_history;")),
                   QStringLiteral("names:story,names:story"));
       }},
      {"retry answers only for failed jobs, an earlier run's included",
       [](RuntimeRig& rig) {
         rig.stored(QStringLiteral("done"), GenerationJobStatus::completed);
         rig.stored(QStringLiteral("broken"), GenerationJobStatus::failed, QStringLiteral("comfyui"),
                    QStringLiteral("Bad state: no GPU"));
         rig.open();
         EXPECT_FALSE(blockingWait(rig.runtime->retry(QStringLiteral("done"))));
         EXPECT_EQ(rig.h.stored(QStringLiteral("done")).status, GenerationJobStatus::completed);
         EXPECT_TRUE(blockingWait(rig.runtime->retry(QStringLiteral("broken"))));
         EXPECT_EQ(rig.h.stored(QStringLiteral("broken")).status, GenerationJobStatus::queued);
         EXPECT_EQ(rig.h.stored(QStringLiteral("broken")).error, std::nullopt);
         blockingWait(rig.runtime->runQueue());
         EXPECT_EQ(rig.h.stored(QStringLiteral("broken")).status, GenerationJobStatus::completed);
       }},
      {"cancel of a stored queued job the queue does not hold is refused",
       [](RuntimeRig& rig) {
         rig.open();
         rig.stored(QStringLiteral("elsewhere"), GenerationJobStatus::queued);
         EXPECT_FALSE(blockingWait(rig.runtime->cancel(QStringLiteral("elsewhere"))));
         EXPECT_EQ(rig.h.stored(QStringLiteral("elsewhere")).status, GenerationJobStatus::queued);
       }},
      {"settings are read when a generation starts, an empty endpoint as stored",
       [](RuntimeRig& rig) {
         rig.open();
         rig.fake(QStringLiteral("ollama")).setDefaultResult({{textOutput(QStringLiteral("ok"))}});
         blockingWait(rig.store->write(AiSettingKeys::ollamaEndpoint, QString()));
         blockingWait(rig.store->write(AiSettingKeys::geminiAuth, QStringLiteral("bearer")));
         blockingWait(rig.runtime->generateText(QStringLiteral("a"), QStringLiteral("ollama")));
         ASSERT_FALSE(rig.seen.empty());
         EXPECT_EQ(rig.seen.back().ollamaEndpoint, QString());
         EXPECT_EQ(rig.seen.back().geminiAuth, GeminiAuthStyle::bearer);
         blockingWait(rig.store->write(AiSettingKeys::ollamaEndpoint, QStringLiteral("http://127.0.0.1:9")));
         blockingWait(rig.runtime->generateText(QStringLiteral("b"), QStringLiteral("ollama")));
         EXPECT_EQ(rig.seen.back().ollamaEndpoint, QStringLiteral("http://127.0.0.1:9"));
       }},
  };
  for (const RuntimeCase& entry : cases) {
    SCOPED_TRACE(entry.name);
    RuntimeRig rig;
    entry.run(rig);
  }
}

}  // namespace
}  // namespace zelk::testing
