#include "features/ai/data/default_ai_providers.h"

#include "core/auth/account_http_client.h"
#include "core/platform/well_known_folders.h"
#include "features/ai/data/comfy_ui_provider.h"
#include "features/ai/data/gemini_provider.h"
#include "features/ai/data/ollama_provider.h"
#include "features/ai/data/open_ai_provider.h"

namespace zelk {

QString aiDownloadFolder(const WellKnownFolders& folders) {
  return folders.applicationSupport() + QStringLiteral("/ZelkTalvenor/ai-downloads");
}

std::vector<std::shared_ptr<AiProvider>> createDefaultAiProviders(const AiProviderSettings& settings,
                                                                  const AiProviderEnvironment& environment) {
  TimerSource& timers = *environment.timers;
  return {
      std::make_shared<OpenAiProvider>(
          environment.store, std::make_shared<HttpOpenAiClient>(environment.http, settings.openAiEndpoint,
                                                                settings.openAiModel, timers, environment.limits)),
      std::make_shared<GeminiProvider>(
          environment.store,
          std::make_shared<HttpGeminiClient>(settings.geminiAuth, settings.geminiEndpoint, settings.geminiModel,
                                             environment.http, timers, environment.limits)),
      std::make_shared<OllamaProvider>(std::make_shared<HttpOllamaClient>(environment.http, timers, environment.limits),
                                       settings.ollamaEndpoint),
      std::make_shared<ComfyUiProvider>(
          std::make_shared<HttpComfyUiClient>(environment.http, environment.downloadFolder, timers,
                                              environment.comfyUiTiming, environment.limits),
          settings.comfyUiEndpoint),
  };
}

}  // namespace zelk
