/*
 * Loads one weapon, or the lists around it, through a repository built for the current project
 * session. Both loaders open the session first and return early without one.
 */
#include "features/weapon/application/weapon_workspace_providers.h"

#include "features/weapon/data/weapon_repository_impl.h"
#include "project_store/persistence/open_project_session.h"
#include "project_store/persistence/project_session.h"

namespace zelk {

// The id is taken by value so that the coroutine owns it across a suspension.
QCoro::Task<std::optional<WeaponModel>> loadWeaponWorkspace(Ref ref, QString assetId) {
  const auto session = openProjectSession(ref);
  if (!session) co_return std::nullopt;
  // Session and repository are locals of the coroutine and so outlive the awaited read.
  WeaponRepositoryImpl repository(session->database(), session->manifest().projectId());
  co_return co_await repository.getWeapon(assetId);
}

QCoro::Task<WeaponWorkspaceData> loadWeaponWorkspaceDetails(Ref ref, QString assetId) {
  const auto session = openProjectSession(ref);
  if (!session) co_return WeaponWorkspaceData::empty();
  WeaponRepositoryImpl repository(session->database(), session->manifest().projectId());
  co_return co_await repository.getWorkspaceData(assetId);
}

}  // namespace zelk
