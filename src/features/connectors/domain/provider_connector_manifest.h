#pragma once
#include "features/connectors/domain/provider_connector_entry.h"

#include <optional>

namespace zelk {

class ProviderConnectorManifest {
 public:
  // A repeated id throws an InvalidArgument naming `entries`.
  explicit ProviderConnectorManifest(QList<ProviderConnectorEntry> entries);
  // One entry per standard icon entry, in the same order.
  static const ProviderConnectorManifest& standard();

  const QList<ProviderConnectorEntry>& all() const { return m_entries; }
  std::optional<ProviderConnectorEntry> get(const QString& providerId) const;
  Json toJson() const;

 private:
  QList<ProviderConnectorEntry> m_entries;
};

}  // namespace zelk
