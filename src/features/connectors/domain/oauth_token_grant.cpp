/*
 * Renders a grant as text, with the expiry in UTC and fixed markers in place of both tokens.
 */
#include "features/connectors/domain/oauth_token_grant.h"

namespace zelk {

QString OAuthTokenGrant::toString() const {
  return QStringLiteral("OAuthTokenGrant(") + connectionId + QStringLiteral(", generation: ") +
         QString::number(generation) + QStringLiteral(", expires: ") + expiresAt.toUtc().toIso8601String() +
         QStringLiteral(", access: [REDACTED], refresh: [REDACTED])");
}

}  // namespace zelk
