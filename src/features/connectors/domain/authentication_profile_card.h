#pragma once
// The record behind the profile card: which sign-in methods exist and
// which one is primary.
#include "features/connectors/domain/account_cloud_snapshot.h"

#include <vector>

namespace zelk {

// The initials a user's avatar shows wherever it appears: the first letters
// of the first two words of the display name, in capitals.
QString avatarInitialsOf(const QString& displayName);

class AuthenticationProfileCard {
 public:

  // A blank name or e-mail, or a primary identity outside the methods,
  // throws an InvalidArgument naming the field.
  AuthenticationProfileCard(QString displayName, QString email, AccountPlan plan, SignInMethod primaryIdentity);

  QString avatarInitials() const { return avatarInitialsOf(m_displayName); }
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
