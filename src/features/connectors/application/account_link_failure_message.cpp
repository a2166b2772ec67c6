/*
 * Builds the sentence shown when linking an account fails. The error's code, if it has one, is
 * looked up in a fixed table of reasons, and the reason is added after a colon.
 */
#include "features/connectors/application/account_link_failure_message.h"

#include "core/auth/auth_exceptions.h"

#include <QHash>

namespace zelk {

namespace {

// Several codes share one wording, such as session_expired and unauthenticated. A code that is not
// in the table yields an empty string, which the caller treats as no reason.
QString reasonFor(const QString& code) {
  static const QHash<QString, QString> kReasons{
      {QStringLiteral("already_linked"), QStringLiteral("already linked")},
      {QStringLiteral("provider_already_linked"), QStringLiteral("already linked")},
      {QStringLiteral("email_already_used"), QStringLiteral("email already belongs to another account")},
      {QStringLiteral("provider_not_configured"), QStringLiteral("provider is not configured")},
      {QStringLiteral("session_expired"), QStringLiteral("session expired")},
      {QStringLiteral("session_unavailable"), QStringLiteral("session expired")},
      {QStringLiteral("unauthenticated"), QStringLiteral("session expired")},
      {QStringLiteral("timeout"), QStringLiteral("request timed out")},
      {QStringLiteral("network_error"), QStringLiteral("network unavailable")},
      {QStringLiteral("provider_cancelled"), QStringLiteral("authorization cancelled")},
      {QStringLiteral("state_mismatch"), QStringLiteral("authorization state mismatch")},
      {QStringLiteral("browser_launch_failed"), QStringLiteral("browser could not be opened")},
  };
  return kReasons.value(code);
}

}  // namespace

QString accountLinkFailureMessage(const QString& providerName, const std::exception_ptr& error) {
  const std::optional<QString> code = authErrorCode(error);
  const QString reason = code ? reasonFor(*code) : QString();
  // For a provider named X, the code timeout gives "Could not connect X account: request timed
  // out." and an unknown code gives "Could not connect X account."
  return QStringLiteral("Could not connect ") + providerName + QStringLiteral(" account") +
         (reason.isEmpty() ? QString() : QStringLiteral(": ") + reason) + u'.';
}

}  // namespace zelk
