/*
 * Selects within a loaded catalogue when the workspace still shows that kind and nothing else is
 * selected. Both public overloads run the same checks in recover(), and the first that fails ends
 * it with false and leaves the selection untouched.
 */
#include "features/explorer/application/explorer_catalogue_recovery.h"

#include "core/state/provider_container.h"
#include "features/workspace_contract/application/workspace_tab_sync.h"
#include "project_store/selection/selection_controller.h"

namespace zelk {

namespace {

// `Access` is a container or a provider's Ref: both read and hand out
// notifiers alike.
template <typename Access>
bool recover(Access& providers, AssetType type, const QStringList& ids) {
  const std::optional<WorkspaceTypeKey> intent = providers.read(workspaceIntentProvider);
  // Checked at call time, because the user may have moved to another kind since the list was
  // loaded.
  if (!intent || intent->type != type) return false;
  const auto selection = providers.notifier(selectionProvider);
  if (selection->state()) return false;
  if (const std::optional<SelectionModel> closed = providers.read(workspaceTabClosedSelectionProvider)) {
    // A closed tab holds recovery back just for its own kind in its own workspace; a closed weapon
    // does not stop a story list.
    if (closed->type == type && closed->workspaceKey == intent->workspaceKey) return false;
  }
  if (ids.isEmpty() && !selection->remembersWorkspace(intent->workspaceKey, type)) return false;
  selection->selectWorkspace(ids, intent->workspaceKey, type);
  return true;
}

}  // namespace

bool recoverExplorerCatalogue(ProviderContainer& providers, AssetType type, const QStringList& ids) {
  return recover(providers, type, ids);
}

bool recoverExplorerCatalogue(Ref ref, AssetType type, const QStringList& ids) { return recover(ref, type, ids); }

}  // namespace zelk
