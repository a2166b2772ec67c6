/*
 * Turns a failed sign-in into a sentence for the user by comparing the error's code with a list of
 * known ones, several of which share a sentence.
 */
#include "features/auth/presentation/login_failure_message.h"

#include "core/auth/auth_exceptions.h"

namespace zelk {

QString loginFailureMessage(const std::exception_ptr& error) {
  // An error without a code becomes an empty string, matches none of the comparisons and ends at
  // the general sentence.
  const QString code = authErrorCode(error).value_or(QString());
  if (code == QLatin1String("provider_cancelled")) {
    return QStringLiteral("Sign-in was cancelled. Choose Google or GitHub to try again.");
  }
  if (code == QLatin1String("invalid_grant")) {
    return QStringLiteral("The authorization expired or was already used. Try signing in again.");
  }
  // Both codes get the same advice, so "timeout" reads just like "network_error".
  if (code == QLatin1String("network_error") || code == QLatin1String("timeout")) {
    return QStringLiteral("The account service could not be reached. Check your connection and try again.");
  }
  if (code == QLatin1String("browser_launch_failed")) {
    return QStringLiteral("The sign-in browser could not be opened. Try again.");
  }
  if (code == QLatin1String("state_mismatch")) {
    return QStringLiteral("The sign-in callback was rejected. Start the sign-in process again.");
  }
  if (code == QLatin1String("provider_unavailable") || code == QLatin1String("provider_not_configured") ||
      code == QLatin1String("auth_not_configured") || code == QLatin1String("accounts_not_configured")) {
    return QStringLiteral("This sign-in provider is not configured yet.");
  }
  // Also the answer for codes not listed above, so the result is never empty.
  return QStringLiteral("Sign-in could not be completed. Try again or use Guest or Offline mode.");
}

}  // namespace zelk
