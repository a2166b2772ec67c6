/*
 * Trades an authorization code for tokens with one form-encoded POST and turns the reply into an
 * OAuthTokenResponse. `exchange` refuses a missing client id before any network traffic, sends the
 * body built by `formBody`, then hands a 2xx reply to `parseReply` and quotes any other reply
 * through `errorMessage`. The parsing and formatting steps are static and take the time or status
 * as arguments, so they depend on no broker state.
 */
#include "features/connectors/application/http_oauth_token_broker.h"

#include "core/auth/account_http_client.h"
#include "core/json/json.h"
#include "core/time/clock.h"
#include "features/connectors/domain/oauth_flow_exception.h"

#include <QRegularExpression>

#include <nlohmann/json.hpp>

namespace zelk {

namespace {

using Code = OAuthFlowErrorCode;

// Percent-encoding keeps a value from breaking the form: "a b&c" becomes "a%20b%26c", so its "&"
// cannot start a new field. The name is written as it is and must need no encoding.
QByteArray formField(const char* name, const QString& value) {
  return QByteArray(name) + '=' + QUrl::toPercentEncoding(value);
}

// A string member, none when absent or null; another type throws a JSON
// type error.
std::optional<QString> optionalTokenField(const Json& object, const char* key) {
  const auto it = object.find(key);
  if (it == object.end() || it->is_null()) return std::nullopt;
  return QString::fromStdString(it->get<std::string>());
}

// Keys are tried in the order given, and an empty text falls through to the next one. A key of
// another type throws at once, even if a later key would have matched.
std::optional<QString> firstNonEmpty(const Json& object, std::initializer_list<const char*> keys) {
  for (const char* key : keys) {
    const std::optional<QString> value = optionalTokenField(object, key);
    if (value && !value->isEmpty()) return value;
  }
  return std::nullopt;
}

QString decodeBody(QByteArray body, const QByteArray& contentType) {
  // The capture stops at a quote, semicolon or space, so `application/json; charset="UTF-8"`
  // yields "utf-8" once lowered. Without a match it is empty and the body is read as Latin-1,
  // which accepts every byte.
  static const QRegularExpression kCharset(QStringLiteral("charset\\s*=\\s*\"?([^\";\\s]+)"),
                                           QRegularExpression::CaseInsensitiveOption);
  const QString charset = kCharset.match(QString::fromLatin1(contentType)).captured(1).toLower();
  const bool utf8 = charset == QStringLiteral("utf-8") || charset == QStringLiteral("utf8");
  // `body[cut]` is the first byte to be dropped, and the size check guarantees it exists. With a
  // three-byte character at bytes 2047 to 2049, byte 2048 is a continuation byte, so the cut moves
  // back to 2047 and the whole character goes.
  if (body.size() > HttpOAuthTokenBroker::kMaxQuotedBodyBytes) {
    qsizetype cut = HttpOAuthTokenBroker::kMaxQuotedBodyBytes;
    // Never split a UTF-8 sequence: back off to the start of the character.
    while (utf8 && cut > 0 && (static_cast<unsigned char>(body[cut]) & 0xC0) == 0x80) --cut;
    body.truncate(cut);
  }
  if (utf8) return QString::fromUtf8(body);
  return QString::fromLatin1(body);
}

}  // namespace

// A null clock selects the system clock, so `m_clock` can be used without a check. A clock passed
// in is not owned and must outlive the broker.
HttpOAuthTokenBroker::HttpOAuthTokenBroker(std::shared_ptr<AccountHttpClient> http, const Clock* clock)
    : m_http(std::move(http)), m_clock(clock != nullptr ? clock : &SystemClock::instance()) {}

QByteArray HttpOAuthTokenBroker::formBody(const OAuthTokenExchangeRequest& request) {
  return formField("grant_type", QStringLiteral("authorization_code")) + '&' +
         formField("client_id", request.client.clientId.value_or(QString())) + '&' + formField("code", request.code) +
         '&' + formField("redirect_uri", request.redirectUri.toString(QUrl::FullyEncoded)) + '&' +
         formField("code_verifier", request.codeVerifier);
}

QCoro::Task<OAuthTokenResponse> HttpOAuthTokenBroker::exchange(OAuthTokenExchangeRequest request) {
  // Checked first because `formBody` would otherwise turn an absent id into an empty `client_id`
  // field and send it.
  if (!request.client.clientId || request.client.clientId->trimmed().isEmpty()) {
    throw OAuthFlowException(Code::connectorUnavailable,
                             QStringLiteral("OAuth client ID is not configured for this provider."));
  }
  HttpRequest http;
  http.method = "POST";
  http.url = request.client.tokenEndpoint;
  http.headers = {{"Content-Type", "application/x-www-form-urlencoded"}, {"Accept", "application/json"}};
  http.body = formBody(request);
  // `request` is taken by value, so it lives in the coroutine frame and is still valid for
  // `parseReply` after this suspension.
  const HttpResponse reply = co_await m_http->send(std::move(http));
  // Only 2xx counts as success; a redirect status that arrives here is reported as a failed
  // exchange.
  if (reply.status < 200 || reply.status > 299) {
    throw OAuthFlowException(Code::tokenExchangeFailed, errorMessage(reply.status, reply.body, reply.contentType));
  }
  co_return parseReply(reply.body, request, m_clock->nowUtc());
}

OAuthTokenResponse HttpOAuthTokenBroker::parseReply(const QByteArray& body, const OAuthTokenExchangeRequest& request,
                                                    const DateTime& nowUtc) {
  Json json;
  try {
    json = parseJson(body);
    // Thrown inside the try so that valid JSON of the wrong shape, such as an array, gets the same
    // error code as malformed text. Type errors from the field reads further down are not
    // translated.
    if (!json.is_object()) throw FormatException(QStringLiteral("Expected JSON map"));
  } catch (const FormatException& error) {
    throw OAuthFlowException(Code::invalidTokenResponse,
                             QStringLiteral("Malformed JSON from token endpoint: ") + error.message());
  }
  const std::optional<QString> accessToken = optionalTokenField(json, "access_token");
  if (!accessToken || accessToken->isEmpty()) {
    throw OAuthFlowException(Code::tokenExchangeFailed,
                             QStringLiteral("Token response missing required access_token field."));
  }
  // An absent or null `expires_in` leaves this default of one hour.
  std::int64_t expiresIn = 3600;
  if (const auto it = json.find("expires_in"); it != json.end() && !it->is_null()) {
    // Signed and unsigned integers both pass; 3600.0 and the text "3600" do not.
    if (!it->is_number_integer()) {
      throw nlohmann::json::type_error::create(302, "expires_in must be an integer", &*it);
    }
    // Checked before any arithmetic: the seconds become microseconds, which
    // a value near the integer limits would wrap.
    const bool inRange =
        it->is_number_unsigned()
            ? it->get<std::uint64_t>() <= static_cast<std::uint64_t>(kMaxExpiresInSeconds)
            : it->get<std::int64_t>() >= 0 && it->get<std::int64_t>() <= kMaxExpiresInSeconds;
    // The unsigned branch above compares without converting to signed first, since a number beyond
    // the signed 64-bit range would otherwise turn negative. Zero is accepted and gives a token
    // that expires at the moment it is issued.
    if (!inRange) {
      throw OAuthFlowException(Code::invalidTokenResponse,
                               QStringLiteral("Token response states an expires_in outside 0 to 10 years."));
    }
    expiresIn = it->get<std::int64_t>();
  }
  // A reply that names no scope is taken to grant exactly what was requested. One that does
  // replaces the requested set entirely, so the result may be narrower or wider.
  QSet<QString> scopes = request.scopes;
  if (const std::optional<QString> scope = optionalTokenField(json, "scope"); scope && !scope->isEmpty()) {
    const QStringList parts = scope->split(u' ');
    scopes = QSet<QString>(parts.cbegin(), parts.cend());
  }
  const QString providerId = request.client.provider.providerId();
  OAuthTokenResponse::Fields f;
  f.providerId = providerId;
  // Without a usable `user_id` or `sub` the id depends on the provider alone, for example
  // "account-dropbox", so two such accounts of one provider get the same id.
  f.providerAccountId =
      firstNonEmpty(json, {"user_id", "sub"}).value_or(QStringLiteral("account-") + providerId);
  f.displayName = firstNonEmpty(json, {"display_name", "name", "user_name"})
                      .value_or(request.client.provider.displayName());
  f.accessToken = *accessToken;
  // A missing refresh token becomes an empty text here rather than an error.
  f.refreshToken = optionalTokenField(json, "refresh_token").value_or(QString());
  f.issuedAt = nowUtc;
  // 3600 seconds become 3,600,000,000 microseconds. Even the largest accepted value, 315,576,000
  // seconds, stays far below the 64-bit limit.
  f.expiresAt = nowUtc.addMicroseconds(expiresIn * 1'000'000);
  f.grantedScopes = std::move(scopes);
  return OAuthTokenResponse(std::move(f));
}

QString HttpOAuthTokenBroker::errorMessage(int status, const QByteArray& body, const QByteArray& contentType) {
  return QStringLiteral("Token endpoint responded with HTTP ") + QString::number(status) + QStringLiteral(": ") +
         decodeBody(body, contentType);
}

}  // namespace zelk
