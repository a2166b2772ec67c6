#include "project_store/selection/selection_memory_persistence.h"

#include "project_store/selection/selection_controller.h"
#include "project_store/selection/selection_memory_file.h"

namespace zelk {

std::monostate keepSelectionMemory(Ref ref) {
  const std::optional<ProjectPackage> package = ref.watch(openProjectPackageProvider);
  if (!package) return {};
  const QString file = selectionMemoryFileFor(*package);
  const QString projectId = package->projectId();
  const std::shared_ptr<SelectionController> controller = ref.notifier(selectionProvider);
  controller->hydrateWorkspaceMemory(loadSelectionMemorySnapshotSync(file), projectId);
  // The listener ends with this build, so a later project never writes
  // into this project's file.
  ref.listen(selectionProvider, [controller, file, projectId](const std::optional<SelectionModel>&) {
    persistSelectionMemorySnapshot(file, controller->workspaceMemorySnapshot(projectId));
  });
  return {};
}

}  // namespace zelk
