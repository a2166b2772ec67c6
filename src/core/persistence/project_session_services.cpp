#include "core/persistence/project_session_services.h"

#include "core/security/application/project_lock_service.h"
#include "features/relations/application/relation_command.h"

namespace zelk {

// The character and timeline command types arrive with their features;
// until then stored rows of those types are skipped on open.
void registerProjectCommandTypes(CommandTypeRegistry& registry, const ProjectSessionScope& scope) {
  RelationCommand::registerTypes(registry, scope.database);
}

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
