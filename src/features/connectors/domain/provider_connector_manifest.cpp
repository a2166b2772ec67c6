/*
 * Holds the connector entries under unique ids and finds them by id. The standard manifest is
 * derived from the icon registry, so a provider added there gains a connector entry as well.
 */
#include "features/connectors/domain/provider_connector_manifest.h"

#include "features/connectors/domain/invalid_argument.h"
#include "features/connectors/domain/provider_icon_registry.h"

#include <QSet>
#include <nlohmann/json.hpp>

namespace zelk {

namespace {

QList<ProviderConnectorEntry> fromIcons(const QList<ProviderIconEntry>& icons) {
  QList<ProviderConnectorEntry> entries;
  for (const ProviderIconEntry& icon : icons) entries.append(ProviderConnectorEntry::fromIcon(icon));
  return entries;
}

}  // namespace

ProviderConnectorManifest::ProviderConnectorManifest(QList<ProviderConnectorEntry> entries)
    : m_entries(std::move(entries)) {
  // Entries arrive with trimmed, lower-cased ids, so two that differed only in case are caught as
  // duplicates here.
  QSet<QString> seen;
  for (const ProviderConnectorEntry& entry : m_entries) {
    if (seen.contains(entry.providerId())) {
      throw InvalidArgument(QStringLiteral("entries"), QStringLiteral("Provider connector ids must be unique."));
    }
    seen.insert(entry.providerId());
  }
}

// Built on the first call and shared afterwards; C++ makes this initialisation safe across
// threads. If building throws, the next call tries again.
const ProviderConnectorManifest& ProviderConnectorManifest::standard() {
  static const ProviderConnectorManifest manifest(fromIcons(ProviderIconRegistry::standard().all()));
  return manifest;
}

std::optional<ProviderConnectorEntry> ProviderConnectorManifest::get(const QString& providerId) const {
  // The same normalisation as in the entry's constructor, so " GitHub " finds "github".
  const QString id = providerId.trimmed().toLower();
  // A blank id is a caller's error and throws, whereas an unknown id gives nullopt.
  if (id.isEmpty()) {
    throw InvalidArgument(QStringLiteral("providerId"),
                          QStringLiteral("Provider connector entries require a non-empty provider id."));
  }
  for (const ProviderConnectorEntry& entry : m_entries) {
    if (entry.providerId() == id) return entry;
  }
  return std::nullopt;
}

Json ProviderConnectorManifest::toJson() const {
  Json out = Json::object();
  out["schema_version"] = 1;
  Json entries = Json::array();
  for (const ProviderConnectorEntry& entry : m_entries) entries.push_back(entry.toJson());
  out["entries"] = std::move(entries);
  return out;
}

}  // namespace zelk
