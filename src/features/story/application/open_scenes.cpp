/*
 * Remembers the open scene by project and story, handing setState a changed copy of the map.
 */
#include "features/story/application/open_scenes.h"

namespace zelk {

void OpenScenes::set(const QString& projectId, const QString& storyId, const QString& sceneId) {
  OpenSceneMap next = state();
  QString& open = next[{projectId, storyId}];
  // An empty scene id for a new story also returns here, so no entry is stored.
  if (open == sceneId) return;
  open = sceneId;
  setState(std::move(next));
}

std::optional<QString> OpenScenes::of(const QString& projectId, const QString& storyId) const {
  const OpenSceneMap open = state();
  const auto found = open.find({projectId, storyId});
  if (found == open.end()) return std::nullopt;
  return found->second;
}

}  // namespace zelk
