/*
 * Gives connector refusals their text: the code's name and the message are joined once at
 * construction, and what() then serves those stored bytes.
 */
#include "features/connectors/domain/oauth_flow_exception.h"

namespace zelk {

QString oauthFlowErrorCodeName(OAuthFlowErrorCode code) {
  using C = OAuthFlowErrorCode;
  // There is no default case, so a compiler can warn when a new code has no name; a value outside
  // the enum falls through to a null string.
  switch (code) {
    case C::authorizationDenied: return QStringLiteral("authorizationDenied");
    case C::callbackInvalid: return QStringLiteral("callbackInvalid");
    case C::callbackMismatch: return QStringLiteral("callbackMismatch");
    case C::connectorUnavailable: return QStringLiteral("connectorUnavailable");
    case C::implausibleTokenLifetime: return QStringLiteral("implausibleTokenLifetime");
    case C::invalidTokenResponse: return QStringLiteral("invalidTokenResponse");
    case C::nonceMismatch: return QStringLiteral("nonceMismatch");
    case C::nonceMissing: return QStringLiteral("nonceMissing");
    case C::scopeEscalation: return QStringLiteral("scopeEscalation");
    case C::stateMismatch: return QStringLiteral("stateMismatch");
    case C::tokenExchangeFailed: return QStringLiteral("tokenExchangeFailed");
  }
  return {};
}

// m_what must stay declared after m_code and m_message: members are initialised in declaration
// order, and toString() reads both.
OAuthFlowException::OAuthFlowException(OAuthFlowErrorCode code, QString message)
    : m_code(code), m_message(std::move(message)), m_what(toString().toUtf8()) {}

QString OAuthFlowException::toString() const {
  return QStringLiteral("OAuthFlowException(") + oauthFlowErrorCodeName(m_code) + QStringLiteral("): ") + m_message;
}

}  // namespace zelk
