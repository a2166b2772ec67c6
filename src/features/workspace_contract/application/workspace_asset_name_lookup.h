#pragma once
// The name of an asset of the open project, for the titles of tabs. Tests
// replace it with a lookup they finish when they like.
#include "core/state/provider.h"

#include <QString>

#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

namespace zelk {

// None when no project is open or the asset has no row.
using WorkspaceAssetNameLookup = std::function<QCoro::Task<std::optional<QString>>(QString assetId)>;

extern const Provider<WorkspaceAssetNameLookup> workspaceAssetNameLookupProvider;

}  // namespace zelk
