#include "project_store/persistence/project_session_services.h"

#include "project_store/lock/project_lock_service.h"

namespace zelk {

QCoro::Task<void> ProjectWorkspaceServices::stopBackgroundWork() { co_return; }

// The narrative-workspace services arrive with the workspace features.
std::unique_ptr<ProjectWorkspaceServices> createProjectWorkspaceServices(const ProjectSessionScope&) {
  return nullptr;
}

// The passphrase check of the project lock service.
QCoro::Task<bool> unlockProjectPassphrase(ProjectDatabase& database, QString projectId, QString passphrase) {
  ProjectLockService service(database);
  co_return co_await service.unlock(std::move(projectId), std::move(passphrase));
}

}  // namespace zelk
