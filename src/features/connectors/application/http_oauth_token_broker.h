#pragma once
// The authorization-code exchange with PKCE against a connector's token
// endpoint. Never retries.
#include "features/connectors/domain/oauth_token_broker.h"

#include <memory>

namespace zelk {

class AccountHttpClient;
class Clock;

class HttpOAuthTokenBroker final : public OAuthTokenBroker {
 public:
  // An error reply's body is quoted up to this many bytes: enough to read
  // the provider's reason, never a whole page in a message that may travel.
  static constexpr qsizetype kMaxQuotedBodyBytes = 2048;
  // Ten years of 365.25 days: the longest "expires_in" a reply may state.
  static constexpr std::int64_t kMaxExpiresInSeconds = 315'576'000;

  HttpOAuthTokenBroker(std::shared_ptr<AccountHttpClient> http, const Clock* clock = nullptr);
  QCoro::Task<OAuthTokenResponse> exchange(OAuthTokenExchangeRequest request) override;

  // The form body, fields in the endpoint's expected order.
  static QByteArray formBody(const OAuthTokenExchangeRequest& request);
  // The reply of a successful status turned into a response; throws
  // OAuthFlowException or a JSON type error.
  static OAuthTokenResponse parseReply(const QByteArray& body, const OAuthTokenExchangeRequest& request,
                                       const DateTime& nowUtc);
  // "Token endpoint responded with HTTP <status>: <body>", the body cut to
  // its first 2 KB and decoded with the reply's charset.
  static QString errorMessage(int status, const QByteArray& body, const QByteArray& contentType);

 private:
  std::shared_ptr<AccountHttpClient> m_http;
  const Clock* m_clock;
};

}  // namespace zelk
