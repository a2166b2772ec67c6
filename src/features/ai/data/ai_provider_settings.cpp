/*
 * Maps the credential store's entries to provider settings and describes each provider's keys in
 * one fixed table. read() starts from the struct's defaults and overwrites them with what the
 * store holds, while aiProviderDefinitions() gives the same keys and defaults as data. API keys
 * appear only as key names in that table; read() never fetches them.
 */
#include "features/ai/data/ai_provider_settings.h"

#include "core/security/credential_store.h"

namespace zelk {

// The comparison is case-sensitive, so "Bearer" gives the key header. The output of toText() is
// not a stored form either: "GeminiAuthStyle.bearer" also parses as the key header.
GeminiAuthStyle parseGeminiAuthStyle(const std::optional<QString>& stored) {
  return stored && *stored == QLatin1String("bearer") ? GeminiAuthStyle::bearer : GeminiAuthStyle::apiKeyHeader;
}

QString toText(GeminiAuthStyle style) {
  return style == GeminiAuthStyle::bearer ? QStringLiteral("GeminiAuthStyle.bearer")
                                          : QStringLiteral("GeminiAuthStyle.apiKeyHeader");
}

// Only the endpoint key is unconditional: Gemini yields four keys, OpenAI three, Ollama and
// ComfyUI one each.
QStringList AiProviderDefinition::settingKeys() const {
  QStringList keys;
  if (credentialKey) keys << *credentialKey;
  keys << endpointKey;
  if (modelKey) keys << *modelKey;
  if (authKey) keys << *authKey;
  return keys;
}

const std::vector<AiProviderDefinition>& aiProviderDefinitions() {
  // Filled by position in the struct's field order. Neighbouring fields share types, so swapped
  // entries would still compile. Built on the first call and shared by later ones.
  static const std::vector<AiProviderDefinition> definitions{
      {QStringLiteral("OpenAI"), AiSettingKeys::openAiEndpoint, AiProviderDefaults::openAiEndpoint,
       AiSettingKeys::openAiApiKey, AiSettingKeys::openAiModel, AiProviderDefaults::openAiTextModel, std::nullopt},
      {QStringLiteral("Gemini"), AiSettingKeys::geminiEndpoint, AiProviderDefaults::geminiEndpoint,
       AiSettingKeys::geminiApiKey, AiSettingKeys::geminiModel, AiProviderDefaults::geminiModel,
       AiSettingKeys::geminiAuth},
      {QStringLiteral("Ollama"), AiSettingKeys::ollamaEndpoint, AiProviderDefaults::ollamaEndpoint, std::nullopt,
       std::nullopt, std::nullopt, std::nullopt},
      {QStringLiteral("ComfyUI"), AiSettingKeys::comfyUiEndpoint, AiProviderDefaults::comfyUiEndpoint, std::nullopt,
       std::nullopt, std::nullopt, std::nullopt},
  };
  return definitions;
}

QCoro::Task<AiProviderSettings> AiProviderSettings::read(std::shared_ptr<CredentialStore> store) {
  AiProviderSettings settings;
  // The default gives way only when a value is present. The reads run one after another, and an
  // error in one ends the whole read without settings.
  if (auto value = co_await store->read(AiSettingKeys::openAiEndpoint)) settings.openAiEndpoint = *value;
  // Assigned even when absent, so that callers can tell "no model chosen" from a stored name.
  settings.openAiModel = co_await store->read(AiSettingKeys::openAiModel);
  if (auto value = co_await store->read(AiSettingKeys::geminiEndpoint)) settings.geminiEndpoint = *value;
  settings.geminiModel = co_await store->read(AiSettingKeys::geminiModel);
  settings.geminiAuth = parseGeminiAuthStyle(co_await store->read(AiSettingKeys::geminiAuth));
  if (auto value = co_await store->read(AiSettingKeys::ollamaEndpoint)) settings.ollamaEndpoint = *value;
  if (auto value = co_await store->read(AiSettingKeys::comfyUiEndpoint)) settings.comfyUiEndpoint = *value;
  co_return settings;
}

}  // namespace zelk
