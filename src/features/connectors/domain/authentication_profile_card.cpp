#include "features/connectors/domain/authentication_profile_card.h"

#include "features/connectors/domain/invalid_argument.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>

namespace zelk {

QString avatarInitialsOf(const QString& displayName) {
  static const QRegularExpression kSpace(QStringLiteral("\\s+"));
  const QStringList words = displayName.split(kSpace, Qt::SkipEmptyParts);
  QString initials;
  for (qsizetype i = 0; i < std::min<qsizetype>(2, words.size()); ++i) initials += words[i].left(1).toUpper();
  return initials;
}

AuthenticationProfileCard::AuthenticationProfileCard(QString displayName, QString email, AccountPlan plan,
                                                     SignInMethod primaryIdentity)
    : m_displayName(displayName.trimmed()), m_email(email.trimmed()), m_plan(plan), m_primaryIdentity(primaryIdentity) {
  if (m_displayName.isEmpty()) throw InvalidArgument(QStringLiteral("displayName"), QString());
  if (m_email.isEmpty()) throw InvalidArgument(QStringLiteral("email"), QString());
  if (m_signInMethods.empty()) throw InvalidArgument(QStringLiteral("signInMethods"), QString());
  if (std::find(m_signInMethods.cbegin(), m_signInMethods.cend(), m_primaryIdentity) == m_signInMethods.cend()) {
    throw InvalidArgument(QStringLiteral("primaryIdentity"), QString());
  }
}

}  // namespace zelk
