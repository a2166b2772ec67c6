/*
 * Builds a profile card whose name and e-mail are trimmed as they are stored and then checked, so
 * a card that exists has both.
 */
#include "features/connectors/domain/authentication_profile_card.h"

#include "features/connectors/domain/invalid_argument.h"

#include <algorithm>

namespace zelk {

AuthenticationProfileCard::AuthenticationProfileCard(QString displayName, QString email, AccountPlan plan,
                                                     SignInMethod primaryIdentity)
    : m_displayName(displayName.trimmed()), m_email(email.trimmed()), m_plan(plan), m_primaryIdentity(primaryIdentity) {
  if (m_displayName.isEmpty()) throw InvalidArgument(QStringLiteral("displayName"), QString());
  if (m_email.isEmpty()) throw InvalidArgument(QStringLiteral("email"), QString());
  if (m_signInMethods.empty()) throw InvalidArgument(QStringLiteral("signInMethods"), QString());
  // The list comes from its default member initializer and is filled before this body runs, so the
  // search sees all three methods.
  if (std::find(m_signInMethods.cbegin(), m_signInMethods.cend(), m_primaryIdentity) == m_signInMethods.cend()) {
    throw InvalidArgument(QStringLiteral("primaryIdentity"), QString());
  }
}

}  // namespace zelk
