/*
 * Changes the selection together with the intent and the memory of the last entity per workspace
 * and kind. selectWorkspace runs focusWorkspace first and then ends in clear or select, so the
 * intent is set even when nothing gets selected. Stored memory enters through
 * hydrateWorkspaceMemory and leaves through workspaceMemorySnapshot; neither touches the selection
 * itself.
 */
#include "project_store/selection/selection_controller.h"

namespace zelk {

void SelectionController::setIntent(const WorkspaceTypeKey& intent) {
  ref().notifier(workspaceIntentProvider)->set(intent);
}

void SelectionController::select(const SelectionModel& model) {
  if (model.workspaceKey) {
    const WorkspaceTypeKey key{*model.workspaceKey, model.type};
    setIntent(key);
    // Remembered before setState, so a listener that takes a memory snapshot on the change already
    // finds this entity.
    m_memory.set(key, model.entityId);
  }
  setState(model);
}

void SelectionController::clear() { setState(std::nullopt); }

void SelectionController::focusWorkspace(const QString& workspaceKey, AssetType type) {
  setIntent({workspaceKey, type});
  const std::optional<SelectionModel> current = state();
  // An absent workspace key equals no string, so a selection without one is dropped here.
  if (current && current->workspaceKey == workspaceKey && current->type == type) return;
  clear();
}

void SelectionController::selectWorkspace(const QStringList& ids, const QString& workspaceKey, AssetType type) {
  focusWorkspace(workspaceKey, type);
  const WorkspaceTypeKey key{workspaceKey, type};
  if (ids.isEmpty()) {
    m_memory.remove(key);
    clear();
    return;
  }
  const std::optional<QString> remembered = m_memory.value(key);
  // With ids {a, b} and b remembered, b is chosen; with x remembered, a is chosen and select then
  // stores it in place of x.
  const QString chosen = remembered && ids.contains(*remembered) ? *remembered : ids.first();
  select(SelectionModel{chosen, type, workspaceKey});
}

void SelectionController::hydrateWorkspaceMemory(const SelectionMemory& loaded, const QString& workspaceKey) {
  // Merging twice could bring back entries removed during this run.
  if (m_hydratedKeys.contains(workspaceKey)) return;
  m_hydratedKeys.insert(workspaceKey);
  for (const SelectionMemory::Entry& entry : loaded.entries()) {
    if (!m_memory.contains(entry.key)) m_memory.set(entry.key, entry.entityId);
  }
}

SelectionMemory SelectionController::workspaceMemorySnapshot(const QString& workspaceKey) const {
  SelectionMemory snapshot;
  for (const SelectionMemory::Entry& entry : m_memory.entries()) {
    if (entry.key.workspaceKey == workspaceKey) snapshot.set(entry.key, entry.entityId);
  }
  return snapshot;
}

bool SelectionController::remembersWorkspace(const QString& workspaceKey, AssetType type) const {
  return m_memory.contains({workspaceKey, type});
}

void releaseForeignSelection(SelectionController& controller, const QString& projectId) {
  const std::optional<SelectionModel> current = controller.state();
  if (current && current->workspaceKey != projectId) controller.clear();
}

}  // namespace zelk
