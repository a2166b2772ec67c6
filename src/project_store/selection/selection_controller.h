#pragma once
// The app-wide selection, read and changed by explorer, workspace, tabs,
// inspector and features through `selectionProvider`. Beside the selection
// it keeps the workspace intent (which workspace and kind the workspace
// shows, even with nothing selected) and the selection memory, so that
// returning to a kind re-selects what the user had there.
//
// Both providers live as long as the app, so the memory and the set of
// workspaces already merged from disk survive closing and reopening a
// project within one run.
#include "core/state/notifier.h"
#include "project_store/selection/selection_memory.h"
#include "project_store/selection/selection_model.h"

#include <QSet>
#include <QStringList>

namespace zelk {

inline const StateProvider<std::optional<WorkspaceTypeKey>> workspaceIntentProvider{
    "workspaceIntentProvider", [](Ref) { return std::optional<WorkspaceTypeKey>{}; }};

class SelectionController final : public Notifier<std::optional<SelectionModel>> {
 public:
  std::optional<SelectionModel> build() override { return std::nullopt; }

  // A model with a workspace key also becomes the intent and is remembered.
  void select(const SelectionModel& model);
  // Intent and memory stay as they are.
  void clear();
  // Keeps the selection only when it has exactly this key and kind.
  void focusWorkspace(const QString& workspaceKey, AssetType type);
  // Re-selects within a list shown in display order: the remembered entity
  // when the list still holds it, else the first one; with an empty list
  // the memory entry is forgotten and nothing is selected.
  void selectWorkspace(const QStringList& ids, const QString& workspaceKey, AssetType type);
  // Merges stored memory once per workspace key; what was remembered during
  // this run wins over what was stored.
  void hydrateWorkspaceMemory(const SelectionMemory& loaded, const QString& workspaceKey);

  SelectionMemory workspaceMemorySnapshot(const QString& workspaceKey) const;
  bool remembersWorkspace(const QString& workspaceKey, AssetType type) const;

 private:
  void setIntent(const WorkspaceTypeKey& intent);

  SelectionMemory m_memory;
  QSet<QString> m_hydratedKeys;
};

inline const NotifierProvider<SelectionController> selectionProvider{"selectionProvider"};

// Opening a project keeps only a selection that belongs to it; one without a
// workspace key belongs to no project and goes too.
void releaseForeignSelection(SelectionController& controller, const QString& projectId);

}  // namespace zelk
