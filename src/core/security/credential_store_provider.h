#pragma once
// The app's one credential store as a provider, so that every reader of the
// same keys (AI provider settings, the dashboard's AI card, connector grants)
// reaches the same store, and tests put one in-memory store in for all.
#include "core/state/provider.h"

#include <memory>

namespace zelk {

class CredentialStore;

extern const Provider<std::shared_ptr<CredentialStore>> credentialStoreProvider;

}  // namespace zelk
