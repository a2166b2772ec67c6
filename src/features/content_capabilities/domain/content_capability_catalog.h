#pragma once
// The product's own, compiled-in statement of how ready each content module
// is. Read-only; nothing here touches the disk.
#include "features/content_capabilities/domain/content_capability.h"

#include <map>
#include <vector>

namespace zelk {

class ContentCapabilityCatalog {
 public:
  // The 17 modules in catalogue order, made on first use.
  static const std::vector<ContentModuleCapability>& modules();
  // Every maturity is a key, also those without modules; catalogue order
  // within each list.
  static std::map<ContentModuleMaturity, std::vector<ContentModuleCapability>> byMaturity();
  // The modules whose searched text holds the normalised query, in catalogue
  // order; all of them for a query that normalises to nothing. The id and
  // the evidence are not searched.
  static std::vector<ContentModuleCapability> search(const QString& query);
  // Lower case, every run of characters outside a-z and 0-9 (accented
  // letters included) one space, trimmed.
  static QString normalize(const QString& text);
};

}  // namespace zelk
