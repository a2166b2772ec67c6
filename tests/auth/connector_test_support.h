#pragma once
// What the connector tests share: a broker that answers as told, the
// settings of one connector pointing at 127.0.0.1, and a credential store
// that records what it was asked.
#include "features/connectors/domain/oauth_authorization_request.h"
#include "features/connectors/domain/oauth_flow_exception.h"
#include "features/connectors/domain/oauth_token_broker.h"
#include "features/connectors/domain/provider_connector_manifest.h"
#include "support/in_memory_credential_store.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace zelk::testing {

class ScriptedTokenBroker final : public OAuthTokenBroker {
 public:
  std::function<OAuthTokenResponse(const OAuthTokenExchangeRequest&)> answer;
  QList<OAuthTokenExchangeRequest> requests;

  QCoro::Task<OAuthTokenResponse> exchange(OAuthTokenExchangeRequest request) override {
    requests.append(request);
    co_return answer(request);
  }
};

// Logs every key read, so a test can tell which entries were looked at.
class RecordingCredentialStore final : public CredentialStore {
 public:
  QCoro::Task<std::optional<QString>> read(QString key) override {
    reads.append(key);
    return inner.read(std::move(key));
  }
  QCoro::Task<void> write(QString key, QString value) override { return inner.write(std::move(key), std::move(value)); }
  QCoro::Task<void> remove(QString key) override { return inner.remove(std::move(key)); }

  InMemoryCredentialStore inner;
  QStringList reads;
};

inline const QString kRedirect = QStringLiteral("http://127.0.0.1:43110/connector/callback");

inline OAuthConnectorClient dropboxClient(QUrl tokenEndpoint = QUrl(QStringLiteral("http://127.0.0.1:9/token")),
                                          std::optional<QString> clientId = QStringLiteral("client-1")) {
  return OAuthConnectorClient{*ProviderConnectorManifest::standard().get(QStringLiteral("dropbox")), QUrl(kRedirect),
                              std::move(clientId), std::move(tokenEndpoint), false};
}

inline QSet<QString> scopes(std::initializer_list<const char*> names) {
  QSet<QString> out;
  for (const char* name : names) out.insert(QString::fromUtf8(name));
  return out;
}

// The code and message of the OAuthFlowException `action` ends with, or
// "(none)" / "(other: <what>)".
template <typename Action>
QString flowFailure(Action action) {
  try {
    action();
  } catch (const OAuthFlowException& error) {
    return error.toString();
  } catch (const std::exception& error) {
    return QStringLiteral("(other: ") + QString::fromUtf8(error.what()) + u')';
  }
  return QStringLiteral("(none)");
}

}  // namespace zelk::testing
