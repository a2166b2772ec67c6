/*
 * Offers the single store instance as a shared pointer with a deleter that does nothing, because
 * the pointer does not own that instance.
 */
#include "core/security/credential_store_provider.h"

#include "core/security/secure_credential_store.h"

namespace zelk {

const Provider<std::shared_ptr<CredentialStore>> credentialStoreProvider{
    "credentialStoreProvider", [](Ref) -> std::shared_ptr<CredentialStore> {
      return std::shared_ptr<CredentialStore>(&SecureCredentialStore::instance(), [](CredentialStore*) {});
    }};

}  // namespace zelk
