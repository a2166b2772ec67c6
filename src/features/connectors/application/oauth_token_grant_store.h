#pragma once
// Connector grants in the credential store: seven entries per connection
// under "oauth.grant.<connection id>." and an index of connection ids, a
// JSON array of texts (read in the older space-joined form too).
#include "features/connectors/domain/oauth_token_grant.h"

#include <memory>
#include <qcoro/qcorotask.h>

namespace zelk {

class CredentialStore;

class OAuthTokenGrantStore {
 public:
  static inline const QString kIndexKey = QStringLiteral("oauth.grant.index");

  explicit OAuthTokenGrantStore(std::shared_ptr<CredentialStore> store);

  static QString prefixFor(const QString& connectionId);

  // Each entry is awaited before the next; a failure part-way leaves what
  // was written. The index is rewritten only for a new connection.
  QCoro::Task<void> write(OAuthTokenGrant grant);
  QCoro::Task<QSet<QString>> connectedProviderIds();
  QCoro::Task<QStringList> connectionIds();

 private:
  std::shared_ptr<CredentialStore> m_store;
};

}  // namespace zelk
