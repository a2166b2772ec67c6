#pragma once
// A linked connection's tokens as the grant store keeps them.
#include "core/time/date_time.h"

#include <QSet>
#include <QString>

namespace zelk {

struct OAuthTokenGrant {
  QString connectionId;
  QString providerId;
  QString accessToken;
  QString refreshToken;
  DateTime expiresAt;
  bool supportsRefresh = true;
  QSet<QString> scopes;
  int generation = 1;

  // Never shows the tokens.
  QString toString() const;
};

// A connection is one account at one provider: "<provider>/<account>".
struct LinkedIdentity {
  QString connectionId;
};

struct LinkedIdentityResult {
  LinkedIdentity identity;
  OAuthTokenGrant grant;
  QString toString() const { return QStringLiteral("LinkedIdentityResult(") + identity.connectionId + u')'; }
};

}  // namespace zelk
