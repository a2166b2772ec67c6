/*
 * Normalises and checks a token endpoint's answer while it is being constructed, so later readers
 * get trimmed texts and a UTC issue time.
 */
#include "features/connectors/domain/oauth_token_response.h"

#include "features/connectors/domain/invalid_argument.h"

namespace zelk {

OAuthTokenResponse::OAuthTokenResponse(Fields fields) : m_f(std::move(fields)) {
  m_f.providerId = m_f.providerId.trimmed().toLower();
  m_f.providerAccountId = m_f.providerAccountId.trimmed();
  m_f.displayName = m_f.displayName.trimmed();
  m_f.accessToken = m_f.accessToken.trimmed();
  m_f.refreshToken = m_f.refreshToken.trimmed();
  m_f.issuedAt = m_f.issuedAt.toUtc();
  // The checks follow the trimming, so a token of blanks alone counts as missing. An empty refresh
  // token is accepted here.
  if (m_f.accessToken.isEmpty()) {
    throw InvalidArgument(QStringLiteral("accessToken"), QStringLiteral("Token response field is required."));
  }
  if (m_f.providerId.isEmpty() || m_f.providerAccountId.isEmpty()) {
    throw InvalidArgument(QStringLiteral("providerId"),
                          QStringLiteral("Token response requires providerId and providerAccountId."));
  }
  if (m_f.displayName.isEmpty()) {
    throw InvalidArgument(QStringLiteral("displayName"),
                          QStringLiteral("Token response requires a non-empty displayName."));
  }
  if (m_f.grantedScopes.isEmpty()) {
    throw InvalidArgument(QStringLiteral("grantedScopes"),
                          QStringLiteral("Token response requires explicit granted scopes."));
  }
}

// Both times are compared in UTC: issued at 12:00 and expiring at 13:00 gives 3,600,000,000. The
// result is negative when the expiry comes before the issue time.
std::int64_t OAuthTokenResponse::lifetimeMicroseconds() const {
  return m_f.expiresAt.toUtc().microsecondsSinceEpoch() - m_f.issuedAt.microsecondsSinceEpoch();
}

}  // namespace zelk
