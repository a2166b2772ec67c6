#pragma once
// A token endpoint's answer, checked for the fields a link needs.
#include "core/time/date_time.h"

#include <QSet>
#include <QString>

namespace zelk {

class OAuthTokenResponse {
 public:
  // Longer than any token may live.
  static constexpr std::int64_t kMaxPlausibleLifetimeMicroseconds = 7'776'000'000'000;

  struct Fields {
    QString providerId;
    QString providerAccountId;
    QString displayName;
    QString accessToken;
    QString refreshToken;
    DateTime expiresAt;
    DateTime issuedAt;
    QSet<QString> grantedScopes;
  };

  // Trims the texts and lower-cases the provider id; a missing field throws
  // an InvalidArgument.
  explicit OAuthTokenResponse(Fields fields);

  const QString& providerId() const { return m_f.providerId; }
  const QString& providerAccountId() const { return m_f.providerAccountId; }
  const QString& displayName() const { return m_f.displayName; }
  const QString& accessToken() const { return m_f.accessToken; }
  const QString& refreshToken() const { return m_f.refreshToken; }
  const DateTime& expiresAt() const { return m_f.expiresAt; }
  const DateTime& issuedAt() const { return m_f.issuedAt; }
  const QSet<QString>& grantedScopes() const { return m_f.grantedScopes; }

  std::int64_t lifetimeMicroseconds() const;
  bool hasImplausibleLifetime() const { return lifetimeMicroseconds() > kMaxPlausibleLifetimeMicroseconds; }

 private:
  Fields m_f;
};

}  // namespace zelk
