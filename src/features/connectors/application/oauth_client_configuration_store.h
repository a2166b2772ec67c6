#pragma once
// The OAuth client id a user entered for a connector, one credential-store
// entry per provider, and the ids the release itself brings.
#include <QString>

#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

namespace zelk {

class CredentialStore;

class OAuthClientConfigurationStore {
 public:
  // The release's own Google Drive client id; empty in this release, which
  // counts as none.
  static inline const QString kManagedGoogleDriveClientId = QString();

  explicit OAuthClientConfigurationStore(std::shared_ptr<CredentialStore> store,
                                         QString managedGoogleDriveClientId = kManagedGoogleDriveClientId);

  static QString keyFor(const QString& providerId);
  std::optional<QString> managedClientIdFor(const QString& providerId) const;
  // A blank id throws an InvalidArgument naming `clientId` and writes
  // nothing.
  QCoro::Task<void> writeClientId(QString clientId, QString providerId);

 private:
  std::shared_ptr<CredentialStore> m_store;
  QString m_managedGoogleDrive;
};

}  // namespace zelk
