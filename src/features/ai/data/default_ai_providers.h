#pragma once
// The four providers over one HTTP client, as a generation runtime builds
// them from the settings it read.
#include "features/ai/data/ai_provider_settings.h"
#include "features/ai/data/http_comfy_ui_client.h"
#include "features/ai/domain/ai_provider.h"

#include <memory>
#include <vector>

namespace zelk {

class CredentialStore;
class QtAccountHttpClient;
class WellKnownFolders;

struct AiProviderEnvironment {
  std::shared_ptr<CredentialStore> store;
  std::shared_ptr<QtAccountHttpClient> http;
  TimerSource* timers = nullptr;
  // Where ComfyUI downloads wait until the output store copies them.
  QString downloadFolder;
  ComfyUiTiming comfyUiTiming{};
  ProviderTimeLimits limits{};
};

// "<application support>/ZelkTalvenor/ai-downloads": this user's own.
QString aiDownloadFolder(const WellKnownFolders& folders);

// OpenAI, Gemini, Ollama, ComfyUI.
std::vector<std::shared_ptr<AiProvider>> createDefaultAiProviders(const AiProviderSettings& settings,
                                                                  const AiProviderEnvironment& environment);

}  // namespace zelk
