/*
 * Loads a wardrobe item, or its details, for one asset id from the open project. Each call builds
 * its own repository from the session it finds, so nothing is carried over from one project to the
 * next.
 */
#include "features/wardrobe/application/wardrobe_workspace_providers.h"

#include "features/wardrobe/data/wardrobe_repository_impl.h"
#include "project_store/persistence/open_project_session.h"
#include "project_store/persistence/project_session.h"

namespace zelk {

QCoro::Task<std::optional<WardrobeModel>> loadWardrobeWorkspace(Ref ref, QString assetId) {
  const auto session = openProjectSession(ref);
  if (!session) co_return std::nullopt;
  // A local of the coroutine, so it lives until the awaited load has finished.
  WardrobeRepositoryImpl repository(session->database(), session->manifest().projectId());
  co_return co_await repository.getWardrobe(assetId);
}

QCoro::Task<WardrobeWorkspaceData> loadWardrobeWorkspaceDetails(Ref ref, QString assetId) {
  const auto session = openProjectSession(ref);
  if (!session) co_return WardrobeWorkspaceData::empty();
  WardrobeRepositoryImpl repository(session->database(), session->manifest().projectId());
  co_return co_await repository.getWorkspaceData(assetId);
}

}  // namespace zelk
