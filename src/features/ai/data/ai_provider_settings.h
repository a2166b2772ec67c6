#pragma once
// The AI providers' settings in the credential store: their keys, defaults
// and the one reading of them that builds the providers.
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

#include <qcoro/qcorotask.h>

namespace zelk {

class CredentialStore;

struct AiSettingKeys {
  static inline const QString openAiApiKey = QStringLiteral("ai.openai.api_key");
  static inline const QString openAiEndpoint = QStringLiteral("ai.openai.endpoint");
  static inline const QString openAiModel = QStringLiteral("ai.openai.model");
  static inline const QString geminiApiKey = QStringLiteral("ai.gemini.api_key");
  static inline const QString geminiEndpoint = QStringLiteral("ai.gemini.endpoint");
  static inline const QString geminiModel = QStringLiteral("ai.gemini.model");
  static inline const QString geminiAuth = QStringLiteral("ai.gemini.auth");
  static inline const QString ollamaEndpoint = QStringLiteral("ai.ollama.endpoint");
  static inline const QString comfyUiEndpoint = QStringLiteral("ai.comfyui.endpoint");
};

struct AiProviderDefaults {
  static inline const QString openAiEndpoint = QStringLiteral("https://api.openai.com/v1");
  static inline const QString openAiTextModel = QStringLiteral("gpt-5");
  static inline const QString openAiImageModel = QStringLiteral("gpt-image-1");
  static inline const QString geminiEndpoint = QStringLiteral("https://generativelanguage.googleapis.com/v1beta");
  static inline const QString geminiModel = QStringLiteral("gemini-flash-lite-latest");
  static inline const QString ollamaEndpoint = QStringLiteral("http://127.0.0.1:11434");
  static inline const QString ollamaModel = QStringLiteral("llama3.2");
  static inline const QString comfyUiEndpoint = QStringLiteral("http://127.0.0.1:8188");
  static inline const QString comfyUiCheckpoint = QStringLiteral("sd_xl_base_1.0.safetensors");
};

// How the Gemini key travels: the "x-goog-api-key" header, or a bearer token.
enum class GeminiAuthStyle { apiKeyHeader, bearer };

// Exactly "bearer" selects the bearer token; anything else the key header.
GeminiAuthStyle parseGeminiAuthStyle(const std::optional<QString>& stored);
// "GeminiAuthStyle.apiKeyHeader", "GeminiAuthStyle.bearer".
QString toText(GeminiAuthStyle style);

// One provider as the settings screen lists it.
struct AiProviderDefinition {
  QString name;
  QString endpointKey;
  QString defaultEndpoint;
  std::optional<QString> credentialKey;
  std::optional<QString> modelKey;
  std::optional<QString> defaultModel;
  std::optional<QString> authKey;

  // Credential, endpoint, model and auth key, those it has.
  QStringList settingKeys() const;
};

// OpenAI, Gemini, Ollama, ComfyUI.
const std::vector<AiProviderDefinition>& aiProviderDefinitions();

// What building the providers reads once: stored values unchanged, an absent
// endpoint replaced by its default, an absent model left absent. API keys are
// not part of it: the providers read them at every call.
struct AiProviderSettings {
  QString openAiEndpoint = AiProviderDefaults::openAiEndpoint;
  std::optional<QString> openAiModel;
  QString geminiEndpoint = AiProviderDefaults::geminiEndpoint;
  std::optional<QString> geminiModel;
  GeminiAuthStyle geminiAuth = GeminiAuthStyle::apiKeyHeader;
  QString ollamaEndpoint = AiProviderDefaults::ollamaEndpoint;
  QString comfyUiEndpoint = AiProviderDefaults::comfyUiEndpoint;

  static QCoro::Task<AiProviderSettings> read(std::shared_ptr<CredentialStore> store);
};

}  // namespace zelk
