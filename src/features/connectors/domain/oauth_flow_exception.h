#pragma once
// Every refusal of a connector callback or token exchange. The caller picks
// what the user sees by `code()`.
#include <QByteArray>
#include <QString>

#include <exception>

namespace zelk {

enum class OAuthFlowErrorCode {
  authorizationDenied,
  callbackInvalid,
  callbackMismatch,
  connectorUnavailable,
  implausibleTokenLifetime,
  invalidTokenResponse,
  nonceMismatch,
  nonceMissing,
  scopeEscalation,
  stateMismatch,
  tokenExchangeFailed,
};

QString oauthFlowErrorCodeName(OAuthFlowErrorCode code);

class OAuthFlowException final : public std::exception {
 public:
  OAuthFlowException(OAuthFlowErrorCode code, QString message);
  OAuthFlowErrorCode code() const { return m_code; }
  const QString& message() const { return m_message; }
  // "OAuthFlowException(<code>): <message>".
  QString toString() const;
  const char* what() const noexcept override { return m_what.constData(); }

 private:
  OAuthFlowErrorCode m_code;
  QString m_message;
  QByteArray m_what;
};

}  // namespace zelk
