#pragma once
#include "features/connectors/domain/provider_connector_entry.h"

#include <QUrl>

#include <optional>

namespace zelk {

// A connector's OAuth client settings.
struct OAuthConnectorClient {
  ProviderConnectorEntry provider;
  QUrl redirectUri;
  std::optional<QString> clientId;
  QUrl tokenEndpoint;
  bool requiresRefreshToken = false;
};

}  // namespace zelk
