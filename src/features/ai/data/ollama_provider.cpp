/*
 * Adapts the Ollama client to one fixed endpoint, refusing media targets and letting `cancel`
 * reach a running `generate` by request id.
 */
#include "features/ai/data/ollama_provider.h"

#include "core/diagnostics/ai_error_text.h"

namespace zelk {

OllamaProvider::OllamaProvider(std::shared_ptr<HttpOllamaClient> client, QString endpoint)
    : m_client(std::move(client)), m_endpoint(std::move(endpoint)) {}

void OllamaProvider::validateTarget(PromptTarget target) const {
  if (target == PromptTarget::image || target == PromptTarget::video || target == PromptTarget::audio) {
    throw UnsupportedOperationError(QStringLiteral("Ollama supports text generation only."));
  }
}

QCoro::Task<AiGenerationResult> OllamaProvider::generate(AiGenerationRequest request) {
  validateTarget(request.target);
  // Reads the id before the request is moved away, and must stay in scope until the await ends so
  // that `cancel` can find the call.
  const ProviderCallScope scope(m_calls, request.id);
  co_return co_await m_client->generate(m_endpoint, std::move(request), scope.call());
}

QCoro::Task<void> OllamaProvider::cancel(QString requestId) {
  // An id with no registered call is ignored.
  if (const std::shared_ptr<ProviderCall> call = m_calls.find(requestId)) call->cancel();
  co_return;
}

}  // namespace zelk
