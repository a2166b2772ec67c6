#pragma once
// The "ollama" provider: text on an Ollama server, without a key.
#include "features/ai/data/http_ollama_client.h"
#include "features/ai/domain/ai_provider.h"

namespace zelk {

class OllamaProvider final : public AiProvider {
 public:
  OllamaProvider(std::shared_ptr<HttpOllamaClient> client, QString endpoint);

  QString id() const override { return QStringLiteral("ollama"); }
  std::set<AiCapability> capabilities() const override { return {AiCapability::textGeneration}; }
  // Image, video and audio: "Ollama supports text generation only.".
  void validateTarget(PromptTarget target) const override;
  QCoro::Task<AiGenerationResult> generate(AiGenerationRequest request) override;
  QCoro::Task<void> cancel(QString requestId) override;

 private:
  std::shared_ptr<HttpOllamaClient> m_client;
  QString m_endpoint;
  ProviderCalls m_calls;
};

}  // namespace zelk
