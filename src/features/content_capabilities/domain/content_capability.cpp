/*
 * Turns the maturity, capability and state values into display text, and counts how many
 * capabilities of a module are in a given state. Maturity has two spellings, one to show and one
 * to use as a key. The maturity and capability labels also feed the catalog's search text, so
 * rewording one changes what a query finds.
 */
#include "features/content_capabilities/domain/content_capability.h"

#include <algorithm>

namespace zelk {

QString label(ContentModuleMaturity maturity) {
  switch (maturity) {
    case ContentModuleMaturity::full: return QStringLiteral("Full");
    case ContentModuleMaturity::partial: return QStringLiteral("Partial");
    case ContentModuleMaturity::domainOnly: return QStringLiteral("Domain Only");
    case ContentModuleMaturity::uiOnly: return QStringLiteral("UI Only");
    case ContentModuleMaturity::planned: return QStringLiteral("Planned");
  }
  // Reached only by a value outside the enum, which yields a null string. Without a `default`
  // case, compilers can warn when a new enumerator is not handled.
  return {};
}

// Kept apart from label() so that display wording can change without moving the keys: domainOnly
// shows as "Domain Only" but its key stays "domainOnly".
QString maturityKey(ContentModuleMaturity maturity) {
  switch (maturity) {
    case ContentModuleMaturity::full: return QStringLiteral("full");
    case ContentModuleMaturity::partial: return QStringLiteral("partial");
    case ContentModuleMaturity::domainOnly: return QStringLiteral("domainOnly");
    case ContentModuleMaturity::uiOnly: return QStringLiteral("uiOnly");
    case ContentModuleMaturity::planned: return QStringLiteral("planned");
  }
  return {};
}

QString label(ContentWorkflowCapability capability) {
  switch (capability) {
    case ContentWorkflowCapability::browse: return QStringLiteral("Daftar konten");
    case ContentWorkflowCapability::createEdit: return QStringLiteral("Buat & edit");
    case ContentWorkflowCapability::persistence: return QStringLiteral("Penyimpanan");
    case ContentWorkflowCapability::searchFilter: return QStringLiteral("Pencarian & filter");
    case ContentWorkflowCapability::relations: return QStringLiteral("Relasi konten");
    case ContentWorkflowCapability::validation: return QStringLiteral("Validasi");
    case ContentWorkflowCapability::media: return QStringLiteral("Media & lampiran");
    case ContentWorkflowCapability::revisionHistory: return QStringLiteral("Riwayat revisi");
    case ContentWorkflowCapability::importExport: return QStringLiteral("Import export");
    case ContentWorkflowCapability::collaboration: return QStringLiteral("Kolaborasi");
  }
  return {};
}

QString label(ContentCapabilityState state) {
  switch (state) {
    case ContentCapabilityState::available: return QStringLiteral("Tersedia");
    case ContentCapabilityState::partial: return QStringLiteral("Sebagian");
    case ContentCapabilityState::missing: return QStringLiteral("Belum tersedia");
  }
  return {};
}

// The missing count is what remains of the ten slots: 4 available and 5 partial leave 1 missing.
int ContentModuleCapability::availableCount() const {
  return int(std::count(capabilities.begin(), capabilities.end(), ContentCapabilityState::available));
}

int ContentModuleCapability::partialCount() const {
  return int(std::count(capabilities.begin(), capabilities.end(), ContentCapabilityState::partial));
}

}  // namespace zelk
