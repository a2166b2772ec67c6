#pragma once
#include "app/modules/module_catalog_entry.h"

#include <QString>

#include <optional>
#include <vector>

namespace zelk {

// Every studio module, in catalogue order; made once on first use.
const std::vector<ModuleCatalogEntry>& moduleCatalog();

// The entry opened at `location` (its path; a query is ignored), or nullptr.
const ModuleCatalogEntry* moduleCatalogEntryAt(const QString& location);
// The catalogue title of the module opened at `location`: the back label of
// the desktop shell. None for a location no module opens.
std::optional<QString> moduleCatalogTitle(const QString& location);

}  // namespace zelk
