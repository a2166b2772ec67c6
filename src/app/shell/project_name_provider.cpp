#include "app/shell/project_name_provider.h"

#include "core/domain/project_model.h"
#include "project_store/persistence/project_registry_service.h"
#include "project_store/persistence/project_store_providers.h"

namespace zelk {

QCoro::Task<QString> loadProjectName(Ref ref, QString projectId) {
  const std::shared_ptr<ProjectRegistryService> registry = ref.watch(projectRegistryServiceProvider);
  try {
    for (const ProjectModel& entry : co_await registry->load()) {
      if (entry.id() == projectId && !entry.name().isEmpty()) co_return entry.name();
    }
  } catch (...) {
    // An unreadable registry still leaves the id to show.
  }
  co_return projectId;
}

}  // namespace zelk
