/*
 * Keeps user-entered OAuth client ids in the credential store and answers separately which id is
 * built in, leaving the choice between the two to the caller.
 */
#include "features/connectors/application/oauth_client_configuration_store.h"

#include "core/security/credential_store.h"
#include "features/connectors/domain/invalid_argument.h"

namespace zelk {

OAuthClientConfigurationStore::OAuthClientConfigurationStore(std::shared_ptr<CredentialStore> store,
                                                             QString managedGoogleDriveClientId)
    : m_store(std::move(store)), m_managedGoogleDrive(std::move(managedGoogleDriveClientId)) {}

// Trimming and lowering make " Google_Drive " and "google_drive" share the entry
// "oauth.client_id.google_drive". Changing this would orphan ids already stored.
QString OAuthClientConfigurationStore::keyFor(const QString& providerId) {
  return QStringLiteral("oauth.client_id.") + providerId.trimmed().toLower();
}

std::optional<QString> OAuthClientConfigurationStore::managedClientIdFor(const QString& providerId) const {
  if (providerId.toLower().trimmed() != QStringLiteral("google_drive")) return std::nullopt;
  const QString managed = m_managedGoogleDrive.trimmed();
  // A blank built-in id is reported as none, so callers never receive an empty id.
  if (managed.isEmpty()) return std::nullopt;
  return managed;
}

QCoro::Task<void> OAuthClientConfigurationStore::writeClientId(QString clientId, QString providerId) {
  const QString trimmed = clientId.trimmed();
  if (trimmed.isEmpty()) throw InvalidArgument(QStringLiteral("clientId"), QStringLiteral("Client ID is required."));
  co_await m_store->write(keyFor(providerId), trimmed);
}

}  // namespace zelk
