/*
 * Describes providers as connectors and writes them as JSON. An entry is either given field by
 * field or derived from an icon entry, whose category decides capabilities, permissions and
 * sign-in type. Both ways end in the same constructor, which normalises the id and name and
 * refuses missing parts. The JSON output turns enum values into fixed wire names, which are kept
 * apart from the enumerator names.
 */
#include "features/connectors/domain/provider_connector_entry.h"

#include "features/connectors/domain/invalid_argument.h"
#include "features/connectors/domain/provider_display_name.h"
#include "features/connectors/domain/provider_icon_entry.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <vector>

namespace zelk {

// These strings go into the JSON, so renaming an enumerator must not change them. The missing
// default lets a compiler point out an enumerator without a name.
QString wireName(ProviderConnectorCategory value) {
  using V = ProviderConnectorCategory;
  switch (value) {
    case V::identity: return QStringLiteral("identity");
    case V::cloudStorage: return QStringLiteral("cloud_storage");
    case V::ai: return QStringLiteral("ai");
    case V::developer: return QStringLiteral("developer");
    case V::creative: return QStringLiteral("creative");
    case V::payment: return QStringLiteral("payment");
  }
  return {};
}

// The spelling can differ from the enumerator, as aiText becomes "ai_text". Sorted output also
// depends on these strings, so changing one can move it within its array.
QString wireName(ProviderConnectorCapability value) {
  using V = ProviderConnectorCapability;
  switch (value) {
    case V::identity: return QStringLiteral("identity");
    case V::storage: return QStringLiteral("storage");
    case V::aiText: return QStringLiteral("ai_text");
    case V::developer: return QStringLiteral("developer");
    case V::creative: return QStringLiteral("creative");
    case V::payment: return QStringLiteral("payment");
    case V::health: return QStringLiteral("health");
  }
  return {};
}

QString wireName(ProviderPermission value) {
  using V = ProviderPermission;
  switch (value) {
    case V::accountMetadata: return QStringLiteral("account_metadata");
    case V::providerConnection: return QStringLiteral("provider_connection");
    case V::usageMetadata: return QStringLiteral("usage_metadata");
    case V::cloudTransfer: return QStringLiteral("cloud_transfer");
    case V::billing: return QStringLiteral("billing");
    case V::developerRepository: return QStringLiteral("developer_repository");
  }
  return {};
}

// Anything other than apiKey is written as OAUTH2_PKCE, so a third type would need its own branch
// here.
QString wireName(ProviderAuthType value) {
  return value == ProviderAuthType::apiKey ? QStringLiteral("API_KEY") : QStringLiteral("OAUTH2_PKCE");
}

// The value is ignored because the enum has a single member; a second region would need a real
// mapping.
QString wireName(ProviderRegion) { return QStringLiteral("GLOBAL"); }

QString wireName(ProviderConnectorAvailability) { return QStringLiteral("UNVERIFIED"); }

namespace {

// Works for any enum that has a wireName overload.
template <typename E>
Json sortedWireNames(const std::set<E>& values) {
  std::vector<std::string> names;
  for (const E value : values) names.push_back(wireName(value).toStdString());
  // A std::set iterates in enumerator order, so sorting by name keeps the JSON independent of how
  // the enum is arranged. For a storage provider the set yields storage, then health, and the
  // array becomes ["health", "storage"].
  std::sort(names.begin(), names.end());
  Json out = Json::array();
  for (std::string& name : names) out.push_back(std::move(name));
  return out;
}

}  // namespace

// Takes the fields by value and normalises its own copy before checking. The checks run in order
// and stop at the first failure, so only one field is named even when several are broken.
ProviderConnectorEntry::ProviderConnectorEntry(Fields fields) : m_f(std::move(fields)) {
  // Lower-casing makes ids comparable by plain equality, which the manifest's duplicate check and
  // lookup rely on.
  m_f.providerId = m_f.providerId.trimmed().toLower();
  if (m_f.providerId.isEmpty()) {
    throw InvalidArgument(QStringLiteral("providerId"),
                          QStringLiteral("Provider connector entries require a non-empty provider id."));
  }
  // Collapses white space and throws by itself on blank text, so no separate check follows.
  m_f.displayName = providerDisplayName(m_f.displayName);
  if (m_f.capabilities.empty()) {
    throw InvalidArgument(QStringLiteral("capabilities"),
                          QStringLiteral("Provider connector entries require at least one capability."));
  }
  if (m_f.regions.empty()) {
    throw InvalidArgument(QStringLiteral("regions"),
                          QStringLiteral("Provider connector entries require at least one region."));
  }
  if (m_f.connectorVersion.trimmed().isEmpty()) {
    throw InvalidArgument(QStringLiteral("connectorVersion"),
                          QStringLiteral("Provider connector entries require a non-empty version."));
  }
  if (m_f.permissions.empty()) {
    throw InvalidArgument(QStringLiteral("permissions"),
                          QStringLiteral("Provider connector entries require at least one explicit permission."));
  }
}

// Starts from the defaults of Fields, so region, version and availability need no mention, and
// OAuth with PKCE holds unless a category overrides it.
ProviderConnectorEntry ProviderConnectorEntry::fromIcon(const ProviderIconEntry& icon) {
  using Cap = ProviderConnectorCapability;
  using P = ProviderPermission;
  Fields f;
  f.providerId = icon.providerId();
  f.displayName = icon.displayName();
  // Granted to every category; each case below adds what its kind of provider needs on top.
  f.permissions = {P::accountMetadata, P::providerConnection};
  // A category without a case would leave the capabilities empty, and the constructor would then
  // refuse the entry.
  switch (icon.category()) {
    case ProviderIconCategory::identity:
      f.category = ProviderConnectorCategory::identity;
      f.capabilities = {Cap::identity, Cap::health};
      f.permissions.insert(P::usageMetadata);
      break;
    case ProviderIconCategory::cloudStorage:
      f.category = ProviderConnectorCategory::cloudStorage;
      f.capabilities = {Cap::storage, Cap::health};
      f.permissions.insert(P::cloudTransfer);
      break;
    case ProviderIconCategory::ai:
      f.category = ProviderConnectorCategory::ai;
      f.capabilities = {Cap::aiText, Cap::health};
      // The only category that departs from the default OAuth sign-in.
      f.authType = ProviderAuthType::apiKey;
      f.permissions.insert(P::usageMetadata);
      break;
    case ProviderIconCategory::developer:
      f.category = ProviderConnectorCategory::developer;
      f.capabilities = {Cap::developer, Cap::health};
      f.permissions.insert({P::usageMetadata, P::developerRepository});
      break;
    case ProviderIconCategory::creative:
      f.category = ProviderConnectorCategory::creative;
      f.capabilities = {Cap::creative, Cap::health};
      f.permissions.insert(P::usageMetadata);
      break;
    case ProviderIconCategory::payment:
      f.category = ProviderConnectorCategory::payment;
      f.capabilities = {Cap::payment, Cap::health};
      f.permissions.insert(P::billing);
      break;
  }
  return ProviderConnectorEntry(std::move(f));
}

Json ProviderConnectorEntry::toJson() const {
  Json out = Json::object();
  out["provider_id"] = m_f.providerId.toStdString();
  out["display_name"] = m_f.displayName.toStdString();
  out["category"] = wireName(m_f.category).toStdString();
  out["capabilities"] = sortedWireNames(m_f.capabilities);
  out["availability"] = wireName(m_f.availability).toStdString();
  out["regions"] = sortedWireNames(m_f.regions);
  out["connector_version"] = m_f.connectorVersion.toStdString();
  out["auth_type"] = wireName(m_f.authType).toStdString();
  out["permissions"] = sortedWireNames(m_f.permissions);
  // An empty endpoint is written as null and not as "", so the key is present in either case.
  out["health_endpoint"] = m_f.healthEndpoint.isEmpty() ? Json(nullptr) : Json(m_f.healthEndpoint.toStdString());
  return out;
}

}  // namespace zelk
