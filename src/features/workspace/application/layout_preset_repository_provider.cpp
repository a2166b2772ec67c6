#include "features/workspace/application/layout_preset_repository_provider.h"

#include "features/workspace/data/database_layout_preset_repository.h"
#include "features/workspace/data/unavailable_layout_preset_repository.h"
#include "project_store/persistence/project_session_controller.h"

namespace zelk {

std::shared_ptr<LayoutPresetRepository> buildLayoutPresetRepository(Ref ref) {
  static const auto unavailable = std::make_shared<UnavailableLayoutPresetRepository>();
  const auto value = ref.watch(projectSessionProvider);
  const std::shared_ptr<ProjectSession>* session = value.valueOrNull();
  if (session == nullptr || !*session) return unavailable;
  // The repository shares the session's ownership, so a save captured
  // before a switch never outlives the database it writes to.
  return std::make_shared<DatabaseLayoutPresetRepository>(
      std::shared_ptr<ProjectDatabase>(*session, &(*session)->database()));
}

}  // namespace zelk
