/*
 * Keeps the providers in the order given and finds one by its id, with duplicates refused on
 * construction so that a lookup has at most one match.
 */
#include "features/ai/domain/ai_provider_registry.h"

#include "core/errors.h"

namespace zelk {

AiProviderRegistry::AiProviderRegistry(std::vector<std::shared_ptr<AiProvider>> providers) {
  for (std::shared_ptr<AiProvider>& provider : providers) {
    // The pointer must not be null, since the id is read at once. Ids are compared exactly,
    // including case.
    const QString id = provider->id();
    for (const std::shared_ptr<AiProvider>& known : m_providers) {
      if (known->id() == id) {
        throw ArgumentError(QStringLiteral("Provider ids must be unique. (providers: %1)").arg(id));
      }
    }
    m_providers.push_back(std::move(provider));
  }
}

AiProvider& AiProviderRegistry::require(const QString& id) const {
  for (const std::shared_ptr<AiProvider>& provider : m_providers) {
    if (provider->id() == id) return *provider;
  }
  throw StateError(QStringLiteral("AI provider \"%1\" is not registered.").arg(id));
}

}  // namespace zelk
