/*
 * Completes an OAuth authorization from its callback URL. Requests are first registered under
 * their state; a callback is then checked for shape, matched to its pending request, and its code
 * exchanged through the broker. The token response must pass checkTokenResponse() before install()
 * records the grant and identity in memory. Refusals are thrown as OAuthFlowException with a code
 * telling the failed check.
 */
#include "features/connectors/application/account_oauth_flow.h"

#include "core/time/clock.h"
#include "features/connectors/domain/constant_time_text.h"
#include "features/connectors/domain/oauth_flow_exception.h"
#include "features/connectors/domain/oauth_token_broker.h"

#include <exception>

namespace zelk {

namespace {

using Code = OAuthFlowErrorCode;

[[noreturn]] void refuse(Code code, const char* message) { throw OAuthFlowException(code, QString::fromUtf8(message)); }

// Query parameters with all their values, form-decoded.
QList<QPair<QString, QString>> queryParameters(const QUrl& uri) {
  QList<QPair<QString, QString>> out;
  const QString query = uri.query(QUrl::FullyEncoded);
  if (query.isEmpty()) return out;
  const auto decode = [](QString part) {
    // Plus signs are replaced before percent-decoding; the other way round, an encoded %2B would
    // turn into a space.
    part.replace(u'+', u' ');
    return QUrl::fromPercentEncoding(part.toUtf8());
  };
  // The query is split while still encoded, so an escaped & or = stays part of its name or value:
  // a%26b=c%2Bd gives the name "a&b" and the value "c+d".
  for (const QString& pair : query.split(u'&', Qt::SkipEmptyParts)) {
    // Only the first equals sign separates: a=b=c gives the value "b=c", and a pair without one
    // gets an empty value.
    const qsizetype equals = pair.indexOf(u'=');
    out.append(equals < 0 ? qMakePair(decode(pair), QString())
                          : qMakePair(decode(pair.left(equals)), decode(pair.mid(equals + 1))));
  }
  return out;
}

// The query is left out of the comparison because it carries the response parameters. Ports must
// agree as written: an explicit 443 differs from an absent port, which QUrl reports as -1.
bool matchesRedirect(const QUrl& callback, const QUrl& registered) {
  return callback.scheme() == registered.scheme() && callback.host() == registered.host() &&
         callback.port() == registered.port() && callback.path() == registered.path() &&
         callback.userInfo().isEmpty();
}

// A missing parameter and a blank one are refused alike, with the error code the caller picks for
// that parameter.
QString required(const QHash<QString, QString>& parameters, const QString& name, Code code) {
  const QString value = parameters.value(name).trimmed();
  if (value.isEmpty()) throw OAuthFlowException(code, QStringLiteral("OAuth callback is missing ") + name + u'.');
  return value;
}

}  // namespace

// An empty random source or a null clock falls back to the system one. A clock passed in is kept
// as a plain pointer, so it must outlive the flow.
AccountOAuthFlow::AccountOAuthFlow(std::shared_ptr<OAuthTokenBroker> broker, SecureRandomSource randomBytes,
                                   const Clock* clock)
    : m_broker(std::move(broker)),
      m_randomBytes(randomBytes ? std::move(randomBytes) : systemSecureRandom()),
      m_clock(clock != nullptr ? clock : &SystemClock::instance()) {}

AccountOAuthFlow::~AccountOAuthFlow() = default;

// Must run before the callback arrives, or its state is refused as unknown. Adding a state that is
// already pending replaces the earlier request.
void AccountOAuthFlow::addPendingAuthorization(QString state, OAuthAuthorizationRequest request) {
  m_pending.insert(std::move(state), std::move(request));
}

// Checks the URL and returns its parameters by name. It is const and consumes nothing, so a
// callback refused here leaves the pending request as it was.
QHash<QString, QString> AccountOAuthFlow::checkCallbackShape(const QUrl& callback) const {
  if (callback.scheme().isEmpty() || callback.host().isEmpty() || callback.path().isEmpty()) {
    refuse(Code::callbackMismatch, "OAuth callback must be an absolute URI.");
  }
  QHash<QString, QString> single;
  QHash<QString, int> counts;
  for (const auto& [name, value] : queryParameters(callback)) {
    // The counts are needed because insert() overwrites: after two state parameters, single holds
    // just the last one, while the count of 2 exposes the repeat.
    ++counts[name];
    single.insert(name, value);
  }
  for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
    if (it.value() != 1) refuse(Code::callbackInvalid, "OAuth callback contains duplicate or conflicting parameters.");
  }
  // A response either grants a code or reports an error, so one carrying both is refused as
  // contradictory.
  if (single.contains(QStringLiteral("code")) && single.contains(QStringLiteral("error"))) {
    refuse(Code::callbackInvalid, "OAuth callback contains duplicate or conflicting parameters.");
  }
  const auto state = single.constFind(QStringLiteral("state"));
  if (state == single.cend()) refuse(Code::stateMismatch, "OAuth callback is missing state.");
  const auto pending = m_pending.constFind(*state);
  if (pending == m_pending.cend()) refuse(Code::stateMismatch, "OAuth callback state is unknown.");
  if (!matchesRedirect(callback, pending->client.redirectUri)) {
    refuse(Code::callbackMismatch, "OAuth callback does not match the registered redirect URI.");
  }
  return single;
}

QCoro::Task<LinkedIdentityResult> AccountOAuthFlow::completeAuthorization(QUrl callback) {
  const QHash<QString, QString> parameters = checkCallbackShape(callback);
  const QString state = required(parameters, QStringLiteral("state"), Code::stateMismatch);
  const auto pending = m_pending.constFind(state);
  if (pending == m_pending.cend()) refuse(Code::stateMismatch, "OAuth callback state is unknown or already consumed.");
  if (parameters.contains(QStringLiteral("error"))) {
    refuse(Code::authorizationDenied, "The provider denied the authorization request.");
  }
  // The nonce is demanded only when the pending request has one.
  if (pending->nonce) {
    const QString nonce = required(parameters, QStringLiteral("nonce"), Code::nonceMissing);
    if (!constantTimeTextEquals(nonce, *pending->nonce)) {
      refuse(Code::nonceMismatch, "OAuth callback nonce does not match the authorization request.");
    }
  }
  const QString code = required(parameters, QStringLiteral("code"), Code::callbackInvalid);
  // Consumed before the exchange is awaited: a second callback with this
  // state meanwhile is refused as unknown.
  const auto consumed = m_pending.find(state);
  // Moved into a local because the map entry is erased next and the request is still needed after
  // the await. Once erased, the state is not put back, so a failed exchange requires a new
  // authorization.
  const OAuthAuthorizationRequest request = std::move(*consumed);
  m_pending.erase(consumed);

  OAuthTokenExchangeRequest exchange{request.client, code, request.codeVerifier, request.client.redirectUri,
                                     request.scopes};
  // Declared outside the try block so the response can be built inside it and checked after it.
  std::optional<OAuthTokenResponse> response;
  std::exception_ptr failure;
  try {
    response.emplace(co_await m_broker->exchange(std::move(exchange)));
  } catch (const OAuthFlowException&) {
    throw;
  } catch (...) {
    // Flow exceptions pass through unchanged. Other errors are noted here and become
    // tokenExchangeFailed after the try block, without their own text in the message.
    failure = std::current_exception();
  }
  if (failure) refuse(Code::tokenExchangeFailed, "OAuth broker operation failed.");

  // Runs before install(), so a response that breaks the contract leaves no grant or identity
  // behind.
  checkTokenResponse(request.scopes, request.client.provider.providerId(), *response,
                     request.client.requiresRefreshToken, m_clock->nowUtc());
  co_return install(*response, request.scopes);
}

void AccountOAuthFlow::checkTokenResponse(const QSet<QString>& requestedScopes, const QString& expectedProviderId,
                                          const OAuthTokenResponse& response, bool requiresRefreshToken,
                                          const DateTime& nowUtc) {
  const bool refreshMissing = requiresRefreshToken && response.refreshToken().isEmpty();
  const bool expired = response.expiresAt().isBefore(nowUtc);
  const bool implausible = response.hasImplausibleLifetime();
  const bool providerMismatch = response.providerId() != expectedProviderId;
  // Equal size plus membership of each granted scope means the two sets match. With {a, b}
  // requested, {a} fails on size and {a, c} on membership, so fewer scopes are refused as well as
  // different ones.
  bool scopesDiffer = response.grantedScopes().size() != requestedScopes.size();
  for (const QString& scope : response.grantedScopes()) scopesDiffer = scopesDiffer || !requestedScopes.contains(scope);
  if (!refreshMissing && !expired && !implausible && !providerMismatch && !scopesDiffer) return;

  // When several checks fail, the order decides the code: missing refresh token, then implausible
  // lifetime, then wrong provider or expiry. scopeEscalation remains when the scopes are the sole
  // difference.
  Code code = Code::scopeEscalation;
  if (refreshMissing) {
    code = Code::invalidTokenResponse;
  } else if (implausible) {
    code = Code::implausibleTokenLifetime;
  } else if (providerMismatch || expired) {
    code = Code::invalidTokenResponse;
  }
  refuse(code, implausible ? "Token response states a lifetime longer than any token may live; refusing to store it."
                           : "Token response violates the current link contract.");
}

LinkedIdentityResult AccountOAuthFlow::install(const OAuthTokenResponse& response, const QSet<QString>& scopes) {
  // Provider p with account 42 gives the id "p/42". Linking the same account again gives the same
  // key and so replaces both entries.
  const QString connectionId = response.providerId() + u'/' + response.providerAccountId();
  // The requested scopes can be stored here because checkTokenResponse() has already established
  // that the granted ones match them.
  OAuthTokenGrant grant{connectionId,       response.providerId(), response.accessToken(), response.refreshToken(),
                        response.expiresAt().toUtc(), true,        scopes,                 1};
  LinkedIdentity identity{connectionId};
  m_grants.insert(connectionId, grant);
  m_linked.insert(connectionId, identity);
  return LinkedIdentityResult{identity, grant};
}

}  // namespace zelk
