#pragma once
// What the program knows about one outside provider as a connector. Every
// entry is unverified: no health endpoint, no region beyond the global one.
#include "core/json/json.h"

#include <QList>
#include <QString>

#include <set>

namespace zelk {

class ProviderIconEntry;

enum class ProviderConnectorCategory { identity, cloudStorage, ai, developer, creative, payment };
enum class ProviderConnectorCapability { identity, storage, aiText, developer, creative, payment, health };
enum class ProviderPermission {
  accountMetadata,
  providerConnection,
  usageMetadata,
  cloudTransfer,
  billing,
  developerRepository
};
enum class ProviderAuthType { oauth2Pkce, apiKey };
enum class ProviderRegion { global };
enum class ProviderConnectorAvailability { unverified };

QString wireName(ProviderConnectorCategory value);
QString wireName(ProviderConnectorCapability value);
QString wireName(ProviderPermission value);
QString wireName(ProviderAuthType value);
QString wireName(ProviderRegion value);
QString wireName(ProviderConnectorAvailability value);

class ProviderConnectorEntry {
 public:
  struct Fields {
    QString providerId;
    QString displayName;
    ProviderConnectorCategory category = ProviderConnectorCategory::identity;
    std::set<ProviderConnectorCapability> capabilities;
    ProviderConnectorAvailability availability = ProviderConnectorAvailability::unverified;
    std::set<ProviderRegion> regions{ProviderRegion::global};
    QString connectorVersion = QStringLiteral("manifest-v1");
    ProviderAuthType authType = ProviderAuthType::oauth2Pkce;
    std::set<ProviderPermission> permissions;
    // Empty: no verified health endpoint.
    QString healthEndpoint;
  };

  // Normalises and checks; a broken field throws an InvalidArgument.
  explicit ProviderConnectorEntry(Fields fields);
  // Same id and name; the rest follows from the icon's category.
  static ProviderConnectorEntry fromIcon(const ProviderIconEntry& icon);

  const QString& providerId() const { return m_f.providerId; }
  const QString& displayName() const { return m_f.displayName; }
  ProviderConnectorCategory category() const { return m_f.category; }
  const std::set<ProviderConnectorCapability>& capabilities() const { return m_f.capabilities; }
  ProviderConnectorAvailability availability() const { return m_f.availability; }
  const std::set<ProviderRegion>& regions() const { return m_f.regions; }
  const QString& connectorVersion() const { return m_f.connectorVersion; }
  ProviderAuthType authType() const { return m_f.authType; }
  const std::set<ProviderPermission>& permissions() const { return m_f.permissions; }
  const QString& healthEndpoint() const { return m_f.healthEndpoint; }

  Json toJson() const;

 private:
  Fields m_f;
};

}  // namespace zelk
