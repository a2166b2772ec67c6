/*
 * Ties tabs and selection together with three listeners that buildSync hangs on one shared
 * SyncState. A selection change goes through selectionChanged into the tabs, a tab change goes
 * through tabsChanged back into the selection, and a change of project closes the tabs. The loop
 * between the first two ends in tabsChanged, which stops once the active tab's id matches the
 * selection. Names come later: refresh launches a lookup that retitles its tab, or closes it when
 * a name once found is gone. Work that resumes later checks `disposed` and `ref.mounted()` before
 * touching other providers.
 */
#include "features/workspace_contract/application/workspace_tab_sync.h"

#include "core/async/event_loop.h"
#include "core/async/launch.h"
#include "features/workspace_contract/application/workspace_asset_name_lookup.h"
#include "features/workspace_contract/application/workspace_tab_controller.h"
#include "features/workspace_contract/domain/workspace_type_label.h"
#include "project_store/commands/command_event_bus.h"
#include "project_store/persistence/project_mutation_runtime.h"
#include "project_store/persistence/project_session.h"
#include "project_store/persistence/project_session_controller.h"
#include "project_store/selection/selection_controller.h"

#include <QSet>

namespace zelk {

namespace {

// Held by shared_ptr in the listeners and in running lookups, so a lookup that ends after disposal
// can still read `disposed`.
struct SyncState {
  bool disposed = false;
  // Tabs whose asset name was found at least once: only these close when
  // the name disappears, so an entity without an `assets` row keeps its tab.
  QSet<QString> namedTabs;
  // The value selectionChanged last received; its listener is handed just the new one.
  std::optional<SelectionModel> selection;
  // The active tab before the current change, which lets tabsChanged tell a closed last tab from
  // there having been none.
  std::optional<QString> activeId;
  std::optional<QString> projectId;
  // The open project's committed changes: a rename (or its undo) retitles
  // the tabs at once.
  std::shared_ptr<StreamSubscription> changes;
};

// No selection gives nullopt, which compares equal to the `activeId` of a state without an active
// tab.
std::optional<QString> tabIdOf(const std::optional<SelectionModel>& selection) {
  if (!selection) return std::nullopt;
  return workspaceTabId(selection->type, selection->entityId);
}

// The parameters are taken by value because the coroutine outlives the caller's references, such
// as the loop variable in refreshAll.
QCoro::Task<void> refreshTab(Ref ref, std::shared_ptr<SyncState> sync, QString tabId, QString assetId) {
  std::optional<QString> name;
  try {
    name = co_await ref.read(workspaceAssetNameLookupProvider)(assetId);
  } catch (...) {
    // The tab keeps its title; a failing lookup tells nobody.
    co_return;
  }
  if (sync->disposed || !ref.mounted()) co_return;
  const auto tabs = ref.notifier(workspaceTabsProvider);
  // The tab may have been closed during the lookup; going on would put the id of a closed tab into
  // `namedTabs`.
  if (tabs->state().find(tabId) == nullptr) co_return;
  if (!name) {
    // The asset is gone (deleted while selected).
    if (sync->namedTabs.remove(tabId)) tabs->close(tabId);
    co_return;
  }
  sync->namedTabs.insert(tabId);
  tabs->retitle(tabId, *name);
}

void refresh(const Ref& ref, const std::shared_ptr<SyncState>& sync, const QString& tabId, const QString& assetId) {
  async::launch(refreshTab(ref, sync, tabId, assetId));
}

void refreshAll(const Ref& ref, const std::shared_ptr<SyncState>& sync) {
  for (const WorkspaceTab& tab : ref.read(workspaceTabsProvider).tabs) refresh(ref, sync, tab.id, tab.assetId);
}

// Drops the old subscription first, so at most one session is followed; without a session, or with
// a closed bus, none is.
void followChanges(const Ref& ref, const std::shared_ptr<SyncState>& sync,
                   const AsyncValue<std::shared_ptr<ProjectSession>>& value) {
  if (sync->changes) sync->changes->cancel();
  sync->changes.reset();
  const std::shared_ptr<ProjectSession>* session = value.valueOrNull();
  if (session == nullptr || *session == nullptr) return;
  CommandEventBus& events = (*session)->mutationRuntime().eventBus();
  if (events.isClosed()) return;
  // The state owns the subscription and the subscription owns this callback, so a shared_ptr here
  // would form a cycle that keeps both alive.
  const std::weak_ptr<SyncState> weak = sync;
  sync->changes = std::make_shared<StreamSubscription>(events.stream().listen([ref, weak](const auto&) {
    const std::shared_ptr<SyncState> current = weak.lock();
    if (current && !current->disposed && ref.mounted()) refreshAll(ref, current);
  }));
}

void selectionChanged(const Ref& ref, const std::shared_ptr<SyncState>& sync,
                      const std::optional<SelectionModel>& next) {
  const std::optional<SelectionModel> previous = sync->selection;
  sync->selection = next;
  const auto tabs = ref.notifier(workspaceTabsProvider);
  if (!next) {
    tabs->deactivate();
    // The asset may have been deselected because it was deleted. Looking its name up again lets
    // refreshTab close the tab in that case and keep it otherwise.
    if (const std::optional<QString> id = tabIdOf(previous)) {
      if (tabs->state().find(*id) != nullptr) refresh(ref, sync, *id, previous->entityId);
    }
    return;
  }
  ref.notifier(workspaceTabClosedSelectionProvider)->set(std::nullopt);
  const QString id = workspaceTabId(next->type, next->entityId);
  tabs->open(WorkspaceTab{id, next->entityId, next->type, workspaceTypeLabel(next->type)});
  refresh(ref, sync, id, next->entityId);
}

void tabsChanged(const Ref& ref, const std::shared_ptr<SyncState>& sync, const WorkspaceTabsState& next) {
  const std::optional<QString> previousActive = sync->activeId;
  sync->activeId = next.activeId;
  const auto selection = ref.notifier(selectionProvider);
  const std::optional<SelectionModel> current = selection->state();
  // Already in step, which includes no active tab with no selection. Selecting character c1 opens
  // "character:c1", and the change that causes ends here instead of selecting again.
  if (next.activeId == tabIdOf(current)) return;
  if (const WorkspaceTab* tab = next.activeTab()) {
    selection->select(SelectionModel{tab->assetId, tab->assetType, sync->projectId});
    return;
  }
  // No tab is active but something is still selected. That counts as a close only if a tab was
  // active before; the selection is recorded before clearing, so code reacting to the clear can
  // already read it.
  if (previousActive && current) {
    ref.notifier(workspaceTabClosedSelectionProvider)->set(current);
    selection->clear();
  }
}

// The outer optional is empty while the project is unknown; an empty inner one means that no
// project is open.
std::optional<std::optional<QString>> projectIdOf(const AsyncValue<std::shared_ptr<ProjectSession>>& value) {
  // Loading and failed keep the last known project.
  if (value.isLoading() || value.isError()) return std::nullopt;
  const std::shared_ptr<ProjectSession>* session = value.valueOrNull();
  if (session == nullptr || *session == nullptr) return std::optional<QString>{};
  return std::optional<QString>{(*session)->manifest().projectId()};
}

bool buildSync(Ref ref) {
  auto sync = std::make_shared<SyncState>();
  ref.onDispose([sync] {
    sync->disposed = true;
    if (sync->changes) sync->changes->cancel();
  });
  // Taking the current id as the starting point keeps the listener below from treating the same
  // project as a switch and closing its tabs.
  if (const auto id = projectIdOf(ref.read(projectSessionProvider))) sync->projectId = *id;
  followChanges(ref, sync, ref.read(projectSessionProvider));
  sync->activeId = ref.read(workspaceTabsProvider).activeId;

  ref.listen(selectionProvider,
             [ref, sync](const std::optional<SelectionModel>& next) { selectionChanged(ref, sync, next); });
  ref.listen(workspaceTabsProvider, [ref, sync](const WorkspaceTabsState& next) { tabsChanged(ref, sync, next); });
  ref.listen(projectSessionProvider, [ref, sync](const AsyncValue<std::shared_ptr<ProjectSession>>& value) {
    const auto id = projectIdOf(value);
    // Runs even when the project id is unchanged, since a new session can bring its own event bus.
    if (id) followChanges(ref, sync, value);
    if (!id || *id == sync->projectId) return;
    sync->projectId = *id;
    sync->namedTabs.clear();
    ref.notifier(workspaceTabsProvider)->closeAll();
    // Closing them was not the user closing a tab.
    ref.notifier(workspaceTabClosedSelectionProvider)->set(std::nullopt);
  });

  // A selection made before the shell first showed gets its tab too.
  if (ref.read(selectionProvider)) {
    // The selection is read again inside the callback because it may have changed or been cleared
    // by the time this runs.
    async::post([ref, sync] {
      if (sync->disposed || !ref.mounted()) return;
      if (const auto current = ref.read(selectionProvider)) {
        sync->selection.reset();
        selectionChanged(ref, sync, current);
      }
    });
  }
  // The value carries no information; watching the provider is what sets up the listeners.
  return true;
}

}  // namespace

const Provider<bool> workspaceTabSyncProvider{"workspaceTabSyncProvider", buildSync};

}  // namespace zelk
