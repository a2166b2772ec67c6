#pragma once
// The "openai" provider: text and images through OpenAI, with the key read
// from the credential store at every call.
#include "features/ai/data/http_open_ai_client.h"
#include "features/ai/domain/ai_provider.h"

namespace zelk {

class CredentialStore;

class OpenAiProvider final : public AiProvider {
 public:
  OpenAiProvider(std::shared_ptr<CredentialStore> store, std::shared_ptr<HttpOpenAiClient> client);

  QString id() const override { return QStringLiteral("openai"); }
  std::set<AiCapability> capabilities() const override;
  // Only video is refused: "Provider "openai" does not support target video.".
  void validateTarget(PromptTarget target) const override;
  QCoro::Task<AiGenerationResult> generate(AiGenerationRequest request) override;
  QCoro::Task<void> cancel(QString requestId) override;

 private:
  std::shared_ptr<CredentialStore> m_store;
  std::shared_ptr<HttpOpenAiClient> m_client;
  ProviderCalls m_calls;
};

// The four providers' capability check: the capability a target needs
// (video for video, text for story, image for the rest), else
// UnsupportedOperationError naming the provider and the target.
void requireTargetCapability(const QString& providerId, const std::set<AiCapability>& capabilities,
                             PromptTarget target);

// The stored key, or StateError "<name> credentials are not configured."
// when it is absent or empty.
QCoro::Task<QString> requireProviderKey(std::shared_ptr<CredentialStore> store, QString key, QString providerName);

}  // namespace zelk
