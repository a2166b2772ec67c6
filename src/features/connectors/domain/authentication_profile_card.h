#pragma once
// The record behind the profile card: which sign-in methods exist and
// which one is primary.
#include "features/connectors/domain/account_cloud_snapshot.h"

#include <vector>

namespace zelk {

class AuthenticationProfileCard {
 public:
  static inline const QString kAvatarInitials = QStringLiteral("ZT");

  // A blank name or e-mail, or a primary identity outside the methods,
  // throws an InvalidArgument naming the field.
  AuthenticationProfileCard(QString displayName, QString email, AccountPlan plan, SignInMethod primaryIdentity);

  const QString& avatarInitials() const { return kAvatarInitials; }
  const QString& displayName() const { return m_displayName; }
  const QString& email() const { return m_email; }
  AccountPlan plan() const { return m_plan; }
  const std::vector<SignInMethod>& signInMethods() const { return m_signInMethods; }
  SignInMethod primaryIdentity() const { return m_primaryIdentity; }

 private:
  QString m_displayName;
  QString m_email;
  AccountPlan m_plan;
  std::vector<SignInMethod> m_signInMethods{SignInMethod::email, SignInMethod::google, SignInMethod::github};
  SignInMethod m_primaryIdentity;
};

}  // namespace zelk
