/*
 * Rules out unusable addresses first, then decides by scheme and, for http, by host.
 */
#include "core/security/credential_transport.h"

#include <QHostAddress>

namespace zelk {

bool mayCarryCredentials(const QUrl& uri) {
  if (!uri.isValid() || uri.isRelative() || uri.host().isEmpty() || !uri.userInfo().isEmpty()) return false;
  if (uri.scheme() == QLatin1String("https")) return true;
  if (uri.scheme() != QLatin1String("http")) return false;
  if (uri.host() == QLatin1String("localhost")) return true;
  const QHostAddress address(uri.host());
  return !address.isNull() && address.isLoopback();
}

}  // namespace zelk
