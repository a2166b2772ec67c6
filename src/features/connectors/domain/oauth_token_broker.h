#pragma once
// Exchanges an authorization code for tokens at the connector's endpoint.
#include "features/connectors/domain/oauth_connector_client.h"
#include "features/connectors/domain/oauth_token_response.h"

#include <QSet>
#include <qcoro/qcorotask.h>

namespace zelk {

struct OAuthTokenExchangeRequest {
  OAuthConnectorClient client;
  QString code;
  QString codeVerifier;
  QUrl redirectUri;
  QSet<QString> scopes;
};

class OAuthTokenBroker {
 public:
  virtual ~OAuthTokenBroker() = default;
  virtual QCoro::Task<OAuthTokenResponse> exchange(OAuthTokenExchangeRequest request) = 0;
};

}  // namespace zelk
