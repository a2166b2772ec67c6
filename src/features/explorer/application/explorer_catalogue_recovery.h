#pragma once
// What the explorer does once the list of the kind the workspace shows has
// loaded and nothing is selected: re-select within that list (the
// remembered entity, else the first). An empty list does so only when the
// kind has a memory entry, which selecting within it then forgets.
//
// A selection that was cleared by closing its tab is left cleared: the
// user closed it, so recovery must not open it again.
#include "core/domain/asset_type.h"

#include <QStringList>

namespace zelk {

class ProviderContainer;
class Ref;

// Returns whether it selected within the list. The explorer calls it on a
// later turn of the event loop after its list loads.
bool recoverExplorerCatalogue(ProviderContainer& providers, AssetType type, const QStringList& ids);
// The same from a provider's own build.
bool recoverExplorerCatalogue(Ref ref, AssetType type, const QStringList& ids);

}  // namespace zelk
