#pragma once
#include <QString>
#include <qcoro/qcorotask.h>

namespace zelk {

// Where a cloud connector's OAuth client id is kept.
class OAuthClientIdWiring {
 public:
  virtual ~OAuthClientIdWiring() = default;
  // True when this release supplies the client id for the provider.
  virtual bool usesManagedClientId(const QString& providerId) const = 0;
  // Stores the client id in the secure store; throws on failure.
  virtual QCoro::Task<void> setClientId(QString clientId, QString providerId) = 0;
};

}  // namespace zelk
