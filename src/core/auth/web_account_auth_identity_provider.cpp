/*
 * Runs browser sign-in and provider linking against the account service and keeps the session
 * token in the credential store. signInWithProvider and linkProvider register a Flow, open the
 * browser and wait on the flow's completer; completeCallback later receives the returned address
 * and ends that wait with a session or an error. One flow at a time sits in State::pending, which
 * the callback, the timeout and the destructor all consult. State is shared, so a coroutine that
 * resumes late can still clear its flow. restoreSession reuses the stored token, and a link ends
 * by calling it.
 */
#include "core/auth/web_account_auth_identity_provider.h"

#include "core/async/completer.h"
#include "core/auth/account_http_client.h"
#include "core/auth/auth_exceptions.h"
#include "core/auth/oauth_callback_router.h"
#include "core/crypto/crypto.h"
#include "core/json/json.h"
#include "core/platform/browser_launcher.h"
#include "core/platform/timer_source.h"
#include "core/security/credential_store.h"
#include "core/security/credential_transport.h"

#include <nlohmann/json.hpp>

namespace zelk {

namespace {

const QString kGoogle = QStringLiteral("google");
const QString kGithub = QStringLiteral("github");

// Surrounding blanks and case do not matter: " GitHub " gives "github". Unknown names give none,
// which requireProvider turns into an exception, while names in service replies are then just
// passed over.
std::optional<QString> knownProvider(const QString& text) {
  const QString normalised = text.trimmed().toLower();
  if (normalised == kGoogle || normalised == kGithub) return normalised;
  return std::nullopt;
}

QString requireProvider(const QString& text) {
  const std::optional<QString> provider = knownProvider(text);
  if (!provider) throw AuthProviderUnavailable();
  return *provider;
}

// A body that is not a JSON object reads as an empty object.
Json decodeObject(const QByteArray& body) {
  try {
    Json json = parseJson(body);
    if (json.is_object()) return json;
  } catch (const FormatException&) {
  }
  return Json::object();
}

// A missing "ok", or one that is not a boolean, counts as false, so a body that decodeObject
// reduced to an empty object is taken as a failure.
bool isOk(const Json& reply) {
  const auto it = reply.find("ok");
  return it != reply.end() && it->is_boolean() && it->get<bool>();
}

[[noreturn]] void failWithServiceError(const Json& reply) {
  const auto it = reply.find("error");
  // The service's own error text becomes the exception's code; without a string there, the general
  // "request_failed" stands in.
  if (it != reply.end() && it->is_string()) throw AuthRemoteRequestFailed(toQString(it->get<std::string>()));
  throw AuthRemoteRequestFailed(QStringLiteral("request_failed"));
}

std::optional<QString> nonBlankText(const Json& object, const char* key) {
  const auto it = object.find(key);
  if (it == object.end() || !it->is_string()) return std::nullopt;
  const QString text = toQString(it->get<std::string>()).trimmed();
  if (text.isEmpty()) return std::nullopt;
  return text;
}

// Requires a "user" object with a non-blank string id, otherwise it throws "invalid_user". A known
// provider named in the reply wins over the fallback; an unknown one leaves the fallback in place.
// Blank names and addresses are dropped instead of failing the session.
AuthSession sessionFromUser(const Json& reply, const std::optional<QString>& fallbackProvider) {
  const auto user = reply.find("user");
  if (user == reply.end() || !user->is_object()) throw AuthRemoteRequestFailed(QStringLiteral("invalid_user"));
  const auto id = user->find("id");
  if (id == user->end() || !id->is_string() || toQString(id->get<std::string>()).trimmed().isEmpty()) {
    throw AuthRemoteRequestFailed(QStringLiteral("invalid_user"));
  }
  std::optional<QString> provider = fallbackProvider;
  const auto named = user->find("provider");
  if (named != user->end() && named->is_string()) {
    if (auto known = knownProvider(toQString(named->get<std::string>()))) provider = known;
  }
  AuthSession session;
  session.status = AuthStatus::authenticated;
  session.userId = toQString(id->get<std::string>());
  session.displayName = nonBlankText(*user, "name");
  session.email = nonBlankText(*user, "email");
  session.signInProvider = provider;
  if (provider) session.linkedProviders = {*provider};
  return session;
}

bool isBlank(const std::optional<QString>& token) { return !token || token->trimmed().isEmpty(); }

QByteArray bearer(const QString& token) { return QByteArrayLiteral("Bearer ") + token.toUtf8(); }

QByteArray jsonBody(const Json& json) { return QByteArray::fromStdString(toCompactJson(json)); }

// An error on the way to the service, in the codes callers decide by.
std::exception_ptr asAuthError(std::exception_ptr error) {
  // Rethrowing is how a stored exception can be sorted by type. Authentication errors pass through
  // unchanged and a timeout gets its own code; whatever else was thrown, a failing credential
  // store included, becomes "network_error".
  try {
    std::rethrow_exception(error);
  } catch (const AuthException&) {
    return error;
  } catch (const AuthIdentityUnavailable&) {
    return error;
  } catch (const HttpTimeoutException&) {
    return std::make_exception_ptr(AuthRemoteRequestFailed(QStringLiteral("timeout")));
  } catch (...) {
    return std::make_exception_ptr(AuthRemoteRequestFailed(QStringLiteral("network_error")));
  }
}

}  // namespace

// One trip through the browser, shared by the coroutine that waits on the completer and the
// callback that settles it. The provider is kept in its normalised form, and the state text is
// what the callback must bring back.
struct WebAccountAuthIdentityProvider::Flow {
  bool link = false;
  QString provider;
  QString state;
  QString codeVerifier;
  Completer<AuthSession> completer;
  // Set once the code exchange (or the link's restore) has begun: from then
  // on only its own outcome ends the flow.
  bool finishing = false;
  // Holds an id while the timer is running; it is emptied when the timer fires or is cancelled.
  std::optional<TimerSource::TimerId> timer;
};

// The part of the provider that coroutines and the timer callback may still need after the
// provider is gone. Both ways of ending a flow go through clear, and a completer that is already
// settled is left as it is.
struct WebAccountAuthIdentityProvider::State {
  std::shared_ptr<Flow> pending;
  TimerSource* timers = nullptr;

  void clear(const std::shared_ptr<Flow>& flow) {
    // The field is emptied as the id is taken, so a second clear of the same flow does not cancel
    // the timer again.
    if (flow->timer) timers->cancel(*std::exchange(flow->timer, std::nullopt));
    // Waiters clear their flow once more after resuming. By then a newer flow may be pending, and
    // this comparison keeps it from being dropped.
    if (pending == flow) pending.reset();
  }
  void fail(const std::shared_ptr<Flow>& flow, std::exception_ptr error) {
    // Clearing comes first, so code resumed by the completer finds no pending flow and can start
    // another at once.
    clear(flow);
    if (!flow->completer.isCompleted()) flow->completer.completeError(std::move(error));
  }
  void complete(const std::shared_ptr<Flow>& flow, AuthSession session) {
    clear(flow);
    if (!flow->completer.isCompleted()) flow->completer.complete(std::move(session));
  }
};

WebAccountAuthIdentityProvider::WebAccountAuthIdentityProvider(Setup setup)
    : m_setup(std::move(setup)), m_state(std::make_shared<State>()) {
  if (!isAcceptableBaseUri(m_setup.baseUri)) {
    throw ArgumentError(QStringLiteral("The account service address must use HTTPS"));
  }
  if (!m_setup.credentials || !m_setup.browserLauncher || !m_setup.httpClient) {
    throw ArgumentError(QStringLiteral("The account service provider needs a credential store, browser and client"));
  }
  // Timers and the random source are optional in the setup and get system defaults, whereas the
  // address, store, browser and client are checked above and rejected by exception.
  if (m_setup.timers == nullptr) m_setup.timers = &TimerSource::system();
  if (!m_setup.random) m_setup.random = systemSecureRandom();
  // State keeps its own pointer because it can outlive the provider; the timer source must
  // therefore outlive both.
  m_state->timers = m_setup.timers;
}

WebAccountAuthIdentityProvider::~WebAccountAuthIdentityProvider() {
  // Whoever still waits for the flow is told it is over, rather than left waiting.
  if (m_state->pending) m_state->fail(m_state->pending, std::make_exception_ptr(AuthFlowExpired()));
}

bool WebAccountAuthIdentityProvider::isAcceptableBaseUri(const QUrl& uri) { return mayCarryCredentials(uri); }

bool WebAccountAuthIdentityProvider::hasPendingFlow() const { return m_state->pending != nullptr; }

// The path replaces the one in the base address and is not appended: a base path of "/x" combined
// with "/api/account/me" gives "/api/account/me". Any query or fragment of the base is dropped
// too.
QUrl WebAccountAuthIdentityProvider::endpoint(const QString& path) const {
  QUrl url = m_setup.baseUri;
  url.setPath(path);
  url.setQuery(QString());
  url.setFragment(QString());
  return url;
}

QCoro::Task<HttpResponse> WebAccountAuthIdentityProvider::send(HttpRequest request) {
  // Every request sent through here gets the configured timeout, whatever it carried before.
  request.timeout = m_setup.requestTimeout;
  co_return co_await m_setup.httpClient->send(std::move(request));
}

std::shared_ptr<WebAccountAuthIdentityProvider::Flow> WebAccountAuthIdentityProvider::beginFlow(
    bool link, QString provider, QString state, QString verifier) {
  auto flow = std::make_shared<Flow>();
  flow->link = link;
  flow->provider = std::move(provider);
  flow->state = std::move(state);
  flow->codeVerifier = std::move(verifier);
  m_state->pending = flow;
  // The timer callback holds weak references, so a waiting timer keeps neither the provider's
  // state nor the flow alive.
  const std::weak_ptr<State> weakState = m_state;
  const std::weak_ptr<Flow> weakFlow = flow;
  flow->timer = m_setup.timers->startSingleShot(m_setup.flowTimeout, [weakState, weakFlow] {
    const auto state = weakState.lock();
    const auto expired = weakFlow.lock();
    if (!state || !expired) return;
    // The timer has already fired, so its id is dropped before fail reaches clear, which would
    // otherwise cancel a spent timer.
    expired->timer.reset();
    if (state->pending != expired || expired->finishing) return;
    state->fail(expired, std::make_exception_ptr(AuthFlowExpired()));
  });
  return flow;
}

QCoro::Task<AuthSession> WebAccountAuthIdentityProvider::signIn() {
  throw AuthIdentityUnavailable();
  // The co_return makes this function a coroutine, so the exception travels in the task to whoever
  // awaits it instead of leaving the call directly.
  co_return AuthSession::signedOut();
}

QCoro::Task<AuthSession> WebAccountAuthIdentityProvider::signInWithProvider(QString providerText) {
  const QString provider = requireProvider(providerText);
  // Nothing suspends between this check and beginFlow, so two calls on the same thread cannot both
  // get past it.
  if (m_state->pending) throw AuthFlowInProgress();
  const PkceValues pkce = generatePkceValues(m_setup.random);
  const std::shared_ptr<Flow> flow = beginFlow(false, provider, pkce.state, pkce.codeVerifier);
  const std::shared_ptr<State> state = m_state;

  QUrl address = endpoint(QStringLiteral("/api/auth/") + provider);
  const QList<QPair<QString, QString>> parameters{
      {QStringLiteral("client"), QStringLiteral("desktop")},
      {QStringLiteral("redirect_uri"), OAuthCallbackRouter::kRedirectUri},
      {QStringLiteral("state"), pkce.state},
      {QStringLiteral("code_challenge"), pkce.codeChallenge},
      {QStringLiteral("code_challenge_method"), QStringLiteral("S256")},
  };
  // The query is assembled by hand so that reserved characters in values are encoded too: the
  // "://" of the redirect address is sent as "%3A%2F%2F". Just the challenge goes into the
  // address; the verifier stays in the flow until exchangeCode.
  QByteArray query;
  for (const auto& [key, value] : parameters) {
    if (!query.isEmpty()) query += '&';
    query += QUrl::toPercentEncoding(key) + '=' + QUrl::toPercentEncoding(value);
  }
  address.setQuery(QString::fromLatin1(query), QUrl::StrictMode);

  bool launched = false;
  try {
    launched = co_await m_setup.browserLauncher->launch(address);
  } catch (...) {
    // A flow left pending after a failed launch would make further attempts throw
    // AuthFlowInProgress until its timeout.
    state->clear(flow);
    throw;
  }
  if (!launched) {
    state->clear(flow);
    throw AuthBrowserLaunchFailed();
  }
  const SharedFuture<AuthSession> outcome = flow->completer.future();
  try {
    AuthSession session = co_await outcome;
    state->clear(flow);
    co_return session;
  } catch (...) {
    state->clear(flow);
    throw;
  }
}

// The result tells whether the address was taken, not whether sign-in worked: failures go to the
// waiting coroutine and still give true. False means that no flow waits here or the address has
// the wrong form, and lets the dispatcher try the connectors.
QCoro::Task<bool> WebAccountAuthIdentityProvider::completeCallback(QUrl uri) {
  const std::optional<OAuthCallbackEnvelope> envelope = OAuthCallbackRouter::parse(uri);
  if (!envelope) co_return false;
  const std::shared_ptr<State> state = m_state;
  const std::shared_ptr<Flow> flow = state->pending;
  if (!flow) co_return false;
  // A later callback may neither fail nor replace an exchange under way.
  if (flow->finishing) co_return true;

  // The comparison takes constant time, so its duration does not show how much of a wrong state
  // matched.
  const QByteArray expected = flow->state.toUtf8();
  if (!envelope->state || !constantTimeEquals(envelope->state->toUtf8(), expected)) {
    state->fail(flow, std::make_exception_ptr(AuthOAuthStateMismatch()));
    co_return true;
  }
  // Links branch off before the code check, because their callback is judged by its "linked"
  // parameter and needs no code.
  if (flow->link) {
    co_await completeLink(flow, uri);
    co_return true;
  }
  if (envelope->error || !envelope->code) {
    state->fail(flow, std::make_exception_ptr(AuthProviderCancelled()));
    co_return true;
  }
  // Must be set before the first suspension: a timeout or second callback that arrives during the
  // exchange sees the flag and leaves the flow alone.
  flow->finishing = true;
  try {
    AuthSession session = co_await exchangeCode(*envelope->code, flow->codeVerifier, flow->provider);
    state->complete(flow, std::move(session));
  } catch (...) {
    state->fail(flow, asAuthError(std::current_exception()));
  }
  co_return true;
}

QCoro::Task<AuthSession> WebAccountAuthIdentityProvider::exchangeCode(QString code, QString verifier,
                                                                      QString provider) {
  Json body = Json::object();
  body["code"] = toStd(code);
  body["code_verifier"] = toStd(verifier);
  // The exchange repeats the redirect address that signInWithProvider sent, as OAuth has the
  // service compare the two.
  body["redirect_uri"] = toStd(OAuthCallbackRouter::kRedirectUri);
  HttpRequest request{"POST", endpoint(QStringLiteral("/api/auth/exchange")),
                      {{"content-type", "application/json"}}, jsonBody(body)};
  const HttpResponse response = co_await send(std::move(request));
  const Json reply = decodeObject(response.body);
  if (response.status != 200 || !isOk(reply)) failWithServiceError(reply);
  const auto token = reply.find("session_token");
  if (token == reply.end() || !token->is_string() || toQString(token->get<std::string>()).trimmed().isEmpty()) {
    throw AuthRemoteRequestFailed(QStringLiteral("missing_session_token"));
  }
  // The user is checked before the token is stored, so a reply with an invalid user leaves the
  // previously stored token in place. If storing throws, the sign-in fails as well.
  AuthSession session = sessionFromUser(reply, provider);
  co_await m_setup.credentials->write(kSessionTokenKey, toQString(token->get<std::string>()));
  co_return session;
}

QCoro::Task<std::optional<AuthSession>> WebAccountAuthIdentityProvider::restoreSession() {
  // The read stands outside the try block, so a failing store reaches the caller, while trouble
  // with the service ends as no session.
  const std::optional<QString> token = co_await m_setup.credentials->read(kSessionTokenKey);
  if (isBlank(token)) co_return std::nullopt;
  try {
    HttpRequest request{"GET", endpoint(QStringLiteral("/api/account/me")), {{"authorization", bearer(*token)}}, {}};
    const HttpResponse response = co_await send(std::move(request));
    // Just these two answers mean that the token is refused and remove it. A 500, for instance,
    // gives no session but keeps the token for a later attempt.
    if (response.status == 401 || response.status == 403) {
      co_await m_setup.credentials->remove(kSessionTokenKey);
      co_return std::nullopt;
    }
    if (response.status != 200) co_return std::nullopt;
    const Json reply = decodeObject(response.body);
    if (!isOk(reply)) co_return std::nullopt;
    co_return co_await withLinkedProviders(sessionFromUser(reply, std::nullopt), *token);
  } catch (...) {
    // The service could not confirm the session; the token stays for next time.
  }
  co_return std::nullopt;
}

QCoro::Task<AuthSession> WebAccountAuthIdentityProvider::withLinkedProviders(AuthSession session, QString token) {
  try {
    HttpRequest request{
        "GET", endpoint(QStringLiteral("/api/account/connections")), {{"authorization", bearer(token)}}, {}};
    const HttpResponse response = co_await send(std::move(request));
    const Json reply = decodeObject(response.body);
    const auto connections = reply.find("connections");
    // An unusable reply returns the session as it came in, since the connection list is an extra
    // and must not undo a confirmed session.
    if (response.status != 200 || !isOk(reply) || connections == reply.end() || !connections->is_array()) {
      co_return session;
    }
    QStringList linked;
    for (const Json& element : *connections) {
      if (!element.is_object()) continue;
      const auto provider = element.find("provider");
      if (provider == element.end() || !provider->is_string()) continue;
      if (auto known = knownProvider(toQString(provider->get<std::string>()))) linked.append(*known);
    }
    // The sign-in provider is added even if the service leaves it out, and duplicates go
    // afterwards: google, github, google with a github sign-in becomes google, github.
    if (session.signInProvider) linked.append(*session.signInProvider);
    linked.removeDuplicates();
    // Assigned once the whole list is built, so an exception while reading it leaves the session's
    // earlier list intact.
    session.linkedProviders = linked;
  } catch (...) {
    // Without the list the session keeps just its sign-in provider.
  }
  co_return session;
}

QCoro::Task<AuthSession> WebAccountAuthIdentityProvider::linkProvider(QString providerText) {
  const QString provider = requireProvider(providerText);
  if (m_state->pending) throw AuthFlowInProgress();
  // Linking adds to an account that is already signed in, so a stored token is required before a
  // flow is started.
  const std::optional<QString> token = co_await m_setup.credentials->read(kSessionTokenKey);
  if (isBlank(token)) throw AuthIdentityUnavailable();
  // Checked again: another flow may have begun while the token was read.
  if (m_state->pending) throw AuthFlowInProgress();
  const PkceValues pkce = generatePkceValues(m_setup.random);
  const std::shared_ptr<Flow> flow = beginFlow(true, provider, pkce.state, QString());
  const std::shared_ptr<State> state = m_state;
  try {
    AuthSession session = co_await startLink(flow, *token, pkce.codeChallenge);
    state->clear(flow);
    co_return session;
  } catch (...) {
    state->clear(flow);
    // The flow is cleared first and the error is then translated, so callers of a link see the
    // same codes for timeouts and network trouble as a failed code exchange gives.
    std::rethrow_exception(asAuthError(std::current_exception()));
  }
}

QCoro::Task<AuthSession> WebAccountAuthIdentityProvider::startLink(std::shared_ptr<Flow> flow, QString token,
                                                                   QString challenge) {
  Json body = Json::object();
  body["provider"] = toStd(flow->provider);
  body["redirect_uri"] = toStd(OAuthCallbackRouter::kRedirectUri);
  body["state"] = toStd(flow->state);
  body["code_challenge"] = toStd(challenge);
  body["code_challenge_method"] = "S256";
  HttpRequest request{"POST",
                      endpoint(QStringLiteral("/api/account/connections/link/start")),
                      {{"authorization", bearer(token)}, {"content-type", "application/json"}},
                      jsonBody(body)};
  const HttpResponse response = co_await send(std::move(request));
  const Json reply = decodeObject(response.body);
  if (response.status != 200 || !isOk(reply)) failWithServiceError(reply);
  const auto address = reply.find("authorization_url");
  // A missing or non-string address becomes an empty QUrl, which is invalid, so the single check
  // below covers absent, malformed and non-HTTPS addresses before the browser is opened.
  const QUrl authorization =
      address != reply.end() && address->is_string() ? QUrl(toQString(address->get<std::string>()), QUrl::StrictMode)
                                                      : QUrl();
  if (!authorization.isValid() || authorization.scheme() != QLatin1String("https") || authorization.host().isEmpty()) {
    throw AuthRemoteRequestFailed(QStringLiteral("missing_authorization_url"));
  }
  if (!co_await m_setup.browserLauncher->launch(authorization)) throw AuthBrowserLaunchFailed();
  const SharedFuture<AuthSession> outcome = flow->completer.future();
  co_return co_await outcome;
}

QCoro::Task<void> WebAccountAuthIdentityProvider::completeLink(std::shared_ptr<Flow> flow, QUrl uri) {
  const std::shared_ptr<State> state = m_state;
  const std::optional<OAuthCallbackEnvelope> envelope = OAuthCallbackRouter::parse(uri);
  // completeCallback has already parsed this same address and matched its state, so the envelope
  // is present here; another caller would have to ensure both first.
  if (envelope->error) {
    state->fail(flow, std::make_exception_ptr(AuthProviderCancelled()));
    co_return;
  }
  // The match is exact against the normalised name: "linked=github" passes for a github flow,
  // while "linked=GitHub" or no such parameter fails it.
  if (OAuthCallbackRouter::queryParameter(uri, QStringLiteral("linked")) != flow->provider) {
    const QString code = envelope->errorDescription.value_or(QStringLiteral("link_failed"));
    state->fail(flow, std::make_exception_ptr(AuthRemoteRequestFailed(code)));
    co_return;
  }
  flow->finishing = true;
  try {
    // The callback carries no session, so the account is fetched again with the stored token,
    // which also brings the updated list of linked providers.
    std::optional<AuthSession> restored = co_await restoreSession();
    if (!restored) throw AuthRemoteRequestFailed(QStringLiteral("session_unavailable"));
    state->complete(flow, std::move(*restored));
  } catch (...) {
    state->fail(flow, asAuthError(std::current_exception()));
  }
}

QCoro::Task<void> WebAccountAuthIdentityProvider::logoutRemote() {
  const std::optional<QString> token = co_await m_setup.credentials->read(kSessionTokenKey);
  if (!isBlank(token)) {
    try {
      HttpRequest request{
          "POST", endpoint(QStringLiteral("/api/auth/logout")), {{"authorization", bearer(*token)}}, {}};
      // The reply's status is not looked at, and an exception is dropped below, so the local
      // sign-out goes ahead either way.
      co_await send(std::move(request));
    } catch (...) {
      // Signing out here never waits on the service's opinion.
    }
  }
  // Runs even when the stored token was blank or the request failed. It stands outside the try
  // block, so a store that cannot remove the token is reported to the caller.
  co_await m_setup.credentials->remove(kSessionTokenKey);
}

}  // namespace zelk
