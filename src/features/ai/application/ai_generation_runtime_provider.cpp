#include "features/ai/application/ai_generation_runtime_provider.h"

#include "core/async/event_stream.h"
#include "core/platform/timer_source.h"
#include "core/platform/well_known_folders.h"
#include "core/time/project_clock_provider.h"
#include "features/ai/data/ai_setting_store.h"
#include "project_store/persistence/project_session.h"
#include "project_store/persistence/project_session_controller.h"

namespace zelk {

AiGenerationRuntimeSetup defaultAiGenerationRuntimeSetup(Ref ref) {
  AiGenerationRuntimeSetup setup;
  setup.store = ref.watch(aiSettingStoreProvider);
  setup.timers = &TimerSource::system();
  setup.clock = ref.watch(projectClockProvider);
  setup.downloadFolder = aiDownloadFolder(StandardWellKnownFolders());
  return setup;
}

namespace {

// What the build shares with its close hooks.
struct RuntimeHold {
  std::shared_ptr<AiGenerationRuntime> runtime;
  bool closing = false;
  StreamSubscription sessionClosing;

  void stop() {
    closing = true;
    if (runtime) runtime->shutdown();
  }
};

}  // namespace

QCoro::Task<std::shared_ptr<AiGenerationRuntime>> loadAiGenerationRuntime(Ref ref) {
  const auto value = ref.watch(projectSessionProvider);
  if (value.isLoading()) co_return std::shared_ptr<AiGenerationRuntime>();
  const std::shared_ptr<ProjectSession>* found = value.valueOrNull();
  if (found == nullptr || !*found) co_return std::shared_ptr<AiGenerationRuntime>();
  const std::shared_ptr<ProjectSession> session = *found;
  const AiGenerationRuntimeSetup setup = ref.read(aiGenerationRuntimeSetupProvider);
  auto hold = std::make_shared<RuntimeHold>();
  // Rows still queued or running when the session goes stay so for the next
  // open's recovery; the runtime must not fail them.
  hold->sessionClosing = session->onAboutToClose([hold] { hold->stop(); });
  ref.onDispose([hold] {
    hold->stop();
    hold->sessionClosing = StreamSubscription();
  });
  std::shared_ptr<AiGenerationRuntime> runtime =
      co_await AiGenerationRuntime::open(session->database(), session->package(), setup, session);
  hold->runtime = runtime;
  if (hold->closing) runtime->shutdown();
  co_return runtime;
}

}  // namespace zelk
