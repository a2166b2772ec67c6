/*
 * Runs OpenAI generations: a request is checked against the provider's capabilities, registered as
 * a running call, given the stored key and handed to the HTTP client. The registered call is the
 * state that generate and cancel share, so a cancel finds the right request by its id. The two
 * free functions at the top keep no state and take the provider's id or name as an argument.
 */
#include "features/ai/data/open_ai_provider.h"

#include "core/diagnostics/ai_error_text.h"
#include "core/security/credential_store.h"
#include "features/ai/data/ai_provider_settings.h"

namespace zelk {

void requireTargetCapability(const QString& providerId, const std::set<AiCapability>& capabilities,
                             PromptTarget target) {
  const AiCapability needed = target == PromptTarget::video   ? AiCapability::videoGeneration
                              : target == PromptTarget::story ? AiCapability::textGeneration
                                                              : AiCapability::imageGeneration;
  if (!capabilities.contains(needed)) {
    throw UnsupportedOperationError(QStringLiteral("Provider \"%1\" does not support target %2.")
                                        .arg(providerId, toText(target)));
  }
}

QCoro::Task<QString> requireProviderKey(std::shared_ptr<CredentialStore> store, QString key, QString providerName) {
  const std::optional<QString> stored = co_await store->read(key);
  if (!stored || stored->isEmpty()) throw StateError(providerName + QStringLiteral(" credentials are not configured."));
  co_return *stored;
}

OpenAiProvider::OpenAiProvider(std::shared_ptr<CredentialStore> store, std::shared_ptr<HttpOpenAiClient> client)
    : m_store(std::move(store)), m_client(std::move(client)) {}

std::set<AiCapability> OpenAiProvider::capabilities() const {
  // Video generation is absent, which is what makes validateTarget refuse the video target.
  return {AiCapability::textGeneration, AiCapability::imageGeneration, AiCapability::imageEditing,
          AiCapability::visionInput, AiCapability::referenceImages};
}

void OpenAiProvider::validateTarget(PromptTarget target) const { requireTargetCapability(id(), capabilities(), target); }

QCoro::Task<AiGenerationResult> OpenAiProvider::generate(AiGenerationRequest request) {
  validateTarget(request.target);
  // Registered before the first suspension, so a cancel during the key read already finds the
  // call; the scope unregisters it on return and on a throw alike.
  const ProviderCallScope scope(m_calls, request.id);
  const std::shared_ptr<ProviderCall> call = scope.call();
  QString key = co_await requireProviderKey(m_store, AiSettingKeys::openAiApiKey, QStringLiteral("OpenAI"));
  // During the key read there is no exchange to abort, so a cancel only sets the flag, which is
  // checked here before the key goes to the client.
  call->throwIfCancelled();
  co_return co_await m_client->generate(std::move(key), std::move(request), call);
}

QCoro::Task<void> OpenAiProvider::cancel(QString requestId) {
  // An unknown or already ended id finds nothing, and the cancel does nothing.
  if (const std::shared_ptr<ProviderCall> call = m_calls.find(requestId)) call->cancel();
  co_return;
}

}  // namespace zelk
