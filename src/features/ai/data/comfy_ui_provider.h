#pragma once
// The "comfyui" provider: image workflows on a ComfyUI server, without a
// key; its cancel stops the request's own prompt on the server.
#include "features/ai/data/http_comfy_ui_client.h"
#include "features/ai/domain/ai_provider.h"

namespace zelk {

class ComfyUiProvider final : public AiProvider {
 public:
  ComfyUiProvider(std::shared_ptr<HttpComfyUiClient> client, QString endpoint);

  QString id() const override { return QStringLiteral("comfyui"); }
  std::set<AiCapability> capabilities() const override { return {AiCapability::imageGeneration}; }
  // Video and story: "ComfyUI adapter currently supports image workflows only.".
  void validateTarget(PromptTarget target) const override;
  QCoro::Task<AiGenerationResult> generate(AiGenerationRequest request) override;
  // Ends the request's generate at once, then stops its prompt on the
  // server when it has one.
  QCoro::Task<void> cancel(QString requestId) override;

 private:
  std::shared_ptr<HttpComfyUiClient> m_client;
  QString m_endpoint;
  ProviderCalls m_calls;
};

}  // namespace zelk
