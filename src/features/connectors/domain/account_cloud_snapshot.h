#pragma once
// What the account centre shows, built locally from the session and the
// connectors that hold a grant; no remote account service is asked.
#include "core/auth/auth_session.h"

#include <QList>
#include <QSet>

#include <optional>

namespace zelk {

enum class AccountCloudServiceGroup { signIn, cloudStorage, localStorage, sync };
enum class AccountCloudConnectionState { connected, availableLocal, notConnected };
enum class AccountPlan { free, pro };
enum class SignInMethod { email, google, github };

struct AccountCloudService {
  QString id;
  QString label;
  AccountCloudServiceGroup group;
  AccountCloudConnectionState state;
  QString description;
  bool operator==(const AccountCloudService&) const = default;
};

class AccountCloudSnapshot {
 public:
  // Never fails.
  static AccountCloudSnapshot localOnly(QSet<QString> connectedProviderIds, const std::optional<AuthSession>& session);

  const QString& statusLabel() const { return m_statusLabel; }
  const QString& displayName() const { return m_displayName; }
  const std::optional<QString>& email() const { return m_email; }
  const QList<AccountCloudService>& services() const { return m_services; }
  const QSet<QString>& connectedProviderIds() const { return m_connectedProviderIds; }

  std::optional<AccountCloudService> serviceOrNull(const QString& id) const;
  AccountCloudConnectionState connectionStateOf(const QString& id) const;
  std::optional<QString> connectedSignInServiceId() const;
  bool isProviderConnected(const QString& providerId) const { return m_connectedProviderIds.contains(providerId); }

  // The same account with other services, as a read model that lists
  // fewer services would carry.
  AccountCloudSnapshot withServices(QList<AccountCloudService> services) const {
    AccountCloudSnapshot copy = *this;
    copy.m_services = std::move(services);
    return copy;
  }

  // Pro once a sign-in service is connected.
  AccountPlan plan() const;
  SignInMethod primaryIdentity() const;

 private:
  QString m_statusLabel;
  QString m_displayName;
  std::optional<QString> m_email;
  QList<AccountCloudService> m_services;
  QSet<QString> m_connectedProviderIds;
};

}  // namespace zelk
