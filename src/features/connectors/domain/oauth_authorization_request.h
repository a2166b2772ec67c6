#pragma once
// What a pending connector authorisation holds until its callback arrives.
#include "features/connectors/domain/oauth_connector_client.h"

#include <QSet>

namespace zelk {

struct OAuthAuthorizationRequest {
  OAuthConnectorClient client;
  QSet<QString> scopes;
  // When set, the callback must carry the same value.
  std::optional<QString> nonce;
  QString codeVerifier;
};

}  // namespace zelk
