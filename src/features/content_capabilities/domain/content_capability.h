#pragma once
// How far one content module of the product is ready for use: its maturity
// and a verdict for each workflow capability.
#include <QString>
#include <QStringList>

#include <array>

namespace zelk {

// Declaration order is display and iteration order.
enum class ContentModuleMaturity { full, partial, domainOnly, uiOnly, planned };
enum class ContentCapabilityState { available, partial, missing };
enum class ContentWorkflowCapability {
  browse,
  createEdit,
  persistence,
  searchFilter,
  relations,
  validation,
  media,
  revisionHistory,
  importExport,
  collaboration,
};

inline constexpr std::array<ContentModuleMaturity, 5> kContentModuleMaturities = {
    ContentModuleMaturity::full, ContentModuleMaturity::partial, ContentModuleMaturity::domainOnly,
    ContentModuleMaturity::uiOnly, ContentModuleMaturity::planned};
inline constexpr std::array<ContentWorkflowCapability, 10> kContentWorkflowCapabilities = {
    ContentWorkflowCapability::browse,          ContentWorkflowCapability::createEdit,
    ContentWorkflowCapability::persistence,     ContentWorkflowCapability::searchFilter,
    ContentWorkflowCapability::relations,       ContentWorkflowCapability::validation,
    ContentWorkflowCapability::media,           ContentWorkflowCapability::revisionHistory,
    ContentWorkflowCapability::importExport,    ContentWorkflowCapability::collaboration};

QString label(ContentModuleMaturity maturity);
QString label(ContentWorkflowCapability capability);
QString label(ContentCapabilityState state);
// The value's name in code ("domainOnly"), used for view keys.
QString maturityKey(ContentModuleMaturity maturity);

struct ContentModuleCapability {
  QString id;
  QString title;
  QString description;
  ContentModuleMaturity maturity = ContentModuleMaturity::planned;
  // Indexed by ContentWorkflowCapability, every capability present.
  std::array<ContentCapabilityState, 10> capabilities{};
  QString nextStep;
  QStringList evidence;

  ContentCapabilityState state(ContentWorkflowCapability capability) const {
    return capabilities[static_cast<size_t>(capability)];
  }
  int availableCount() const;
  int partialCount() const;
};

}  // namespace zelk
