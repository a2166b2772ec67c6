#pragma once
// The "gemini" provider: every target but video answered with text, the key
// read from the credential store at every call.
#include "features/ai/data/http_gemini_client.h"
#include "features/ai/domain/ai_provider.h"

namespace zelk {

class CredentialStore;

class GeminiProvider final : public AiProvider {
 public:
  GeminiProvider(std::shared_ptr<CredentialStore> store, std::shared_ptr<HttpGeminiClient> client);

  QString id() const override { return QStringLiteral("gemini"); }
  std::set<AiCapability> capabilities() const override;
  void validateTarget(PromptTarget target) const override;
  QCoro::Task<AiGenerationResult> generate(AiGenerationRequest request) override;
  QCoro::Task<void> cancel(QString requestId) override;

 private:
  std::shared_ptr<CredentialStore> m_store;
  std::shared_ptr<HttpGeminiClient> m_client;
  ProviderCalls m_calls;
};

}  // namespace zelk
