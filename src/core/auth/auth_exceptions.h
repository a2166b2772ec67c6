#pragma once
// The errors of sign-in and linking. Callers decide by `code()` alone; the
// texts are never shown to the user.
#include <QByteArray>
#include <QString>

#include <exception>
#include <optional>

namespace zelk {

// The configured identity provider cannot do the operation at all.
class AuthIdentityUnavailable final : public std::exception {
 public:
  static inline const QString kMessage = QStringLiteral("Account identity provider is not configured.");
  const char* what() const noexcept override { return "Account identity provider is not configured."; }
};

class AuthException : public std::exception {
 public:
  explicit AuthException(QString code) : m_code(std::move(code)), m_what(m_code.toUtf8()) {}
  const QString& code() const { return m_code; }
  const char* what() const noexcept override { return m_what.constData(); }

 private:
  QString m_code;
  QByteArray m_what;
};

#define ZELK_DECLARE_AUTH_EXCEPTION(Name, fixedCode)    \
  class Name final : public AuthException {             \
   public:                                              \
    Name() : AuthException(QStringLiteral(fixedCode)) {} \
  };

ZELK_DECLARE_AUTH_EXCEPTION(AuthProviderUnavailable, "provider_unavailable")
ZELK_DECLARE_AUTH_EXCEPTION(AuthFlowInProgress, "flow_in_progress")
ZELK_DECLARE_AUTH_EXCEPTION(AuthFlowExpired, "flow_expired")
ZELK_DECLARE_AUTH_EXCEPTION(AuthBrowserLaunchFailed, "browser_launch_failed")
ZELK_DECLARE_AUTH_EXCEPTION(AuthProviderCancelled, "provider_cancelled")
ZELK_DECLARE_AUTH_EXCEPTION(AuthOAuthStateMismatch, "state_mismatch")

#undef ZELK_DECLARE_AUTH_EXCEPTION

// A request to the account service failed or was answered unusably; the code
// is the app's own or the one the service sent.
class AuthRemoteRequestFailed final : public AuthException {
 public:
  using AuthException::AuthException;
};

// The code of an `AuthException`, else none.
inline std::optional<QString> authErrorCode(const std::exception_ptr& error) {
  try {
    if (error) std::rethrow_exception(error);
  } catch (const AuthException& e) {
    return e.code();
  } catch (...) {
  }
  return std::nullopt;
}

}  // namespace zelk
