#include "features/ai/data/gemini_provider.h"

#include "features/ai/data/open_ai_provider.h"

namespace zelk {

GeminiProvider::GeminiProvider(std::shared_ptr<CredentialStore> store, std::shared_ptr<HttpGeminiClient> client)
    : m_store(std::move(store)), m_client(std::move(client)) {}

std::set<AiCapability> GeminiProvider::capabilities() const {
  return {AiCapability::textGeneration, AiCapability::imageGeneration, AiCapability::imageEditing,
          AiCapability::visionInput, AiCapability::referenceImages};
}

void GeminiProvider::validateTarget(PromptTarget target) const { requireTargetCapability(id(), capabilities(), target); }

QCoro::Task<AiGenerationResult> GeminiProvider::generate(AiGenerationRequest request) {
  validateTarget(request.target);
  const ProviderCallScope scope(m_calls, request.id);
  const std::shared_ptr<ProviderCall> call = scope.call();
  QString key = co_await requireProviderKey(m_store, AiSettingKeys::geminiApiKey, QStringLiteral("Gemini"));
  call->throwIfCancelled();
  co_return co_await m_client->generate(std::move(key), std::move(request), call);
}

QCoro::Task<void> GeminiProvider::cancel(QString requestId) {
  if (const std::shared_ptr<ProviderCall> call = m_calls.find(requestId)) call->cancel();
  co_return;
}

}  // namespace zelk
