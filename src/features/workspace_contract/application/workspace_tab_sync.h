#pragma once
// Keeps the workspace tabs and the selection in step, both ways, from the
// first time the desktop shell watches it until the app ends: selecting an
// asset opens or activates its tab (titled by its type until its name has
// been read), activating a tab selects its asset, closing the active tab
// selects its neighbour and closing the last one clears the selection.
// Another project closes every tab.
#include "core/state/notifier.h"
#include "core/state/provider.h"
#include "project_store/selection/selection_model.h"

#include <optional>

namespace zelk {

extern const Provider<bool> workspaceTabSyncProvider;

// The selection that closing its tab cleared, until something is selected
// again or another project opens. The explorer's catalogue recovery leaves
// that kind alone meanwhile, or the closed tab would open again at once.
inline const StateProvider<std::optional<SelectionModel>> workspaceTabClosedSelectionProvider{
    "workspaceTabClosedSelectionProvider", [](Ref) { return std::optional<SelectionModel>{}; }};

}  // namespace zelk
