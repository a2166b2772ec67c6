#include "app/bootstrap/app_workspace_services.h"

#include "core/persistence/project_session_services.h"
#include "features/workspaces/application/novel_workspace_services.h"

namespace zelk {

ProviderOverride appWorkspaceServicesOverride() {
  return projectWorkspaceServicesProvider.overrideWithValue(createNovelWorkspaceServices);
}

}  // namespace zelk
