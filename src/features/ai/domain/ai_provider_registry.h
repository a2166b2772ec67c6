#pragma once
// The providers of one runtime by id, in the order they were given.
#include "features/ai/domain/ai_provider.h"

#include <memory>
#include <vector>

namespace zelk {

class AiProviderRegistry {
 public:
  // Throws ArgumentError "Provider ids must be unique." naming the repeated id.
  explicit AiProviderRegistry(std::vector<std::shared_ptr<AiProvider>> providers);

  // Throws StateError `AI provider "<id>" is not registered.`.
  AiProvider& require(const QString& id) const;
  const std::vector<std::shared_ptr<AiProvider>>& providers() const { return m_providers; }

 private:
  std::vector<std::shared_ptr<AiProvider>> m_providers;
};

}  // namespace zelk
