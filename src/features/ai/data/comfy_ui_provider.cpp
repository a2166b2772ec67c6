#include "features/ai/data/comfy_ui_provider.h"

#include "core/diagnostics/ai_error_text.h"

namespace zelk {

ComfyUiProvider::ComfyUiProvider(std::shared_ptr<HttpComfyUiClient> client, QString endpoint)
    : m_client(std::move(client)), m_endpoint(std::move(endpoint)) {}

void ComfyUiProvider::validateTarget(PromptTarget target) const {
  if (target == PromptTarget::video || target == PromptTarget::story) {
    throw UnsupportedOperationError(QStringLiteral("ComfyUI adapter currently supports image workflows only."));
  }
}

QCoro::Task<AiGenerationResult> ComfyUiProvider::generate(AiGenerationRequest request) {
  validateTarget(request.target);
  const ProviderCallScope scope(m_calls, request.id);
  co_return co_await m_client->generate(m_endpoint, std::move(request), scope.call());
}

QCoro::Task<void> ComfyUiProvider::cancel(QString requestId) {
  const std::shared_ptr<ProviderCall> call = m_calls.find(requestId);
  if (!call) co_return;
  const QString promptId = call->serverId;
  call->cancel();
  if (!promptId.isEmpty()) co_await m_client->stopPrompt(m_endpoint, promptId);
}

}  // namespace zelk
