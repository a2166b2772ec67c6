/*
 * Reads one scene's node or its placed asset instances from the database of the open project. Each
 * loader looks up the session anew on its call and gives an empty result when there is none.
 */
#include "features/story/application/scene_workspace_providers.h"

#include "core/time/project_clock_provider.h"
#include "features/scene_assets/data/scene_asset_instance_repository.h"
#include "features/story/data/story_repository_impl.h"
#include "project_store/persistence/open_project_session.h"
#include "project_store/persistence/project_session.h"
#include "project_store/persistence/project_session_controller.h"

namespace zelk {

QCoro::Task<std::optional<StorySceneNode>> loadSceneWorkspace(Ref ref, QString sceneId) {
  // Held until the function ends, as the repository works on this session's database.
  const std::shared_ptr<ProjectSession> session = openProjectSession(ref);
  if (!session) co_return std::nullopt;
  StoryRepositoryImpl repository(session->database(), session->manifest().projectId(),
                                 *ref.read(projectClockProvider));
  co_return repository.getScene(sceneId);
}

QCoro::Task<std::vector<SceneAssetInstanceModel>> loadSceneAssetInstances(Ref ref, QString sceneId) {
  const std::shared_ptr<ProjectSession> session = openProjectSession(ref);
  if (!session) co_return std::vector<SceneAssetInstanceModel>{};
  // A temporary repository is enough, since the result is returned by value.
  co_return SceneAssetInstanceRepository(session->database()).instancesForScene(sceneId);
}

}  // namespace zelk
