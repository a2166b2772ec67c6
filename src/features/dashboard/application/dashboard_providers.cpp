#include "features/dashboard/application/dashboard_providers.h"

#include "core/security/credential_store.h"
#include "core/time/clock.h"
#include "database/project/project_database.h"
#include "features/ai/data/ai_provider_settings.h"
#include "features/ai/data/ai_setting_store.h"
#include "features/dashboard/data/dashboard_repository.h"
#include "project_store/persistence/project_content_changes.h"
#include "project_store/persistence/project_session_controller.h"

namespace zelk {

namespace {

const QString kDefaultModel = QStringLiteral("Built-in model");

// The open session; an error of a session provider that never had a value
// is raised.
std::shared_ptr<ProjectSession> openSession(const AsyncValue<std::shared_ptr<ProjectSession>>& sessions) {
  if (sessions.isError() && !sessions.hasValue()) std::rethrow_exception(sessions.errorOrNull());
  const std::shared_ptr<ProjectSession>* session = sessions.valueOrNull();
  return session ? *session : nullptr;
}

QCoro::Task<std::optional<QString>> readSetting(std::shared_ptr<CredentialStore> store, QString key) {
  const std::optional<QString> stored = co_await store->read(key);
  if (!stored) co_return std::nullopt;
  const QString trimmed = stored->trimmed();
  if (trimmed.isEmpty()) co_return std::nullopt;
  co_return trimmed;
}

}  // namespace

const DashboardRepository* constantDashboardRepository(Ref) {
  static const DashboardRepository repository;
  return &repository;
}

QCoro::Task<std::optional<DashboardSnapshot>> loadDashboardSnapshot(Ref ref) {
  const std::shared_ptr<ProjectSession> session = openSession(ref.watch(projectSessionProvider));
  if (!session) co_return std::nullopt;
  // The counts follow what is made outside commands too.
  ref.watch(projectContentChangesProvider);
  const DashboardRepository* repository = ref.watch(dashboardRepositoryProvider);
  co_return co_await repository->loadProjectSnapshot(session->database(), session->manifest().projectId());
}

QCoro::Task<std::vector<DashboardAiProvider>> loadDashboardAiProviders(Ref ref) {
  const std::shared_ptr<CredentialStore> store = ref.watch(aiSettingStoreProvider);
  ref.watch(aiSettingsSavesProvider);
  std::vector<DashboardAiProvider> providers;
  for (const auto& [name, prefix] : {std::pair{QStringLiteral("OpenAI"), QStringLiteral("ai.openai.")},
                                     std::pair{QStringLiteral("Gemini"), QStringLiteral("ai.gemini.")}}) {
    // Only the key's presence is wanted; its value is dropped here. Without
    // a reachable vault no key can be used or saved: the provider has none,
    // and the others' settings still read (they live in the preferences).
    bool hasKey = false;
    try {
      hasKey = (co_await readSetting(store, prefix + QStringLiteral("api_key"))).has_value();
    } catch (...) {
      hasKey = false;
    }
    const std::optional<QString> model = co_await readSetting(store, prefix + QStringLiteral("model"));
    providers.push_back({name, hasKey ? DashboardProviderState::keySaved : DashboardProviderState::noKey,
                         model.value_or(kDefaultModel)});
  }
  const std::optional<QString> ollama = co_await readSetting(store, QStringLiteral("ai.ollama.endpoint"));
  providers.push_back({QStringLiteral("Ollama"), DashboardProviderState::local, ollama.value_or(AiProviderDefaults::ollamaEndpoint)});
  const std::optional<QString> comfy = co_await readSetting(store, QStringLiteral("ai.comfyui.endpoint"));
  providers.push_back(
      {QStringLiteral("ComfyUI"), DashboardProviderState::local, comfy.value_or(AiProviderDefaults::comfyUiEndpoint)});
  co_return providers;
}

std::function<DateTime()> systemDashboardClock(Ref) {
  return [] { return SystemClock().now(); };
}

QCoro::Task<std::optional<GenerationActivity>> DashboardGenerationJobsController::build() {
  m_watchSubscription.cancel();
  m_watch.reset();
  const std::shared_ptr<ProjectSession> session = openSession(ref().watch(projectSessionProvider));
  if (!session || session->database().isClosed()) co_return std::nullopt;
  const GenerationRepository repository(session->database());
  const QString projectId = session->manifest().projectId();
  m_watch = repository.watchGenerationActivity(projectId);
  const std::weak_ptr<DashboardGenerationJobsController> weak =
      std::static_pointer_cast<DashboardGenerationJobsController>(retain());
  const std::weak_ptr<ProjectSession> weakSession = session;
  m_watchSubscription = m_watch->stream().listen([weak, weakSession](const WatchedRead<GenerationActivity>& read) {
    const auto self = weak.lock();
    const auto open = weakSession.lock();
    if (!self || !open || open->database().isClosed()) return;
    if (read.error) {
      self->setState(AsyncValue<std::optional<GenerationActivity>>::error(read.error).copyWithPrevious(self->state()));
    } else if (read.value) {
      self->setData(*read.value);
    }
  });
  co_return repository.readGenerationActivity(projectId);
}

}  // namespace zelk
