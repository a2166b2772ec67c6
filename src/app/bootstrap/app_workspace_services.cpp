#include "app/bootstrap/app_workspace_services.h"

#include "features/novel_workspaces/application/novel_workspace_services.h"
#include "project_store/persistence/project_session_services.h"

namespace zelk {

ProviderOverride appWorkspaceServicesOverride() {
  return projectWorkspaceServicesProvider.overrideWithValue(createNovelWorkspaceServices);
}

}  // namespace zelk
